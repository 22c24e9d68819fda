"""The examples run against a simulated board as a user runs them."""
import csv
import os
import subprocess
import sys

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")


def run(args, port, cwd):
    env = dict(os.environ, FLZ7XX_PORT=port, FLZ7XX_SETTLE_MS="0")
    return subprocess.run([sys.executable, *args], cwd=cwd, env=env, capture_output=True, text=True, timeout=120)


def test_sweep_writes_its_csv(sim, tmp_path):
    done = run([os.path.join(EXAMPLES, "sweep.py"), "sweep.csv"], sim("--chip", "720").port, tmp_path)
    assert done.returncode == 0, done.stderr
    with open(tmp_path / "sweep.csv") as f:
        rows = list(csv.DictReader(f))
    assert [int(r["i_fl1"]) for r in rows] == list(range(0, 64, 8))
    assert all(r["faults"] == "" for r in rows)


def test_production_check_passes_on_a_good_board(sim, tmp_path):
    done = run(["-m", "pytest", "-q", "-p", "no:cacheprovider", os.path.join(EXAMPLES, "test_production.py")],
               sim("--chip", "720").port, tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    assert "4 passed" in done.stdout


def test_production_check_fails_on_a_faulty_board(sim, tmp_path):
    port = sim("--chip", "720", "--fault-on-strobe", "0x80").port
    done = run(["-m", "pytest", "-q", "-p", "no:cacheprovider", os.path.join(EXAMPLES, "test_production.py")], port, tmp_path)
    assert done.returncode == 1
    assert "1 failed, 3 passed" in done.stdout and "OVERVOLTAGE" in done.stdout
