"""Production check of an FLZ720 board, in pytest style:

    FLZ7XX_PORT=/dev/ttyACM0 python3 -m pytest examples/test_production.py

Identify the chip, apply the golden snapshot, verify every setting, fire a pulse, no fault.
"""
import os

import pytest

import flz7xx

GOLDEN = os.path.join(os.path.dirname(__file__), "golden_flz720.json")


@pytest.fixture(scope="module")
def board():
    with flz7xx.Board() as b:
        yield b


def test_identify(board):
    assert board.chip == "FLZ720"
    assert board.device_id == 0x18


def test_apply_golden_snapshot(board):
    assert board.apply(GOLDEN) == []


def test_verify_against_golden(board):
    assert board.dump().diff(flz7xx.Snapshot.load(GOLDEN)) == []


def test_pulse_without_fault(board):
    board.clear_faults()
    board.pulse(ms=20)
    assert board.faults() == set()
