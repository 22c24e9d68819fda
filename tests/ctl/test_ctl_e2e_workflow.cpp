// flz7xx-ctl's workflow against the simulated board: an answer belongs to its request, a write
// changes only what it names, readings are not settings, allowed values, snapshots that
// contradict themselves, numeric options, port errors, register discovery and bench habits.

#include "CtlRun.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


// The register byte of a `read` output line: "FLT_INF     25  0x81  FL_OVP=1 ...".
QString byte_in(const QString& line) { return line.simplified().section(QLatin1Char(' '), 2, 2); }

// Milliseconds since the open, from a trace line "  2008.450 ms  TX  ...".
double trace_ms(const QString& line) { return line.section(QLatin1String(" ms"), 0, 0).trimmed().toDouble(); }

// The trace lines in order that contain every one of `parts`.
QStringList trace_lines(const QString& trace, const QStringList& parts)
{
    QStringList found;
    for (const QString& line : lines_of(trace)) {
        bool all = true;
        for (const QString& part : parts)
            all = all && line.contains(part);
        if (all)
            found << line;
    }
    return found;
}

}  // namespace

// ---- An answer belongs to its request ----

TEST(CtlAnswers, ARepeatedAnswerIsNotTakenForTheNextRequest)
{
    // The fault clears when read: the three reads are answered 0x81, 0x00, 0x00, each twice.
    auto sim = chip("710", {QStringLiteral("--fault"), QStringLiteral("0x81"), QStringLiteral("--answer-twice")});
    // The trace goes to standard error ("-"), which leaves standard output holding only the three
    // read lines counted below. All three reads happen in one run, so a duplicate of the first
    // answer is still pending when the second request goes out.
    const CtlResult r = ctl(on(*sim, {QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("read"),
                                       QStringLiteral("flt_inf"), QStringLiteral("flt_inf"), QStringLiteral("flt_inf")}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QStringList lines = lines_of(r.out);
    // Exactly one output line per named register is expected; a duplicate answer printed as an
    // extra line would also fail here.
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(byte_in(lines[0]), QLatin1String("0x81"));
    // The board answers every read twice. A tool that simply took the next frame waiting would
    // print 0x81 here, which is the left-over copy of the first answer.
    EXPECT_EQ(byte_in(lines[1]), QLatin1String("0x00")) << "the repeated first answer was printed as the second";
    EXPECT_EQ(byte_in(lines[2]), QLatin1String("0x00"));
    // Both words must sit on the same trace line: the extra copies are still shown as received
    // frames, but marked as dropped.
    EXPECT_FALSE(trace_lines(r.err, {QStringLiteral("RX  "), QStringLiteral("dropped")}).isEmpty())
        << "the repeated answers are shown as dropped:\n"
        << r.err.toStdString();
}

// Two runs share one simulated board. The first run exits before the board answers its request, so
// that answer reaches whichever run has the port open 600 ms later.
TEST(CtlAnswers, ALateAnswerToAnAbandonedRequestIsDropped)
{
    // Late enough that a loaded machine still gives up first on a 100 ms timeout.
    constexpr int LATE_MS = 600;
    // LATE_MS delays every answer of this board, including those sent to the second run.
    auto sim = chip("710", {QStringLiteral("--answer-late"), QString::number(LATE_MS)});
    // The first run gives up on its device-ID read; the answer arrives after it has gone.
    const CtlResult gave_up = ctl(on(*sim, {QStringLiteral("--timeout-ms"), QStringLiteral("100"), QStringLiteral("identify")}));
    // Exit code 4 is what the tests expect of a run that gave up waiting for an answer.
    ASSERT_EQ(gave_up.exit_code, 4) << gave_up.err.toStdString();
    // The next run settles for longer than the late answer takes to arrive, so it waits for it.
    const CtlResult r = ctl(on(*sim, {QStringLiteral("--settle-ms"), QStringLiteral("2000"), QStringLiteral("--trace"),
                                       QStringLiteral("-"), QStringLiteral("identify")}));
    // The 2000 ms settle outlasts the 600 ms delay, so the first run's left-over answer arrives
    // before this run sends anything.
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QLatin1String("FLZ710 (0x22)\n"));
    // The trailing space keeps FLZ7XX_MOD_DEVID_RSP lines out, so only the sent device-ID request
    // matches.
    const QStringList sent = trace_lines(r.err, {QStringLiteral("  TX  "), QStringLiteral("FLZ7XX_MOD_DEVID ")});
    const QStringList taken = trace_lines(r.err, {QStringLiteral("  RX  "), QStringLiteral("FLZ7XX_MOD_DEVID_RSP"),
                                                  QStringLiteral("CRC ok, status ok")});
    // Exactly one device-ID request in this run, so sent[0] is the request the accepted answer has
    // to belong to.
    ASSERT_EQ(sent.size(), 1) << r.err.toStdString();
    // Valid answers marked dropped or skipped were seen but not used. Only the one answer the tool
    // actually took is kept for the timing check.
    QStringList answers;
    for (const QString& line : taken)
        if (!line.contains(QLatin1String("dropped")) && !line.contains(QLatin1String("skipped")))
            answers << line;
    // The left-over answer and this run's own answer both pass the CRC and status checks. Only one
    // of them may be taken.
    ASSERT_EQ(answers.size(), 1) << r.err.toStdString();
    // The board answers no sooner than LATE_MS after a request: an answer taken sooner was
    // the abandoned request's.
    EXPECT_GE(trace_ms(answers[0]) - trace_ms(sent[0]), LATE_MS - 50) << r.err.toStdString();
    // The left-over answer, which arrived during the settle, must appear in the trace as dropped
    // rather than vanish silently.
    EXPECT_FALSE(trace_lines(r.err, {QStringLiteral("FLZ7XX_MOD_DEVID_RSP"), QStringLiteral("dropped")}).isEmpty())
        << r.err.toStdString();
}

// What the board sent that no request took is counted, shown in the trace and told on standard
// error, and no printed value comes from it; at settle 0, where nothing is waited out at the open.
TEST(CtlAnswers, AnswersNobodyAskedForAreCountedAndNeverPrinted)
{
    struct Case {
        const char* name;
        QStringList sim;
        bool earlier_run_gives_up;  // on its device-ID read, before the late answer comes
        int reads;
        int unrequested;  // over both runs
    };
    // Worked counts for `unrequested`. Answering twice gives five extra frames: one device-ID read
    // plus four reads makes five requests, each answered once more. Answering late gives one: only
    // the first run's abandoned device-ID answer goes unrequested, since this run waits for each
    // of its own late answers.
    const std::vector<Case> cases = {
        // The device-ID read and each read answered twice.
        {"a board that answers twice", {QStringLiteral("--answer-twice")}, false, 4, 5},
        // The answer to the earlier run's device-ID read, which comes during this run.
        {"a board that answers late", {QStringLiteral("--answer-late"), QStringLiteral("600")}, true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault clears when read: the reads are answered 0x81, then 0x00.
        auto sim = chip("710", QStringList{QStringLiteral("--fault"), QStringLiteral("0x81")} + c.sim);
        // Standard error from both runs is gathered here, so the count and the message below are
        // checked across the runs as a whole.
        QString err;
        if (c.earlier_run_gives_up) {
            const CtlResult gave_up =
                ctl(on(*sim, {QStringLiteral("--timeout-ms"), QStringLiteral("100"), QStringLiteral("identify")}));
            ASSERT_EQ(gave_up.exit_code, 4) << gave_up.err.toStdString();
            err += gave_up.err;
        }
        // Settle 0 means nothing is waited out when the port opens. In the late case, the
        // abandoned answer therefore arrives while this run's own requests are pending, and it
        // must be told apart from them.
        QStringList args{QStringLiteral("--settle-ms"), QStringLiteral("0"), QStringLiteral("--trace"),
                         QStringLiteral("-"), QStringLiteral("read")};
        // One flt_inf per read. The register is named repeatedly, so every read goes to the same
        // fault register.
        for (int i = 0; i < c.reads; ++i)
            args << QStringLiteral("flt_inf");
        const CtlResult r = ctl(on(*sim, args));
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        err += r.err;
        const QStringList lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), c.reads) << r.out.toStdString();
        // Only the first read sees 0x81, because reading the fault register clears it. Every later
        // read must show 0x00, whatever extra frames arrived in between.
        for (int i = 0; i < c.reads; ++i)
            EXPECT_EQ(byte_in(lines[i]), QLatin1String(i == 0 ? "0x81" : "0x00")) << "read " << i << "\n"
                                                                                   << err.toStdString();
        // Each unrequested frame gets one trace line marked "nobody asked for". The number of such
        // lines across both runs must equal the expected count.
        EXPECT_EQ(trace_lines(err, {QStringLiteral("  RX  "), QStringLiteral("nobody asked for")}).size(), c.unrequested)
            << err.toStdString();
        // Singular for a count of one ("1 answer"), plural otherwise ("5 answers"). It must appear
        // exactly once across both runs, so the same answers are never reported twice.
        const QString told = QStringLiteral("flz7xx-ctl: the board sent %1 answer%2 nobody asked for\n")
                                 .arg(c.unrequested)
                                 .arg(c.unrequested == 1 ? QString() : QStringLiteral("s"));
        EXPECT_EQ(err.count(told), 1) << err.toStdString();
    }
}

// ---- A write changes only the fields it names ----

TEST(CtlWrite, ChangesOnlyTheNamedFields)
{
    // One run of the tool: its arguments and the exit code expected of it.
    struct Step {
        QStringList args;
        int exit_code;
    };
    struct Case {
        const char* name;
        QStringList sim;
        std::vector<Step> steps;
        const char* reg;       // read at the end
        const char* expected;  // part of that read's line
    };
    // Worked bytes, with CURSET holding I_FL in bits 7:3 and I_TOR below: i_tor=7 then i_fl=5
    // gives (5 << 3) | 7 = 0x2f. With --defaults, the write starts from the default I_TOR 3
    // instead of the 7 written before, so 0x2b. A refused write leaves OUTMOD at 0xa7 (LED_MOD 3).
    // --defaults alone restores 0xa4.
    const std::vector<Case> cases = {
        {"a second write keeps the first's field",
         {},
         {{{QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("i_tor=7")}, 0},
          {{QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("i_fl=5")}, 0}},
         "curset",
         "0x2f  I_FL=5 I_TOR=7"},
        {"a write without fields is refused",
         {},
         {{{QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("led_mod=3")}, 0},
          {{QStringLiteral("write"), QStringLiteral("outmod")}, 2}},
         "outmod",
         "0xa7"},
        {"--defaults writes the chip defaults",
         {},
         {{{QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("led_mod=3")}, 0},
          {{QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("--defaults")}, 0}},
         "outmod",
         "0xa4"},
        {"--defaults and a field start from the defaults",
         {},
         {{{QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("i_tor=7")}, 0},
          {{QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("i_fl=5"), QStringLiteral("--defaults")}, 0}},
         "curset",
         "0x2b  I_FL=5 I_TOR=3"},
        {"a bit that does not read back is reported",
         {QStringLiteral("--stuck-bit"), QStringLiteral("23:3:0")},
         {{{QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("output_en=1")}, 1}},
         "outmod",
         "OUTPUT_EN=0"},
        {"a board that answers twice",
         {QStringLiteral("--answer-twice")},
         {{{QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("i_tor=7")}, 0},
          {{QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("i_fl=5")}, 0}},
         "curset",
         "0x2f  I_FL=5 I_TOR=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh board for each case, so only that case's steps shape the register read at the
        // end.
        auto sim = chip("710", c.sim);
        for (const Step& step : c.steps) {
            const CtlResult r = ctl(on(*sim, step.args));
            // EXPECT rather than ASSERT, so a wrong exit code still lets the final read show what
            // the board holds.
            EXPECT_EQ(r.exit_code, step.exit_code) << step.args.join(QLatin1Char(' ')).toStdString() << "\n"
                                                   << r.out.toStdString() << r.err.toStdString();
        }
        // A separate run reads the register, so the check sees the board's byte, not what the
        // writing run printed. In the stuck-bit case, OUTPUT_EN must read 0 after a write that
        // exited 1.
        const CtlResult read = ctl(on(*sim, {QStringLiteral("read"), QLatin1String(c.reg)}));
        ASSERT_EQ(read.exit_code, 0) << read.err.toStdString();
        EXPECT_TRUE(read.out.contains(QLatin1String(c.expected))) << read.out.toStdString();
    }
}

TEST(CtlWrite, RefusalsNameTheReasonAndSendNothing)
{
    // One board serves every case. None of the three refusals may send a frame, which the log
    // check at the end confirms.
    auto sim = chip("710");
    struct Case {
        QStringList args;
        const char* message;
    };
    QTemporaryDir dir;
    // Byte 115 is 0x73, the CURSET default seen in the read-modify-write trace below. Its contents
    // matter little here, because the refusal comes from combining --defaults with --from.
    const QString snapshot = snapshot_file(dir, QStringLiteral("s.json"), "FLZ710", R"([{"register": "CURSET", "byte": 115}])");
    // The cases, in order: a write naming no fields; --defaults together with a --from snapshot;
    // and a write to ADC_VAL, a reading. Each message must name its reason.
    const std::vector<Case> cases = {
        {{QStringLiteral("write"), QStringLiteral("outmod")}, "--defaults"},
        {{QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("led_mod=1"), QStringLiteral("--defaults"),
          QStringLiteral("--from"), snapshot},
         "--defaults"},
        {{QStringLiteral("write"), QStringLiteral("ad_adc"), QStringLiteral("adc_val=3")}, "reading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CtlResult r = ctl(on(*sim, c.args));
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    }
    // The board's log of received frames stays empty across all the runs, so each refusal happens
    // before any frame is sent.
    EXPECT_TRUE(sim->logLines().isEmpty()) << "nothing reached the board";
}

TEST(CtlWrite, TheTraceShowsReadModifyWriteAndReadBack)
{
    auto sim = chip("710");
    const CtlResult r = ctl(on(*sim, {QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("write"),
                                       QStringLiteral("curset"), QStringLiteral("i_fl=5")}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // 0x2b is I_FL 5 in bits 7:3 with the default I_TOR 3 below: (5 << 3) | 3.
    EXPECT_TRUE(r.out.startsWith(QLatin1String("CURSET      21  0x2b  I_FL=5 I_TOR=3  written"))) << r.out.toStdString();
    // The board answers a write by echoing the new byte, seen in the RX line after the write. The
    // read-back then returns the same 0x2b.
    const QStringList expected = {
        QStringLiteral("TX  AF FF 15 02 01 00"),             // read CURSET
        QStringLiteral("RX  AF FF 16 02 00 73"),             // 0x73: I_FL 14, I_TOR 3
        QStringLiteral("--  modify FLZ710 CURSET: 0x73 -> 0x2b (I_FL 14 -> 5)"),
        QStringLiteral("TX  AF FF 15 02 02 2B"),             // write 0x2b
        QStringLiteral("RX  AF FF 16 02 00 2B"),
        QStringLiteral("TX  AF FF 15 02 01 00"),             // read it back
        QStringLiteral("RX  AF FF 16 02 00 2B"),
    };
    // The search starts at the device-ID answer, so frames from the open's identify exchange
    // cannot satisfy these parts.
    int from = r.err.indexOf(QLatin1String("FLZ7XX_MOD_DEVID_RSP"));
    for (const QString& part : expected) {
        const int at = r.err.indexOf(part, from);
        // Strictly greater: each part must come after the previous one. A missing part gives -1
        // and fails.
        EXPECT_GT(at, from) << part.toStdString() << " in order in\n" << r.err.toStdString();
        // max stops `from` from falling back to -1 after a miss, so the remaining parts are still
        // looked for after the last one found.
        from = std::max(from, at);
    }
}

// A whole byte goes out as given, with no read before it; --no-verify leaves out the read-back,
// so that a window session's write replays as the one frame the window sent.
TEST(CtlWrite, AWholeByteIsSentAsGivenAndNoVerifySendsTheWriteAlone)
{
    // The cases share this board, so each case starts from the byte the previous one left. The
    // first writes 0x2b; the second writes 44, which is 0x2c (I_TOR 4). The third reads 0x2c and
    // changes only I_FL, giving (6 << 3) | 4 = 0x34.
    auto sim = chip("710");
    const struct {
        QStringList args;
        QStringList sent;  // the TX frames after the device-ID read
        const char* out;
    } cases[] = {
        {{QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("0x2b")},
         {QStringLiteral("TX  AF FF 15 02 02 2B"), QStringLiteral("TX  AF FF 15 02 01 00")},
         "CURSET      21  0x2b  I_FL=5 I_TOR=3  written"},
        {{QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("44"), QStringLiteral("--no-verify")},
         {QStringLiteral("TX  AF FF 15 02 02 2C")},
         "CURSET      21  0x2c  I_FL=5 I_TOR=4  written"},
        {{QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("i_fl=6"), QStringLiteral("--no-verify")},
         {QStringLiteral("TX  AF FF 15 02 01 00"), QStringLiteral("TX  AF FF 15 02 02 34")},
         "CURSET      21  0x34  I_FL=6 I_TOR=4  written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // Only a trace to standard error is added in front of each case's arguments.
        const CtlResult r = ctl(on(*sim, QStringList{QStringLiteral("--trace"), QStringLiteral("-")} + c.args));
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QLatin1String(c.out))) << r.out.toStdString();
        QStringList sent;
        // mid(1) skips the first TX line, the device-ID request sent at the open.
        for (const QString& line : trace_lines(r.err, {QStringLiteral("TX  ")}).mid(1))
            sent << line.mid(line.indexOf(QLatin1String("TX  ")), 21);
        // Joined with '|' so the count and order of frames are compared as one string.
        EXPECT_EQ(sent.join(QLatin1Char('|')).toStdString(), c.sent.join(QLatin1Char('|')).toStdString()) << r.err.toStdString();
    }
    // The log size is taken after the accepted writes, so only the two refused runs below are
    // measured.
    const int before = static_cast<int>(sim->logLines().size());
    // 0x100 is one past the largest byte. A whole byte cannot be combined with --defaults. Both
    // are usage errors, exit 2.
    for (const QStringList& args : {QStringList{QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("0x100")},
                                    QStringList{QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("0x10"),
                                                QStringLiteral("--defaults")}}) {
        const CtlResult r = ctl(on(*sim, args));
        EXPECT_EQ(r.exit_code, 2) << args.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(sim->logLines().size(), before) << "nothing reached the board";
}

TEST(CtlWrite, AWriteOnlyBitIsWrittenWithoutReadingTheFaultsAway)
{
    // The FLZ715's fault register: a load writes its LED bit, a read reports (and clears) faults.
    auto sim = chip("715", {QStringLiteral("--fault"), QStringLiteral("0x10")});
    // No --no-verify here. Even so, the write must not read the fault register beforehand, since
    // that read would clear the fault.
    const CtlResult w = ctl(on(*sim, {QStringLiteral("write"), QStringLiteral("flt_inf"), QStringLiteral("led=0")}));
    ASSERT_EQ(w.exit_code, 0) << w.err.toStdString();
    // The board logs the frames it receives, with single spaces. These follow the same read ("01
    // 00") and write ("02" and a byte) shapes as the CURSET frames in the trace test above.
    EXPECT_FALSE(sim->logLines().join(QLatin1Char('\n')).contains(QLatin1String("RX AF FF 0F 02 01 00")))
        << "the fault register was read";
    EXPECT_TRUE(sim->logLines().join(QLatin1Char('\n')).contains(QLatin1String("RX AF FF 0F 02 02 00")));
    const CtlResult r = ctl(on(*sim, {QStringLiteral("read"), QStringLiteral("flt_inf")}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // 0x10 still reads back, so the write of the LED bit left the pending fault in place.
    EXPECT_EQ(byte_in(r.out), QLatin1String("0x10")) << "the fault is still there to be read";
}

// ---- Readings are not settings ----

TEST(CtlReadings, TheBenchRunPassesOnABoardWhoseAdcDrifts)
{
    // The steps of the README's bench run, on a board whose ADC moves and whose fault clears.
    auto sim = chip("710", {QStringLiteral("--adc-drift"), QStringLiteral("--fault"), QStringLiteral("0x10")});
    QTemporaryDir dir;
    // The before state is saved as a --json dump, which is the same form that `apply` and `diff`
    // take as a snapshot file.
    const CtlResult before = ctl(on(*sim, {QStringLiteral("dump"), QStringLiteral("--json")}));
    ASSERT_EQ(before.exit_code, 0) << before.err.toStdString();
    const QString before_path = write_file(dir, QStringLiteral("before.json"), before.out);
    // Five flash currents, from 0 to 24 in steps of 6, each written with I_TOR at its default 3.
    // Each write is followed by a separate read of CURSET and FLT_INF. The first of those reads
    // clears the 0x10 fault.
    for (const char* current : {"0", "6", "12", "18", "24"}) {
        SCOPED_TRACE(current);
        const CtlResult w = ctl(on(*sim, {QStringLiteral("write"), QStringLiteral("curset"),
                                           QStringLiteral("i_fl=") + QLatin1String(current), QStringLiteral("i_tor=3")}));
        ASSERT_EQ(w.exit_code, 0) << w.err.toStdString();
        const CtlResult r =
            ctl(on(*sim, {QStringLiteral("--json"), QStringLiteral("read"), QStringLiteral("curset"), QStringLiteral("flt_inf")}));
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    }
    // apply writes the before snapshot back. It must exit 0 even though the fault register and ADC
    // now differ, reporting FLT_INF as a reading it does not write.
    const CtlResult applied = ctl(on(*sim, {QStringLiteral("apply"), before_path}));
    EXPECT_EQ(applied.exit_code, 0) << applied.out.toStdString() << applied.err.toStdString();
    EXPECT_TRUE(applied.out.contains(QLatin1String("not written (readings): FLT_INF"))) << applied.out.toStdString();
    const CtlResult after = ctl(on(*sim, {QStringLiteral("dump"), QStringLiteral("--json")}));
    ASSERT_EQ(after.exit_code, 0) << after.err.toStdString();
    const QString after_path = write_file(dir, QStringLiteral("after.json"), after.out);

    // diff works on files alone and needs no board.
    const CtlResult same = ctl({QStringLiteral("diff"), before_path, after_path});
    EXPECT_EQ(same.exit_code, 0) << same.out.toStdString() << same.err.toStdString();
    // Without --all, only settings are compared, and apply restored every setting.
    EXPECT_EQ(same.out, QLatin1String("no differences\n"));
    // The fault cleared when read, and --all shows it. (The ADC moved under apply's read-back.)
    const CtlResult all = ctl({QStringLiteral("diff"), QStringLiteral("--all"), before_path, after_path});
    EXPECT_EQ(all.exit_code, 1) << all.out.toStdString() << all.err.toStdString();
    // The board's 0x10 fault shows as FL_TO set in the before dump and clear after it.
    EXPECT_TRUE(all.out.contains(QLatin1String("FLT_INF.FL_TO  1 -> 0"))) << all.out.toStdString();
}

TEST(CtlReadings, DiffComparesSettingsUnlessAskedForAll)
{
    QTemporaryDir dir;
    // Bytes in the base snapshot: OUTMOD 164 (0xa4, its default), FLT_INF 0, AD_ADC 37, LOBAT_EN
    // 208. Each case below changes exactly one of them.
    const QString base = snapshot_file(dir, QStringLiteral("base.json"), "FLZ710",
                                       R"([{"register": "OUTMOD", "byte": 164}, {"register": "FLT_INF", "byte": 0},
                                           {"register": "AD_ADC", "byte": 37}, {"register": "LOBAT_EN", "byte": 208}])");
    struct Case {
        const char* name;
        const char* registers;
        int exit_code;
        int exit_code_all;
    };
    // Worked AD_ADC bytes, with ADC_VAL in bits 5:2 and ADC_EN in bits 1:0: 37 is VAL 9, EN 1; 41
    // is VAL 10, EN 1, so only the reading moved; 38 is VAL 9, EN 2, so a setting moved. OUTMOD
    // 167 is 0xa7, with LED_MOD going from 0 to 3.
    const Case cases[] = {
        {"a fault flag", R"([{"register": "OUTMOD", "byte": 164}, {"register": "FLT_INF", "byte": 16},
                            {"register": "AD_ADC", "byte": 37}, {"register": "LOBAT_EN", "byte": 208}])", 0, 1},
        {"an ADC reading", R"([{"register": "OUTMOD", "byte": 164}, {"register": "FLT_INF", "byte": 0},
                              {"register": "AD_ADC", "byte": 41}, {"register": "LOBAT_EN", "byte": 208}])", 0, 1},
        {"the low-battery current reading", R"([{"register": "OUTMOD", "byte": 164}, {"register": "FLT_INF", "byte": 0},
                              {"register": "AD_ADC", "byte": 37}, {"register": "LOBAT_EN", "byte": 200}])", 0, 1},
        {"the ADC source, a setting", R"([{"register": "OUTMOD", "byte": 164}, {"register": "FLT_INF", "byte": 0},
                              {"register": "AD_ADC", "byte": 38}, {"register": "LOBAT_EN", "byte": 208}])", 1, 1},
        {"an output mode setting", R"([{"register": "OUTMOD", "byte": 167}, {"register": "FLT_INF", "byte": 0},
                              {"register": "AD_ADC", "byte": 37}, {"register": "LOBAT_EN", "byte": 208}])", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString other = snapshot_file(dir, QStringLiteral("other.json"), "FLZ710", c.registers);
        // Without --all, exit 0 means only readings differ and exit 1 means a setting differs.
        // With --all, every case differs somewhere, so every case exits 1.
        const CtlResult r = ctl({QStringLiteral("diff"), base, other});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out.toStdString() << r.err.toStdString();
        const CtlResult all = ctl({QStringLiteral("diff"), QStringLiteral("--all"), base, other});
        EXPECT_EQ(all.exit_code, c.exit_code_all) << all.out.toStdString() << all.err.toStdString();
    }
}

// ---- The allowed values are enforced ----

TEST(CtlAllowedValues, ValuesOutsideTheAllowedOnesAreRefusedWithTheRange)
{
    QTemporaryDir dir;
    // FLZ710 CURSET with I_FL 25 (0xcb) fits its five bits but is no flash current.
    const QString too_high = snapshot_file(dir, QStringLiteral("high.json"), "FLZ710", R"([{"register": "CURSET", "byte": 203}])");
    struct Case {
        const char* chip;
        QStringList args;
        const char* message;
    };
    // A contiguous set is given as a range ("0 to 24"). FLZ715 MOD skips 1, so its message lists
    // the values one by one. The last two cases hold I_FL 25 in a snapshot and are refused both
    // when applied and when used as a --from base.
    const std::vector<Case> cases = {
        {"710", {QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("i_fl=31")}, "0 to 24"},
        {"710", {QStringLiteral("write"), QStringLiteral("vrtim"), QStringLiteral("io1_cfg=3")}, "0 to 2"},
        {"715", {QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("mod=1")}, "0, 2, 3"},
        {"720", {QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("led_mod=7")}, "0 to 6"},
        {"710", {QStringLiteral("apply"), too_high}, "I_FL is 25, outside its allowed values 0 to 24"},
        {"710", {QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("i_tor=1"), QStringLiteral("--from"), too_high},
         "I_FL is 25, outside its allowed values 0 to 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // A fresh board for each case, so the empty-log check belongs to that case alone.
        auto sim = chip(c.chip);
        const CtlResult r = ctl(on(*sim, c.args));
        EXPECT_EQ(r.exit_code, 2) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_TRUE(sim->logLines().isEmpty()) << "nothing reached the board";
    }
}

// ---- Snapshots that say nothing or contradict themselves ----

TEST(CtlSnapshots, ThoseThatSayNothingOrContradictThemselvesAreRefused)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* registers;
        const char* more;  // further top-level members
        const char* message;
    };
    // device_id 33 is 0x21, the FLZ715's ID as the environment test shows. Register names match
    // regardless of case, so "outmod" repeats "OUTMOD". The last case's byte 0xa4 holds LED_MOD 0,
    // contradicting the field's 3.
    const Case cases[] = {
        {"no registers", "[]", "", "no registers"},
        {"another chip's device ID", R"([{"register": "OUTMOD", "byte": 164}])", R"(, "device_id": 33)",
         "device_id 0x21 is not the FLZ710's (0x22)"},
        {"a register listed twice", R"([{"register": "OUTMOD", "byte": 164}, {"register": "outmod", "byte": 165}])", "",
         "listed twice"},
        {"a field against its byte", R"([{"register": "OUTMOD", "byte": 164, "fields": {"LED_MOD": 3}}])", "",
         "LED_MOD is 3, but its byte 0xa4 holds 0"},
    };
    auto sim = chip("710");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `more` is spliced in after the register list as further top-level members of the
        // snapshot.
        const QString path = snapshot_file(dir, QStringLiteral("bad.json"), "FLZ710", c.registers, c.more);
        // Every command that reads a snapshot must refuse it with the same message. diff is given
        // the same file twice, so its refusal cannot come from comparing two different files.
        for (const QStringList& args : {QStringList{QStringLiteral("apply"), path},
                                        QStringList{QStringLiteral("write"), QStringLiteral("outmod"),
                                                    QStringLiteral("led_mod=1"), QStringLiteral("--from"), path},
                                        QStringList{QStringLiteral("diff"), path, path}}) {
            const CtlResult r = ctl(on(*sim, args));
            EXPECT_EQ(r.exit_code, 2) << args.first().toStdString() << ": " << r.out.toStdString();
            EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        }
    }
    EXPECT_TRUE(sim->logLines().isEmpty()) << "nothing reached the board";
}

// ---- Numeric options ----

TEST(CtlOptions, EveryNumericOptionIsCheckedAndTheRangeSaidInPlainWords)
{
    auto sim = chip("710");
    struct Case {
        QStringList args;
        CtlEnvironment environment;
        const char* message;
    };
    // These exact phrases must appear in the error for their option, which states the range in
    // words rather than as a raw bound.
    const QString interval_range = QStringLiteral("from 0.01 to 86400 seconds (a day)");
    const QString count_range = QStringLiteral("a whole number from 1 to 1000000");
    const QString settle_range = QStringLiteral("a whole number of milliseconds from 0 to 86400000 (a day)");
    const QString timeout_range = QStringLiteral("a whole number of milliseconds from 1 to 86400000 (a day)");
    // watch options follow the subcommand, while the global options go before identify.
    const auto watch = [](const char* option, const char* value) {
        return QStringList{QStringLiteral("watch"), QLatin1String(option), QLatin1String(value)};
    };
    const auto global = [](const char* option, const char* value) {
        return QStringList{QLatin1String(option), QLatin1String(value), QStringLiteral("identify")};
    };
    std::vector<Case> cases;
    // Each value falls outside 0.01 to 86400 or is not a plain decimal: not-a-number, infinities,
    // negatives, zero, 0.001 below the minimum, one second over a day, 1e300, text, and hex.
    for (const char* v : {"nan", "inf", "-inf", "-1", "0", "0.001", "86401", "1e300", "x", "0x10"})
        cases.push_back({watch("--interval", v), {}, "--interval"});
    // 2.5 is not whole. 1e400 overflows a double. The twenty-digit value lies beyond a 64-bit
    // integer. 1000001 is one over the limit.
    for (const char* v : {"0", "-3", "1e400", "2.5", "1000001", "nan", "99999999999999999999"})
        cases.push_back({watch("--count", v), {}, "--count"});
    // 0 is allowed for settle, so it is absent here. 1.5 is not whole, and 1e9 is over a day's
    // 86400000.
    for (const char* v : {"-1", "nan", "inf", "86400001", "1.5", "1e9"})
        cases.push_back({global("--settle-ms", v), {}, "--settle-ms"});
    // Here the minimum is 1, so 0 is refused, unlike for settle.
    for (const char* v : {"0", "-5", "inf", "86400001", "nan"})
        cases.push_back({global("--timeout-ms", v), {}, "--timeout-ms"});
    // The environment variable is checked with the settle option's rules and range. Its error
    // names the variable rather than an option.
    cases.push_back({{QStringLiteral("identify")}, {{QStringLiteral("FLZ7XX_SETTLE_MS"), QStringLiteral("abc")}}, "FLZ7XX_SETTLE_MS"});
    cases.push_back({{QStringLiteral("identify")}, {{QStringLiteral("FLZ7XX_SETTLE_MS"), QStringLiteral("-2")}}, "FLZ7XX_SETTLE_MS"});
    for (const Case& c : cases) {
        SCOPED_TRACE((c.args.join(QLatin1Char(' ')) + QLatin1Char(' ') +
                      (c.environment.empty() ? QString() : c.environment.front().first + QLatin1Char('=') + c.environment.front().second))
                         .toStdString());
        // No --settle-ms of the tests' own where the case is about it.
        QStringList args = c.args;
        // The FLZ7XX_SETTLE_MS cases get no --settle-ms, because a given option beats the
        // environment (see the habits test) and would hide the bad value.
        if (!args.contains(QStringLiteral("--settle-ms")) && c.environment.empty())
            args = QStringList{QStringLiteral("--settle-ms"), QStringLiteral("0")} + args;
        if (!args.contains(QStringLiteral("--timeout-ms")))
            args = QStringList{QStringLiteral("--timeout-ms"), QStringLiteral("20000")} + args;
        const CtlResult r = ctl(QStringList{QStringLiteral("--port"), sim->port()} + args, c.environment);
        EXPECT_EQ(r.exit_code, 2) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        // The expected message doubles as the option's name. Anything other than --interval,
        // --count or --timeout-ms, including FLZ7XX_SETTLE_MS, expects the settle wording.
        const QString option = QLatin1String(c.message);
        const QString range = option == QLatin1String("--interval")  ? interval_range
                              : option == QLatin1String("--count")   ? count_range
                              : option == QLatin1String("--timeout-ms") ? timeout_range
                                                                       : settle_range;
        EXPECT_TRUE(r.err.contains(range)) << r.err.toStdString();
        // A value like 1e300 or the twenty-digit number must not turn into a long number in the
        // message.
        EXPECT_LT(r.err.size(), 400) << "no bound hundreds of digits long";
    }
    EXPECT_TRUE(sim->logLines().isEmpty()) << "nothing reached the board";
}

TEST(CtlOptions, CtrlCEndsWatchAtOnceWhileItWaitsForAnAnswer)
{
    // A silent board never answers, so watch sits waiting on its first request under a ten-minute
    // timeout.
    auto sim = chip("710", {QStringLiteral("--silent")});
    QProcess process;
    process.setProgram(QStringLiteral(FLZ_BIN_DIR "/flz7xx-ctl"));
    process.setArguments(on(*sim, {QStringLiteral("--timeout-ms"), QStringLiteral("600000"), QStringLiteral("--trace"),
                                   QStringLiteral("-"), QStringLiteral("watch")}));
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    process.setReadChannel(QProcess::StandardError);  // the trace tells when the request is out
    QByteArray err;
    // One 20-second deadline covers the whole loop, not each wait for output.
    QDeadlineTimer deadline(20000);
    // The loop stops at the first device-ID request line, when the deadline expires, or when no
    // more output arrives in the remaining time.
    while (!err.contains("FLZ7XX_MOD_DEVID ") && !deadline.hasExpired() &&
           process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        err += process.readAllStandardError();
    ASSERT_TRUE(err.contains("FLZ7XX_MOD_DEVID ")) << "the request is out: " << err.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000)) << "a ten-minute --timeout-ms must not hold Ctrl-C up";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // Ctrl-C ends watch normally with exit 0, rather than killing it by the signal.
    EXPECT_EQ(process.exitCode(), 0);
    err += process.readAllStandardError();
    // The "close" trace line shows the port was closed before the tool exited.
    EXPECT_TRUE(err.contains("--  close " + sim->port().toUtf8())) << err.toStdString();
}

// ---- Port errors say what to do ----

TEST(CtlPortErrors, EachCauseIsToldApartWithWhatToDo)
{
    QTemporaryDir dir;
    const QString plain = write_file(dir, QStringLiteral("plain"), QStringLiteral("x"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir().mkpath(folder);
    auto sim = chip("710");

    struct Case {
        const char* name;
        QString port;
        QStringList messages;
    };
    // The missing path lies inside the temporary folder, so it surely does not exist. /dev/null is
    // a character device but not a serial one, so its message has no "(a ...)" detail to check.
    const std::vector<Case> cases = {
        {"missing", dir.filePath(QStringLiteral("ttyNONE")), {QStringLiteral("no such device")}},
        {"regular file", plain, {QStringLiteral("not a serial device (a regular file)")}},
        {"directory", folder, {QStringLiteral("not a serial device (a directory)")}},
        {"/dev/null", QStringLiteral("/dev/null"), {QStringLiteral("not a serial device")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CtlResult r = ctl({QStringLiteral("--port"), c.port, QStringLiteral("--settle-ms"), QStringLiteral("0"),
                                  QStringLiteral("identify")});
        // Exit code 3 is what the tests expect when the port cannot be opened.
        EXPECT_EQ(r.exit_code, 3);
        EXPECT_TRUE(r.err.contains(QStringLiteral("cannot open port ") + c.port)) << r.err.toStdString();
        for (const QString& part : c.messages)
            EXPECT_TRUE(r.err.contains(part)) << r.err.toStdString();
        // Each cause must get its own message, never the generic busy-or-permission one.
        EXPECT_FALSE(r.err.contains(QLatin1String("busy or not permitted"))) << r.err.toStdString();
    }
}

TEST(CtlPortErrors, APortWithoutPermissionNamesTheDialoutGroup)
{
    auto sim = chip("710");
    const QByteArray path = sim->port().toLocal8Bit();
    // Mode 0 takes read and write permission from everyone, including the owner.
    ASSERT_EQ(::chmod(path.constData(), 0), 0);
    QStringList command{QStringLiteral(FLZ_BIN_DIR "/flz7xx-ctl"), QStringLiteral("--port"), sim->port(),
                        QStringLiteral("--settle-ms"), QStringLiteral("0"), QStringLiteral("identify")};
    // Root opens any file: the tool runs without the capabilities that let it.
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        ASSERT_FALSE(setpriv.isEmpty()) << "setpriv (util-linux) drops root's file-permission override";
        // Removing both capabilities from the bounding and inheritable sets makes root's open obey
        // the mode 0 like anyone else's.
        command = QStringList{setpriv, QStringLiteral("--bounding-set=-dac_override,-dac_read_search"),
                              QStringLiteral("--inh-caps=-dac_override,-dac_read_search")} +
                  command;
    }
    QProcess process;
    process.start(command.first(), command.mid(1));
    // A QProcess is used instead of ctl(), so that setpriv can come first on the command line.
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 3) << err.toStdString();
    // The message must name the cause and two remedies: group membership and a udev rule.
    for (const char* part : {"permission denied", "dialout", "sudo usermod -aG dialout $USER", "udev rule"})
        EXPECT_TRUE(err.contains(QLatin1String(part))) << part << " in " << err.toStdString();
    EXPECT_TRUE(sim->logLines().isEmpty());
}

TEST(CtlPortErrors, ABusyPortNamesTheProgramThatHasIt)
{
    auto sim = chip("710");
    QProcess holder;
    holder.setProgram(QStringLiteral(FLZ_BIN_DIR "/flz7xx-ctl"));
    // A 30-second interval keeps the holder running, with the port open, throughout the second
    // run.
    holder.setArguments(on(*sim, {QStringLiteral("watch"), QStringLiteral("--interval"), QStringLiteral("30")}));
    holder.start();
    ASSERT_TRUE(holder.waitForStarted(10000));
    QByteArray out;
    QDeadlineTimer deadline(20000);
    while (!out.contains("watching") && !deadline.hasExpired() &&
           holder.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        out += holder.readAllStandardOutput();
    // "watching" on standard output is taken as the sign that the holder has the port open.
    ASSERT_TRUE(out.contains("watching")) << "the first run holds the port";

    const CtlResult r = ctl(on(*sim, {QStringLiteral("identify")}));
    EXPECT_EQ(r.exit_code, 3);
    // The PID in the message must be the holder's own, as QProcess reports it.
    EXPECT_TRUE(r.err.contains(QStringLiteral("in use by flz7xx-ctl (PID %1").arg(holder.processId())))
        << r.err.toStdString();
    ::kill(static_cast<pid_t>(holder.processId()), SIGINT);
    EXPECT_TRUE(holder.waitForFinished(20000));
}

// ---- Discovery without a board ----

TEST(CtlRegs, ListsRegistersAndFieldsFromTheModelsTables)
{
    const CtlResult all = ctl({QStringLiteral("regs")});
    ASSERT_EQ(all.exit_code, 0) << all.err.toStdString();
    for (const char* chip_name : {"FLZ710", "FLZ715", "FLZ720"})
        EXPECT_TRUE(all.out.contains(QLatin1String(chip_name))) << all.out.toStdString();

    const CtlResult chip710 = ctl({QStringLiteral("regs"), QStringLiteral("--chip"), QStringLiteral("710")});
    ASSERT_EQ(chip710.exit_code, 0) << chip710.err.toStdString();
    // Eight lines begin with "FLZ710 ", one per 710 register. These are the eight names listed in
    // the unknown-register error below.
    EXPECT_EQ(lines_of(chip710.out).filter(QRegularExpression(QStringLiteral("^FLZ710 "))).size(), 8) << chip710.out.toStdString();
    EXPECT_FALSE(chip710.out.contains(QLatin1String("FLZ720")));

    struct Case {
        QStringList args;
        QStringList parts;  // each in one line of the output
    };
    // A field line gives the bits, the name, the default, the allowed values and, where stated,
    // whether it is a reading or a setting. The last case only checks that a read-only register
    // says so.
    const std::vector<Case> cases = {
        {{QStringLiteral("regs"), QStringLiteral("--chip"), QStringLiteral("710"), QStringLiteral("curset")},
         {QStringLiteral("7:3  I_FL  14  0 to 24"), QStringLiteral("flash current")}},
        {{QStringLiteral("regs"), QStringLiteral("--chip"), QStringLiteral("FLZ715"), QStringLiteral("OUTMOD")},
         {QStringLiteral("1:0  MOD  0  0, 2, 3")}},
        {{QStringLiteral("regs"), QStringLiteral("--chip"), QStringLiteral("710"), QStringLiteral("ad_adc")},
         {QStringLiteral("5:2  ADC_VAL  0  0 to 15  reading"), QStringLiteral("1:0  ADC_EN  0  0 to 3  setting")}},
        {{QStringLiteral("regs"), QStringLiteral("--chip"), QStringLiteral("720"), QStringLiteral("led1_rbck")},
         {QStringLiteral("read-only")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CtlResult r = ctl(c.args);
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        const QString simplified = r.out;
        for (const QString& part : c.parts) {
            bool found = false;
            for (const QString& line : lines_of(simplified))
                found = found || line.simplified().contains(part.simplified());
            EXPECT_TRUE(found) << part.toStdString() << " in\n" << r.out.toStdString();
        }
    }

    // GPTIM is a 720 register (listed in the next test) that the 710 lacks. The error lists all
    // eight of the 710's registers.
    const CtlResult unknown = ctl({QStringLiteral("regs"), QStringLiteral("--chip"), QStringLiteral("710"), QStringLiteral("gptim")});
    EXPECT_EQ(unknown.exit_code, 2);
    for (const char* name : {"VRTIM", "CURSET", "OUTMOD", "FLT_INF", "INCON", "AD_MOD", "AD_ADC", "LOBAT_EN"})
        EXPECT_TRUE(unknown.err.contains(QLatin1String(name))) << unknown.err.toStdString();
}

// Each allowed value with its text and unit, as the window shows it; the lines after a field's
// "values:" heading, up to the next blank line.
TEST(CtlRegs, ListsEachAllowedValueWithItsText)
{
    struct Case {
        const char* chip;
        const char* reg;
        const char* field;
        QStringList lines;    // all among the field's value lines
        QStringList absent;   // none of them
    };
    // Codes are printed as two hex digits. For I_FL, 0x19 is 25, one past the last allowed value
    // 24; for FLZ715 MOD, 0x01 is the skipped value.
    const Case cases[] = {
        {"710", "outmod", "IL_PEAK", {"0x00  1.75 A", "0x03  3.0 A"}, {}},
        {"710", "curset", "I_FL", {"0x00  300 mA", "0x0E  1000 mA", "0x18  1500 mA"}, {"0x19"}},
        {"720", "led1_fl", "I_FL1", {"0x01  12.5 mA", "0x3F  750 mA"}, {}},
        {"720", "gptim", "FL_TIM", {"0x0F  1600 ms"}, {}},
        {"715", "outmod", "MOD", {"0x00  Standby", "0x02  Assist Light", "0x03  Flash"}, {"0x01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.reg);
        const CtlResult r = ctl({QStringLiteral("regs"), QStringLiteral("--chip"), QLatin1String(c.chip), QLatin1String(c.reg)});
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        // Split on every newline, so the blank line that ends a field's block is still in the
        // list.
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        // The heading must match a whole line exactly, e.g. "I_FL values:".
        const int heading = static_cast<int>(lines.indexOf(QLatin1String(c.field) + QStringLiteral(" values:")));
        ASSERT_GE(heading, 0) << r.out.toStdString();
        QStringList values;
        // Collects lines up to the first empty one or the end of the output, trimming each.
        for (int i = heading + 1; i < lines.size() && !lines[i].isEmpty(); ++i)
            values << lines[i].trimmed();
        for (const QString& line : c.lines)
            EXPECT_TRUE(values.contains(line)) << line.toStdString() << " in\n" << r.out.toStdString();
        for (const QString& code : c.absent)
            for (const QString& line : values)
                EXPECT_FALSE(line.startsWith(code)) << line.toStdString();
    }

    // A field whose values are plain numbers lists none.
    const CtlResult adc = ctl({QStringLiteral("regs"), QStringLiteral("--chip"), QStringLiteral("710"), QStringLiteral("ad_adc")});
    // ADC_VAL is a plain-number reading, so it has no values block, while ADC_EN does.
    EXPECT_FALSE(adc.out.contains(QStringLiteral("ADC_VAL values:"))) << adc.out.toStdString();
    EXPECT_TRUE(adc.out.contains(QStringLiteral("ADC_EN values:"))) << adc.out.toStdString();

    const CtlResult json = ctl({QStringLiteral("--json"), QStringLiteral("regs"), QStringLiteral("--chip"),
                                 QStringLiteral("710"), QStringLiteral("curset")});
    ASSERT_EQ(json.exit_code, 0) << json.err.toStdString();
    const QJsonArray regs = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(regs.size(), 1) << json.out.toStdString();
    const QJsonArray fields = regs.at(0).toObject().value(QStringLiteral("fields")).toArray();
    ASSERT_FALSE(fields.isEmpty());
    const QJsonArray values = fields.at(0).toObject().value(QStringLiteral("values")).toArray();
    // 25 entries, one for each allowed I_FL value from 0 to 24.
    ASSERT_EQ(values.size(), 25) << json.out.toStdString();
    // Index 14 is value 14, 1000 mA, matching the "0x0E  1000 mA" text line checked above.
    EXPECT_EQ(values.at(14).toObject().value(QStringLiteral("value")).toInt(), 14);
    EXPECT_EQ(values.at(14).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("1000 mA"));
}

// ---- Habits of well-liked bench tools ----

TEST(CtlHabits, EnvironmentDefaultsForPortAndSettle)
{
    auto sim = chip("715");
    auto other = chip("720");  // two boards: without a port the tool would have to ask
    // Both the port and the settle come only from the environment here. With two boards present,
    // the port variable alone picks the FLZ715.
    const CtlResult r = ctl({QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("identify")},
                             {{QStringLiteral("FLZ7XX_PORT"), sim->port()}, {QStringLiteral("FLZ7XX_SETTLE_MS"), QStringLiteral("0")}});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QLatin1String("FLZ715 (0x21)\n"));
    // The trace reports the settle the run used, proving the 0 came from the environment.
    EXPECT_TRUE(r.err.contains(QLatin1String("settle 0 ms"))) << r.err.toStdString();
    // An option given beats the environment.
    const CtlResult given = ctl({QStringLiteral("--port"), other->port(), QStringLiteral("identify")},
                                 {{QStringLiteral("FLZ7XX_PORT"), sim->port()}, {QStringLiteral("FLZ7XX_SETTLE_MS"), QStringLiteral("0")}});
    ASSERT_EQ(given.exit_code, 0) << given.err.toStdString();
    // --port names the FLZ720 even though FLZ7XX_PORT still names the FLZ715.
    EXPECT_EQ(given.out, QLatin1String("FLZ720 (0x18)\n"));
}

TEST(CtlHabits, JsonFieldsInBitOrderAndWatchTimesWithTheirZone)
{
    auto sim = chip("710");
    const CtlResult r = ctl(on(*sim, {QStringLiteral("--json"), QStringLiteral("read"), QStringLiteral("outmod")}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    int last = -1;
    // OUTMOD's fields from the high bits to the low, so each name must appear later in the JSON
    // than the one before it. A missing name gives -1 and fails.
    for (const char* field : {"IL_PEAK", "STR_LV", "FREQ_FB", "OUTPUT_EN", "STR_MODE", "LED_MOD"}) {
        const int at = r.out.indexOf(QStringLiteral("\"%1\"").arg(QLatin1String(field)));
        EXPECT_GT(at, last) << field << " after the higher bits in\n" << r.out.toStdString();
        last = at;
    }

    // Date, time with milliseconds, and either Z or a ±hh:mm offset.
    const QRegularExpression iso(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d)$)"));
    const CtlResult text = ctl(on(*sim, {QStringLiteral("watch"), QStringLiteral("--count"), QStringLiteral("1")}));
    ASSERT_EQ(text.exit_code, 0) << text.err.toStdString();
    const QStringList lines = lines_of(text.out);
    ASSERT_GE(lines.size(), 2) << text.out.toStdString();
    // The second output line's first word must be a timestamp of that form.
    EXPECT_TRUE(iso.match(lines[1].section(QLatin1Char(' '), 0, 0)).hasMatch()) << lines[1].toStdString();
    const CtlResult json = ctl(on(*sim, {QStringLiteral("--json"), QStringLiteral("watch"), QStringLiteral("--count"), QStringLiteral("1")}));
    ASSERT_EQ(json.exit_code, 0) << json.err.toStdString();
    // With --json, the first line is one JSON object whose "time" member must match the same form.
    const QString time = json_of(lines_of(json.out).value(0)).value(QStringLiteral("time")).toString();
    EXPECT_TRUE(iso.match(time).hasMatch()) << time.toStdString();
}

TEST(CtlHabits, DiffOfTwoChipsIsAUsageError)
{
    QTemporaryDir dir;
    const QString a = snapshot_file(dir, QStringLiteral("a.json"), "FLZ715", R"([{"register": "OUTMOD", "byte": 180}])");
    const QString b = snapshot_file(dir, QStringLiteral("b.json"), "FLZ720", R"([{"register": "OUTMOD", "byte": 184}])");
    // Both files are valid snapshots of different chips, so comparing them is a usage error (exit
    // 2) that names both chips.
    const CtlResult r = ctl({QStringLiteral("diff"), a, b});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("FLZ715")) && r.err.contains(QLatin1String("FLZ720"))) << r.err.toStdString();
}
