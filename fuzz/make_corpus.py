#!/usr/bin/env python3
"""Writes the receive-path fuzzer's seeds: one well-formed answer per response code, with success
and failure status, and a few streams that need re-alignment, each after the control byte that
says how its bytes arrive (see fuzz_receive_path.cpp). The seeds are added to the corpus folder
given (default fuzz/corpus/receive_path); fuzz/run minimises the corpus with what it grows."""

import pathlib
import sys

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


# Control byte: bit 0 makes every frame's CRC right; bits 1-4 pick the burst size (1, 2, 3, 5, 9,
# 10, 11, 19, 20, 21, 64, 128, 256, or up to 16, 64, 256 as each burst's first byte says); bits 5-6
# how many bursts pass before the receive thread takes the pieces (1, 3, 16, 128); bit 7 makes the
# window take records only after every eleventh piece.
RAW = 0
BOARD_CRCS = 1
SLOW_RECEIVE_THREAD = 3 << 5
SLOW_WINDOW = 1 << 7


def bursts(pattern: int) -> int:
    return pattern << 1


def main() -> None:
    assert len(COMMANDS) == 39 and len(set(COMMANDS)) == 39
    assert crc16_mcrf4xx(b"123456789") == 0x6F91
    assert frame(6, 0, 0x22) == bytes.fromhex("AFFF06020022FFAF2445")

    default = pathlib.Path(__file__).resolve().parent / "corpus" / "receive_path"
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    out.mkdir(parents=True, exist_ok=True)
    seeds = {}
    for cmd in COMMANDS:
        rsp = cmd + 1
        whole = bytes([RAW | bursts(5)])
        seeds[f"rsp{rsp:03d}_ok"] = whole + frame(rsp, 0, 0xB5)
        seeds[f"rsp{rsp:03d}_fail"] = whole + frame(rsp, 1, 0x4A)
        if rsp in DECODED:
            seeds[f"rsp{rsp:03d}_ok_all_ones"] = whole + frame(rsp, 0, 0xFF)
            seeds[f"rsp{rsp:03d}_bad_len"] = whole + frame(rsp, 0, 0x81, length=3)

    answers = [frame(cmd + 1, 0, 0x5A) for cmd in COMMANDS]
    stream = b"".join(answers)
    seeds["stream_all_answers"] = bytes([RAW | bursts(10)]) + stream
    seeds["stream_stray_byte"] = bytes([BOARD_CRCS | bursts(13)]) + answers[0] + b"\x00" + b"".join(answers[1:6])
    seeds["stream_lost_byte"] = bytes([BOARD_CRCS | bursts(1)]) + answers[0][:-1] + b"".join(answers[1:6])
    bad_crc = bytearray(frame(26, 0, 0x81))
    bad_crc[-1] ^= 0xFF
    seeds["stream_bad_crc"] = bytes([RAW | bursts(2)]) + bytes(bad_crc) + frame(26, 0, 0x81)
    seeds["stream_repeated_answer"] = bytes([RAW | bursts(10)]) + frame(58, 0, 0x10) * 12
    # Queues that fill up: records while the window lags, chunks while the receive thread does.
    seeds["stream_slow_window"] = bytes([RAW | bursts(10) | SLOW_WINDOW]) + stream
    seeds["stream_slow_receive_thread"] = bytes([RAW | bursts(0) | SLOW_RECEIVE_THREAD]) + b"\x00" + b"".join(answers[:12])
    seeds["stream_byte_by_byte"] = bytes([RAW | bursts(0)]) + b"\xaf" + b"".join(answers[6:9])

    for name, data in seeds.items():
        (out / name).write_bytes(data)
    print(f"{len(seeds)} seeds in {out}")


if __name__ == "__main__":
    main()
