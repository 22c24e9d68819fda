"""Registers by name: read, read-modify-write-verify, item access, the tables."""
import pytest

import flz7xx


@pytest.mark.parametrize("name", ["led1_fl", "LED1_FL", "FLZ720_LED1_FL", "Led1_Fl"])
def test_names_are_case_insensitive(board, name):
    r = board.read(name)
    assert r.name == "LED1_FL"
    assert r.i_fl1 == r.I_FL1 == r.fields["I_FL1"] == r["i_fl1"]


@pytest.mark.parametrize("register, fields", [
    ("led1_fl", {"i_fl1": 32}),
    ("led1_fl", {"i_fl1": 0}),
    ("outmod", {"led_mod": 3}),
])
def test_write_sets_the_fields_and_leaves_the_rest(board, register, fields):
    before = board.read(register)
    written = board.write(register, **fields)
    after = board.read(register)
    assert after == written
    for name, value in after.fields.items():
        expected = fields.get(name.lower(), before.fields[name])
        assert value == expected, name


def test_an_unknown_field_attribute_names_the_fields(board):
    with pytest.raises(AttributeError, match="I_FL1"):
        board.read("led1_fl").nope


def test_item_access_reads_and_writes_one_field(board):
    board["led1_fl.i_fl1"] = 21
    assert board["LED1_FL.I_FL1"] == 21
    assert board.read("led1_fl").i_fl1 == 21


@pytest.mark.parametrize("call, error, words", [
    (lambda b: b.write("led1_fl", i_fl1=64), ValueError, "I_FL1=64"),
    (lambda b: b.write("led1_fl", i_fl1="high"), ValueError, "whole number"),
    (lambda b: b.write("led1_fl", nope=1), flz7xx.UnknownName, "nope"),
    (lambda b: b.read("no_such_register"), flz7xx.UnknownName, "no_such_register"),
    (lambda b: b["led1_fl"], KeyError, "REGISTER.FIELD"),
    (lambda b: b.write("outmod", LED_MOD=3, led_mod=3), ValueError, "given twice"),
])
def test_bad_names_and_values_send_nothing(sim, tmp_path, call, error, words):
    trace = tmp_path / "trace.txt"
    with flz7xx.Board(sim("--chip", "720").port, settle=0, trace=str(trace)) as b:
        b.read("led1_fl")
        sent = trace.read_text()
        with pytest.raises(error, match=words):
            call(b)
        assert trace.read_text() == sent


def test_a_setting_that_does_not_stick_raises_verify_error(sim):
    # Bit 5 of LED1_FL (command 45 on the FLZ720) always reads 0.
    port = sim("--chip", "720", "--stuck-bit", "45:5:0").port
    with flz7xx.Board(port, settle=0) as b:
        with pytest.raises(flz7xx.VerifyError) as raised:
            b.write("led1_fl", i_fl1=32)
    assert "I_FL1: wrote 32, read back 0" in str(raised.value)
    assert [(m.field, m.bit, m.wrote, m.read) for m in raised.value.mismatches] == [("I_FL1", 5, 1, 0)]


def test_regs_lists_layouts_with_allowed_values(board):
    regs = board.regs()
    field = regs["LED1_FL"]["fields"][0]
    assert field["name"] == "I_FL1"
    assert field["allowed"] == list(range(64))
    assert field["allowed_text"]
    assert (field["texts"][0], field["texts"][9], field["texts"][63]) == ("0 mA", "112.5 mA", "750 mA")
    assert any(not f["writable"] for r in regs.values() for f in r["fields"])
