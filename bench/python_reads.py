#!/usr/bin/env python3
"""The cost of a register read from Python: a loop of b.read() calls against a simulated board
beside the same reads looped inside the module (flz7xx-ctl's in-process cost), so that what the
binding adds (the hand-over to the board's thread, the GIL, the Register object) shows.

    PYTHONPATH=build/python python3 bench/python_reads.py [--reads 100] [--sim build/bin/flz7xx-board-sim]
"""
import argparse
import os
import statistics
import subprocess
import time

import flz7xx


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--reads", type=int, default=100)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--rows", action="store_true", help="name<TAB>measured<TAB>target lines, for bench/run")
    parser.add_argument("--sim", default=os.path.join(here, "..", "build", "bin", "flz7xx-board-sim"))
    args = parser.parse_args()
    sim = subprocess.Popen([args.sim, "--chip", "720"], stdout=subprocess.PIPE, text=True)
    try:
        port = sim.stdout.readline().split()[1]
        python_ms, inside_ms, handoff_ms = [], [], []
        with flz7xx.Board(port, settle=0) as b:
            for _ in range(args.rounds):
                started = time.perf_counter()
                for _ in range(args.reads):
                    b.read("led1_fl")
                python_ms.append((time.perf_counter() - started) * 1000 / args.reads)
                inside_ms.append(b._session._time_reads("led1_fl", args.reads) * 1000 / args.reads)
                # A call with no read: the hand-over to the board's thread and back alone.
                started = time.perf_counter()
                for _ in range(args.reads):
                    b._session._time_reads("led1_fl", 0)
                handoff_ms.append((time.perf_counter() - started) * 1000 / args.reads)
    finally:
        sim.terminate()
        sim.wait()
    py, inside, handoff = (statistics.median(m) for m in (python_ms, inside_ms, handoff_ms))
    if args.rows:
        name = f"flz7xx (Python): {args.reads} b.read() calls on the simulated FLZ720, median of {args.rounds}"
        print(f"{name}: per call\t{py:.3f} ms\t-")
        print(f"{name}: the same reads in-process (flz7xx-ctl's cost)\t{inside:.3f} ms\t-")
        print(f"{name}: added by the binding per call\t{py - inside:.3f} ms\t< 0.2 ms")
        print(f"flz7xx (Python): a call that reads nothing, hand-over and back\t{handoff:.3f} ms\t< 0.2 ms")
        return
    print(f"{'measure':<58} {'target':>10} {'measured':>10}")
    print(f"{'b.read() from Python, per call, median of %d x %d' % (args.rounds, args.reads):<58} {'':>10} {py:>7.3f} ms")
    print(f"{'the same reads in-process (flz7xx-ctl cost), per call':<58} {'':>10} {inside:>7.3f} ms")
    print(f"{'added by the binding, per call (the difference)':<58} {'< 0.2 ms':>10} {py - inside:>7.3f} ms")
    print(f"{'a call that reads nothing (hand-over and back)':<58} {'< 0.2 ms':>10} {handoff:>7.3f} ms")


if __name__ == "__main__":
    main()
