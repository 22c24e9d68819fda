"""Snapshots in the console's one JSON format: dump, save, load, diff, apply."""
import json

import pytest

import flz7xx


def test_dump_save_load_round_trip(board, tmp_path):
    board.write("led1_fl", i_fl1=12)
    snapshot = board.dump()
    assert snapshot.chip == "FLZ720" and snapshot["led1_fl"].i_fl1 == 12
    path = tmp_path / "golden.json"
    snapshot.save(path)
    assert json.loads(path.read_text())["format"] == "flz7xx-ctl snapshot"
    loaded = flz7xx.Snapshot.load(path)
    assert loaded.registers == snapshot.registers and loaded.diff(snapshot) == []


def test_diff_names_the_changed_field_and_apply_restores_it(board, tmp_path):
    golden = board.dump()
    board.write("led1_fl", i_fl1=50)
    changed = board.dump()
    assert [(d.register, d.field, d.a, d.b) for d in golden.diff(changed)] == [("LED1_FL", "I_FL1", golden["led1_fl"].i_fl1, 50)]
    path = tmp_path / "golden.json"
    golden.save(path)
    assert board.apply(str(path)) == []
    assert board.dump().diff(golden) == []


def test_apply_returns_the_bits_that_did_not_stick(sim):
    with flz7xx.Board(sim("--chip", "720").port, settle=0) as b:
        b.write("led1_fl", i_fl1=32)
        golden = b.dump()
    with flz7xx.Board(sim("--chip", "720", "--stuck-bit", "45:5:0").port, settle=0) as b:
        stuck = b.apply(golden)
    assert [(m.register, m.field, m.bit, m.wrote, m.read) for m in stuck] == [("LED1_FL", "I_FL1", 5, 1, 0)]
    assert "wrote 1, read back 0" in stuck[0].text


def test_a_snapshot_of_another_chip_is_not_applied(sim, board):
    golden = board.dump()
    board.close()
    with flz7xx.Board(sim("--chip", "710").port, settle=0) as b:
        with pytest.raises(flz7xx.ChipError, match="FLZ720.*FLZ710"):
            b.apply(golden)


@pytest.mark.parametrize("text, words", [
    ("not json", "bad.json"),
    ('{"format": "something else"}', "bad.json"),
    ("", "bad.json"),
])
def test_load_refuses_what_is_not_a_snapshot(tmp_path, text, words):
    path = tmp_path / "bad.json"
    path.write_text(text)
    with pytest.raises(ValueError, match=words):
        flz7xx.Snapshot.load(path)


def test_load_of_a_missing_file_is_a_value_error(tmp_path):
    with pytest.raises(ValueError, match="missing.json"):
        flz7xx.Snapshot.load(tmp_path / "missing.json")
