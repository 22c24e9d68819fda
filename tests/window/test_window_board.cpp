// The window and the board itself: the board software's version asked from the About box, the
// same board connected again by itself after a replug, and the switch that allows it.

#include "AboutDialog.h"
#include "LogBox.h"
#include "MainWindow.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "RegisterTableModel.h"
#include "RegistersPage.h"
#include "ShellWidgets.h"
#include "SimProcess.h"
#include "TimelineModel.h"
#include "TimelineRecords.h"
#include "Version.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace window_test;

namespace {

const QString kReconnectKey = QStringLiteral("connection/reconnect_automatically");

QSettings console_settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("flz7xx"), QStringLiteral("flz7xx-gui"));
}

class WindowBoard : public UnsettledWindowTest
{
protected:
    QString logText()
    {
        w().Main_Logs->show_pending_lines();
        return w().Main_Logs->toPlainText();
    }
    bool logSays(const QString& words, int timeout_ms = 20000)
    {
        return waitFor([&] { return logText().contains(words); }, timeout_ms);
    }
    int versionRequests(const SimProcess& sim)
    {
        int count = 0;
        for (const WireFrame& f : received(sim))
            count += f.cmd == 80 || f.cmd == 82 || f.cmd == 84;
        return count;
    }
    // A board on a fixed port name, as a board that comes back on the same device file.
    std::unique_ptr<SimProcess> boardOn(const QString& link, const char* chip, QStringList more = {})
    {
        auto sim = std::make_unique<SimProcess>(
            QStringList{"--chip", QString::fromLatin1(chip), "--link", link, "--no-announce"} + more);
        EXPECT_TRUE(sim->started());
        return sim;
    }
    // Connects to a board that is unplugged a second after the open, writes one setting and
    // answers "Connection interrupted.".
    void loseBoard(const QString& link, MessageBoxAnswerer& ok)
    {
        auto leaving = boardOn(link, "710", {"--unplug-after-open", "1.5"});
        ASSERT_TRUE(connectAndIdentify(w(), link, "FLZ710 Connected"));
        drag(w().FlashSlider, 80);
        ASSERT_TRUE(waitFor([&] { return !ok.seen().empty(); }));
        EXPECT_EQ(ok.seen().front().text, "Connection interrupted.");
        ASSERT_TRUE(waitFor([&] { return leaving->process().state() == QProcess::NotRunning; }));
    }
    QTemporaryDir dir_;
};

}  // namespace

// Nothing asks the version unless the user does; then the three commands go out one after
// the other and the About box shows the answer with the chip.
TEST_F(WindowBoard, TheAboutBoxAsksTheBoardForItsSoftwareVersion)
{
    struct Case {
        const char* chip;
        QStringList more;
        const char* label;
        QString shown;
    };
    const Case cases[] = {
        {"710", {}, "FLZ710 Connected", QStringLiteral("Board: FLZ710, software " FLZ_VERSION)},
        {"720", {"--ignore-version"}, "FLZ720 Connected", QStringLiteral("Board: FLZ720, software unknown")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        SimProcess sim(QStringList{"--chip", QString::fromLatin1(c.chip)} + c.more);
        ASSERT_TRUE(sim.started());
        ASSERT_TRUE(connectAndIdentify(w(), sim.port(), QString::fromLatin1(c.label)));
        w().show_about();
        AboutDialog& about = *w().About_Dialog;
        ASSERT_TRUE(about.AskBoardButton->isEnabled());
        QTest::qWait(200);
        EXPECT_EQ(versionRequests(sim), 0) << "the connect sequence asks no version";
        click(about.AskBoardButton);
        ASSERT_TRUE(waitFor([&] { return about.BoardLabel->text() == c.shown; })) << about.BoardLabel->text().toStdString();
        EXPECT_TRUE(logSays(QStringLiteral("Board software on %1").arg(sim.port())));
        EXPECT_TRUE(about.AskBoardButton->isEnabled());
        EXPECT_EQ(versionRequests(sim), c.more.isEmpty() ? 3 : 1) << describe(received(sim));
        about.close();
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
        w().show_about();
        EXPECT_FALSE(about.AskBoardButton->isEnabled());
        EXPECT_EQ(about.BoardLabel->text(), "Board: no chip connected");
        about.close();
    }
}

// The board unplugged and a board announced again on the same port: connected without a click,
// the restore offered for the same chip, nothing offered for another.
TEST_F(WindowBoard, TheSameBoardComingBackIsConnectedByItself)
{
    for (const char* chip : {"710", "720"}) {
        SCOPED_TRACE(chip);
        const QString link = dir_.filePath(QStringLiteral("board-%1").arg(QLatin1String(chip)));
        w().ReconnectToggle->setChecked(true);
        MessageBoxAnswerer ok(QMessageBox::Ok);
        ASSERT_NO_FATAL_FAILURE(loseBoard(link, ok));
        EXPECT_TRUE(logSays(QStringLiteral("Waiting for the board on %1 to come back, to reconnect").arg(link)));
        const bool same = QLatin1String(chip) == QLatin1String("710");
        auto back = boardOn(link, chip);
        const QString label = QStringLiteral("FLZ%1 Connected").arg(QLatin1String(chip));
        ASSERT_TRUE(waitFor([&] { return w().Device_Label->text() == label; })) << logText().toStdString();
        EXPECT_TRUE(logSays(QStringLiteral("Board on %1 is back: reconnecting").arg(link)));
        EXPECT_TRUE(w().ConnectButton->isChecked());
        EXPECT_TRUE(w().SlidingFrame->isEnabled());
        if (same) {
            ASSERT_TRUE(waitFor([&] { return w().Restore_Bar->isVisible(); }));
            EXPECT_TRUE(w().Restore_Bar->RestoreText->text().contains("Restore the 1 register"))
                << w().Restore_Bar->RestoreText->text().toStdString();
        } else {
            QTest::qWait(300);
            EXPECT_TRUE(w().Restore_Bar->isHidden());
        }
        EXPECT_TRUE(ok.seen().size() == 1);
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
    }
}

// A board with a USB serial number is known by it: it comes back on another port name and is
// connected there; a board with another serial number on the old port is not.
TEST_F(WindowBoard, ABoardWithASerialNumberIsFoundByItOnAnyPort)
{
    w().ReconnectToggle->setChecked(true);
    MessageBoxAnswerer ok(QMessageBox::Ok);
    QString old_port;
    {
        SimProcess leaving({"--chip", "715", "--serial-number", "FLZ-0042", "--unplug-after-open", "1.5"});
        ASSERT_TRUE(leaving.started());
        old_port = leaving.port();
        ASSERT_TRUE(connectAndIdentify(w(), old_port, "FLZ715 Connected"));
        ASSERT_TRUE(waitFor([&] { return !ok.seen().empty(); }));
        ASSERT_TRUE(waitFor([&] { return leaving.process().state() == QProcess::NotRunning; }));
    }
    EXPECT_TRUE(logSays(QStringLiteral("Waiting for the board with serial number FLZ-0042 to come back")));
    SimProcess stranger({"--chip", "715", "--serial-number", "FLZ-0099"});
    ASSERT_TRUE(stranger.started());
    QTest::qWait(1500);
    EXPECT_FALSE(w().ConnectButton->isChecked()) << "another board, whatever its port";
    SimProcess back({"--chip", "715", "--serial-number", "FLZ-0042"});
    ASSERT_TRUE(back.started());
    ASSERT_TRUE(waitFor([&] { return w().Device_Label->text() == "FLZ715 Connected"; })) << logText().toStdString();
    EXPECT_TRUE(logSays(QStringLiteral("Board on %1 is back: reconnecting").arg(back.port())));
    EXPECT_EQ(w().connected_port, back.port());
    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
}

// After the user's own Disconnect, and with the switch off, a board that comes back stays
// unconnected.
TEST_F(WindowBoard, NothingReconnectsAfterADisconnectOrWithTheSwitchOff)
{
    const QString link = dir_.filePath(QStringLiteral("board"));
    w().ReconnectToggle->setChecked(true);
    {
        auto first = boardOn(link, "710");
        ASSERT_TRUE(connectAndIdentify(w(), link, "FLZ710 Connected"));
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
    }
    {
        auto again = boardOn(link, "710");
        // Several periods of the watch, had there been one.
        QTest::qWait(1500);
        EXPECT_FALSE(w().ConnectButton->isChecked());
        EXPECT_FALSE(logText().contains("is back: reconnecting")) << logText().toStdString();
    }
    w().ReconnectToggle->setChecked(false);
    MessageBoxAnswerer ok(QMessageBox::Ok);
    ASSERT_NO_FATAL_FAILURE(loseBoard(link, ok));
    auto back = boardOn(link, "710");
    QTest::qWait(1500);
    EXPECT_FALSE(w().ConnectButton->isChecked());
    EXPECT_FALSE(logText().contains("Waiting for the board")) << logText().toStdString();
    EXPECT_FALSE(logText().contains("is back: reconnecting")) << logText().toStdString();
}

// On unless the user switched it off, and remembered between runs.
TEST_F(WindowBoard, TheSwitchIsRememberedBetweenRuns)
{
    const auto restarted = [&] {
        window_.reset();
        window_ = std::make_unique<MainWindow>();
        return window_->ReconnectToggle->isChecked();
    };
    console_settings().remove(kReconnectKey);
    EXPECT_TRUE(restarted()) << "on at the first start";
    click(w().ReconnectToggle);
    EXPECT_FALSE(w().ReconnectToggle->isChecked());
    EXPECT_FALSE(restarted());
    click(w().ReconnectToggle);
    EXPECT_TRUE(restarted());
    EXPECT_EQ(w().ReconnectToggle->accessibleName(), "Reconnect automatically");
}

// The chip's power cycled while the board stays connected: the next Read all finds the registers
// the console wrote back at their defaults, says so and offers the restore, which writes them back.
TEST_F(WindowBoard, AChipResetWhileConnectedIsFoundAndTheRestoreOffered)
{
    SimProcess sim({"--chip", "710", "--reset-after-open", "3"});
    ASSERT_TRUE(sim.started());
    ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ710 Connected"));
    RegistersPage& page = *w().RegistersFrame;
    drag(w().FlashSlider, 80);
    const QString flash = w().FlashValue->text();
    const auto read_all = [&] {
        QSignalSpy finished(&page, &RegistersPage::operationFinished);
        if (!page.read_all())
            return false;
        return waitFor([&] { return !finished.isEmpty(); });
    };
    // Read all until the chip's reset shows; each round waits for its own answers.
    const QString found = QStringLiteral("The FLZ710 appears to have been reset");
    QDeadlineTimer deadline(30000);
    while (!logText().contains(found) && !deadline.hasExpired())
        ASSERT_TRUE(read_all()) << logText().toStdString();
    ASSERT_TRUE(logText().contains(found)) << logText().toStdString();
    ASSERT_TRUE(w().Restore_Bar->isVisible());
    EXPECT_TRUE(w().Restore_Bar->RestoreText->text().contains("appears to have been reset"))
        << w().Restore_Bar->RestoreText->text().toStdString();
    EXPECT_EQ(w().FlashValue->text(), flash) << "the pages still show what was written";

    QSignalSpy restored(&page, &RegistersPage::operationFinished);
    click(w().Restore_Bar->RestoreButton);
    ASSERT_TRUE(waitFor([&] { return !restored.isEmpty(); }));
    EXPECT_EQ(restored.first().at(0).toString(), "Restore");
    EXPECT_TRUE(restored.first().at(1).toBool()) << logText().toStdString();
    EXPECT_TRUE(w().Restore_Bar->isHidden());
    // The chip holds what was written again: a Read all finds nothing more.
    const int warnings = static_cast<int>(logText().count(found));
    ASSERT_TRUE(read_all());
    EXPECT_EQ(logText().count(found), warnings);
    EXPECT_TRUE(w().Restore_Bar->isHidden());
}

namespace {

// The timeline's lines the board caused (readings and faults), timed from `from`, as the CSV
// export describes them.
struct BoardLine {
    timeline::Millis at;
    QString kind;
    QString name;
    QString value;
};

std::vector<BoardLine> board_lines(const TimelineModel& model, timeline::Millis from)
{
    std::vector<BoardLine> lines;
    const auto add = [&](const timeline::Description& d) {
        if (d.time >= from)
            lines.push_back({d.time - from, d.kind, d.name, d.value});
    };
    for (std::size_t i = 0; i < model.samples().size(); ++i)
        add(timeline::describe(model.samples()[i]));
    for (std::size_t i = 0; i < model.fault_spans().size(); ++i)
        add(timeline::describe_start(model.fault_spans()[i]));
    std::stable_sort(lines.begin(), lines.end(), [](const BoardLine& a, const BoardLine& b) { return a.at < b.at; });
    return lines;
}

std::string text_of(const std::vector<BoardLine>& lines)
{
    std::string text;
    for (const BoardLine& l : lines)
        text += QStringLiteral("%1 ms %2,%3,%4\n").arg(l.at).arg(l.kind, l.name, l.value).toStdString();
    return text;
}

}  // namespace

// A session recorded from the window against a board whose ADC drifts and whose strobe trips a
// fault, then played back by the simulator: the replayed timeline holds the same readings and
// the same fault, each within a poll period of its recorded time, without the strobe being sent.
TEST_F(WindowBoard, AReplayedTraceGivesTheRecordedTimeline)
{
    constexpr timeline::Millis kPollPeriod = 1000;
    const QString trace = dir_.filePath(QStringLiteral("session.txt"));
    std::vector<BoardLine> recorded;
    {
        SimProcess sim({"--chip", "710", "--adc-drift", "--fault-on-strobe", "0x80"});
        ASSERT_TRUE(sim.started());
        ASSERT_TRUE(w().RegistersFrame->start_trace(trace));
        const timeline::Millis opened = TimelineModel::now();
        ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ710 Connected"));
        ASSERT_TRUE(waitFor([&] { return w().Timeline_Model->samples().size() >= 8; }));
        w().StrobeDurationSlider->setValue(20);
        click(w().StrobeToggle);
        // The fault latches and the polling pauses: nothing more comes from the board.
        ASSERT_TRUE(waitFor([&] { return !w().Timeline_Model->fault_spans().empty(); }));
        QTest::qWait(1500);
        w().RegistersFrame->stop_trace();
        recorded = board_lines(*w().Timeline_Model, opened);
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
    }
    ASSERT_GE(recorded.size(), 9u) << text_of(recorded);

    // A fresh console, as on another bench, against the board of the trace.
    window_.reset();
    window_ = std::make_unique<MainWindow>();
    window_->show();
    SimProcess replay({"--replay", trace});
    ASSERT_TRUE(replay.started());
    const timeline::Millis opened = TimelineModel::now();
    ASSERT_TRUE(connectAndIdentify(w(), replay.port(), "FLZ710 Connected"));
    ASSERT_TRUE(waitFor([&] { return board_lines(*w().Timeline_Model, opened).size() >= recorded.size(); }, 40000))
        << text_of(board_lines(*w().Timeline_Model, opened));
    QTest::qWait(1500);
    const std::vector<BoardLine> replayed = board_lines(*w().Timeline_Model, opened);
    ASSERT_EQ(replayed.size(), recorded.size()) << "recorded:\n" << text_of(recorded) << "replayed:\n" << text_of(replayed);
    // Each recorded line has its replayed twin within a poll period of the same place in its
    // session, counted from each session's first line (how long the port took to open and settle
    // is the machine's, not the board's); the lines of one poll (the fault register, then the ADC
    // and the battery) may come in another order.
    std::vector<bool> matched(replayed.size(), false);
    for (const BoardLine& r : recorded) {
        bool found = false;
        for (std::size_t i = 0; i < replayed.size() && !found; ++i) {
            const BoardLine& p = replayed[i];
            if (!matched[i] && p.kind == r.kind && p.name == r.name && p.value == r.value &&
                std::llabs((p.at - replayed.front().at) - (r.at - recorded.front().at)) <= kPollPeriod)
                matched[i] = found = true;
        }
        EXPECT_TRUE(found) << "no replayed twin of " << text_of({r}) << "recorded:\n"
                           << text_of(recorded) << "replayed:\n" << text_of(replayed);
    }
    for (const WireFrame& f : received(replay))
        EXPECT_NE(f.cmd, 88) << "no strobe was sent to the replay";
    EXPECT_TRUE(replay.process().readAllStandardError().isEmpty());
    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
}
