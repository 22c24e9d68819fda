// flz7xx-ctl as a user runs it, against the simulated board: every subcommand, each way a board
// or a user can fail it, and what goes over the wire (the simulator's frame log).

#include "CtlRun.h"
#include "SimProcess.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QJsonArray>

#include <signal.h>

#include <chrono>

namespace {


}  // namespace

// --help must name every subcommand, the global options, the exit-code section and both
// environment variables. A missing subcommand and an unknown option both end with exit code 2.
TEST(CtlE2E, HelpListsTheSubcommandsAndExitCodes)
{
    const CtlResult help = ctl({QStringLiteral("--help")});
    ASSERT_EQ(help.exit_code, 0);
    // Each word is checked on its own, so a failure names the word that is missing.
    for (const char* word : {"ports", "identify", "read", "write", "dump", "apply", "diff", "watch", "--port",
                             "--settle-ms", "--timeout-ms", "--trace", "--json", "Exit codes", "4  no answer", "regs",
                             "FLZ7XX_PORT", "FLZ7XX_SETTLE_MS"})
        EXPECT_TRUE(help.out.contains(QLatin1String(word))) << word;
    EXPECT_EQ(ctl({}).exit_code, 2) << "a subcommand is required";
    EXPECT_EQ(ctl({QStringLiteral("identify"), QStringLiteral("--bogus")}).exit_code, 2);
}

TEST(CtlE2E, VersionNamesTheToolAndTheBuild)
{
    const CtlResult version = ctl({QStringLiteral("--version")});
    ASSERT_EQ(version.exit_code, 0);
    // The trimmed output must match exactly, with the build's version text after the tool name.
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("flz7xx-ctl " FLZ_VERSION_TEXT));
}

TEST(CtlE2E, IdentifiesEachChip)
{
    // Each chip number is paired with the exact identify line the tool must print: the chip name
    // and its device ID in hex.
    const std::pair<const char*, const char*> chips[] = {
        {"710", "FLZ710 (0x22)\n"}, {"715", "FLZ715 (0x21)\n"}, {"720", "FLZ720 (0x18)\n"}};
    for (const auto& [number, expected] : chips) {
        SCOPED_TRACE(number);
        // A new simulator for each chip, ended when the loop iteration ends.
        auto sim = chip(number);
        const CtlResult r = ctl(on(*sim, {QStringLiteral("identify")}));
        EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QLatin1String(expected));
        // The two logged lines are the request and its answer; the first must be the
        // identification request, byte for byte.
        ASSERT_TRUE(sim->waitForLogLines(2));
        EXPECT_EQ(sim->logLines().at(0), QLatin1String(DEVID_REQUEST));
    }
}

// Without on() no --settle-ms 0 is passed, so the default settle applies and the test takes at
// least two seconds.
TEST(CtlE2E, DefaultSettleIsKeptBeforeTheFirstFrame)
{
    auto sim = chip("710");
    const auto start = std::chrono::steady_clock::now();
    const CtlResult r = ctl({QStringLiteral("--port"), sim->port(), QStringLiteral("--trace"), QStringLiteral("-"),
                              QStringLiteral("identify")});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // A trace to "-" goes to standard error, which is why err is searched.
    EXPECT_TRUE(r.err.contains(QLatin1String("settle 2000 ms")));
    // The first frame leaves no earlier than the settle after the open.
    for (const QString& line : r.err.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("  TX  "))) {
            // The text before the first " ms" is read as the line's time in milliseconds. Only the
            // first transmitted frame is checked, because of the break.
            EXPECT_GE(line.section(QLatin1String(" ms"), 0, 0).trimmed().toDouble(), 2000.0) << line.toStdString();
            break;
        }
    }
}

TEST(CtlE2E, TraceShowsEveryFrameDecoded)
{
    auto sim = chip("710");
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    // A path after --trace sends the trace to that file instead of standard error.
    const CtlResult r = ctl(on(*sim, {QStringLiteral("--trace"), trace, QStringLiteral("read"), QStringLiteral("OUTMOD")}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Each part is a substring, so other trace lines may come between them. The OUTMOD read goes
    // out as command byte 0x17, which is 23, the code the read output shows.
    const QStringList expected = {
        QStringLiteral("--  open ") + sim->port() + QStringLiteral(" at 115200 baud, settle 0 ms"),
        QStringLiteral("TX  AF FF 05 02 01 00 FF AF 82 00  FLZ7XX_MOD_DEVID"),
        QStringLiteral("D0=01 D1=00  read request"),
        QStringLiteral("RX  AF FF 06 02 00 22 FF AF 24 45  FLZ7XX_MOD_DEVID_RSP"),
        QStringLiteral("D0=00 D1=22  CRC ok, status ok"),
        QStringLiteral("TX  AF FF 17 02 01 00 FF AF C8 E6  FLZ710_MOD_OUTMOD"),
        QStringLiteral("RX  AF FF 18 02 00 A4 FF AF 85 62  FLZ710_MOD_OUTMOD_RSP"),
        QStringLiteral("--  close ") + sim->port(),
    };
    // from only moves forward, so the parts must appear in this order. A missing part (at is -1)
    // fails without moving from back.
    int from = 0;
    for (const QString& part : expected) {
        const int at = text.indexOf(part, from);
        EXPECT_GE(at, 0) << part.toStdString() << " in order in\n" << text.toStdString();
        from = std::max(from, at);
    }
}

TEST(CtlE2E, ReadShowsFieldsByTheModelsNames)
{
    auto sim = chip("710");
    // Register names are matched without regard to case, and with or without the chip prefix:
    // "FLZ710_AD_ADC" is printed as AD_ADC. Each register gets one output line.
    const CtlResult r = ctl(on(*sim, {QStringLiteral("read"), QStringLiteral("outmod"), QStringLiteral("FLZ710_AD_ADC")}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // simplified() collapses the column padding, so the check ignores alignment.
    EXPECT_EQ(lines[0].simplified(), QLatin1String("OUTMOD 23 0xa4 IL_PEAK=2 STR_LV=1 FREQ_FB=0 OUTPUT_EN=0 STR_MODE=1 LED_MOD=0"));
    EXPECT_EQ(lines[1].simplified(), QLatin1String("AD_ADC 31 0x25 FL_VB_LO=0 ADC_VAL=9 ADC_EN=1"));

    const CtlResult j = ctl(on(*sim, {QStringLiteral("--json"), QStringLiteral("read"), QStringLiteral("curset")}));
    ASSERT_EQ(j.exit_code, 0) << j.err.toStdString();
    // In JSON each register is an object in the "registers" array, with its whole "byte" and a
    // "fields" object of decoded values.
    const QJsonObject curset = json_of(j.out).value(QStringLiteral("registers")).toArray().at(0).toObject();
    EXPECT_EQ(curset.value(QStringLiteral("byte")).toInt(), 0x73);
    EXPECT_EQ(curset.value(QStringLiteral("fields")).toObject().value(QStringLiteral("I_FL")).toInt(), 14);
}

TEST(CtlE2E, WriteSetsNamedFieldsOnTheChipsValueOrASnapshot)
{
    auto sim = chip("710");
    // Field names ignore case, and values may use a 0b prefix.
    const CtlResult w = ctl(on(*sim, {QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("il_peak=3"),
                                       QStringLiteral("LED_MOD=0b10")}));
    ASSERT_EQ(w.exit_code, 0) << w.err.toStdString();
    EXPECT_TRUE(w.out.startsWith(QLatin1String("OUTMOD      23  0xe6"))) << w.out.toStdString();
    // The chip's 0xA4 with IL_PEAK 3 and LED_MOD 2: one write frame with D0 2, D1 0xE6.
    EXPECT_TRUE(sim->logLines().contains(QLatin1String("RX AF FF 17 02 02 E6 FF AF 32 53")));
    // A later read shows the written byte, so the simulator keeps what was written.
    const CtlResult r = ctl(on(*sim, {QStringLiteral("read"), QStringLiteral("outmod")}));
    EXPECT_TRUE(r.out.contains(QLatin1String("0xe6")));

    QTemporaryDir dir;
    // With --from, the starting byte comes from the snapshot file (199, 0xC7) instead of a read of
    // the chip; zeroing I_TOR gives 0xc0.
    const QString base = write_file(dir, QStringLiteral("base.json"),
                                    QStringLiteral(R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710",
                                        "registers": [{"register": "CURSET", "byte": 199}]})"));
    const CtlResult f = ctl(on(*sim, {QStringLiteral("write"), QStringLiteral("curset"), QStringLiteral("i_tor=0"),
                                       QStringLiteral("--from"), base}));
    ASSERT_EQ(f.exit_code, 0) << f.err.toStdString();
    EXPECT_TRUE(f.out.contains(QLatin1String("0xc0  I_FL=24 I_TOR=0"))) << f.out.toStdString();
}

TEST(CtlE2E, BadNamesAndValuesAreRefusedBeforeAnythingIsSent)
{
    auto sim = chip("710");
    QTemporaryDir dir;
    const QString bad = write_file(dir, QStringLiteral("bad.json"), QStringLiteral("{ not json"));
    struct Case {
        QStringList args;
        const char* message;
    };
    // Each usage error must end with exit code 2, its message on standard error and nothing on
    // standard output. They cover: a misspelt register or field with a suggestion, a value out of
    // range, a value that is not a number, one field given twice in different case, read-only
    // registers, a missing '=', a file that is not JSON, and a zero timeout.
    const std::vector<Case> cases = {
        {{QStringLiteral("read"), QStringLiteral("outmd")}, "unknown register outmd; did you mean OUTMOD?"},
        {{QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("il_peak=4")}, "4 does not fit"},
        {{QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("il_pek=1")}, "did you mean IL_PEAK"},
        {{QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("il_peak=x")}, "whole number"},
        {{QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("il_peak=1"), QStringLiteral("IL_PEAK=2")},
         "given twice"},
        {{QStringLiteral("write"), QStringLiteral("flz710_flt_inf"), QStringLiteral("fl_ovp=1")}, "read-only"},
        {{QStringLiteral("write"), QStringLiteral("led1_rbck"), QStringLiteral("fl_i_fl1=1")}, "read-only"},
        {{QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("il_peak"),}, "expected FIELD=VALUE"},
        {{QStringLiteral("apply"), bad}, "not JSON"},
        {{QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("--from"), bad}, "not JSON"},
        {{QStringLiteral("--timeout-ms"), QStringLiteral("0"), QStringLiteral("identify")}, "--timeout-ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CtlResult r = ctl(on(*sim, c.args));
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // The empty log shows that every one of these was refused before the port carried a frame.
    EXPECT_TRUE(sim->logLines().isEmpty()) << "nothing reached the board";
}

// Which chip a register belongs to is only checked against the board after identification, so this
// fails with exit code 3 rather than 2.
TEST(CtlE2E, AnotherChipsRegisterIsRefusedAfterTheIdentification)
{
    auto sim = chip("710");
    const CtlResult r = ctl(on(*sim, {QStringLiteral("write"), QStringLiteral("led1_fl"), QStringLiteral("i_fl1=3")}));
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_TRUE(r.err.contains(QLatin1String("belongs to the FLZ720, but the board has an FLZ710 (0x22)")))
        << r.err.toStdString();
    ASSERT_TRUE(sim->waitForLogLines(2));
    EXPECT_EQ(sim->logLines().size(), 2) << "only the device-ID read and its answer";
}

// Exit code 4 is kept for a board that never answers; refusals, CRC failures and unknown IDs end
// with 3. Each message names the request involved.
TEST(CtlE2E, FailingBoardsEndWithTheirExitCodeAndNameTheRequest)
{
    struct Case {
        QStringList sim;
        QStringList args;
        int exit_code;
        const char* message;
    };
    // --silent keeps the simulator from answering, so only the 200 ms timeout can end the run.
    const std::vector<Case> cases = {
        {{QStringLiteral("--chip"), QStringLiteral("720"), QStringLiteral("--silent")},
         {QStringLiteral("--timeout-ms"), QStringLiteral("200"), QStringLiteral("identify")},
         4,
         "no answer to the device-ID read (FLZ7XX_MOD_DEVID) within 200 ms"},
        {{QStringLiteral("--chip"), QStringLiteral("710"), QStringLiteral("--fail-cmd"), QStringLiteral("23")},
         {QStringLiteral("read"), QStringLiteral("outmod")},
         3,
         "the board refused the read of FLZ710 OUTMOD (FLZ710_MOD_OUTMOD)"},
        {{QStringLiteral("--chip"), QStringLiteral("710"), QStringLiteral("--fail-cmd"), QStringLiteral("23")},
         {QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("led_mod=3")},
         3,
         "the board refused the read of FLZ710 OUTMOD"},
        {{QStringLiteral("--chip"), QStringLiteral("710"), QStringLiteral("--fail-cmd"), QStringLiteral("23")},
         {QStringLiteral("write"), QStringLiteral("outmod"), QStringLiteral("led_mod=3"), QStringLiteral("--defaults")},
         3,
         "the board refused the write of 0xa7 to FLZ710 OUTMOD"},
        {{QStringLiteral("--chip"), QStringLiteral("720"), QStringLiteral("--bad-crc-every"), QStringLiteral("2")},
         {QStringLiteral("read"), QStringLiteral("gptim")},
         3,
         "the answer to the read of FLZ720 GPTIM (FLZ720_MOD_GPTIM) failed its CRC check"},
        {{QStringLiteral("--devid"), QStringLiteral("0x42")},
         {QStringLiteral("identify")},
         3,
         "unknown device ID 0x42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto sim = board(c.sim);
        const CtlResult r = ctl(on(*sim, c.args));
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    }
}

TEST(CtlE2E, PortsAndExplicitPaths)
{
    // Listing ports succeeds even with no board attached.
    EXPECT_EQ(ctl({QStringLiteral("ports")}).exit_code, 0);
    const CtlResult missing = ctl({QStringLiteral("--port"), QStringLiteral("/dev/flz7xx-no-such-port"),
                                    QStringLiteral("--settle-ms"), QStringLiteral("0"), QStringLiteral("identify")});
    // A path that does not exist and a plain file that is not a serial port both end with exit
    // code 3.
    EXPECT_EQ(missing.exit_code, 3);
    EXPECT_TRUE(missing.err.contains(QLatin1String("cannot open port /dev/flz7xx-no-such-port: no such device")));
    QTemporaryDir dir;
    const QString plain = write_file(dir, QStringLiteral("plain"), QStringLiteral("x"));
    const CtlResult not_serial = ctl({QStringLiteral("--port"), plain, QStringLiteral("--settle-ms"),
                                       QStringLiteral("0"), QStringLiteral("identify")});
    EXPECT_EQ(not_serial.exit_code, 3);
    EXPECT_TRUE(not_serial.err.contains(QLatin1String("cannot open port ") + plain)) << not_serial.err.toStdString();
    // Global options may come after the subcommand too.
    auto sim = chip("715");
    // Global options after the subcommand work just as they do before it.
    const CtlResult after = ctl({QStringLiteral("identify"), QStringLiteral("--port"), sim->port(),
                                  QStringLiteral("--settle-ms"), QStringLiteral("0"), QStringLiteral("--timeout-ms"),
                                  QStringLiteral("20000"), QStringLiteral("--json")});
    ASSERT_EQ(after.exit_code, 0) << after.err.toStdString();
    EXPECT_EQ(json_of(after.out).value(QStringLiteral("chip")).toString(), QLatin1String("FLZ715"));
    EXPECT_EQ(json_of(after.out).value(QStringLiteral("port")).toString(), sim->port());
}

// For each chip: change a register, dump the board, see diff report the change against a fresh
// board (exit 1), apply the first dump to the fresh board, then see diff report no differences
// (exit 0).
TEST(CtlE2E, DumpApplyDumpRoundTripPerChip)
{
    struct Case {
        const char* chip;
        QStringList change;  // a write that moves the board off its defaults
        // How many registers a dump of this chip holds.
        int registers;
    };
    const std::vector<Case> cases = {
        {"710", {QStringLiteral("incon"), QStringLiteral("i_tx2=15"), QStringLiteral("i_tx1=1")}, 8},
        {"715", {QStringLiteral("vrtim"), QStringLiteral("vref=3"), QStringLiteral("tmr=2")}, 5},
        {"720", {QStringLiteral("led_en"), QStringLiteral("led1_en=1"), QStringLiteral("led2_en=1")}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        QTemporaryDir dir;
        auto first = chip(c.chip);
        // The first word of the write is "write", followed by the case's register and its field
        // assignments.
        ASSERT_EQ(ctl(on(*first, QStringList{QStringLiteral("write")} + c.change)).exit_code, 0);
        const CtlResult a = ctl(on(*first, {QStringLiteral("dump"), QStringLiteral("--json")}));
        ASSERT_EQ(a.exit_code, 0) << a.err.toStdString();
        const QJsonObject snapshot = json_of(a.out);
        EXPECT_EQ(snapshot.value(QStringLiteral("format")).toString(), QLatin1String("flz7xx-ctl snapshot"));
        EXPECT_EQ(snapshot.value(QStringLiteral("registers")).toArray().size(), c.registers);
        EXPECT_TRUE(snapshot.contains(QStringLiteral("duration_ms")));
        const QString a_path = write_file(dir, QStringLiteral("a.json"), a.out);

        auto fresh = chip(c.chip);
        const QString fresh_path =
            write_file(dir, QStringLiteral("fresh.json"), ctl(on(*fresh, {QStringLiteral("dump"), QStringLiteral("--json")})).out);
        // diff compares two files and needs no port, so on() is not used.
        const CtlResult differs = ctl({QStringLiteral("diff"), a_path, fresh_path});
        EXPECT_EQ(differs.exit_code, 1);
        EXPECT_FALSE(differs.out.isEmpty());

        const CtlResult applied = ctl(on(*fresh, {QStringLiteral("apply"), a_path}));
        EXPECT_EQ(applied.exit_code, 0) << applied.err.toStdString();
        // apply reads every register back after writing it and reports when all of them match.
        EXPECT_TRUE(applied.out.contains(QLatin1String("every register read back as written"))) << applied.out.toStdString();
        const QString b_path =
            write_file(dir, QStringLiteral("b.json"), ctl(on(*fresh, {QStringLiteral("dump"), QStringLiteral("--json")})).out);
        const CtlResult same = ctl({QStringLiteral("diff"), a_path, b_path});
        EXPECT_EQ(same.exit_code, 0) << same.out.toStdString();
        EXPECT_EQ(same.out, QLatin1String("no differences\n"));
    }
}

// ports lists each running simulator with its port. With exactly one found, identify needs no
// --port; with two it ends with exit code 2 and names both ports.
TEST(CtlE2E, RunningSimulatedBoardsAreFoundWithoutAPort)
{
    auto sim = chip("720");
    const CtlResult listed = ctl({QStringLiteral("ports")});
    ASSERT_EQ(listed.exit_code, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains(sim->port())) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(QLatin1String("FLZ7XX simulated board (pid "))) << listed.out.toStdString();

    // The only board found is the default port.
    const CtlResult only = ctl({QStringLiteral("--settle-ms"), QStringLiteral("0"), QStringLiteral("identify")});
    ASSERT_EQ(only.exit_code, 0) << only.err.toStdString();
    EXPECT_TRUE(only.out.contains(QLatin1String("FLZ720 (0x18)"))) << only.out.toStdString();

    // Two boards: the tool names both and asks for --port.
    auto second = chip("710");
    const CtlResult several = ctl({QStringLiteral("--settle-ms"), QStringLiteral("0"), QStringLiteral("identify")});
    EXPECT_EQ(several.exit_code, 2);
    EXPECT_TRUE(several.err.contains(sim->port()) && several.err.contains(second->port())) << several.err.toStdString();
}

// --stuck-bit 23:3:0 holds bit 3 of register 23 (OUTMOD) at 0. The snapshot's 172 (0xAC) sets that
// bit, so the read-back differs and apply ends with exit code 1, naming the bit and its field.
TEST(CtlE2E, ApplyReportsABitTheBoardDoesNotKeep)
{
    QTemporaryDir dir;
    const QString snapshot = write_file(dir, QStringLiteral("on.json"),
                                        QStringLiteral(R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710",
                                            "registers": [{"register": "OUTMOD", "byte": 172}, {"register": "CURSET", "byte": 115}]})"));
    auto sim = chip("710", {QStringLiteral("--stuck-bit"), QStringLiteral("23:3:0")});
    const CtlResult r = ctl(on(*sim, {QStringLiteral("apply"), snapshot}));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.contains(QLatin1String("OUTMOD bit 3 (OUTPUT_EN): wrote 1, read back 0"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("1 bit did not stick")));

    // The JSON form lists one mismatch per bit that did not stick, each naming its field.
    const CtlResult j = ctl(on(*sim, {QStringLiteral("--json"), QStringLiteral("apply"), snapshot}));
    EXPECT_EQ(j.exit_code, 1);
    const QJsonArray mismatches = json_of(j.out).value(QStringLiteral("mismatches")).toArray();
    ASSERT_EQ(mismatches.size(), 1);
    EXPECT_EQ(mismatches.at(0).toObject().value(QStringLiteral("field")).toString(), QLatin1String("OUTPUT_EN"));
}

// A snapshot of another chip is refused after identification with exit code 3; only the device-ID
// exchange reaches the log.
TEST(CtlE2E, ApplyRefusesAnotherChipsSnapshotBeforeWriting)
{
    QTemporaryDir dir;
    const QString snapshot = write_file(dir, QStringLiteral("720.json"),
                                        QStringLiteral(R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ720",
                                            "registers": [{"register": "OUTMOD", "byte": 184}]})"));
    auto sim = chip("710");
    const CtlResult r = ctl(on(*sim, {QStringLiteral("apply"), snapshot}));
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_TRUE(r.err.contains(QLatin1String("is of the FLZ720, but the board has an FLZ710 (0x22)"))) << r.err.toStdString();
    ASSERT_TRUE(sim->waitForLogLines(2));
    EXPECT_EQ(sim->logLines().size(), 2) << "only the device-ID read and its answer";
}

TEST(CtlE2E, DiffComparesFieldByFieldOffline)
{
    QTemporaryDir dir;
    const auto snapshot = [&](const char* name, const char* registers) {
        return write_file(dir, QString::fromLatin1(name),
                          QStringLiteral(R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ715", "registers": %1})")
                              .arg(QLatin1String(registers)));
    };
    // OUTMOD 180 (0xB4) and 183 (0xB7) differ in field MOD; CURSET 97 (0x61) and 105 (0x69) differ
    // only in 0x08.
    const QString a = snapshot("a.json", R"([{"register": "OUTMOD", "byte": 180}, {"register": "CURSET", "byte": 97}])");
    const QString b = snapshot("b.json", R"([{"register": "OUTMOD", "byte": 183}, {"register": "CURSET", "byte": 105}])");
    const QString c = snapshot("c.json", R"([{"register": "OUTMOD", "byte": 180}])");
    // The settings: bit 3 of CURSET belongs to no field.
    const CtlResult r = ctl({QStringLiteral("diff"), a, b});
    EXPECT_EQ(r.exit_code, 1);
    // Without --all only field changes are printed, so the CURSET difference does not show.
    EXPECT_EQ(r.out, QLatin1String("OUTMOD.MOD  0 -> 3\n"));
    const CtlResult all = ctl({QStringLiteral("diff"), QStringLiteral("--all"), a, b});
    EXPECT_EQ(all.exit_code, 1);
    // --all adds a byte-level line for the bits that fall outside every field.
    EXPECT_EQ(all.out, QLatin1String("CURSET byte  0x61 -> 0x69 (bits outside its fields)\nOUTMOD.MOD  0 -> 3\n"));
    // c has no CURSET; that alone makes the JSON result not equal.
    const CtlResult j = ctl({QStringLiteral("--json"), QStringLiteral("diff"), a, c});
    EXPECT_EQ(j.exit_code, 1);
    EXPECT_FALSE(json_of(j.out).value(QStringLiteral("equal")).toBool());
    EXPECT_EQ(ctl({QStringLiteral("diff"), a, a}).exit_code, 0);
    const QString other = write_file(dir, QStringLiteral("720.json"),
                                     QStringLiteral(R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ720",
                                         "registers": [{"register": "OUTMOD", "byte": 184}]})"));
    // Snapshots of two different chips are a usage error (exit code 2), not a difference.
    EXPECT_EQ(ctl({QStringLiteral("diff"), a, other}).exit_code, 2) << "two chips' snapshots: nothing to compare";
}

TEST(CtlE2E, WatchPrintsEachChangeWithTheFaultNames)
{
    // --fault 0xC1 sets the fault register's bits for three faults, named in the first FLT_INF
    // line.
    auto sim = chip("710", {QStringLiteral("--fault"), QStringLiteral("0xC1")});
    const CtlResult r =
        ctl(on(*sim, {QStringLiteral("watch"), QStringLiteral("--interval"), QStringLiteral("0.05"), QStringLiteral("--count"),
                      QStringLiteral("2")}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Five lines: one before the first poll's three registers, then only FLT_INF from the second
    // poll, since it alone changed.
    ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
    EXPECT_TRUE(lines[1].endsWith(QLatin1String("FLT_INF   0xc1  OVERVOLTAGE, SHORT CIRCUIT, DC CURRENT LIMIT")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QLatin1String("AD_ADC    0x25  FL_VB_LO=0 ADC_VAL=9 ADC_EN=1")));
    EXPECT_TRUE(lines[3].contains(QLatin1String("LOBAT_EN  0xd0")));
    EXPECT_TRUE(lines[4].endsWith(QLatin1String("FLT_INF   0x00  no faults"))) << "the fault cleared on read";
    // Only the FLZ710 polls ADC and low battery.
    auto sim720 = chip("720");
    // In JSON each event is one line holding one object, and the FLZ720's first poll gives FLT_INF
    // alone.
    const CtlResult j = ctl(on(*sim720, {QStringLiteral("--json"), QStringLiteral("watch"), QStringLiteral("--count"),
                                          QStringLiteral("1")}));
    ASSERT_EQ(j.exit_code, 0);
    const QStringList events = j.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(json_of(events[0]).value(QStringLiteral("register")).toString(), QLatin1String("FLT_INF"));
}

// watch names each fault bit as the window's lamps and timeline do: by the chip's register
// table, the FLZ710's GPIO2 flag by the role its pin has.
TEST(CtlE2E, WatchNamesEachFaultBitAsTheWindowDoes)
{
    // With every fault bit set, each chip's list names the bits its register table names. Setting
    // io2_cfg=1 first renames the FLZ710's TXMASK2 flag to ILED. The FLZ715 names only five bits
    // of 0xff.
    const QString all_710 = QStringLiteral(
        "OVERVOLTAGE, SHORT CIRCUIT, OVER TEMPERATURE, TIMEOUT, TXMASK1, TXMASK2, INDUCTOR PEAK LIMIT, DC CURRENT LIMIT");
    const struct {
        const char* chip;
        QStringList before;  // a command run first, on the same board
        QString names;
    } cases[] = {
        {"710", {}, all_710},
        {"710", {QStringLiteral("write"), QStringLiteral("vrtim"), QStringLiteral("io2_cfg=1")},
         QString(all_710).replace(QLatin1String("TXMASK2"), QLatin1String("ILED"))},
        {"715", {}, QStringLiteral("OVERVOLTAGE, SHORT CIRCUIT, OVER TEMPERATURE, TIMEOUT, INDUCTOR PEAK LIMIT")},
        {"720",
         {},
         QStringLiteral("OVERVOLTAGE, SHORT CIRCUIT, OVER TEMPERATURE, TIMEOUT, TXMASK, LOW BATTERY, INDUCTOR PEAK "
                        "LIMIT, DC CURRENT LIMIT")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.before.join(' ').toStdString());
        auto sim = chip(c.chip, {QStringLiteral("--fault"), QStringLiteral("0xFF")});
        if (!c.before.isEmpty()) {
            // The setup command runs on the same simulator, so its write is in place before watch
            // polls.
            ASSERT_EQ(ctl(on(*sim, c.before)).exit_code, 0);
        }
        const CtlResult r = ctl(on(*sim, {QStringLiteral("watch"), QStringLiteral("--count"), QStringLiteral("1")}));
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2) << r.out.toStdString();
        EXPECT_TRUE(lines[1].endsWith(QLatin1String("0xff  ") + c.names)) << lines[1].toStdString();
    }
}

// QProcess is driven directly here, since ctl() only returns after the process ends. The trace
// goes to "-" so the close line can be checked on standard error.
TEST(CtlE2E, CtrlCEndsWatchCleanlyWithThePortClosed)
{
    auto sim = chip("710");
    QProcess process;
    process.setProgram(QStringLiteral(FLZ_BIN_DIR "/flz7xx-ctl"));
    process.setArguments(on(*sim, {QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("watch"),
                                   QStringLiteral("--interval"), QStringLiteral("30")}));
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    QByteArray out;
    QDeadlineTimer deadline(20000);
    // Output is read until LOBAT_EN appears, so SIGINT arrives during the 30 s wait after the
    // first poll. The 20 s deadline bounds each wait.
    while (!out.contains("LOBAT_EN") && !deadline.hasExpired() &&
           process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        out += process.readAllStandardOutput();
    ASSERT_TRUE(out.contains("LOBAT_EN")) << "the first poll was printed";
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    // Finishing within 20 s shows that the interrupt ends the 30 s wait early.
    ASSERT_TRUE(process.waitForFinished(20000)) << "a 30 s interval must not hold Ctrl-C up";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // The close line in the trace shows that the port was closed before exit.
    EXPECT_TRUE(process.readAllStandardError().contains("--  close " + sim->port().toUtf8()));
}

TEST(CtlE2E, UnplugDuringWatchIsABoardError)
{
    // --unplug-after 0.5 makes the simulated port go away after half a second. Without --count,
    // watch runs until then and must end with exit code 3, naming the lost port.
    auto sim = chip("710", {QStringLiteral("--unplug-after"), QStringLiteral("0.5")});
    const CtlResult r = ctl(on(*sim, {QStringLiteral("watch"), QStringLiteral("--interval"), QStringLiteral("0.05")}));
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_TRUE(r.err.contains(QLatin1String("port ") + sim->port() + QLatin1String(" lost"))) << r.err.toStdString();
}
