#!/usr/bin/env python3
"""Characterisation sweep: LED1 flash current setting against what the FLZ720 reads back.

For each current code, sets LED1_FL.I_FL1, fires a strobe pulse, reads the LED1 read-back
register and the faults, and writes one CSV row. With matplotlib installed it also plots.

    FLZ7XX_PORT=/dev/ttyACM0 python3 examples/sweep.py sweep.csv
"""
import csv
import sys

import flz7xx


def sweep(board, codes, pulse_ms=20):
    for code in codes:
        board.write("led1_fl", i_fl1=code)
        board.pulse(ms=pulse_ms)
        yield {
            "i_fl1": code,
            "led1_rbck": board.read("led1_rbck").byte,
            "faults": " ".join(sorted(board.faults())),
        }


def main(path="sweep.csv"):
    with flz7xx.Board() as b:
        if b.chip != "FLZ720":
            sys.exit(f"this sweep is for the FLZ720; the board has an {b.chip}")
        rows = list(sweep(b, range(0, 64, 8)))
    with open(path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=list(rows[0]))
        writer.writeheader()
        writer.writerows(rows)
    print(f"{len(rows)} points written to {path}")
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is not installed: no plot")
        return
    plt.plot([r["i_fl1"] for r in rows], [r["led1_rbck"] for r in rows], marker="o")
    plt.xlabel("LED1_FL.I_FL1 (code)")
    plt.ylabel("LED1_RBCK (byte)")
    plt.title("LED1 flash current sweep")
    png = path.rsplit(".", 1)[0] + ".png"
    plt.savefig(png, dpi=100)
    print(f"plot written to {png}")


if __name__ == "__main__":
    main(*sys.argv[1:2])
