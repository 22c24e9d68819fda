// The real window against the simulated board: connecting through the port dialog (with the
// 2 s settle of the open), identification, the polling workers, the fault display, Reset,
// Disconnect, a lost board and the exit confirmation.
#include "FLZ7XXSystem.h"
#include "LogBox.h"
#include "MainWindow.h"
#include "PortDialog.h"
#include "PortOpenError.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "RegisterClass.h"
#include "ShellWidgets.h"
#include "StartUp.h"
#include "PtyPair.h"
#include "SimProcess.h"
#include "TimelineModel.h"
#include "System_Mod.h"
#include "UART_Class.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QTest>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <thread>

#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

using namespace window_test;
using timeline::Lane;
using timeline::lane_name;

namespace {

class WindowConnection : public WindowTest {
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        UART_Class::Set_Open_Settle_Time_For_Tests(UART_Class::OPEN_SETTLE_TIME);
    }

    bool idle()
    {
        return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled() && !w().UartDialog->isVisible() &&
               w().Device_Label->text() == "No FLZ7XX device connected";
    }
    // The log view's line at `level` that holds `words`; empty when there is none.
    QString logLine(const QString& level, const QString& words)
    {
        for (const QString& line : w().Main_Logs->toPlainText().split(QLatin1Char('\n'))) {
            if (line.contains(words) && line.section(QLatin1Char(' '), 2, 2) == level)
                return line;
        }
        return {};
    }
    // Reads of one register in the board's log, in order.
    static int count(const std::vector<WireFrame>& frames, int cmd, int d0)
    {
        return static_cast<int>(std::count_if(frames.begin(), frames.end(),
                                              [&](const WireFrame& f) { return f.cmd == cmd && f.d0 == d0; }));
    }
};

TEST_F(WindowConnection, EachChipIsIdentifiedNamedAndItsPagesEnabled)
{
    const struct {
        const char* chip;
        const char* label;
        const char* devid_line;
        PortEntry entry;
    } chips[] = {{"710", "FLZ710 Connected", "CURRENT DEVID:  0x22", PortEntry::FromList},
                 {"715", "FLZ715 Connected", "CURRENT DEVID:  0x21", PortEntry::Typed},
                 {"720", "FLZ720 Connected", "CURRENT DEVID:  0x18", PortEntry::FromList}};
    for (const auto& c : chips) {
        SCOPED_TRACE(c.chip);
        SimProcess sim({"--chip", c.chip});
        ASSERT_TRUE(sim.started());
        StdoutCapture console;
        QElapsedTimer opening;
        opening.start();
        // The simulated board is offered in the dialog's list; a path can also be typed.
        ASSERT_TRUE(connectThrough(w(), sim.port(), c.entry));
        ASSERT_TRUE(waitFor([&] { return w().Device_Label->text() == c.label && w().SlidingFrame->isEnabled(); }));
        // The open waits for boards that reset when their port opens.
        EXPECT_GE(opening.elapsed(), 2000);
        EXPECT_TRUE(w().ConnectButton->isChecked());
        EXPECT_TRUE(w().LEDEnFrame->isEnabled());
        EXPECT_TRUE(w().FaultFrame->isEnabled());
        EXPECT_TRUE(w().isDeviceConnected);
        EXPECT_TRUE(w().FLZ7XX_System->connected_flag);
        const std::vector<WireFrame> frames = received(sim);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front(), (WireFrame{5, 2, 1, 0}));
        EXPECT_TRUE(waitFor([&] { return console.lines().contains(c.devid_line); }));
        const QStringList lines = console.lines();
        EXPECT_GE(lines.indexOf("UART Opened"), lines.indexOf("Trying to connect..."));
        EXPECT_GE(lines.indexOf("Trying to connect..."), 0);

        click(w().ConnectButton);  // Disconnect
        ASSERT_TRUE(waitFor([&] { return idle(); }));
        // The poller ends; the reading worker drains what is left until the next connect.
        EXPECT_TRUE(waitFor([&] { return w().polling_workers_running() <= 1; }));
    }
}

TEST_F(WindowConnection, Flz710PollReadsFaultsAdcAndLowBatteryOnceASecond)
{
    SimProcess sim({"--chip", "710"});
    ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ710 Connected"));
    QElapsedTimer watching;
    watching.start();
    // When each of six rounds reached the board.
    std::vector<qint64> rounds;
    for (int round = 1; round <= 6; ++round) {
        ASSERT_TRUE(waitFor([&] { return count(received(sim), 33, 1) >= round; }));
        rounds.push_back(watching.elapsed());
    }
    std::vector<WireFrame> polls;
    for (const WireFrame& f : received(sim)) {
        if (f.d0 == 1 && f.cmd != 5)
            polls.push_back(f);
    }
    // Fault register, ADC, low battery: in this order, each second.
    for (size_t i = 0; i + 2 < polls.size(); i += 3) {
        EXPECT_EQ(polls[i].cmd, 25) << describe(polls);
        EXPECT_EQ(polls[i + 1].cmd, 31) << describe(polls);
        EXPECT_EQ(polls[i + 2].cmd, 33) << describe(polls);
    }
    // Five poll periods between the first and the sixth round: not sooner, and not much later
    // either (a poll every two seconds would take ten). The slack is for a busy machine.
    const qint64 five_periods = rounds.back() - rounds.front();
    EXPECT_GE(five_periods, 4500);
    EXPECT_LE(five_periods, 8000);
    // The labels follow the answers: the board's ADC reads 9, its low-battery current code is 10.
    EXPECT_TRUE(waitFor([&] { return w().ADCValueReadValueLabel->text() == "0b1001"; }));
    EXPECT_TRUE(waitFor([&] { return w().VBATValue->text() == "800mA"; }));
    EXPECT_EQ(w().OV_LED->accessibleDescription(), "off");
}

TEST_F(WindowConnection, Flz710FaultAnswerLightsItsLamps)
{
    SimProcess sim({"--chip", "710", "--fault", "0x81"});
    ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ710 Connected"));
    // Over-voltage and DC current limit.
    ASSERT_TRUE(waitFor([&] { return w().OV_LED->accessibleDescription() == "on"; }));
    EXPECT_EQ(w().PDC_LED->accessibleDescription(), "on");
    EXPECT_EQ(w().SC_LED->accessibleDescription(), "off");
    EXPECT_EQ(w().Registers->FLZ710_FLT_INF, 0x81);
    // Latched: "Clear Faults" reads the register again and lets the poll go on; the board has
    // cleared the fault on its first read, so the lamps go out.
    click(w().ReadFaults);
    EXPECT_TRUE(waitFor([&] { return w().OV_LED->accessibleDescription() == "off"; }));
    EXPECT_TRUE(waitFor([&] { return w().PDC_LED->accessibleDescription() == "off"; }));
    const int reads_after_clear = count(received(sim), 25, 1);
    EXPECT_TRUE(waitFor([&] { return count(received(sim), 25, 1) > reads_after_clear; }));
}

TEST_F(WindowConnection, Flz715PollsNothing)
{
    SimProcess sim({"--chip", "715"});
    ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ715 Connected"));
    // Two and a half poll periods pass without a request.
    QTest::qWait(2500);
    EXPECT_EQ(received(sim).size(), 1u) << describe(received(sim));
    EXPECT_EQ(w().polling_workers_running(), 2);
    // Its lamps change only after "Clear Faults", which reads the fault register once.
    click(w().ReadFaults);
    EXPECT_TRUE(waitFor([&] { return count(received(sim), 15, 1) == 1; }));
}

TEST_F(WindowConnection, Flz720FaultPausesBothWorkersUntilClearFaults)
{
    SimProcess sim({"--chip", "720", "--fault", "0x80"});
    ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ720 Connected"));
    ASSERT_TRUE(waitFor([&] { return w().OV_LED->accessibleDescription() == "on"; }));
    EXPECT_EQ(w().Registers->FLZ720_FLT_INF, 0x80);

    // Paused: no further poll, and the answer to a user's request waits in the record queue.
    const int polls = count(received(sim), 57, 1);
    click(w().ReadLED1);
    ASSERT_TRUE(waitFor([&] { return count(received(sim), 59, 1) == 1; }));
    QTest::qWait(2500);
    EXPECT_EQ(count(received(sim), 57, 1), polls);
    EXPECT_EQ(w().LED1ReadBackValueLabel->text().toStdString(), "------------");

    // "Clear Faults": a fresh fault read, then the waiting answers arrive in order.
    click(w().ReadFaults);
    EXPECT_TRUE(waitFor([&] { return w().LED1ReadBackValueLabel->text() == "0b101000"; }));
    EXPECT_TRUE(waitFor([&] { return w().OV_LED->accessibleDescription() == "off"; }));
    EXPECT_TRUE(waitFor([&] { return count(received(sim), 57, 1) >= polls + 2; }));
}

TEST_F(WindowConnection, ALatchedFaultBelongsToItsConnection)
{
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    SimProcess faulty({"--chip", "720", "--fault", "0x80", "--fault-sticky"});
    ASSERT_TRUE(connectAndIdentify(w(), faulty.port(), "FLZ720 Connected"));
    ASSERT_TRUE(waitFor([&] { return w().OV_LED->accessibleDescription() == "on"; }));
    click(w().ConnectButton);  // Disconnect with the fault latched
    ASSERT_TRUE(waitFor([&] { return idle(); }));

    // The same board again: its device-ID answer is processed, every lamp starts off, and the
    // fault it still reports latches anew.
    const int devid_reads = count(received(faulty), 5, 1);
    ASSERT_TRUE(connectThrough(w(), faulty.port()));
    ASSERT_TRUE(waitFor([&] { return count(received(faulty), 5, 1) == devid_reads + 1; }));
    EXPECT_EQ(w().OV_LED->accessibleDescription(), "off");
    ASSERT_TRUE(waitFor([&] { return w().Device_Label->text() == "FLZ720 Connected" && w().SlidingFrame->isEnabled(); }));
    EXPECT_TRUE(waitFor([&] { return w().OV_LED->accessibleDescription() == "on"; }));
    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return idle(); }));

    // A healthy board after it is identified and polled once a second as usual.
    SimProcess healthy({"--chip", "720"});
    ASSERT_TRUE(connectAndIdentify(w(), healthy.port(), "FLZ720 Connected"));
    EXPECT_EQ(w().OV_LED->accessibleDescription(), "off");
    EXPECT_TRUE(waitFor([&] { return count(received(healthy), 57, 1) >= 2; }));
    EXPECT_EQ(w().OV_LED->accessibleDescription(), "off");
}

TEST_F(WindowConnection, UnknownDeviceIdStopsBothWorkers)
{
    SimProcess sim({"--chip", "710", "--devid", "0x55"});
    StdoutCapture console;
    ASSERT_TRUE(connectThrough(w(), sim.port()));
    ASSERT_TRUE(waitFor([&] { return console.lines().contains("CURRENT DEVID:  0x55"); }));
    EXPECT_TRUE(waitFor([&] { return w().Device_Label->text() == "No FLZ7XX device connected"; }));
    EXPECT_FALSE(w().FLZ7XX_System->connected_flag);
    EXPECT_FALSE(FLZ7XXSystem::read_loop);
    EXPECT_TRUE(waitFor([&] { return w().polling_workers_running() == 0; }));
    // The log says what was read and what was expected.
    EXPECT_TRUE(waitFor([&] {
        return logLine("ERROR", "reports device ID 0x55").contains("expected 0x22 (FLZ710), 0x21 (FLZ715) or 0x18 (FLZ720)");
    })) << w().Main_Logs->toPlainText().toStdString();
    // Nothing is polled from a chip the console does not know.
    QTest::qWait(1500);
    EXPECT_EQ(received(sim).size(), 1u) << describe(received(sim));
}

TEST_F(WindowConnection, ABoardThatDoesNotAnswerIsNamedInTheLog)
{
    SimProcess sim({"--chip", "710", "--silent"});
    ASSERT_TRUE(connectThrough(w(), sim.port()));
    EXPECT_TRUE(waitFor([&] {
        return logLine("ERROR", "No answer to the device-ID read from " + sim.port())
            .contains("is the evaluation board attached and powered?");
    })) << w().Main_Logs->toPlainText().toStdString();
    // The window stays open and waits, as before.
    EXPECT_TRUE(w().ConnectButton->isChecked());
    EXPECT_FALSE(w().SlidingFrame->isEnabled());
}

// A port that does not open leaves the window idle, with no box, and one line in the log that
// says why in the system's terms and what to do.
TEST_F(WindowConnection, APortThatDoesNotOpenIsExplainedInTheLog)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("not-a-port"));
    QFile regular(file);
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    const struct {
        QString port;
        const char* words;
    } cases[] = {{QStringLiteral("/dev/flz7xx-no-such-port"), "no such device"},
                 {file, "not a serial device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port.toStdString());
        ASSERT_TRUE(connectThrough(w(), c.port));
        EXPECT_TRUE(waitFor([&] { return idle(); }));
        EXPECT_TRUE(waitFor([&] { return !logLine("ERROR", "Cannot open port " + c.port).isEmpty(); }))
            << w().Main_Logs->toPlainText().toStdString();
        EXPECT_TRUE(logLine("ERROR", "Cannot open port " + c.port).contains(QLatin1String(c.words)));
    }
}

// A terminal the user may not open: the line names the dialout group and the command that adds
// the user. Root opens any file, so as root the case runs in a copy of this test program started
// without the capabilities that let it.
TEST_F(WindowConnection, APortThatMayNotBeOpenedNamesTheFix)
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("FLZ_WITHOUT_DAC_OVERRIDE")) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        ASSERT_FALSE(setpriv.isEmpty()) << "setpriv (util-linux) drops root's file-permission override";
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FLZ_WITHOUT_DAC_OVERRIDE"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(setpriv, {QStringLiteral("--bounding-set=-dac_override,-dac_read_search"),
                              QStringLiteral("--inh-caps=-dac_override,-dac_read_search"),
                              QCoreApplication::applicationFilePath(),
                              QStringLiteral("--gtest_filter=WindowConnection.APortThatMayNotBeOpenedNamesTheFix")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        return;
    }
    PtyPair board;
    ASSERT_TRUE(board.ok());
    ASSERT_EQ(::chmod(QFile::encodeName(board.slavePath()).constData(), 0), 0);
    ASSERT_NE(::access(QFile::encodeName(board.slavePath()).constData(), R_OK | W_OK), 0)
        << "this process may open a mode-000 file";
    ASSERT_TRUE(connectThrough(w(), board.slavePath()));
    EXPECT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_TRUE(waitFor([&] { return !logLine("ERROR", "Cannot open port " + board.slavePath()).isEmpty(); }))
        << w().Main_Logs->toPlainText().toStdString();
    const QString line = logLine("ERROR", "Cannot open port " + board.slavePath());
    for (const char* words : {"permission denied", "dialout", "sudo usermod -aG dialout $USER"})
        EXPECT_TRUE(line.contains(QLatin1String(words))) << words << " in " << line.toStdString();
}

// The port list says what each port is, beside the name the console opens.
TEST_F(WindowConnection, ThePortListSaysWhatEachPortIs)
{
    SimProcess sim({"--chip", "720"});
    ASSERT_TRUE(sim.started());
    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return w().UartDialog->isVisible(); }));
    QComboBox* list = w().UartDialog->SerialPortCBox;
    ASSERT_TRUE(waitFor([&] { return list->findText(sim.port()) >= 0; }));
    const int row = list->findText(sim.port());
    const QString description = list->itemData(row, PortDialog::DescriptionRole).toString();
    EXPECT_TRUE(description.startsWith("simulated FLZ720 board (pid ")) << description.toStdString();
    // Chosen, the entry's text stays the port's name and its description shows under the list.
    choose(list, row);
    EXPECT_EQ(list->currentText(), sim.port());
    EXPECT_EQ(w().UartDialog->PortDescriptionLabel->text(), description);
    EXPECT_TRUE(w().UartDialog->PortDescriptionLabel->isVisible());
    // The list opens wide enough to show it beside the name.
    QStyleOptionViewItem option;
    option.initFrom(list->view());
    EXPECT_GE(list->view()->minimumWidth(),
              list->itemDelegate()->sizeHint(option, list->model()->index(row, 0)).width());
    EXPECT_GT(list->itemDelegate()->sizeHint(option, list->model()->index(row, 0)).width(),
              QFontMetrics(option.font).horizontalAdvance(description));
    // A port typed by hand has none.
    list->lineEdit()->setText(QStringLiteral("/dev/ttyUSB9"));
    EXPECT_TRUE(w().UartDialog->PortDescriptionLabel->text().isEmpty());
    QTest::keyClick(w().UartDialog, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return idle(); }));
}

// Cancel, before Confirm or while the chosen port settles, leaves the window idle: no frame
// reaches the board and the port is closed. While the port settles the line under the buttons
// says which port it connects to, with a busy indicator.
TEST_F(WindowConnection, CancelOpensNothing)
{
    SimProcess sim({"--chip", "710"});
    ASSERT_TRUE(sim.started());
    PortDialog& dialog = *w().UartDialog;
    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
    EXPECT_EQ(dialog.CancelButton->text(), "Cancel");
    EXPECT_FALSE(dialog.ConnectingRow->isVisible());
    dialog.SerialPortCBox->lineEdit()->setText(sim.port());
    click(dialog.CancelButton);
    EXPECT_TRUE(waitFor([&] { return idle(); }));

    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
    dialog.SerialPortCBox->lineEdit()->setText(sim.port());
    // Confirm returns once the open has ended: what the dialog shows meanwhile is looked at, and
    // Cancel clicked, from a timer, as the user's eyes and hand would.
    struct {
        QString label;
        bool busy = false;
        bool confirm_enabled = true;
        QImage first;
        bool turned = false;
    } seen;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!dialog.ConnectingRow->isVisible() || seen.turned)
            return;
        seen.label = dialog.ConnectingLabel->text();
        seen.busy = dialog.BusyIndicator->isVisible();
        seen.confirm_enabled = dialog.AcceptButton->isEnabled();
        // The window goes on handling events meanwhile: the indicator turns.
        const QImage now = dialog.BusyIndicator->grab().toImage();
        if (seen.first.isNull()) {
            seen.first = now;
        } else if (now != seen.first) {
            seen.turned = true;
            click(dialog.CancelButton);
        }
    });
    user.start();
    click(dialog.AcceptButton);
    EXPECT_TRUE(waitFor([&] { return idle(); }));
    user.stop();
    EXPECT_EQ(seen.label, "Connecting to " + sim.port() + "…");
    EXPECT_TRUE(seen.busy);
    EXPECT_FALSE(seen.confirm_enabled);
    EXPECT_TRUE(seen.turned);
    EXPECT_FALSE(dialog.ConnectingRow->isVisible());
    EXPECT_FALSE(w().isDeviceConnected);
    EXPECT_FALSE(UART_Class::UART_Serial_class()._get_isConnected());
    EXPECT_EQ(w().polling_workers_running(), 0);
    // Nothing was sent, nor will be.
    QTest::qWait(1500);
    EXPECT_TRUE(received(sim).empty()) << describe(received(sim));
    EXPECT_TRUE(idle());
}

// A port that another program holds is marked in the list with that program's name and PID,
// beside what the port is.
TEST_F(WindowConnection, APortAnotherProgramHoldsIsMarkedWithThatProgram)
{
    SimProcess sim({"--chip", "720"});
    ASSERT_TRUE(sim.started());
    if (!portLockFile(sim.port()))
        GTEST_SKIP() << "no lock folder this user may write: ports are held without lock files here";
    QProcess holder;
    holder.start(QStringLiteral(FLZ_BIN_DIR "/flz7xx-ctl"),
                 {QStringLiteral("--port"), sim.port(), QStringLiteral("--settle-ms"), QStringLiteral("0"),
                  QStringLiteral("watch"), QStringLiteral("--interval"), QStringLiteral("1")});
    ASSERT_TRUE(holder.waitForStarted());
    const QString marked = QStringLiteral("in use by flz7xx-ctl (PID %1)").arg(holder.processId());
    PortDialog& dialog = *w().UartDialog;
    // The holder has the port once its lock file is there; the list is read when Connect opens it.
    ASSERT_TRUE(waitFor([&] { return portLockOwner(sim.port()).has_value(); }));
    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return dialog.isVisible() && dialog.SerialPortCBox->findText(sim.port()) >= 0; }));
    const int row = dialog.SerialPortCBox->findText(sim.port());
    EXPECT_EQ(dialog.SerialPortCBox->itemData(row, PortDialog::HolderRole).toString(), marked);
    EXPECT_TRUE(dialog.SerialPortCBox->itemData(row, PortDialog::DescriptionRole).toString().startsWith("simulated FLZ720"));
    EXPECT_TRUE(dialog.SerialPortCBox->itemData(row, Qt::ToolTipRole).toString().endsWith(marked));
    choose(dialog.SerialPortCBox, row);
    EXPECT_EQ(dialog.PortHolderLabel->text(), marked);
    EXPECT_TRUE(dialog.PortHolderLabel->isVisible());
    // The list opens wide enough for the mark too.
    QStyleOptionViewItem option;
    option.initFrom(dialog.SerialPortCBox->view());
    const QString description = dialog.SerialPortCBox->itemData(row, PortDialog::DescriptionRole).toString();
    EXPECT_GT(dialog.SerialPortCBox->itemDelegate()->sizeHint(option, dialog.SerialPortCBox->model()->index(row, 0)).width(),
              QFontMetrics(option.font).horizontalAdvance(description + marked));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return idle(); }));
    holder.terminate();
    ASSERT_TRUE(holder.waitForFinished());
    // Once it has let go, the port is no longer marked.
    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return dialog.isVisible() && dialog.SerialPortCBox->findText(sim.port()) >= 0; }));
    EXPECT_TRUE(dialog.SerialPortCBox->itemData(dialog.SerialPortCBox->findText(sim.port()), PortDialog::HolderRole)
                    .toString()
                    .isEmpty());
    EXPECT_FALSE(dialog.PortHolderLabel->isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return idle(); }));
}

TEST_F(WindowConnection, NoPortOrAMissingPortOrEscapeReturnToIdle)
{
    StdoutCapture console;
    ASSERT_TRUE(connectThrough(w(), QString()));
    EXPECT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked(); }));
    EXPECT_TRUE(console.lines().contains("No port selected"));

    ASSERT_TRUE(connectThrough(w(), QStringLiteral("/dev/flz7xx-no-such-port")));
    EXPECT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_FALSE(w().isDeviceConnected);

    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return w().UartDialog->isVisible(); }));
    QTest::keyClick(w().UartDialog, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_EQ(w().polling_workers_running(), 0);
}

// A board lost while connected, or already during the open's settle (in a fresh window, and
// after an earlier Disconnect in the same window): one box, then idle, and nothing of an
// earlier connection reports again. Each case has a window of its own, and the board counts its
// unplug from the port's opening, so the dialog's and the machine's pace decide nothing.
struct LostBoard {
    const char* name;  // of the test case
    const char* unplug_after_open;  // seconds; the settle of the open is 2 s
    bool after_a_disconnect;
    bool identified_first;
};

void PrintTo(const LostBoard& c, std::ostream* os) { *os << c.name; }

class WindowLostBoard : public WindowConnection, public ::testing::WithParamInterface<LostBoard> {};

TEST_P(WindowLostBoard, AnUnpluggedBoardIsReportedOnceAndLeavesTheWindowIdle)
{
    const LostBoard& c = GetParam();
    if (c.after_a_disconnect) {
        SimProcess earlier({"--chip", "710"});
        ASSERT_TRUE(connectAndIdentify(w(), earlier.port(), "FLZ710 Connected"));
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return idle(); }));
    }
    SimProcess leaving({"--chip", "710", "--unplug-after-open", c.unplug_after_open});
    MessageBoxAnswerer ok(QMessageBox::Ok);
    if (c.identified_first) {
        ASSERT_TRUE(connectAndIdentify(w(), leaving.port(), "FLZ710 Connected"));
    } else {
        ASSERT_TRUE(connectThrough(w(), leaving.port()));
    }
    ASSERT_TRUE(waitFor([&] { return !ok.seen().empty(); }));
    EXPECT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_TRUE(waitFor([&] { return w().polling_workers_running() == 0; }));
    // Long enough for a second report or a reopened dialog to show up.
    QTest::qWait(2500);
    ASSERT_EQ(ok.seen().size(), 1u);
    EXPECT_EQ(ok.seen().front().title, "Oops...");
    EXPECT_EQ(ok.seen().front().text, "Connection interrupted.");
    EXPECT_TRUE(idle());
    EXPECT_FALSE(w().FLZ7XX_System->connected_flag);
    EXPECT_FALSE(UART_Class::UART_Serial_class()._get_isConnected());
}

// On a laptop's 1366 x 768 screen, the window centred as at start-up: an FLZ720 connected after
// an FLZ710 grows the window within the screen, moving it where it must, and an FLZ710 again
// shrinks it back.
TEST_F(WindowConnection, OnALaptopScreenTheWindowStaysOnTheScreenWhicheverChipConnects)
{
    if (!runsOnScreen({1366, 768}))
        return;
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    w().hide();
    centre_and_show(w());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    const QRect screen = w().screen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 1366, 768));
    QSize flz710;
    for (const char* chip : {"710", "720", "710"}) {
        SCOPED_TRACE(chip);
        SimProcess sim({"--chip", chip});
        ASSERT_TRUE(connectAndIdentify(w(), sim.port(), QStringLiteral("FLZ%1 Connected").arg(QLatin1String(chip))));
        QTest::qWait(0);
        const QRect frame = w().frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                            << "x" << frame.height();
        if (!flz710.isValid())
            flz710 = w().size();
        else if (QLatin1String(chip) == QLatin1String("710"))
            EXPECT_EQ(w().size(), flz710);
        else
            EXPECT_GT(w().width(), flz710.width());
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return idle(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowLostBoard,
                         ::testing::Values(LostBoard{"WhileConnected", "6", false, true},
                                           LostBoard{"DuringTheSettleInAFreshWindow", "1", false, false},
                                           LostBoard{"DuringTheSettleAfterADisconnect", "1", true, false}),
                         [](const ::testing::TestParamInfo<LostBoard>& info) { return std::string(info.param.name); });

// What the console switched on (lines, PWM) goes off before the port closes, at Disconnect (by
// the button or by Reset) and at exit: one frame each, logged, and nothing else. The page shows them off, the timeline ends
// their lanes, and the next connection's OFF is the board's.
TEST_F(WindowConnection, DisconnectAndExitSwitchOffWhatTheConsoleSwitchedOn)
{
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    using MW = MainWindow;
    const auto clickOn = [](auto MainWindow::*control) { return [control](MainWindow& m) { click(m.*control); }; };
    const struct {
        const char* what;
        const char* chip;
        const char* label;
        std::vector<std::function<void(MainWindow&)>> switch_on;
        PyTextPushButton* MainWindow::*ends;  // Disconnect or Reset; none: exit
        std::vector<WireFrame> off;  // what the board receives from the Disconnect or exit
        std::vector<const char*> logged;
    } cases[] = {
        {"FLZ710 torch and TxMask, Disconnect", "710", "FLZ710 Connected",
         {clickOn(&MW::Gpio1Toggle), clickOn(&MW::TxMask2Toggle)}, &MW::ConnectButton, {{90, 2, 2, 2}, {86, 2, 2, 2}},
         {"Loading TORCH: 0x2", "Loading TXMASK: 0x2"}},
        {"FLZ720 strobe held in independent trigger and both PWM lines, Disconnect", "720", "FLZ720 Connected",
         {clickOn(&MW::FLZ720ITTEButton), clickOn(&MW::StrobeToggle), clickOn(&MW::Strobe2Toggle),
          clickOn(&MW::Gpio2Toggle)},
         &MW::ConnectButton, {{88, 2, 2, 2}, {71, 2, 0, 2}}, {"Loading STROBE: 0x2", "Setting PWM: 0x2"}},
        {"nothing on, Disconnect: nothing sent", "710", "FLZ710 Connected", {}, &MW::ConnectButton, {}, {}},
        {"FLZ720 TxMask, Reset", "720", "FLZ720 Connected", {clickOn(&MW::Gpio1Toggle)}, &MW::ResetButton,
         {{86, 2, 2, 2}}, {"Loading TXMASK: 0x2"}},
        {"FLZ710 torch, exit", "710", "FLZ710 Connected", {clickOn(&MW::Gpio1Toggle)}, nullptr, {{90, 2, 2, 2}},
         {"Loading TORCH: 0x2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimProcess sim({"--chip", c.chip});
        ASSERT_TRUE(connectAndIdentify(w(), sim.port(), c.label));
        for (const auto& act : c.switch_on)
            framesSentBy(w(), sim, [&] { act(w()); });
        const int from = static_cast<int>(sim.logLines().size());
        if (!c.ends) {
            MessageBoxAnswerer yes(QMessageBox::Yes);
            ASSERT_TRUE(w().close());
        } else {
            click(w().*c.ends);
            ASSERT_TRUE(waitFor([&] { return idle(); }));
        }
        for (PyToggle* toggle : {w().StrobeToggle, w().Gpio1Toggle, w().TxMask2Toggle, w().Strobe2Toggle, w().Gpio2Toggle})
            EXPECT_FALSE(toggle->isChecked()) << toggle->objectName().toStdString();
        for (Lane lane : {Lane::Strobe, Lane::Torch, Lane::TxMask, Lane::PwmStrobe, Lane::PwmGpio2})
            EXPECT_FALSE(w().Timeline_Model->lane_on(lane)) << lane_name(lane);
        for (const char* line : c.logged)
            EXPECT_TRUE(waitFor([&] { return !logLine("DEBUG", line).isEmpty(); })) << line;
        std::vector<WireFrame> sent;
        if (!c.ends) {
            EXPECT_TRUE(waitFor([&] { return userFrames(sim, from).size() >= c.off.size(); }));
            sent = userFrames(sim, from);
        } else {
            // Whatever the Disconnect sent stands before the next connection's device-ID read.
            ASSERT_TRUE(connectAndIdentify(w(), sim.port(), c.label));
            sent = userFrames(sim, from);
            sent.erase(std::find(sent.begin(), sent.end(), WireFrame{5, 2, 1, 0}), sent.end());
            click(w().ConnectButton);
            ASSERT_TRUE(waitFor([&] { return idle(); }));
        }
        EXPECT_EQ(sent, c.off) << describe(sent);
    }
}

// A lost board can be sent nothing more; the page shows its lines and PWM off, the timeline
// ends their lanes there, and the log names the port and what the port reported.
TEST_F(WindowConnection, ALostBoardLeavesTheLinesShownOffAndTheirLanesEnded)
{
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    SimProcess sim({"--chip", "720", "--unplug-after", "3"});
    MessageBoxAnswerer ok(QMessageBox::Ok);
    ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ720 Connected"));
    click(w().Gpio1Toggle);  // "GPIO:", the TxMask line
    click(w().Strobe2Toggle);
    ASSERT_TRUE(waitFor([&] { return w().Timeline_Model->lane_on(Lane::TxMask) && w().Timeline_Model->lane_on(Lane::PwmStrobe); }));
    ASSERT_TRUE(waitFor([&] { return !ok.seen().empty(); }));
    EXPECT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_FALSE(w().Gpio1Toggle->isChecked());
    EXPECT_FALSE(w().Strobe2Toggle->isChecked());
    EXPECT_EQ(w().Registers->TXMASK, 2);
    EXPECT_EQ(w().Registers->FLZ720_PWM_EN, 2);
    EXPECT_FALSE(w().Registers->pwm_flag);
    EXPECT_FALSE(w().Timeline_Model->lane_on(Lane::TxMask));
    EXPECT_FALSE(w().Timeline_Model->lane_on(Lane::PwmStrobe));
}

// A fault bit that sets or clears is one WARNING line naming the fault and the chip, once per
// change however often the poll reads it.
TEST_F(WindowConnection, AFaultSettingAndClearingGivesExactlyTwoWarningLines)
{
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    SimProcess sim({"--chip", "720", "--fault", "0x04"});
    ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ720 Connected"));
    ASSERT_TRUE(waitFor([&] { return w().TX2_LED->accessibleDescription() == "on"; }));
    click(w().ReadFaults);
    ASSERT_TRUE(waitFor([&] { return w().TX2_LED->accessibleDescription() == "off"; }));
    // Polls go on reading the cleared register.
    const int reads = count(received(sim), 57, 1);
    ASSERT_TRUE(waitFor([&] { return count(received(sim), 57, 1) >= reads + 2; }));
    ASSERT_TRUE(waitFor([&] { return !logLine("WARNING", "FLZ720 fault cleared: LOW BATTERY").isEmpty(); }));
    QCoreApplication::processEvents();
    w().Main_Logs->show_pending_lines();
    QStringList warnings;
    for (const QString& line : w().Main_Logs->toPlainText().split(QLatin1Char('\n')))
        if (line.section(QLatin1Char(' '), 2, 2) == "WARNING")
            warnings << line.section(QLatin1Char(' '), 3).trimmed();
    EXPECT_EQ(warnings, (QStringList{"FLZ720 fault set: LOW BATTERY", "FLZ720 fault cleared: LOW BATTERY"}));
}

// Connect (with the port), Disconnect, Reset and a lost board (with the port and what the port
// said) each write a line of their own.
TEST_F(WindowConnection, ConnectDisconnectResetAndALostBoardEachWriteALine)
{
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    {
        SimProcess sim({"--chip", "710"});
        ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ710 Connected"));
        EXPECT_TRUE(waitFor([&] { return !logLine("INFO", "Connected to " + sim.port()).isEmpty(); }));
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return idle(); }));
        EXPECT_TRUE(waitFor([&] { return !logLine("INFO", "Disconnected from " + sim.port()).isEmpty(); }));
        click(w().ResetButton);
        EXPECT_TRUE(waitFor([&] { return !logLine("INFO", "Reset: the pages show the FLZ710's defaults").isEmpty(); }));
    }
    SimProcess leaving({"--chip", "710", "--unplug-after", "2"});
    MessageBoxAnswerer ok(QMessageBox::Ok);
    ASSERT_TRUE(connectAndIdentify(w(), leaving.port(), "FLZ710 Connected"));
    ASSERT_TRUE(waitFor([&] { return !ok.seen().empty(); }));
    QString lost;
    EXPECT_TRUE(waitFor([&] { return !(lost = logLine("ERROR", "Board on " + leaving.port() + " lost: ")).isEmpty(); }))
        << w().Main_Logs->toPlainText().toStdString();
    EXPECT_GT(lost.section(" lost: ", 1).trimmed().size(), 0) << lost.toStdString();
    // The lost board's connection has ended: the disconnect that follows writes no line for it.
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(w().Main_Logs->toPlainText().count("Disconnected from "), 1) << w().Main_Logs->toPlainText().toStdString();
}

// The logs frame's filter hides the once-a-second poll lines without losing them: Save log…
// writes every line, and the view keeps following what is still shown.
TEST_F(WindowConnection, TheLogFilterHidesThePollLinesAndSaveLogKeepsThem)
{
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    SimProcess sim({"--chip", "710", "--fault", "0x01"});
    ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ710 Connected"));
    ASSERT_TRUE(waitFor([&] { return !logLine("WARNING", "FLZ710 fault set: DC CURRENT LIMIT").isEmpty(); }));
    click(w().ReadFaults);
    const int reads = count(received(sim), 25, 1);
    ASSERT_TRUE(waitFor([&] { return count(received(sim), 25, 1) >= reads + 2; }));
    ASSERT_TRUE(w().LogsFrame->isAncestorOf(w().LogFilterCbox));
    EXPECT_EQ(w().LogFilterCbox->currentText(), "All");
    choose(w().LogFilterCbox, 2);
    ASSERT_EQ(w().LogFilterCbox->currentText(), "Warnings and errors");
    // More polls come, hidden as they come.
    const int more = count(received(sim), 25, 1);
    ASSERT_TRUE(waitFor([&] { return count(received(sim), 25, 1) >= more + 1; }));
    ASSERT_TRUE(waitFor([&] { return w().Main_Logs->toPlainText().count("Reading Fault Information Register") >= 4; }));
    w().Main_Logs->show_pending_lines();
    int hidden = 0;
    for (QTextBlock block = w().Main_Logs->document()->begin(); block.isValid(); block = block.next()) {
        const QString level = block.text().section(QLatin1Char(' '), 2, 2);
        const bool shown = level == "WARNING" || level == "ERROR";
        EXPECT_EQ(block.isVisible(), shown) << block.text().toStdString();
        hidden += block.isVisible() ? 0 : 1;
    }
    EXPECT_GE(hidden, 8);
    QScrollBar* bar = w().Main_Logs->verticalScrollBar();
    EXPECT_TRUE(waitFor([&] { return bar->value() == bar->maximum(); }));

    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    ASSERT_TRUE(w().save_log(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString saved = QString::fromUtf8(file.readAll());
    EXPECT_GE(saved.count("DEBUG    Reading Fault Information Register"), 4);
    EXPECT_GE(saved.count("INFO     RESPONSE: Success"), 4);
    EXPECT_EQ(saved.count("WARNING  FLZ710 fault set: DC CURRENT LIMIT"), 1);
    // All again: every line shows.
    choose(w().LogFilterCbox, 0);
    for (QTextBlock block = w().Main_Logs->document()->begin(); block.isValid(); block = block.next())
        EXPECT_TRUE(block.isVisible()) << block.text().toStdString();
}

TEST_F(WindowConnection, ResetAppliesTheChipDefaultsThenDisconnects)
{
    SimProcess sim({"--chip", "710"});
    ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ710 Connected"));
    w().FlashSlider->setValue(80);
    ASSERT_EQ(w().FlashValue->text(), "1300mA");
    const int before = static_cast<int>(userFrames(sim).size());
    click(w().ResetButton);
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_EQ(w().FlashSlider->value(), 55);
    EXPECT_EQ(w().FlashValue->text(), "1000mA");
    // Reset writes nothing: the one write is the slider move above.
    EXPECT_EQ(static_cast<int>(userFrames(sim).size()), before);

    // While idle, Reset applies the last chip's configuration again, but names no chip: none
    // is connected.
    w().FlashSlider->setValue(80);
    click(w().ResetButton);
    // The label would be set in the same call that moved the slider.
    EXPECT_TRUE(waitFor([&] { return w().FlashSlider->value() == 55; }));
    EXPECT_EQ(w().Device_Label->text(), "No FLZ7XX device connected");
    EXPECT_FALSE(w().ConnectButton->isChecked());
    EXPECT_FALSE(w().SlidingFrame->isEnabled());
}

TEST_F(WindowConnection, ResetBeforeAnyAnswerSelectsTheFlz715)
{
    click(w().ResetButton);
    EXPECT_TRUE(waitFor([&] { return !w().OutputModeCbox->isHidden(); }));
    EXPECT_EQ(w().Device_Label->text(), "No FLZ7XX device Connected");
    EXPECT_FALSE(w().ConnectButton->isChecked());
}

TEST_F(WindowConnection, QuickReconnectsLeaveOneReadingWorkerAndOnePoller)
{
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    SimProcess sim({"--chip", "710"});
    for (int cycle = 0; cycle < 10; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ710 Connected"));
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return idle(); }));
    }
    ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ710 Connected"));
    EXPECT_EQ(w().polling_workers_running(), 2);
    // One poller: a round of three reads per second, never two rounds.
    const int start = static_cast<int>(received(sim).size());
    QElapsedTimer watching;
    watching.start();
    ASSERT_TRUE(waitFor([&] { return count(received(sim, start), 25, 1) >= 3; }));
    EXPECT_LE(count(received(sim, start), 25, 1), watching.elapsed() / 1000 + 1);
}

TEST_F(WindowConnection, ExitAskedNoChangesNothingYesClosesThePort)
{
    SimProcess sim({"--chip", "720"});
    ASSERT_TRUE(connectAndIdentify(w(), sim.port(), "FLZ720 Connected"));
    {
        MessageBoxAnswerer no(QMessageBox::No);
        EXPECT_FALSE(w().close());
        ASSERT_EQ(no.seen().size(), 1u);
        EXPECT_EQ(no.seen().front().title, "Confirm Exit...");
        EXPECT_EQ(no.seen().front().text, "Are you sure you want to exit ?");
    }
    EXPECT_TRUE(w().isVisible());
    EXPECT_TRUE(w().ConnectButton->isChecked());
    EXPECT_TRUE(UART_Class::UART_Serial_class()._get_isConnected());
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        EXPECT_TRUE(w().close());
    }
    EXPECT_FALSE(w().isVisible());
    EXPECT_FALSE(UART_Class::UART_Serial_class()._get_isConnected());
    EXPECT_TRUE(waitFor([&] { return w().polling_workers_running() == 0; }));
}

// The workers of a connection never outlive their window: a window closed or destroyed at any
// moment of a connection waits for both (a worker queued on the pool but not yet running
// included), so no worker touches a window that is gone.
TEST(WindowLifetime, ConnectedWindowsClosedAndDestroyedLeaveNoWorkerBehind)
{
    registerConsoleFonts();
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    // The simulator starts once the first window exists, as in every other window test: under
    // ThreadSanitizer, a child process started before any window left every later lock of the
    // main thread unseen, and each hand-over to the port thread was reported as a race.
    std::unique_ptr<SimProcess> board;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        auto window = std::make_unique<MainWindow>();
        if (!board) {
            board = std::make_unique<SimProcess>(QStringList{"--chip", "710"});
            ASSERT_TRUE(board->started());
        }
        const SimProcess& sim = *board;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(connectThrough(*window, sim.port()));
        // Some rounds end right after the workers were started, others once the chip is named.
        if (round % 3 != 0) {
            ASSERT_TRUE(waitFor([&] { return window->Device_Label->text() == "FLZ710 Connected"; }));
        }
        if (round % 2 == 0) {
            MessageBoxAnswerer yes(QMessageBox::Yes);
            EXPECT_TRUE(window->close());
        }
        window.reset();
        // Nothing of the window runs on the pool any more.
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        while (System_Mod::SYS_MOD_Queues()._get_queues_size() > 0)
            System_Mod::SYS_MOD_Queues()._get_queues_data();
    }

    // Every pool thread busy elsewhere: the window's two workers are still queued, not running,
    // when it is destroyed. The pool threads are let go only once the destruction has begun, so
    // the workers run after it, against a window that must still be there. The window stays
    // hidden and is connected by a direct Confirm: painting waits on the same pool.
    const SimProcess& sim = *board;
    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore held;
    QSemaphore release;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            held.release();
            release.acquire();
        });
    ASSERT_TRUE(held.tryAcquire(threads, 10000));
    auto window = std::make_unique<MainWindow>();
    window->UartDialog->SerialPortCBox->setEditText(sim.port());
    window->dialog_accepted();
    EXPECT_EQ(window->polling_workers_running(), 2);
    std::atomic<bool> destroying{false};
    std::thread letting_go([&] {
        while (!destroying)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release.release(threads);
    });
    destroying = true;
    window.reset();
    letting_go.join();
    EXPECT_TRUE(pool->waitForDone(10000));
    while (System_Mod::SYS_MOD_Queues()._get_queues_size() > 0)
        System_Mod::SYS_MOD_Queues()._get_queues_data();
    UART_Class::Set_Open_Settle_Time_For_Tests(UART_Class::OPEN_SETTLE_TIME);
}

}  // namespace
