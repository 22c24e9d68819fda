// flz7xx-ctl's bench work against the simulated board: the output lines, pulses, PWM and LEDs
// with the window's frames, scripts over one connection, sweeps, and several boards at once.

#include "CtlRun.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <signal.h>

namespace {



// The requests the board received ("RX ..."), in order.
QStringList requests(const SimProcess& sim)
{
    // Keeps only the log lines that begin with "RX ", so the board's other log lines drop out and
    // the list can be compared whole against the strings that rx() builds.
    return sim.logLines().filter(QRegularExpression(QStringLiteral("^RX ")));
}

// Waits until the simulator has answered `count` requests, then returns the requests.
QStringList requests_after(const SimProcess& sim, int count)
{
    // Waits for twice `count` log lines, two for each answered request, so the wait ends only
    // after the last answer and not just the last request; callers then compare the whole list, so
    // any extra request makes the check fail.
    sim.waitForLogLines(2 * count);
    return requests(sim);
}

// Puts "RX " before each expected frame, in the form that requests() returns, so an expected list
// compares straight against the simulator's log.
QStringList rx(std::initializer_list<const char*> frames)
{
    QStringList out;
    for (const char* f : frames)
        out << QStringLiteral("RX ") + QLatin1String(f);
    return out;
}

// flz7xx-ctl started in the background, read as it goes.
struct RunningCtl {
    // The running process; its PID is what the tests send SIGINT to and what a refused second run
    // must name.
    QProcess process;
    // Everything read so far from each stream; wait_for and finish only append, so markers and
    // messages that arrive over several reads are still found.
    QByteArray out, err;

    // Starts the process at once without waiting for it to start; wait_for or finish must follow
    // to see any output.
    explicit RunningCtl(const QStringList& args)
    {
        process.setProgram(QStringLiteral(FLZ_BIN_DIR "/flz7xx-ctl"));
        process.setArguments(args);
        process.start();
    }
    // Reads until standard output or error holds `text`; false when the deadline passes.
    bool wait_for(const QByteArray& text, int timeout_ms = 20000)
    {
        // One deadline covers the whole loop, so a process that keeps printing other text still
        // gives up after `timeout_ms`.
        QDeadlineTimer deadline(timeout_ms);
        for (;;) {
            out += process.readAllStandardOutput();
            err += process.readAllStandardError();
            // Checks the text before checking the process state, so text printed just before the
            // process exits is still found on the last read.
            if (out.contains(text) || err.contains(text))
                return true;
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return false;
            // Waits at most 200 ms per turn because waitForReadyRead wakes only for the current
            // read channel (standard output); the short slice makes sure text on standard error is
            // seen soon too.
            process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 200)));
        }
    }
    int finish()
    {
        // Returns -1 if the process runs past 30 s, so a hung run fails the caller's exit-code
        // check instead of blocking the test.
        if (!process.waitForFinished(30000))
            return -1;
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        // A crash also gives -1, so an expected 130 after SIGINT can only come from a normal exit
        // in which the program handled the signal itself.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

}  // namespace

// ---- Lines, pulses, PWM and LEDs ----

TEST(CtlLines, EachCommandSendsTheWindowsFrames)
{
    // One command line, the frames it must send, and the exact text it must print.
    struct Case {
        QStringList args;
        QStringList frames;  // after the device-ID read
        const char* printed;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("line"), QStringLiteral("torch"), QStringLiteral("on")},
         rx({"AF FF 5A 02 02 01 FF AF 80 F9"}),
         "torch on"},
        {{QStringLiteral("line"), QStringLiteral("torch"), QStringLiteral("off")},
         rx({"AF FF 5A 02 02 02 FF AF 6F 9D"}),
         "torch off"},
        {{QStringLiteral("line"), QStringLiteral("strobe"), QStringLiteral("on")},
         rx({"AF FF 58 02 02 01 FF AF 88 AF"}),
         "strobe on"},
        {{QStringLiteral("line"), QStringLiteral("TxMask"), QStringLiteral("on")},
         rx({"AF FF 56 02 02 01 FF AF B1 0D"}),
         "txmask on"},
        {{QStringLiteral("line"), QStringLiteral("txmask"), QStringLiteral("off")},
         rx({"AF FF 56 02 02 02 FF AF 5E 69"}),
         "txmask off"},
        {{QStringLiteral("pulse"), QStringLiteral("--ms"), QStringLiteral("20")},
         rx({"AF FF 58 02 02 01 FF AF 88 AF", "AF FF 58 02 02 02 FF AF 67 CB"}),
         "strobe pulse 20 ms"},
        {{QStringLiteral("pwm"), QStringLiteral("strobe"), QStringLiteral("--hz"), QStringLiteral("100"),
          QStringLiteral("--duty"), QStringLiteral("50")},
         rx({"AF FF 47 02 00 01 FF AF CE E0", "AF FF 45 02 64 7F FF AF BD 7D"}),
         "PWM strobe 100 Hz 50 % (duty code 127)"},
        {{QStringLiteral("pwm"), QStringLiteral("gpio2"), QStringLiteral("--hz"), QStringLiteral("31"),
          QStringLiteral("--duty"), QStringLiteral("99")},
         rx({"AF FF 47 02 00 01 FF AF CE E0", "AF FF 43 02 1F FC FF AF DC 5F"}),
         "PWM gpio2 31 Hz 99 % (duty code 252)"},
        {{QStringLiteral("pwm"), QStringLiteral("off")}, rx({"AF FF 47 02 00 02 FF AF 21 84"}), "PWM off"},
        {{QStringLiteral("led"), QStringLiteral("yellow"), QStringLiteral("on")},
         rx({"AF FF 01 02 02 01 FF AF ED BD"}),
         "yellow LED on"},
        {{QStringLiteral("led"), QStringLiteral("green"), QStringLiteral("off")},
         rx({"AF FF 01 02 01 00 FF AF 92 AC"}),
         "green LED off"},
    };
    // Each case gets a new FLZ720 simulator, so its log holds only that command's requests: the
    // device-ID read followed by the case's frames.
    for (const Case& c : cases) {
        // Labels any failure with the command that caused it, because every case runs in this one
        // loop.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        auto sim = chip("720");
        const CtlResult r = ctl(on(*sim, c.args));
        // The mixed-case "TxMask" case shows that line names match without regard to case, and the
        // expected text shows they are printed in lower case.
        EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QLatin1String(c.printed) + QLatin1Char('\n'));
        EXPECT_EQ(requests_after(*sim, 1 + static_cast<int>(c.frames.size())),
                  QStringList{QLatin1String(DEVID_REQUEST)} + c.frames);
    }
}

// Each case must exit with code 2, print nothing on standard output, and send no frame beyond the
// device-ID read.
TEST(CtlLines, OutOfRangeOrMisnamedOutputsAreRefusedWithNothingSent)
{
    struct Case {
        QStringList args;
        const char* message;
        // True only when the refusal needs the chip's identity, so a device-ID read reaches the
        // board before the command is refused.
        bool identified;  // refused only once the chip is known
    };
    const QString hz = QStringLiteral("--hz"), duty = QStringLiteral("--duty"), pwm = QStringLiteral("pwm"),
                  strobe = QStringLiteral("strobe");
    const std::vector<Case> cases = {
        {{pwm, strobe, hz, QStringLiteral("30"), duty, QStringLiteral("50")},
         "PWM frequency (Hz) 30 is out of range (31 to 255)",
         false},
        {{pwm, strobe, hz, QStringLiteral("256"), duty, QStringLiteral("50")}, "(31 to 255)", false},
        {{pwm, QStringLiteral("gpio2"), hz, QStringLiteral("100"), duty, QStringLiteral("0")},
         "PWM duty cycle (%) 0 is out of range (1 to 99)",
         false},
        {{pwm, strobe, hz, QStringLiteral("100"), duty, QStringLiteral("100")}, "(1 to 99)", false},
        {{pwm, strobe, hz, QStringLiteral("100")}, "give both --hz and --duty", false},
        {{pwm, QStringLiteral("gpio1"), hz, QStringLiteral("100"), duty, QStringLiteral("5")},
         "unknown line 'gpio1'",
         false},
        {{QStringLiteral("pulse"), QStringLiteral("--ms"), QStringLiteral("0")},
         "pulse length (ms) 0 is out of range (1 to 1600)",
         false},
        {{QStringLiteral("pulse"), QStringLiteral("--ms"), QStringLiteral("1601")}, "(1 to 1600)", false},
        {{QStringLiteral("line"), QStringLiteral("flash"), QStringLiteral("on")}, "unknown line 'flash'", false},
        {{QStringLiteral("line"), QStringLiteral("torch"), QStringLiteral("up")}, "expected on or off", false},
        {{QStringLiteral("led"), QStringLiteral("red"), QStringLiteral("on")}, "unknown LED 'red'", false},
        {{pwm, strobe, hz, QStringLiteral("100"), duty, QStringLiteral("50")},
         "PWM is the FLZ720's, but the board has an FLZ710",
         true},
    };
    // One FLZ710 simulator serves every case, so its log builds up over the loop and is checked
    // once at the end.
    auto sim = chip("710");
    int devid_reads = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CtlResult r = ctl(on(*sim, c.args));
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // Only the last case, PWM asked of an FLZ710, is identified first, so the final check
        // expects exactly one device-ID read and nothing else.
        devid_reads += c.identified ? 1 : 0;
    }
    EXPECT_EQ(requests_after(*sim, devid_reads), QStringList(devid_reads, QLatin1String(DEVID_REQUEST)))
        << "nothing but the identification reached the board";
}

// A 1600 ms pulse, the longest allowed, leaves time to interrupt it between the strobe going on
// and its planned end.
TEST(CtlLines, CtrlCDuringAPulseStillSwitchesTheStrobeOff)
{
    auto sim = chip("720");
    RunningCtl pulse(on(*sim, {QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("pulse"),
                                QStringLiteral("--ms"), QStringLiteral("1600")}));
    // The trace on standard error names the strobe response once the on frame has been answered,
    // so the signal lands during the pulse, not before it.
    ASSERT_TRUE(pulse.wait_for("FLZ7XX_MOD_RSP_STROBE")) << pulse.err.toStdString();
    ::kill(static_cast<pid_t>(pulse.process.processId()), SIGINT);
    // 130 is the exit code expected after an interrupt; finish gives -1 for a crash, so this also
    // shows the program exited on its own.
    EXPECT_EQ(pulse.finish(), 130) << pulse.err.toStdString();
    // Three requests: the device-ID read, strobe on, and the strobe-off frame that is still sent
    // after the interrupt.
    EXPECT_EQ(requests_after(*sim, 3), QStringList{QLatin1String(DEVID_REQUEST)} +
                                           rx({"AF FF 58 02 02 01 FF AF 88 AF", "AF FF 58 02 02 02 FF AF 67 CB"}));
}

// ---- Scripts over one connection ----

TEST(CtlScript, FramesEqualTheCommandsTypedOneByOneWithOneSettle)
{
    // Covers a write, each line command, a pulse, PWM on and off, an LED and a read, so the
    // scripted run is compared over every kind of command.
    const QList<QStringList> commands = {
        {QStringLiteral("write"), QStringLiteral("led1_fl"), QStringLiteral("i_fl1=32")},
        {QStringLiteral("line"), QStringLiteral("torch"), QStringLiteral("on")},
        {QStringLiteral("pulse"), QStringLiteral("--ms"), QStringLiteral("20")},
        {QStringLiteral("pwm"), QStringLiteral("strobe"), QStringLiteral("--hz"), QStringLiteral("100"),
         QStringLiteral("--duty"), QStringLiteral("50")},
        {QStringLiteral("pwm"), QStringLiteral("off")},
        {QStringLiteral("line"), QStringLiteral("torch"), QStringLiteral("off")},
        {QStringLiteral("led"), QStringLiteral("green"), QStringLiteral("on")},
        {QStringLiteral("read"), QStringLiteral("flt_inf"), QStringLiteral("led1_rbck")},
    };
    // Each typed command is its own process, so each one opens the board and reads the device ID
    // again.
    auto typed = chip("720");
    QString typed_out;
    for (const QStringList& command : commands) {
        const CtlResult r = ctl(on(*typed, command));
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        typed_out += r.out;
    }
    QStringList typed_frames = requests(*typed);
    // Removes every device-ID read, one per typed run, leaving only the frames the commands
    // themselves sent, to compare against the script's single connection.
    typed_frames.removeAll(QLatin1String(DEVID_REQUEST));

    QTemporaryDir dir;
    QString text = QStringLiteral("# the same, over one connection\n");
    for (const QStringList& command : commands)
        text += command.join(QLatin1Char(' ')) + QStringLiteral("\n\n");
    const QString script = write_file(dir, QStringLiteral("bench.txt"), text);
    auto scripted = chip("720");
    const CtlResult r =
        ctl(on(*scripted, {QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("run"), script}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // Standard output must match the typed runs exactly, so running a script adds no text of its
    // own to it.
    EXPECT_EQ(r.out, typed_out);
    EXPECT_EQ(requests_after(*scripted, 1 + static_cast<int>(typed_frames.size())),
              QStringList{QLatin1String(DEVID_REQUEST)} + typed_frames);
    // The trace marks each connection opening once; a count of 1 shows the whole script shared one
    // connection.
    EXPECT_EQ(r.err.count(QLatin1String("--  open ")), 1) << "one opening and one settle";
    EXPECT_TRUE(r.err.contains(script + QStringLiteral(":4: line torch on"))) << "the trace covers the whole run";
}

// A comment may end a line, as a saved window session's shortened pauses say what they were.
TEST(CtlScript, ACommentMayEndALine)
{
    // Trailing comments follow a write, a sleep and an expect, both with and without a space after
    // the "#".
    auto sim = chip("720");
    QTemporaryDir dir;
    const QString script = write_file(dir, QStringLiteral("s.txt"),
                                      QStringLiteral("write led1_fl 0x20 --no-verify  # the whole byte\n"
                                                     "sleep 0.1  # 0.12 s in the window\n"
                                                     "expect led1_fl.i_fl1=32 #checked\n"));
    const CtlResult r = ctl(on(*sim, {QStringLiteral("run"), script}));
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    // --no-verify leaves the write without a read-back, so the count is exactly three:
    // identification, the write of 0x20 (32) and the read for the expect.
    EXPECT_EQ(requests_after(*sim, 3).size(), 3) << "the device-ID read, the write and the expect's read";
}

// The whole script is checked before anything is sent, so an error on a later line still stops the
// earlier lines, and the message starts with "file:line:".
TEST(CtlScript, ARefusedScriptSendsNothingAndNamesItsLine)
{
    struct Case {
        const char* script;
        int exit_code;
        const char* message;
        // Only the PWM-on-FLZ710 case needs the chip's identity; the other mistakes are found from
        // the text alone.
        int devid_reads;  // refused only once the chip is known
    };
    const std::vector<Case> cases = {
        {"write led1_fl i_fl1=32\n# fine so far\nwrite led1_fl i_fl1=99\n", 2, "s.txt:3: i_fl1=99: 99 does not fit", 0},
        {"read led1_fl\nsleep soon\n", 2, "s.txt:2: sleep: 'soon' is not a number", 0},
        {"line torch on\nfly away\n", 2, "s.txt:2: unknown command 'fly'", 0},
        {"expect led1_fl.i_fl9=1\n", 2, "s.txt:1: ", 0},
        {"line torch on\nexpect led1_fl.i_fl1\n", 2, "s.txt:2: expect: expected 'expect REG.FIELD=VALUE'", 0},
        {"line torch on\npwm strobe --hz 100 --duty 50\n", 2,
         "s.txt:2: PWM is the FLZ720's, but the board has an FLZ710", 1},
    };
    auto sim = chip("710");
    int devid_reads = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Each case gets its own directory but the same file name, so every expected message can
        // begin with "s.txt:".
        QTemporaryDir dir;
        const CtlResult r =
            ctl(on(*sim, {QStringLiteral("run"), write_file(dir, QStringLiteral("s.txt"), QLatin1String(c.script))}));
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        devid_reads += c.devid_reads;
    }
    EXPECT_EQ(requests_after(*sim, devid_reads), QStringList(devid_reads, QLatin1String(DEVID_REQUEST)))
        << "nothing but the identification reached the board";
}

TEST(CtlScript, AFailedExpectStopsWithItsLineNumber)
{
    auto sim = chip("720");
    QTemporaryDir dir;
    const QString script = write_file(dir, QStringLiteral("s.txt"),
                                      QStringLiteral("write led1_fl i_fl1=10\nexpect led1_fl.i_fl1=10\n"
                                                     "expect LED1_FL.I_FL1=11\nline torch on\n"));
    const CtlResult r = ctl(on(*sim, {QStringLiteral("run"), script}));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.contains(script + QStringLiteral(":3: expected FLZ720 LED1_FL I_FL1=11, read 10")))
        << r.err.toStdString();
    EXPECT_TRUE(requests(*sim).filter(QLatin1String("AF FF 5A ")).isEmpty()) << "the lines after it did not run";

    // A write whose bit does not stick stops the script where it happened.
    auto stuck = chip("720", {QStringLiteral("--stuck-bit"), QStringLiteral("45:0:0")});
    const QString writes =
        write_file(dir, QStringLiteral("w.txt"),
                   QStringLiteral("write led1_fl i_fl1=32\nwrite led1_fl i_fl1=33\nline torch on\n"));
    const CtlResult w = ctl(on(*stuck, {QStringLiteral("run"), writes}));
    EXPECT_EQ(w.exit_code, 1);
    EXPECT_TRUE(w.err.contains(writes + QStringLiteral(":2: the script stops here (exit 1)"))) << w.err.toStdString();
    EXPECT_TRUE(w.out.contains(QLatin1String("1 bit did not stick"))) << w.out.toStdString();
}

TEST(CtlScript, ReadsTheScriptFromStandardInput)
{
    auto sim = chip("715");
    QProcess process;
    process.setProgram(QStringLiteral(FLZ_BIN_DIR "/flz7xx-ctl"));
    // A script path of "-" makes run read commands from standard input.
    process.setArguments(on(*sim, {QStringLiteral("run"), QStringLiteral("-")}));
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write("identify\nread outmod\n");
    // Closing the write channel ends the input; without it the run would wait for more commands
    // until the 30 s timeout.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QStringList out = lines_of(QString::fromUtf8(process.readAllStandardOutput()));
    // One line from identify and one from the read; checking the exact count shows run adds no
    // other output lines.
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0], QLatin1String("FLZ715 (0x21)"));
    EXPECT_TRUE(out[1].startsWith(QLatin1String("OUTMOD")));
}

// ---- Sweeps ----

TEST(CtlSweep, Flz720FlashCurrentOverItsWholeRangeWithReadBacks)
{
    auto sim = chip("720");
    // Sweeps the field from 0 to 63, its full range here, reading LED1_RBCK after each step.
    const CtlResult r = ctl(on(*sim, {QStringLiteral("sweep"), QStringLiteral("led1_fl.i_fl1"), QStringLiteral("0"),
                                       QStringLiteral("63"), QStringLiteral("--read"), QStringLiteral("led1_rbck")}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QStringList rows = lines_of(r.out);
    // Sixty-four steps (0 through 63 inclusive) plus the header row give 65 lines.
    ASSERT_EQ(rows.size(), 65) << r.out.toStdString();
    EXPECT_EQ(rows[0], QLatin1String("step,LED1_FL.I_FL1,text,LED1_RBCK.FL_I_FL1,time_ms"));
    for (int i = 1; i <= 64; ++i) {
        const QStringList cells = rows[i].split(QLatin1Char(','));
        ASSERT_EQ(cells.size(), 5) << rows[i].toStdString();
        // Steps count from 1, so step i writes i - 1: step 1 writes 0 and step 64 writes 63.
        EXPECT_EQ(cells[0].toInt(), i);
        EXPECT_EQ(cells[1].toInt(), i - 1);
        EXPECT_EQ(cells[3].toInt(), i - 1) << "the simulator reads back the current written";
    }
    // After the sweep the field is put back to 40, the value the later read confirms it holds.
    EXPECT_TRUE(r.err.contains(QLatin1String("LED1_FL.I_FL1 put back to 40"))) << r.err.toStdString();
    const CtlResult after = ctl(on(*sim, {QStringLiteral("read"), QStringLiteral("led1_fl")}));
    EXPECT_TRUE(after.out.contains(QLatin1String("I_FL1=40"))) << after.out.toStdString();
}

TEST(CtlSweep, CtrlCKeepsTheRowsAndPutsTheFieldBack)
{
    auto sim = chip("720");
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("sweep.csv"));
    // Sweeps downward, 63 to 0, with 300 ms strobe pulses, so the run lasts long enough to be
    // interrupted partway through.
    RunningCtl sweep(on(*sim, {QStringLiteral("sweep"), QStringLiteral("led1_fl.i_fl1"), QStringLiteral("63"),
                                QStringLiteral("0"), QStringLiteral("--pulse-ms"), QStringLiteral("300"),
                                QStringLiteral("--read"), QStringLiteral("led1_rbck"), QStringLiteral("--csv"), csv}));
    // Two rows are in the file while the sweep runs on.
    QDeadlineTimer deadline(30000);
    auto rows = [&] {
        QFile file(csv);
        return file.open(QIODevice::ReadOnly) ? lines_of(QString::fromUtf8(file.readAll())) : QStringList{};
    };
    // Waits for the header and two data rows; waitForFinished serves as a 50 ms sleep that also
    // returns early if the process ends.
    while (rows().size() < 3 && !deadline.hasExpired())
        sweep.process.waitForFinished(50);  // a poll with a deadline: the file tells nothing else
    ASSERT_GE(rows().size(), 3);
    ::kill(static_cast<pid_t>(sweep.process.processId()), SIGINT);
    EXPECT_EQ(sweep.finish(), 130) << sweep.err.toStdString();
    const QStringList kept = rows();
    ASSERT_GE(kept.size(), 3);
    // Fewer than 65 lines shows the sweep stopped before its end, yet the rows already written
    // stay in the file.
    ASSERT_LT(kept.size(), 65) << "stopped early";
    // Downward from 63, row i holds 64 - i: row 1 is 63 and row 2 is 62.
    for (int i = 1; i < kept.size(); ++i)
        EXPECT_EQ(kept[i].split(QLatin1Char(',')).value(1).toInt(), 64 - i) << kept[i].toStdString();
    EXPECT_TRUE(sweep.err.contains("LED1_FL.I_FL1 put back to 40")) << sweep.err.toStdString();
    // Equal counts of strobe-on and strobe-off frames show the pulse under way at the interrupt
    // was still ended.
    EXPECT_EQ(requests(*sim).filter(QLatin1String("AF FF 58 02 02 01")).size(),
              requests(*sim).filter(QLatin1String("AF FF 58 02 02 02")).size())
        << "every strobe pulse ended";
    const CtlResult after = ctl(on(*sim, {QStringLiteral("read"), QStringLiteral("led1_fl")}));
    EXPECT_TRUE(after.out.contains(QLatin1String("I_FL1=40"))) << after.out.toStdString();
}

// ---- Several boards at once ----

TEST(CtlBoards, TwoBoardsSideBySideAndABusyPortNamesItsOwner)
{
    auto first = chip("720");
    auto second = chip("710");
    QTemporaryDir dir;
    // Each holds its board until told to go: the sleep ends at Ctrl-C.
    const QString script = write_file(dir, QStringLiteral("s.txt"), QStringLiteral("line torch on\nsleep 600\n"));
    RunningCtl a(on(*first, {QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("run"), script}));
    RunningCtl b(on(*second, {QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("run"), script}));
    // The trace shows the sleep in milliseconds; both runs reaching it means both hold their
    // boards while the third run tries.
    ASSERT_TRUE(a.wait_for("sleep 600000 ms")) << a.err.toStdString();
    ASSERT_TRUE(b.wait_for("sleep 600000 ms")) << b.err.toStdString();

    const CtlResult refused = ctl(on(*first, {QStringLiteral("identify")}));
    // Exit code 3 marks a busy port, and the message must name the PID of the run that holds it.
    EXPECT_EQ(refused.exit_code, 3);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("in use by flz7xx-ctl (PID %1").arg(a.process.processId())))
        << refused.err.toStdString();

    for (RunningCtl* run : {&a, &b}) {
        ::kill(static_cast<pid_t>(run->process.processId()), SIGINT);
        EXPECT_EQ(run->finish(), 130) << run->err.toStdString();
    }
    // Each board got its own frames, and the torch went off at the stop.
    const QStringList expected = rx({"AF FF 5A 02 02 01 FF AF 80 F9", "AF FF 5A 02 02 02 FF AF 6F 9D"});
    // Exactly three requests per board also show that the refused run sent nothing to the first
    // board.
    EXPECT_EQ(requests_after(*first, 3), QStringList{QLatin1String(DEVID_REQUEST)} + expected);
    EXPECT_EQ(requests_after(*second, 3), QStringList{QLatin1String(DEVID_REQUEST)} + expected);
}
