"""Faults by the console's names, clearing them, and watching."""
import itertools

import pytest

import flz7xx


@pytest.mark.parametrize("chip, byte, names", [
    ("720", "0x80", {"OVERVOLTAGE"}),
    ("720", "0x00", set()),
    ("710", "0x01", None),  # whatever the table calls bit 0: one name
])
def test_faults_are_named_by_the_table(sim, chip, byte, names):
    with flz7xx.Board(sim("--chip", chip, "--fault", byte).port, settle=0) as b:
        found = b.faults()
    if names is None:
        assert len(found) == 1
    else:
        assert found == names


def test_clear_faults_reads_them_away(sim):
    with flz7xx.Board(sim("--chip", "720", "--fault", "0x80").port, settle=0) as b:
        assert b.clear_faults() == set()
        assert b.faults() == set()


def test_a_sticky_fault_stays_after_clearing(sim):
    with flz7xx.Board(sim("--chip", "720", "--fault", "0x80", "--fault-sticky").port, settle=0) as b:
        assert b.clear_faults() == {"OVERVOLTAGE"}


def test_watch_yields_timestamped_changes(sim):
    with flz7xx.Board(sim("--chip", "720", "--fault", "0x80").port, settle=0) as b:
        readings = list(itertools.islice(b.watch(interval=0.05, count=3), 2))
    first, second = readings
    assert first.faults == {"OVERVOLTAGE"} and first.set == {"OVERVOLTAGE"}
    assert second.faults == set() and second.cleared == {"OVERVOLTAGE"}
    assert first.time.tzinfo is not None and second.time >= first.time


def test_watch_on_an_flz710_polls_adc_and_low_battery_too(sim):
    with flz7xx.Board(sim("--chip", "710").port, settle=0) as b:
        names = [r.register.name for r in b.watch(interval=0.01, count=1)]
    assert len(names) == 3 and names[0] == "FLT_INF"
