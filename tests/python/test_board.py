"""Opening a board: the port, the settle and the chip, and each way that fails."""
import os
import subprocess

import pytest

import flz7xx


@pytest.mark.parametrize("chip, name, device_id", [("710", "FLZ710", 0x22), ("715", "FLZ715", None), ("720", "FLZ720", 0x18)])
def test_open_identifies_the_chip(sim, chip, name, device_id):
    port = sim("--chip", chip).port
    with flz7xx.Board(port, settle=0) as b:
        assert (b.chip, b.port) == (name, port)
        if device_id is not None:
            assert b.device_id == device_id


def test_ports_list_a_running_simulator(sim):
    port = sim("--chip", "710").port
    found = {p.port: p for p in flz7xx.ports()}
    assert port in found
    assert "FLZ710" in found[port].description


def test_port_and_settle_come_from_the_environment(sim, monkeypatch):
    port = sim("--chip", "720").port
    monkeypatch.setenv("FLZ7XX_PORT", port)
    monkeypatch.setenv("FLZ7XX_SETTLE_MS", "0")
    with flz7xx.Board() as b:
        assert b.port == port


def test_closed_board_refuses_calls(sim):
    b = flz7xx.Board(sim("--chip", "720").port, settle=0)
    b.close()
    with pytest.raises(flz7xx.Error, match="closed"):
        b.read("led1_fl")


@pytest.mark.parametrize("sim_args, port, error, words", [
    ([], "/dev/flz7xx-no-such-port", flz7xx.PortError, "/dev/flz7xx-no-such-port"),
    (["--silent"], None, flz7xx.NoAnswer, "no answer"),
    (["--devid", "0x99"], None, flz7xx.ChipError, "unknown device ID 0x99"),
    (["--fail-cmd", "5"], None, flz7xx.BoardError, "refused"),
])
def test_open_failures_raise_the_console_causes(sim, sim_args, port, error, words):
    if port is None:
        port = sim("--chip", "720", *sim_args).port
    with pytest.raises(error, match=words):
        flz7xx.Board(port, settle=0, timeout=0.3)


def test_a_port_in_use_names_its_owner(sim):
    port = sim("--chip", "720").port
    ctl = os.path.join(os.environ["FLZ_BIN_DIR"], "flz7xx-ctl")
    holder = subprocess.Popen([ctl, "--port", port, "--settle-ms", "0", "watch"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        assert holder.stdout.readline().startswith("watching")
        with pytest.raises(flz7xx.PortError, match=f"in use by flz7xx-ctl \\(PID {holder.pid}"):
            flz7xx.Board(port, settle=0)
    finally:
        holder.terminate()
        holder.wait(10)
        holder.stdout.close()


def test_one_board_at_a_time_in_a_program(sim):
    with flz7xx.Board(sim("--chip", "720").port, settle=0):
        with pytest.raises(flz7xx.PortError, match="one at a time"):
            flz7xx.Board(sim("--chip", "710").port, settle=0)
    with flz7xx.Board(sim("--chip", "715").port, settle=0) as b:
        assert b.chip == "FLZ715"


def test_no_board_found_is_a_port_error(monkeypatch):
    # Nothing runs in an empty runtime folder: the discovery finds no simulated board there.
    monkeypatch.setenv("XDG_RUNTIME_DIR", "/nonexistent-flz7xx-runtime")
    found = [p for p in flz7xx.ports() if "simulated" not in p.description]
    if found:
        pytest.skip("a real board is plugged in")
    with pytest.raises(flz7xx.PortError, match="no controller board found"):
        flz7xx.Board(settle=0)
