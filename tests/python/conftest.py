"""Simulated boards for the flz7xx tests: flz7xx-board-sim started with the options a test
names, its port read from its first line, the process ended with the test."""
import os
import subprocess
import sys
import tempfile

import pytest

BIN_DIR = os.environ.get("FLZ_BIN_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin"))
SIM = os.path.join(BIN_DIR, "flz7xx-board-sim")


class Sim:
    def __init__(self, *args: str):
        self.log = tempfile.NamedTemporaryFile(prefix="flz7xx-sim-", suffix=".log", delete=False).name
        self.process = subprocess.Popen([SIM, *args, "--log", self.log], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("PORT "):
            self.stop()
            raise RuntimeError(f"the simulator printed {line!r}, not its port")
        self.port = line[5:].strip()

    def requests(self):
        """(command, D0, D1) of every frame the board received, in order."""
        with open(self.log) as f:
            frames = [line.split()[1:] for line in f if line.startswith("RX ")]
        return [(int(b[2], 16), int(b[4], 16), int(b[5], 16)) for b in frames if len(b) >= 6]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        if os.path.exists(self.log):
            os.unlink(self.log)


@pytest.fixture
def sim():
    """sim("--chip", "720", ...) -> a running simulated board; each one ends with the test."""
    started = []

    def start(*args: str) -> Sim:
        s = Sim(*args)
        started.append(s)
        return s

    yield start
    for s in started:
        s.stop()


@pytest.fixture
def board(sim):
    """An FLZ720 board opened without the settle, closed after the test."""
    import flz7xx

    b = flz7xx.Board(sim("--chip", "720").port, settle=0)
    yield b
    b.close()


@pytest.fixture(autouse=True)
def no_board_environment(monkeypatch):
    # A developer's own FLZ7XX_PORT must not choose the tests' board.
    monkeypatch.delenv("FLZ7XX_PORT", raising=False)
    monkeypatch.delenv("FLZ7XX_SETTLE_MS", raising=False)


def pytest_configure(config):
    sys.dont_write_bytecode = True
