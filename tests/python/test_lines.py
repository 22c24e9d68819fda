"""Control lines, the strobe pulse and the FLZ720's PWM: the frames the window sends, and
nothing left on at the close or after Ctrl-C."""
import os
import signal
import threading
import time

import pytest

import flz7xx

DEVID = (5, 1, 0)
STROBE, TORCH, TXMASK, PWM_EN, PWM_GPIO2, PWM_STROBE = 88, 90, 86, 71, 67, 69
ON, OFF, WRITE = 1, 2, 2


@pytest.mark.parametrize("actions, frames", [
    (lambda b: b.line("strobe", True), [(STROBE, WRITE, ON), (STROBE, WRITE, OFF)]),
    (lambda b: b.line("TORCH", True), [(TORCH, WRITE, ON), (TORCH, WRITE, OFF)]),
    (lambda b: (b.line("txmask", True), b.line("txmask", False)), [(TXMASK, WRITE, ON), (TXMASK, WRITE, OFF)]),
    (lambda b: b.pulse(ms=20), [(STROBE, WRITE, ON), (STROBE, WRITE, OFF)]),
    (lambda b: (b.pwm("gpio2", hz=100, duty=50), b.pwm("gpio2", hz=100, duty=60)),
     [(PWM_EN, 0, ON), (PWM_GPIO2, 100, 127), (PWM_GPIO2, 100, 153), (PWM_EN, 0, OFF)]),
    (lambda b: (b.pwm("strobe", hz=31, duty=1), b.pwm_off()), [(PWM_EN, 0, ON), (PWM_STROBE, 31, 2), (PWM_EN, 0, OFF)]),
])
def test_frames_and_everything_off_at_the_close(sim, actions, frames):
    board = sim("--chip", "720")
    with flz7xx.Board(board.port, settle=0) as b:
        actions(b)
    assert board.requests() == [DEVID] + frames


def test_a_pulse_lasts_its_milliseconds(sim):
    with flz7xx.Board(sim("--chip", "720").port, settle=0) as b:
        started = time.monotonic()
        b.pulse(ms=300)
        assert time.monotonic() - started >= 0.3


@pytest.mark.parametrize("chip, call, error, words", [
    ("720", lambda b: b.line("laser", True), ValueError, "no line laser"),
    ("720", lambda b: b.pwm("gpio2", hz=30, duty=50), ValueError, "31 to 255 Hz"),
    ("720", lambda b: b.pwm("gpio2", hz=100, duty=100), ValueError, "1 to 99"),
    ("720", lambda b: b.pwm("torch", hz=100, duty=50), ValueError, "no PWM line torch"),
    ("720", lambda b: b.pulse(ms=0), ValueError, "pulse"),
    ("710", lambda b: b.pwm("gpio2", hz=100, duty=50), flz7xx.ChipError, "FLZ710 has no PWM"),
])
def test_refused_output_sends_nothing(sim, chip, call, error, words):
    board = sim("--chip", chip)
    with flz7xx.Board(board.port, settle=0) as b:
        with pytest.raises(error, match=words):
            call(b)
    assert board.requests() == [DEVID]


def test_ctrl_c_during_a_pulse_leaves_the_strobe_off(sim):
    board = sim("--chip", "720")
    with flz7xx.Board(board.port, settle=0) as b:
        b.line("torch", True)
        timer = threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT))
        timer.start()
        with pytest.raises(KeyboardInterrupt):
            b.pulse(ms=30_000)
        timer.join()
        # Off before the exception came up, not only at the close.
        requests = board.requests()
        assert requests[:3] == [DEVID, (TORCH, WRITE, ON), (STROBE, WRITE, ON)]
        assert sorted(requests[3:]) == sorted([(TORCH, WRITE, OFF), (STROBE, WRITE, OFF)])
    assert board.requests() == requests
