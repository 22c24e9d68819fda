#!/usr/bin/env python3
"""Writes the fuzzers' seeds into fuzz/corpus/<target>/, next to what is there; fuzz/run minimises
each corpus with what it grows.

receive_path: one well-formed answer per response code, with success and failure status, and a
few streams that need re-alignment, each after the control byte that says how its bytes arrive
(see fuzz_receive_path.cpp).
ctl_answers: flz7xx-ctl's requests with answers on time, refused, broken, missing, repeated, of
other codes, and late ones waiting in each place when the next request goes out (see
fuzz_ctl_answers.cpp)."""

import pathlib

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


def receive_path_seeds() -> dict:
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
    return seeds


# flz7xx-ctl's requests: where earlier input waits, and the kinds of frame the board sends.
AT_PORT, IN_LINK, IN_SYSTEM, IN_HAND = range(4)
ANSWER, REFUSED, BAD_CRC = range(3)
OUTMOD_710 = 2  # the third register in the session's list, the FLZ710's OUTMOD (command 23)
OUTMOD_710_ANSWER = 24


def request(register, write=False, waiting=(), where=AT_PORT, sends=()) -> bytes:
    out = bytes([register | (0x80 if write else 0), len(waiting) | where << 3])
    out += b"".join(waiting)
    out += bytes([len(sends)])
    for kind, value in sends:
        out += bytes([kind, value])
    return out


def whole(code: int, value: int) -> bytes:
    return bytes([code & 0x7F, value])


def first_bytes_of(code: int, value: int) -> bytes:
    return bytes([0x80 | (code & 0x3F), value])


def stray(byte: int) -> bytes:
    return bytes([0xC0 | (byte & 0x3F)])


def other_code(code: int) -> int:
    return (code << 2) | 3


def ctl_answers_seeds() -> dict:
    r = OUTMOD_710
    seeds = {
        "answered": request(r, sends=[(ANSWER, 0x42)]),
        "refused": request(r, sends=[(REFUSED | 4, 0x42)]),
        "bad_crc": request(r, sends=[(BAD_CRC, 0x42)]),
        "no_answer": request(r),
        "write_answered": request(r, write=True, sends=[(ANSWER, 0x5A)]),
        "answered_twice_then_silent": request(r, sends=[(ANSWER, 2), (ANSWER, 2)]) + request(r),
        "other_codes_first": request(r, sends=[(other_code(6), 0x22), (other_code(26), 0x81), (ANSWER, 3)]),
        "three_reads": b"".join(request(r, sends=[(ANSWER, v)]) for v in (2, 3, 4)),
    }
    for where, name in ((AT_PORT, "port"), (IN_LINK, "link"), (IN_SYSTEM, "system"), (IN_HAND, "hand")):
        late = [whole(OUTMOD_710_ANSWER, 0x11), first_bytes_of(OUTMOD_710_ANSWER, 0x12), stray(0x2F)]
        seeds[f"late_answer_in_{name}"] = request(r, waiting=late, where=where, sends=[(ANSWER, 0x42)])
    return seeds


def main() -> None:
    assert len(COMMANDS) == 39 and len(set(COMMANDS)) == 39
    assert crc16_mcrf4xx(b"123456789") == 0x6F91
    assert frame(6, 0, 0x22) == bytes.fromhex("AFFF06020022FFAF2445")

    corpus = pathlib.Path(__file__).resolve().parent / "corpus"
    for target, seeds in (("receive_path", receive_path_seeds()), ("ctl_answers", ctl_answers_seeds())):
        out = corpus / target
        out.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (out / name).write_bytes(data)
        print(f"{len(seeds)} seeds in {out}")


if __name__ == "__main__":
    main()
