"""The interpreter keeps running while the board is waited for, and Ctrl-C ends a wait."""
import os
import signal
import threading
import time

import flz7xx


def test_other_threads_run_during_the_settle(sim):
    port = sim("--chip", "720").port
    counted = 0
    done = threading.Event()

    def count():
        nonlocal counted
        while not done.is_set():
            counted += 1
            time.sleep(0.01)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        started = counted
        with flz7xx.Board(port, settle=2.0):
            during = counted - started
    finally:
        done.set()
        counter.join()
    # 2 s of 10 ms naps: far more than a handful, however loaded the machine.
    assert during > 20


def interrupt_after(seconds):
    sent = {}

    def fire():
        sent["at"] = time.monotonic()
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(seconds, fire)
    timer.start()
    return timer, sent


def test_ctrl_c_ends_the_settle_at_once(sim):
    port = sim("--chip", "720").port
    timer, sent = interrupt_after(0.3)
    try:
        flz7xx.Board(port, settle=30)
        raise AssertionError("the settle was not interrupted")
    except KeyboardInterrupt:
        ended = time.monotonic()
    timer.join()
    assert ended - sent["at"] < 0.1
    # The port was let go: it opens again.
    with flz7xx.Board(port, settle=0) as b:
        assert b.chip == "FLZ720"


def test_ctrl_c_ends_the_wait_for_an_answer_and_the_board_goes_on(sim):
    port = sim("--chip", "720", "--answer-late", "1500").port
    with flz7xx.Board(port, settle=0, timeout=30) as b:
        timer, sent = interrupt_after(0.3)
        try:
            b.read("led1_fl")
            raise AssertionError("the wait was not interrupted")
        except KeyboardInterrupt:
            ended = time.monotonic()
        timer.join()
        assert ended - sent["at"] < 0.1
        # The late answer is dropped as one nobody asked for; the next read gets its own.
        assert b.read("led1_fl").name == "LED1_FL"


def test_threads_take_turns_on_one_board(board):
    # Each thread's reads get their own answers: one request at a time goes to the board.
    board.write("led1_fl", i_fl1=11)
    board.write("led2_fl", i_fl2=22)
    names = ["led1_fl", "led2_fl", "outmod", "gptim"]
    expected = {n: {board.read(n).byte} for n in names}
    assert len(set.union(*expected.values())) == len(names)
    results = {}

    def reads(name):
        results[name] = {board.read(name).byte for _ in range(10)}

    threads = [threading.Thread(target=reads, args=(n,)) for n in names]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == expected
