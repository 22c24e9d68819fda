// A window session saved as a flz7xx-ctl run script: the recorder's lines for a table of
// requests with their times (which frame becomes which line, pauses rounded and capped, the
// header), and a real session replayed by flz7xx-ctl against a fresh simulator of the same chip,
// the two boards' frames compared one by one.
#include "ChipWindowTest.h"
#include "CtlRun.h"
#include "LogBox.h"
#include "MainWindow.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "RegisterLayouts.h"
#include "RegisterNames.h"
#include "SessionScript.h"
#include "SimProcess.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace window_test;

namespace {

// Every session test works on the FLZ720 map, so each mnemonic and header value below is looked up
// there.
const ChipMap& flz720() { return RegisterMaps::flz720(); }

int code_of(const char* mnemonic)
{
    // The mnemonic must exist on the FLZ720 map: the first match's command code is taken, and an
    // unknown mnemonic leaves no entry at index 0.
    return RegisterNames::on_chip(QString::fromLatin1(mnemonic), flz720()).found.at(0).command();
}

const int kStrobe = RegisterMaps::Line::STROBE.code;
const int kTorch = RegisterMaps::Line::TORCH.code;
const int kPwmEnable = RegisterMaps::Pwm::EN.code;
const int kPwmStrobe = RegisterMaps::Pwm::STROBE.code;

SessionScript started()
{
    SessionScript script;
    // A fixed identification moment, so the header test can expect an exact identified line.
    script.start(flz720(), QDateTime(QDate(2026, 3, 4), QTime(9, 15, 0)));
    return script;
}

TEST(SessionScriptLines, EachRequestBecomesTheLineThatSendsItAgainWithThePausesBetween)
{
    SessionScript script = started();
    const int outmod = code_of("OUTMOD");
    // Times are milliseconds. 1000 to 1030 is a 30 ms gap, below the 50 ms that rounds to a tenth,
    // so no sleep line appears before LED1_FL.
    script.register_written(outmod, 0x1b, 1000);
    script.register_written(code_of("LED1_FL"), 0x3f, 1030);  // 30 ms later: no sleep
    script.register_written(kTorch, 1, 1130);
    script.register_written(kTorch, 2, 1180);
    // A pulse the strobe timer ended: one line, the pause after it counted from its end.
    script.register_written(kStrobe, 1, 1300, 250);
    // This switch-off comes just after the 250 ms timer ended at 1550, so it adds no line. The
    // pause from there to 3551 is about 2 s, giving sleep 2.
    script.register_written(kStrobe, 2, 1551);
    // The enable goes with the first frequency and duty; flz7xx-ctl's pwm sends it itself.
    script.pwm_sent(kPwmEnable, 0, 1, 3551);
    script.pwm_sent(kPwmStrobe, 100, 127, 3552);
    // 48 ms after the previous request, so it follows with no sleep.
    script.pwm_sent(kPwmStrobe, 150, 127, 3600);
    // 3600 to 757800 is 754.2 s. That is above the 60 s cap, so the sleep is cut to 60 and the
    // real length is noted.
    script.pwm_sent(kPwmEnable, 0, 2, 3600 + 754'200);
    // 757800 to 761500 is 3700 ms, hence sleep 3.7 before the comment and the fault read.
    script.faults_cleared(761'500);
    // Switched off by hand before its timer: two line switches.
    script.register_written(kStrobe, 1, 761'600, 500);
    script.register_written(kStrobe, 2, 761'700);
    // Nothing flz7xx-ctl could send: said so, not dropped.
    script.register_written(0x7e, 9, 761'700);
    script.pwm_sent(kPwmStrobe, 100, 1, 761'700);

    const QStringList expected{
        "write OUTMOD 0x1b --no-verify",
        "write LED1_FL 0x3f --no-verify",
        "sleep 0.1",
        "line torch on",
        "sleep 0.1",
        "line torch off",
        "sleep 0.1",
        "pulse --ms 250",
        "sleep 2",
        "pwm strobe --hz 100 --duty 50",
        "pwm strobe --hz 150 --duty 50",
        "sleep 60  # 754.2 s in the window, shortened",
        "pwm off",
        "sleep 3.7",
        "# Clear Faults: reading the fault register lets go what the chip latched",
        "read FLT_INF",
        "sleep 0.1",
        "line strobe on",
        "sleep 0.1",
        "line strobe off",
        "# not replayable: the frame 0x7e 0x02 0x09",
        "# not replayable: the frame " + RegisterNames::byte_text(kPwmStrobe) + " 0x64 0x01",
    };
    // Comparing the joined text shows every differing line in one failure message.
    EXPECT_EQ(script.lines().join('\n').toStdString(), expected.join('\n').toStdString());
}

// Rounding goes to the nearest tenth. 49 ms gives 0.0 and no line, 150 ms gives 0.2. 60049 ms
// still rounds to 60, but 60050 ms rounds to 60.1 and is shortened with a note.
TEST(SessionScriptLines, PausesAreRoundedToATenthAndCappedAtAMinute)
{
    const struct {
        qint64 pause_ms;
        const char* sleep;  // "" for none
    } cases[] = {
        {0, ""}, {49, ""}, {50, "sleep 0.1"}, {149, "sleep 0.1"}, {150, "sleep 0.2"}, {1000, "sleep 1"},
        {12'340, "sleep 12.3"}, {60'049, "sleep 60"}, {60'050, "sleep 60  # 60.1 s in the window, shortened"},
        {3'600'000, "sleep 60  # 3600 s in the window, shortened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pause_ms);
        SessionScript script = started();
        // A fresh script per case, so only the one pause between torch on and off is measured.
        script.register_written(kTorch, 1, 5000);
        script.register_written(kTorch, 2, 5000 + c.pause_ms);
        QStringList expected{"line torch on"};
        if (*c.sleep)
            expected << c.sleep;
        expected << "line torch off";
        EXPECT_EQ(script.lines().join('\n').toStdString(), expected.join('\n').toStdString());
    }
}

TEST(SessionScriptLines, TheHeaderNamesTheChipTheDatesAndTheConsoleAndAnIdentificationStartsAfresh)
{
    SessionScript script;
    script.register_written(kTorch, 1, 0);
    EXPECT_TRUE(script.empty()) << "nothing is kept before a chip is identified";
    // Assigning a started script replaces the one that recorded nothing.
    script = started();
    script.register_written(kTorch, 1, 0);
    const QStringList text =
        script.text("FLZ7XX evaluation console 9.9.9", QDateTime(QDate(2026, 3, 4), QTime(10, 0, 5))).split('\n');
    ASSERT_GE(text.size(), 8);
    // The header is six comment lines, then a blank line, then the first command.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(text[i].startsWith("# ")) << text[i].toStdString();
    EXPECT_EQ(text[1], "# chip: FLZ720 (0x" + QString::number(flz720().devid, 16) + ")");
    EXPECT_EQ(text[2], "# identified: 2026-03-04 09:15:00, saved: 2026-03-04 10:00:05");
    EXPECT_EQ(text[3], "# console: FLZ7XX evaluation console 9.9.9");
    EXPECT_EQ(text[6], "");
    EXPECT_EQ(text[7], "line torch on");
    EXPECT_EQ(text.back(), "") << "the file ends with a newline";
    // Identifying again discards the lines recorded so far.
    script.start(flz720(), QDateTime::currentDateTime());
    EXPECT_TRUE(script.empty());
}

class WindowSession : public ChipWindowTest {};

// What a board received that the comparison holds: the frames of the connection after its
// device-ID read, without the poller's reads and the marker framesSentBy sends.
std::vector<WireFrame> comparable(const SimProcess& sim)
{
    static const WireFrame marker{1, 2, 1, 0};
    std::vector<WireFrame> frames;
    for (const WireFrame& f : userFrames(sim))
        if (!(f == marker))
            frames.push_back(f);
    return frames;
}

TEST_F(WindowSession, ASavedSessionReplayedByTheCommandLineSendsTheSameFrames)
{
    // Connects the window to a simulated FLZ720 and waits for the connected label.
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    EXPECT_FALSE(w().SaveSessionBtn->isEnabled()) << "nothing sent yet";
    using MW = MainWindow;
    // The button stays disabled until a request is recorded; these actions give the script writes,
    // line switches and a GPIO toggle.
    for (const auto& act : {dragTo(&MW::LED1FlashSlider, 99), dragTo(&MW::LED1TorchAssistSlider, 49),
                            clickOn(&MW::SwitchingFrequency_Toggle), clickOn(&MW::Gpio1Toggle),
                            clickOn(&MW::Gpio1Toggle), dragTo(&MW::StrobeDurationSlider, 100)})
        framesOf(act);
    framesOf(clickOn(&MW::StrobeToggle));
    // The pulse must end by its own timer so the script records it as a pulse rather than as two
    // line switches.
    ASSERT_TRUE(waitFor([&] { return !w().StrobeToggle->isChecked(); })) << "the pulse ends";
    for (const auto& act : {clickOn(&MW::Strobe2Toggle), dragTo(&MW::PwmStrobeFreqSlider, 100),
                            clickOn(&MW::Strobe2Toggle), clickOn(&MW::ReadFaults), clickOn(&MW::LED1_Toggle)})
        framesOf(act);
    EXPECT_TRUE(w().SaveSessionBtn->isEnabled());

    QTemporaryDir dir;
    const QString path = dir.filePath("session.txt");
    ASSERT_TRUE(w().save_session_script(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Newlines on both sides require whole lines. The pwm line is left open at its end because its
    // duty follows from the slider. LED1 flash at position 99 of 64 entries is index 63, hence
    // 0x3f.
    for (const char* line : {"\npulse --ms 100\n", "\npwm strobe --hz 100 --duty", "\npwm off\n", "\nline txmask on\n",
                             "\nwrite LED1_FL 0x3f --no-verify\n", "\nread FLT_INF\n"})
        EXPECT_TRUE(text.contains(line)) << line << " is not in\n" << text.toStdString();

    // Taken before the replay, from the board the window drove.
    const std::vector<WireFrame> window_frames = comparable(*sim_);
    // A fresh simulator, so the replay starts from the same chip state the window connected to.
    auto replay = chip("720");
    const CtlResult run = ctl(on(*replay, {"run", path}));
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString() << run.out.toStdString();
    const std::vector<WireFrame> replayed = comparable(*replay);
    // A floor on the frame count keeps the equality below from passing on two near-empty
    // recordings.
    EXPECT_GE(window_frames.size(), 12u) << describe(window_frames);
    EXPECT_EQ(replayed, window_frames) << "window: " << describe(window_frames) << "\nreplay: " << describe(replayed)
                                       << "\nscript:\n"
                                       << text.toStdString();

    // The button proposes the chip and the moment as the name; the log says where the script went.
    const QString chosen = dir.filePath("chosen.txt");
    FileDialogSeen seen;
    // The file dialog's answer is set up before the click; seen receives the name the window
    // proposed.
    answerFileDialog(chosen, &seen);
    const QString& proposed = seen.proposed;
    click(w().SaveSessionBtn);
    // The file appears only after the dialog returns and the script is written.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(chosen); }));
    // Chip name in lower case, a date, then six digits of time.
    EXPECT_TRUE(QRegularExpression(R"(^flz720-session-\d{4}-\d\d-\d\d-\d{6}\.txt$)").match(proposed).hasMatch())
        << proposed.toStdString();
    EXPECT_TRUE(waitFor([&] {
        // Log lines are held back until flushed, so the text is refreshed on every poll.
        w().Main_Logs->show_pending_lines();
        return w().Main_Logs->toPlainText().contains("Session saved as a script to " + chosen);
    }));
}

}  // namespace
