// The timeline against the simulated board: a strobe pulse that trips the FLZ720's
// over-voltage fault shows the pulse, then the fault's bar, at the times the board logged;
// Clear Faults and a new connection end the bars; PWM markers carry what was sent; the FLZ710's
// readings and control lines arrive as they happen; the CSV lists the same; the fault rows are
// the lamps. Every connect skips the 2 s settle.
#include "FLZ7XXSystem.h"
#include "LogBox.h"
#include "MainWindow.h"
#include "PortDialog.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "RegisterClass.h"
#include "ShellWidgets.h"
#include "SimProcess.h"
#include "TimelineChart.h"
#include "TimelineModel.h"
#include "TimelineWindow.h"
#include "UART_Class.h"
#include "WindowTestSupport.h"
#include "FaultRowLabels.h"

#include "Frame_Protocol_Parser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <limits>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

using namespace window_test;
using namespace timeline;

namespace {

// A poll period: how far apart the console's and the board's clocks of one frame may be.
constexpr Millis kPollPeriod = 1000;

// A frame in the board's log with the time it was logged (the board runs with --log-times).
struct Logged {
    bool rx = false;
    int cmd = 0;
    int d0 = 0;
    int d1 = 0;
    Millis time = 0;
};

std::vector<Logged> logged(const SimProcess& sim)
{
    std::vector<Logged> frames;
    for (const QString& line : sim.logLines()) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 12)
            continue;
        const auto byte = [&](int k) { return parts.at(k + 1).toInt(nullptr, 16); };
        frames.push_back({parts.at(0) == QLatin1String("RX"), byte(2), byte(4), byte(5),
                          static_cast<Millis>(std::llround(parts.at(11).toDouble() * 1000))});
    }
    return frames;
}

std::optional<Logged> first(const SimProcess& sim, bool rx, int cmd, std::optional<int> d1 = std::nullopt,
                             Millis after = 0)
{
    for (const Logged& f : logged(sim)) {
        if (f.rx == rx && f.cmd == cmd && (!d1 || f.d1 == *d1) && f.time >= after)
            return f;
    }
    return std::nullopt;
}

std::vector<Event> events_of(const TimelineModel& model, Lane lane)
{
    std::vector<Event> list;
    for (std::size_t i = 0; i < model.events().size(); ++i) {
        if (model.events()[i].lane == lane)
            list.push_back(model.events()[i]);
    }
    return list;
}

const FaultSpan* last_bar(const TimelineModel& model, int row)
{
    for (std::size_t i = model.fault_spans().size(); i-- > 0;) {
        if (model.fault_spans()[i].row == row)
            return &model.fault_spans()[i];
    }
    return nullptr;
}

class WindowTimeline : public UnsettledWindowTest {
protected:
    TimelineModel& model() { return *w().Timeline_Model; }
    TimelineWindow& timeline()
    {
        w().show_timeline();
        return *w().Timeline_Window;
    }

    // Exports through the button and its file dialog, as a user does; the file's lines.
    QStringList exportThroughDialog(const QString& path)
    {
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        answer.start();
        click(timeline().ExportButton);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::unique_ptr<SimProcess> sim_;
};

TEST_F(WindowTimeline, OpensFromTheLogsFrameOrCtrlTAndWorksWithoutAChip)
{
    // Left of "Clear Logs", in the logs frame's header, styled like it.
    ASSERT_NE(w().TimelineBtn, nullptr);
    EXPECT_EQ(w().TimelineBtn->objectName(), "TimelineBtn");
    EXPECT_EQ(w().TimelineBtn->text(), "Timeline");
    EXPECT_TRUE(w().LogsFrame->isAncestorOf(w().TimelineBtn));
    EXPECT_LT(w().TimelineBtn->mapTo(&w(), QPoint()).x() + w().TimelineBtn->width(),
              w().ClearLogsBtn->mapTo(&w(), QPoint()).x() + 1);
    EXPECT_EQ(w().TimelineBtn->size(), w().ClearLogsBtn->size());
    // Recording from start-up, shown or not.
    EXPECT_EQ(w().Timeline_Window, nullptr);
    EXPECT_NE(w().Timeline_Model, nullptr);

    click(w().TimelineBtn);
    ASSERT_NE(w().Timeline_Window, nullptr);
    EXPECT_TRUE(waitFor([&] { return w().Timeline_Window->isVisible(); }));
    EXPECT_TRUE(w().Timeline_Window->isWindow());
    EXPECT_FALSE(w().Timeline_Window->isModal());
    EXPECT_EQ(w().Timeline_Window->windowTitle(), "FLZ7XX Timeline");
    // No chip: the section pages are disabled, the timeline is not.
    EXPECT_FALSE(w().SlidingFrame->isEnabled());
    EXPECT_TRUE(w().Timeline_Window->isEnabled());
    EXPECT_TRUE(w().Timeline_Window->Chart->following());
    w().Timeline_Window->close();
    ASSERT_TRUE(waitFor([&] { return !w().Timeline_Window->isVisible(); }));

    EXPECT_EQ(w().TimelineShortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_T));
    w().activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &w(); }, 5000));
    QTest::keyClick(&w(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return w().Timeline_Window->isVisible(); }));
}

// On a laptop's 1366 x 768 screen the timeline opens on the screen, and each of the eight fault
// rows carries its whole name: as it opens, in the room a task bar leaves, and at every height
// the window may be given down to its smallest.
TEST_F(WindowTimeline, OnALaptopScreenEveryFaultRowIsLabelledWhole)
{
    if (!runsOnScreen({1366, 768}))
        return;
    registerConsoleFonts();
    click(w().TimelineBtn);
    ASSERT_NE(w().Timeline_Window, nullptr);
    TimelineWindow& view = *w().Timeline_Window;
    ASSERT_TRUE(waitFor([&] { return view.isVisible(); }));
    const QRect screen = view.screen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 1366, 768));
    const int frame_width = view.frameGeometry().width() - view.width();
    std::vector<QSize> sizes{view.size(), QSize(1366 - frame_width, 768 - 40 - kTitleBarAllowance)};
    for (int height = view.minimumSizeHint().height(); height < view.height(); height += 9)
        sizes.emplace_back(view.width(), height);
    for (const QSize size : sizes) {
        view.resize(size);
        view.move(screen.topLeft());
        for (int pass = 0; pass < 3; ++pass)
            QTest::qWait(0);
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(view.width()).arg(view.height()).toStdString());
        EXPECT_TRUE(screen.contains(view.frameGeometry()))
            << view.frameGeometry().x() << "," << view.frameGeometry().y() << " " << view.frameGeometry().width() << "x"
            << view.frameGeometry().height();
        expectFaultRowsLabelled(*view.Chart);
    }
}

// The fault rows are the lamps: for every chip and every fault bit, a row shows a bar exactly
// when its lamp is lit (the FLZ715's three unreported bits leave both alone).
TEST_F(WindowTimeline, FaultRowsFollowTheLampsOfEachChip)
{
    const auto answer = [](int response, int value) {
        const RecordFields fields{response, 2, 0, value};
        return FP_Record{fields, Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(
                                     Frame_Protocol_Parser::crc16_mcrf4xx_gen(fields))};
    };
    PyLedIndicator* MainWindow::*const lamps[kFaultRows] = {&MainWindow::OV_LED,  &MainWindow::SC_LED,
                                                            &MainWindow::OT_LED,  &MainWindow::TO_LED,
                                                            &MainWindow::TX1_LED, &MainWindow::TX2_LED,
                                                            &MainWindow::IPC_LED, &MainWindow::PDC_LED};
    const struct {
        const char* chip;
        int devid;
        int fault_response;
    } chips[] = {{"FLZ710", 0x22, 26}, {"FLZ715", 0x21, 16}, {"FLZ720", 0x18, 58}};
    for (const auto& chip : chips) {
        SCOPED_TRACE(chip.chip);
        w().process_data(answer(6, chip.devid));
        for (int byte : {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF, 0x00}) {
            SCOPED_TRACE(byte);
            w().process_data(answer(chip.fault_response, byte));
            for (int row = 0; row < kFaultRows; ++row)
                EXPECT_EQ(model().fault_set(row), (w().*lamps[row])->accessibleDescription() == "on") << row;
        }
        w().clear_flz_faults();
    }
}

// Each chip's fault bits go by one name each: the lamp's caption, the timeline's row and the
// CSV's lines say it alike, a bit whose meaning follows its pin's role included, while the
// lamps' tool tips stay their own.
TEST_F(WindowTimeline, EachFaultBitGoesByOneNameOnTheLampsAndTheTimeline)
{
    const auto answer = [](int response, int value) {
        const RecordFields fields{response, 2, 0, value};
        return FP_Record{fields, Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(
                                     Frame_Protocol_Parser::crc16_mcrf4xx_gen(fields))};
    };
    // By row: the lamps of bit 7 down to bit 0.
    PyLedIndicator* MainWindow::*const lamps[kFaultRows] = {&MainWindow::OV_LED,  &MainWindow::SC_LED,
                                                            &MainWindow::OT_LED,  &MainWindow::TO_LED,
                                                            &MainWindow::TX1_LED, &MainWindow::TX2_LED,
                                                            &MainWindow::IPC_LED, &MainWindow::PDC_LED};
    const char* const tips[kFaultRows] = {"OVERVOLTAGE", "SHORT CIRCUIT", "OVER TEMPERATURE", "TIMEOUT",
                                          "TXMASK1",     "TXMASK2",       "INDUCTOR PEAK LIMIT", "DC CURRENT LIMIT"};
    const struct {
        const char* chip;
        int devid;
        int fault_response;
        int gpio2;     // the FLZ710's GPIO2 role, -1: left alone
        int reported;  // the bits the chip's fault register reports
        const char* names[kFaultRows];
    } chips[] = {
        {"FLZ710", 0x22, 26, -1, 0xFF,
         {"OVERVOLTAGE", "SHORT CIRCUIT", "OVER TEMPERATURE", "TIMEOUT", "TXMASK1", "TXMASK2", "INDUCTOR PEAK LIMIT",
          "DC CURRENT LIMIT"}},
        {"FLZ710, GPIO2 driving the indicator LED", 0x22, 26, 1, 0xFF,
         {"OVERVOLTAGE", "SHORT CIRCUIT", "OVER TEMPERATURE", "TIMEOUT", "TXMASK1", "ILED", "INDUCTOR PEAK LIMIT",
          "DC CURRENT LIMIT"}},
        // Three lamps have no FLZ715 bit: they keep their own names.
        {"FLZ715", 0x21, 16, -1, 0xF2,
         {"OVERVOLTAGE", "SHORT CIRCUIT", "OVER TEMPERATURE", "TIMEOUT", "TXMASK1", "TXMASK2", "INDUCTOR PEAK LIMIT",
          "DC CURRENT LIMIT"}},
        {"FLZ720", 0x18, 58, -1, 0xFF,
         {"OVERVOLTAGE", "SHORT CIRCUIT", "OVER TEMPERATURE", "TIMEOUT", "TXMASK", "LOW BATTERY", "INDUCTOR PEAK LIMIT",
          "DC CURRENT LIMIT"}},
    };
    timeline();
    for (const auto& chip : chips) {
        SCOPED_TRACE(chip.chip);
        w().process_data(answer(6, chip.devid));
        if (chip.gpio2 >= 0) {
            // As a user's choice in the GPIO2 list: the list shows it, then its handler runs.
            w().Gpio2CBox->setCurrentIndex(chip.gpio2);
            w().flz710_set_gpio2_conf(chip.gpio2);
        }
        const std::size_t bars_before = model().fault_spans().size();
        w().process_data(answer(chip.fault_response, 0xFF));
        timeline().Chart->refresh();
        std::set<QString> named;
        for (std::size_t i = bars_before; i < model().fault_spans().size(); ++i)
            named.insert(describe_start(model().fault_spans()[i]).name);
        std::set<QString> expected;
        QStringList row_labels;
        for (QAbstractAxis* axis : timeline().Chart->chart()->axes(Qt::Vertical)) {
            auto* categories = qobject_cast<QCategoryAxis*>(axis);
            if (categories && axis->alignment() == Qt::AlignLeft)
                row_labels = categories->categoriesLabels();
        }
        for (int row = 0; row < kFaultRows; ++row) {
            SCOPED_TRACE(row);
            PyLedIndicator* lamp = w().*lamps[row];
            auto* caption = w().FaultFrame->findChild<QLabel*>(lamp->objectName() + "_Caption");
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->text().replace('\n', ' '), chip.names[row]);
            EXPECT_EQ(lamp->toolTip(), row == 5 && chip.gpio2 == 1 ? "ILED" : tips[row]);
            if (chip.reported & (1 << fault_row_bit(row))) {
                expected.insert(chip.names[row]);
                EXPECT_TRUE(row_labels.contains(chip.names[row])) << row_labels.join(", ").toStdString();
            }
        }
        EXPECT_EQ(QStringList(named.begin(), named.end()).join(", ").toStdString(),
                  QStringList(expected.begin(), expected.end()).join(", ").toStdString());
        w().process_data(answer(chip.fault_response, 0));
        w().clear_flz_faults();
    }
}

// The story the timeline is for: a pulse, and the fault right after it.
TEST_F(WindowTimeline, StrobeInducedFaultShowsThePulseThenTheBarAtTheBoardsTimes)
{
    sim_ = std::make_unique<SimProcess>(QStringList{"--chip", "720", "--fault-on-strobe", "0x80", "--log-times"});
    ASSERT_TRUE(sim_->started());
    ASSERT_TRUE(connectAndIdentify(w(), sim_->port(), "FLZ720 Connected"));
    TimelineWindow& view = timeline();

    // A 20 ms pulse, started the moment a poll's answer is decoded: the next poll is a second
    // away, so the pulse has ended before the fault is read.
    w().StrobeDurationSlider->setValue(20);
    bool started = false;
    const QMetaObject::Connection trigger =
        QObject::connect(w().Registers, &RegisterClass::registerRead, [&](int response, int, int value) {
            if (response == 58 && value == 0 && !started) {
                started = true;
                click(w().StrobeToggle);
            }
        });
    ASSERT_TRUE(waitFor([&] { return model().fault_set(0); }));
    QObject::disconnect(trigger);
    EXPECT_EQ(w().OV_LED->accessibleDescription(), "on");

    const std::vector<Event> strobe = events_of(model(), Lane::Strobe);
    ASSERT_EQ(strobe.size(), 2u);
    EXPECT_EQ(strobe[0].edge, Edge::On);
    EXPECT_EQ(strobe[0].a, 20) << "the duration set";
    EXPECT_EQ(strobe[1].edge, Edge::Off);
    EXPECT_GE(strobe[1].a, 15) << "the pulse's length as sent";
    const FaultSpan* bar = last_bar(model(), 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->end, kOpen);
    // In that order: start, end, bar; and only the over-voltage row.
    EXPECT_LT(strobe[0].time, strobe[1].time);
    EXPECT_LE(strobe[1].time, bar->start);
    for (int row = 1; row < kFaultRows; ++row)
        EXPECT_FALSE(model().fault_set(row)) << row;

    // The board's log: the strobe set, cleared, and the first fault read after it answered 0x80.
    const auto on = first(*sim_, true, 88, 1);
    ASSERT_TRUE(on);
    const auto off = first(*sim_, true, 88, 2, on->time);
    const auto fault = first(*sim_, false, 58, 0x80);
    ASSERT_TRUE(off && fault);
    EXPECT_LE(on->time, off->time);
    EXPECT_LE(off->time, fault->time);
    EXPECT_LE(std::llabs(strobe[0].time - on->time), kPollPeriod);
    EXPECT_LE(std::llabs(strobe[1].time - off->time), kPollPeriod);
    EXPECT_LE(std::llabs(bar->start - fault->time), kPollPeriod);

    // Under the pointer, zoomed in on the pulse and the fault: the start marker and the bar name
    // themselves (the bar, still set, runs to the view's right edge).
    view.Chart->set_range(strobe[0].time - 500, bar->start + 1000);
    EXPECT_FALSE(view.Chart->following());
    const QPoint start_at = view.Chart->lane_position(Lane::Strobe, strobe[0].time);
    EXPECT_TRUE(view.Chart->item_at(start_at).contains("Strobe pulse start: 20 ms set"))
        << view.Chart->item_at(start_at).toStdString();
    const QPoint end_at = view.Chart->lane_position(Lane::Strobe, strobe[1].time);
    EXPECT_TRUE(view.Chart->item_at(end_at).contains("Strobe pulse end: ")) << view.Chart->item_at(end_at).toStdString();
    // Straight to the chart: a moved cursor would reach whichever window the platform puts on top.
    const QPoint over_bar = view.Chart->fault_position(0, bar->start + 500);
    QMouseEvent move(QEvent::MouseMove, QPointF(over_bar), view.Chart->viewport()->mapToGlobal(QPointF(over_bar)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.Chart->viewport(), &move);
    EXPECT_TRUE(waitFor([&] { return view.HoverLabel->text().startsWith("OVERVOLTAGE since "); }, 5000))
        << view.HoverLabel->text().toStdString();
    click(view.FollowButton);
    EXPECT_TRUE(view.Chart->following());

    // Clear Faults ends the bar where it was pressed; the board cleared the fault when read.
    const Millis before_clear = TimelineModel::now();
    click(w().ReadFaults);
    ASSERT_TRUE(waitFor([&] { return last_bar(model(), 0)->end != kOpen; }));
    EXPECT_EQ(last_bar(model(), 0)->how, FaultEnd::ClearFaults);
    EXPECT_GE(last_bar(model(), 0)->end, before_clear);
    EXPECT_TRUE(waitFor([&] { return w().OV_LED->accessibleDescription() == "off"; }));
    EXPECT_FALSE(model().fault_set(0));

    // The LED read-backs, each its own series, in mA: the entry of the chip's flash-current list
    // that the code the window shows picks.
    const std::size_t readings_before = model().samples().size();
    click(w().ReadLED1);
    click(w().ReadLED2);
    const auto read_back = [&](Reading reading) -> const Sample* {
        for (std::size_t i = readings_before; i < model().samples().size(); ++i)
            if (model().samples()[i].reading == reading)
                return &model().samples()[i];
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return read_back(Reading::Flz720Led1) && read_back(Reading::Flz720Led2); }));
    const struct {
        Reading reading;
        const QLabel* shown;
        const QStringList& milliamps;
    } leds[] = {{Reading::Flz720Led1, w().LED1ReadBackValueLabel, w().FLZ720_LED1FlashList},
                {Reading::Flz720Led2, w().LED2ReadBackValueLabel, w().FLZ720_LED2FlashList}};
    for (const auto& led : leds) {
        bool ok = false;
        const int code = led.shown->text().mid(2).toInt(&ok, 2);
        ASSERT_TRUE(ok && code < led.milliamps.size()) << led.shown->text().toStdString();
        const float expected = QString(led.milliamps.at(code)).remove(QStringLiteral("mA")).trimmed().toFloat();
        EXPECT_EQ(read_back(led.reading)->value, expected) << led.milliamps.at(code).toStdString();
    }

    // PWM: each on marker carries the frequency and duty code the board received.
    const int from = static_cast<int>(logged(*sim_).size());
    // Each step's handler has run before the next: the toggles' handlers are queued.
    const auto pwm_events = [&] { return events_of(model(), Lane::PwmStrobe).size() + events_of(model(), Lane::PwmGpio2).size(); };
    const struct {
        std::function<void()> act;
    } steps[] = {
        {[&] { click(w().Strobe2Toggle); }},                // on at 31 Hz, 1 %
        {[&] { drag(w().PwmStrobeFreqSlider, 100); }},      // 100 Hz
        {[&] { drag(w().PwmStrobeDutyCycleSlider, 50); }},  // 50 %
        {[&] { click(w().Gpio2Toggle); }},                  // GPIO2 on at 31 Hz, 1 %
        {[&] { click(w().Strobe2Toggle); }},                // one disable stops both
    };
    std::size_t expected_count = pwm_events();
    for (const auto& step : steps) {
        step.act();
        expected_count += &step == &steps[4] ? 2 : 1;
        ASSERT_TRUE(waitFor([&] { return pwm_events() == expected_count; }));
    }
    std::vector<std::array<int, 3>> sent;  // line (69 strobe, 67 GPIO2), Hz, duty code
    const std::vector<Logged> after = logged(*sim_);
    for (std::size_t i = static_cast<std::size_t>(from); i < after.size(); ++i) {
        if (after[i].rx && (after[i].cmd == 69 || after[i].cmd == 67))
            sent.push_back({after[i].cmd, after[i].d0, after[i].d1});
    }
    const std::vector<std::array<int, 3>> expected_sent{{69, 31, 2}, {69, 100, 2}, {69, 100, 127}, {67, 31, 2}};
    ASSERT_EQ(sent, expected_sent);
    std::vector<std::array<int, 4>> markers;  // line, Hz, code, %
    for (const Event& e : events_of(model(), Lane::PwmStrobe))
        markers.push_back({e.edge == Edge::On ? 69 : -69, e.a, e.b, e.c});
    for (const Event& e : events_of(model(), Lane::PwmGpio2))
        markers.push_back({e.edge == Edge::On ? 67 : -67, e.a, e.b, e.c});
    const std::vector<std::array<int, 4>> expected_markers{
        {69, 31, 2, 1}, {69, 100, 2, 1}, {69, 100, 127, 50}, {-69, 100, 127, 50}, {67, 31, 2, 1}, {-67, 31, 2, 1}};
    EXPECT_EQ(markers, expected_markers);
    EXPECT_FALSE(model().lane_on(Lane::PwmStrobe));
    EXPECT_FALSE(model().lane_on(Lane::PwmGpio2));
    // The steps came milliseconds apart: zoomed in, each marker is a pixel column of its own.
    const Millis pwm_time = events_of(model(), Lane::PwmStrobe)[2].time;
    view.Chart->set_range(pwm_time - 1000, pwm_time + 1000);
    const QPoint pwm_at = view.Chart->lane_position(Lane::PwmStrobe, pwm_time);
    EXPECT_TRUE(view.Chart->item_at(pwm_at).contains("Strobe PWM on: 100 Hz, duty 50 % (127)"))
        << view.Chart->item_at(pwm_at).toStdString();

    // The CSV lists the same: every record, and the story's lines at the same times.
    QTemporaryDir folder;
    const QStringList lines = exportThroughDialog(folder.filePath("story.csv"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), "time,kind,name,value");
    EXPECT_TRUE(view.StatusLabel->text().startsWith("Exported ")) << view.StatusLabel->text().toStdString();
    const auto line_of = [&](Millis time, const QString& rest) {
        return iso_text(time) + QLatin1Char(',') + rest;
    };
    const QStringList story{
        line_of(strobe[0].time, "strobe,Strobe pulse start,20 ms set"),
        line_of(strobe[1].time, QStringLiteral("strobe,Strobe pulse end,%1 ms").arg(strobe[1].a)),
        line_of(bar->start, "fault,OVERVOLTAGE,set"),
        line_of(last_bar(model(), 0)->end, "fault,OVERVOLTAGE,cleared: Clear Faults"),
        line_of(events_of(model(), Lane::PwmStrobe)[2].time, "pwm,Strobe PWM on,\"100 Hz, duty 50 % (127)\""),
    };
    qsizetype at = 0;
    for (const QString& line : story) {
        const qsizetype found = lines.indexOf(line, at);
        EXPECT_GT(found, at) << "in order: " << line.toStdString();
        at = std::max(at, found);
    }
    const std::size_t records = model().samples().size() + model().events().size() + model().fault_spans().size() +
                                1 /* the ended bar's end */;
    EXPECT_EQ(static_cast<std::size_t>(lines.size() - 1), records);
}

// An FLZ710 run: the control lines as they are switched, the faults of the first read ended by
// the next connection, then the ADC and low-battery readings once a second, as the board
// answered them.
TEST_F(WindowTimeline, Flz710LinesFaultsAndReadingsAsTheyHappen)
{
    sim_ = std::make_unique<SimProcess>(QStringList{"--chip", "710", "--fault", "0x81", "--log-times"});
    ASSERT_TRUE(sim_->started());
    ASSERT_TRUE(connectAndIdentify(w(), sim_->port(), "FLZ710 Connected"));
    ASSERT_TRUE(waitFor([&] { return model().fault_set(0) && model().fault_set(7); }));

    // Torch and TxMask lines on and off, and a software-strobe flash of 100 ms.
    click(w().Gpio1Toggle);     // "Torch:" on
    click(w().TxMask2Toggle);   // TxMask on
    click(w().Gpio1Toggle);
    click(w().TxMask2Toggle);
    click(w().StrobeModeToggle);  // "SW"
    drag(w().FlashTimerSlider, 0);
    click(w().LED1_Toggle);
    ASSERT_TRUE(waitFor([&] { return events_of(model(), Lane::SwFlash).size() == 2; }));
    const auto edges = [&](Lane lane) {
        std::vector<Edge> list;
        for (const Event& e : events_of(model(), lane))
            list.push_back(e.edge);
        return list;
    };
    EXPECT_EQ(edges(Lane::Torch), (std::vector<Edge>{Edge::On, Edge::Off}));
    EXPECT_EQ(edges(Lane::TxMask), (std::vector<Edge>{Edge::On, Edge::Off}));
    const std::vector<Event> flash = events_of(model(), Lane::SwFlash);
    EXPECT_EQ(flash[0].a, 100);
    EXPECT_GE(flash[1].a, 90);
    // The writes between them are ticks; the torch and TxMask commands are not.
    bool outmod_write = false;
    for (const Event& e : events_of(model(), Lane::Writes)) {
        EXPECT_NE(e.a, 86);
        EXPECT_NE(e.a, 90);
        outmod_write |= e.a == 23 && e.c == 1;
    }
    EXPECT_TRUE(outmod_write);

    // A new connection lets the latch go: both bars end there.
    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
    const Millis reconnect = TimelineModel::now();
    ASSERT_TRUE(connectAndIdentify(w(), sim_->port(), "FLZ710 Connected"));
    for (int row : {0, 7}) {
        ASSERT_NE(last_bar(model(), row), nullptr);
        EXPECT_EQ(last_bar(model(), row)->how, FaultEnd::NewConnection) << row;
        EXPECT_GE(last_bar(model(), row)->end, reconnect) << row;
    }

    // The poll's readings, each its own series, at the board's answer times.
    const std::size_t samples_before = model().samples().size();
    ASSERT_TRUE(waitFor([&] { return model().samples().size() >= samples_before + 6; }));
    std::vector<Sample> adc;
    std::vector<Sample> battery;
    for (std::size_t i = samples_before; i < model().samples().size(); ++i) {
        const Sample& s = model().samples()[i];
        (s.reading == Reading::Flz710Adc ? adc : battery).push_back(s);
    }
    ASSERT_GE(adc.size(), 3u);
    ASSERT_GE(battery.size(), 2u);
    for (const Sample& s : adc)
        EXPECT_EQ(s.value, 9.0f);  // the label shows 0b1001
    for (const Sample& s : battery)
        EXPECT_EQ(s.value, 800.0f);  // "800mA"
    EXPECT_EQ(w().ADCValueReadValueLabel->text(), "0b1001");
    EXPECT_EQ(w().VBATValue->text(), "800mA");
    // The board's ADC answers after the reconnect; its log may trail what the window has.
    std::vector<Millis> answered;
    ASSERT_TRUE(waitFor([&] {
        answered.clear();
        for (const Logged& f : logged(*sim_)) {
            if (!f.rx && f.cmd == 32 && f.time >= reconnect)
                answered.push_back(f.time);
        }
        return answered.size() >= adc.size();
    }));
    // Each sample stands for an answer of its own, within a poll period of it: one sample per
    // answer, none made twice.
    std::vector<std::size_t> matched;
    for (std::size_t i = 0; i < adc.size(); ++i) {
        std::size_t nearest = 0;
        for (std::size_t k = 1; k < answered.size(); ++k)
            if (std::llabs(adc[i].time - answered[k]) < std::llabs(adc[i].time - answered[nearest]))
                nearest = k;
        EXPECT_LE(std::llabs(adc[i].time - answered[nearest]), kPollPeriod) << i;
        matched.push_back(nearest);
    }
    EXPECT_TRUE(std::adjacent_find(matched.begin(), matched.end()) == matched.end()) << "two samples of one answer";
}

}  // namespace
