#!/usr/bin/env python3
"""Writes the receive-path fuzzer's seed corpus: one well-formed answer per response code, with
success and failure status, and a few streams that need re-alignment."""

import pathlib
import shutil

# Command codes the board answers; each answer carries the command code + 1.
COMMANDS = [80, 82, 84, 86, 88, 90] + list(range(5, 64, 2)) + [67, 69, 71]
# Answers the decoder reads more than the status of; they get extra register values.
DECODED = {6, 16, 26, 32, 34, 44, 58, 60, 62}


def crc16_mcrf4xx(data: bytes) -> int:
    crc = 0xFFFF
    for byte in data:
        for bit in range(8):
            if (crc & 1) != ((byte >> bit) & 1):
                crc = (crc >> 1) ^ 0x8408
            else:
                crc >>= 1
    return crc


def frame(cmd: int, d0: int, d1: int, length: int = 2) -> bytes:
    body = bytes([0xAF, 0xFF, cmd, length, d0, d1, 0xFF, 0xAF])
    crc = crc16_mcrf4xx(body)
    return body + bytes([crc >> 8, crc & 0xFF])


def main() -> None:
    assert len(COMMANDS) == 39 and len(set(COMMANDS)) == 39
    assert crc16_mcrf4xx(b"123456789") == 0x6F91
    assert frame(6, 0, 0x22) == bytes.fromhex("AFFF06020022FFAF2445")

    out = pathlib.Path(__file__).resolve().parent / "corpus"
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir()
    seeds = {}
    for cmd in COMMANDS:
        rsp = cmd + 1
        seeds[f"rsp{rsp:03d}_ok"] = frame(rsp, 0, 0xB5)
        seeds[f"rsp{rsp:03d}_fail"] = frame(rsp, 1, 0x4A)
        if rsp in DECODED:
            seeds[f"rsp{rsp:03d}_ok_all_ones"] = frame(rsp, 0, 0xFF)
            seeds[f"rsp{rsp:03d}_bad_len"] = frame(rsp, 0, 0x81, length=3)

    answers = [frame(cmd + 1, 0, 0x5A) for cmd in COMMANDS]
    stream = b"".join(answers)
    seeds["stream_all_answers"] = stream
    seeds["stream_stray_byte"] = answers[0] + b"\x00" + b"".join(answers[1:6])
    seeds["stream_lost_byte"] = answers[0][:-1] + b"".join(answers[1:6])
    bad_crc = bytearray(frame(26, 0, 0x81))
    bad_crc[-1] ^= 0xFF
    seeds["stream_bad_crc"] = bytes(bad_crc) + frame(26, 0, 0x81)
    seeds["stream_queue_overflow"] = frame(58, 0, 0x10) * 12

    for name, data in seeds.items():
        (out / name).write_bytes(data)
    print(f"{len(seeds)} seeds in {out}")


if __name__ == "__main__":
    main()
