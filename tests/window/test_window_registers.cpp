// The Registers page on the real window: its place in the window, the binding tables
// of each chip and each page control against the field its frame writes, Read all against a
// board with a stuck bit and against the pages after a reconnect, a field edited in the table,
// snapshots saved, loaded, compared and refused, snapshots that travel between the window and
// flz7xx-ctl, the restore offered after a lost board, the frame trace against the frames the
// simulated board logged, the poll and a Disconnect during Read all, and the page's file names,
// editor and room.
#include "CtlRun.h"
#include "FieldControls.h"
#include "FLZ7XXSystem.h"
#include "LogBox.h"
#include "MainWindow.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "RegisterCatalog.h"
#include "RegisterClass.h"
#include "RegisterTableModel.h"
#include "RegisterTraffic.h"
#include "RegistersPage.h"
#include "ShellWidgets.h"
#include "SimProcess.h"
#include "SlidingStackedWidget.h"
#include "SnapshotDiff.h"
#include "System_Mod.h"
#include "UART_Class.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>

using namespace window_test;

namespace {

WireFrame write(int cmd, int value) { return {cmd, 2, 2, value}; }
WireFrame read(int cmd) { return {cmd, 2, 1, 0}; }

const ChipMap& chip_named(const char* name) { return *RegisterNames::chip_by_name(QString::fromLatin1(name)); }

NamedRegister reg_of(const ChipMap& chip, const char* mnemonic)
{
    return RegisterNames::on_chip(QString::fromLatin1(mnemonic), chip).found.at(0);
}

const FieldLayout& field_of(const NamedRegister& reg, const char* name)
{
    return *RegisterNames::field(reg, QString::fromLatin1(name)).field;
}

class WindowRegisters : public UnsettledWindowTest {
protected:

    RegistersPage& page() { return *w().RegistersFrame; }
    RegisterTableModel& table() { return *page().table; }

    void connect(const char* chip, const char* label, QStringList more = {})
    {
        sim_ = std::make_unique<SimProcess>(QStringList{"--chip", QString::fromLatin1(chip)} + more);
        ASSERT_TRUE(sim_->started());
        ASSERT_TRUE(connectAndIdentify(w(), sim_->port(), QString::fromLatin1(label)));
    }

    // Runs `start` and waits until the page reports `operation` ended; its verdict.
    std::optional<bool> operation(const QString& name, const std::function<bool()>& start)
    {
        QSignalSpy spy(&page(), &RegistersPage::operationFinished);
        start();
        std::optional<bool> ok;
        waitFor([&] {
            for (const QList<QVariant>& args : spy)
                if (args.at(0).toString() == name)
                    ok = args.at(1).toBool();
            return ok.has_value();
        });
        return ok;
    }

    std::vector<WireFrame> framesOf(const std::function<void()>& act) { return framesSentBy(w(), *sim_, act); }

    // Types a value into the table's cell as a user does: the editor, the number, Enter.
    void typeInto(const NamedRegister& reg, const FieldLayout& field, int value)
    {
        QTableView* view = page().RegisterTable;
        const QModelIndex cell = table().index(table().row_of(*reg.layout, field), RegisterTableModel::ValueColumn);
        ASSERT_TRUE(cell.isValid());
        view->scrollTo(cell);
        view->setCurrentIndex(cell);
        view->edit(cell);
        QSpinBox* editor = nullptr;
        ASSERT_TRUE(waitFor([&] { return (editor = view->viewport()->findChild<QSpinBox*>()) != nullptr; }, 5000));
        editor->selectAll();
        QTest::keyClicks(editor, QString::number(value));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    QString logText()
    {
        w().Main_Logs->show_pending_lines();
        return w().Main_Logs->toPlainText();
    }
    bool logHas(const QString& level, const QString& words)
    {
        return waitFor([&] {
            for (const QString& line : logText().split(QLatin1Char('\n')))
                if (line.contains(words) && line.section(QLatin1Char(' '), 2, 2) == level)
                    return true;
            return false;
        }, 5000);
    }

    QString cell(const NamedRegister& reg, const FieldLayout& field, int column, int role = Qt::DisplayRole)
    {
        return table().index(table().row_of(*reg.layout, field), column).data(role).toString();
    }
    // Where the register's value comes from, shown once beside all of its fields.
    QString source(const NamedRegister& reg)
    {
        return cell(reg, *RegisterNames::fields_of(*reg.layout).front(), RegisterTableModel::SourceColumn);
    }

    std::unique_ptr<SimProcess> sim_;
};

TEST_F(WindowRegisters, ThePageIsTheSeventhBehindItsOwnSwitchButtonAndFitsBesideTheOthers)
{
    int row = -1, column = -1, row_span = 0, column_span = 0;
    w().SwitchLayout->getItemPosition(w().SwitchLayout->indexOf(w().RegistersButton), &row, &column, &row_span,
                                      &column_span);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(w().SwitchButtonGroup->id(w().RegistersButton), 6);
    EXPECT_EQ(w().FnStackedWidget->indexOf(w().RegistersFrame), 6);
    EXPECT_EQ(w().RegistersButton->size(), QSize(200, 40));
    // The page asks for no more room than the tallest and widest of the six.
    int tallest = 0;
    int widest = 0;
    for (int i = 0; i < 6; ++i) {
        tallest = std::max(tallest, w().FnStackedWidget->widget(i)->sizeHint().height());
        widest = std::max(widest, w().FnStackedWidget->widget(i)->sizeHint().width());
    }
    EXPECT_LE(w().RegistersFrame->sizeHint().height(), std::min(tallest, 380));
    EXPECT_LE(w().RegistersFrame->sizeHint().width(), widest);
    click(w().RegistersButton);
    EXPECT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == 6; }));
    // The table takes the LED-enable frame's column too, and gives it back on any other page.
    const int span_of_page_frame = [&] {
        int r = 0, c = 0, rs = 0, cs = 0;
        w().MainFrameLayout->getItemPosition(w().MainFrameLayout->indexOf(w().SlidingFrame), &r, &c, &rs, &cs);
        return cs;
    }();
    EXPECT_EQ(span_of_page_frame, 3);
    EXPECT_TRUE(w().LEDEnFrame->isHidden());
    click(w().OutConfButton);
    EXPECT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == 0; }));
    EXPECT_FALSE(w().LEDEnFrame->isHidden());
    click(w().RegistersButton);
    EXPECT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == 6; }));
    // Save log… stands immediately left of Clear Logs, in the logs frame's header.
    EXPECT_EQ(w().LogsButtonRow->indexOf(w().SaveLogBtn) + 1, w().LogsButtonRow->indexOf(w().ClearLogsBtn));
    EXPECT_EQ(w().LogsButtonRow->indexOf(w().ClearLogsBtn), w().LogsButtonRow->count() - 1);
    // Nothing to do before a chip is identified; the bar waits hidden.
    EXPECT_FALSE(w().RegistersFrame->ReadAllButton->isEnabled());
    EXPECT_TRUE(w().Restore_Bar->isHidden());
}

// Every row of every chip's binding table: each allowed value shown on its control
// reads back as that value, and no handler runs (nothing is written, not even tried).
TEST_F(WindowRegisters, EachChipsControlsShowEveryAllowedValueOfTheirFieldsWithoutWriting)
{
    const struct {
        const char* chip;
        void (MainWindow::*build)();
        std::set<QString> without_control;  // settings no page control shows
    } chips[] = {{"FLZ710", &MainWindow::build_710_ui, {}},
                 {"FLZ715", &MainWindow::build_715_ui, {"FLT_INF.LED"}},
                 {"FLZ720", &MainWindow::build_720_ui, {"GPTIM.TEST_SR"}}};
    QSignalSpy writes(w().Registers, &RegisterClass::registerWritten);
    for (const auto& c : chips) {
        SCOPED_TRACE(c.chip);
        const ChipMap& chip = chip_named(c.chip);
        (w().*c.build)();
        w().set_ui_status(true);
        std::set<QString> unshown;
        for (const NamedRegister& reg : RegisterNames::registers_of(chip)) {
            for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout)) {
                const QString name = reg.mnemonic() + "." + QLatin1String(f->name);
                SCOPED_TRACE(name.toStdString());
                const Binding* control = FieldControls::find(chip, f->member);
                if (!RegisterCatalog::is_writable(*f)) {
                    EXPECT_EQ(control, nullptr) << "a reading on a control";
                    continue;
                }
                if (!control) {
                    unshown.insert(name);
                    continue;
                }
                for (int value = 0; value <= RegisterNames::field_max(*f); ++value) {
                    if (!RegisterCatalog::allows(*f, value))
                        continue;
                    control->show(w(), value);
                    QCoreApplication::sendPostedEvents();
                    EXPECT_EQ(control->shown(w()), value);
                }
            }
        }
        EXPECT_EQ(unshown, c.without_control);
        QTest::qWait(0);
        EXPECT_EQ(writes.count(), 0);
    }
}

// Each chip's binding table names each control once and each field once, a field of that chip
// that the user writes, with a handler of the kind its signal carries; a selector or slider
// lists on the chip's page the values its row gives.
TEST_F(WindowRegisters, EachChipsBindingTableNamesEachControlAndFieldOnce)
{
    using Signal = Binding::Signal;
    const std::map<const ChipMap*, void (MainWindow::*)()> builds{{&RegisterMaps::flz710(), &MainWindow::build_710_ui},
                                                                  {&RegisterMaps::flz715(), &MainWindow::build_715_ui},
                                                                  {&RegisterMaps::flz720(), &MainWindow::build_720_ui}};
    for (const ChipMap& chip : RegisterMaps::chips()) {
        SCOPED_TRACE(chip.name);
        (w().*builds.at(&chip))();
        const std::vector<Binding>& rows = FieldControls::of_chip(chip);
        EXPECT_FALSE(rows.empty());
        std::set<QObject*> controls;
        for (const Binding& row : rows) {
            QObject* control = row.control(w());
            ASSERT_NE(control, nullptr);
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_TRUE(controls.insert(control).second) << "a control in two rows";
            EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const Binding& r) { return r.field == row.field; }), 1)
                << "a field in two rows";
            const RegisterMaps::FieldPlace place = RegisterMaps::place_of(row.field);
            ASSERT_EQ(place.chip, &chip);
            EXPECT_TRUE(RegisterCatalog::is_writable(*place.field));
            const bool state = row.signal == Signal::Toggled || row.signal == Signal::Clicked;
            EXPECT_EQ(row.on_state != nullptr, state);
            EXPECT_EQ(row.on_value != nullptr, !state && row.signal != Signal::None);
            // The signal is one the control has.
            const std::map<Signal, bool> fits{{Signal::None, true},
                                              {Signal::Toggled, row.toggle != nullptr},
                                              {Signal::Clicked, row.toggle != nullptr},
                                              {Signal::Activated, row.selector != nullptr},
                                              {Signal::ValueChanged, row.slider != nullptr},
                                              {Signal::IdClicked, row.modes != nullptr}};
            EXPECT_TRUE(fits.at(row.signal));
            QStringList listed;
            if (row.selector)
                for (int i = 0; i < (w().*row.selector)->count(); ++i)
                    listed << (w().*row.selector)->itemText(i);
            if (row.slider)
                listed = w().*row.entries;
            if (row.selector || row.slider) {
                EXPECT_FALSE(listed.isEmpty());
                EXPECT_EQ(listed.join(" | ").toStdString(), row.values().join(" | ").toStdString());
            }
        }
    }
}

// What follows a field on the page follows it when the chip's value is shown too, and still
// nothing is written: the FLZ720's Independent Trigger modes take the strobe duration away, and
// the FLZ710's GPIO2 role renames the lamp of its fault bit.
TEST_F(WindowRegisters, AFieldShownFromTheChipBringsWhatFollowsItWithoutWriting)
{
    using MW = MainWindow;
    using R = RegisterValues;
    const struct {
        const char* what;
        const char* chip;
        void (MW::*build)();
        int R::*field;
        int value;
        std::function<bool(MW&)> follows;
    } cases[] = {
        {"FLZ720 Independent Trigger", "FLZ720", &MW::build_720_ui, &R::FLZ720_OUTMOD_LED_MOD, 4,
         [](MW& m) { return !m.StrobeDurationSlider->isEnabled(); }},
        {"FLZ720 Flash", "FLZ720", &MW::build_720_ui, &R::FLZ720_OUTMOD_LED_MOD, 3,
         [](MW& m) { return m.StrobeDurationSlider->isEnabled(); }},
        {"FLZ710 GPIO2 Indicator LED", "FLZ710", &MW::build_710_ui, &R::FLZ710_VRTIM_IO2_CFG, 1,
         [](MW& m) { return m.TX2_LED->toolTip() == "ILED"; }},
        {"FLZ710 GPIO2 TxMask2", "FLZ710", &MW::build_710_ui, &R::FLZ710_VRTIM_IO2_CFG, 2,
         [](MW& m) { return m.TX2_LED->toolTip() == "TXMASK2"; }},
    };
    QSignalSpy writes(w().Registers, &RegisterClass::registerWritten);
    void (MW::*built)() = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChipMap& chip = chip_named(c.chip);
        // Each case starts from the page the last one left.
        if (built != c.build)
            (w().*c.build)();
        built = c.build;
        w().set_ui_status(true);
        w().Registers->DEVID = chip.devid;
        EXPECT_FALSE(c.follows(w()));
        w().Registers->*c.field = c.value;
        FieldControls::show_register(w(), chip, *RegisterMaps::register_of(chip, c.field));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(FieldControls::find(chip, c.field)->shown(w()), c.value);
        EXPECT_TRUE(c.follows(w()));
    }
    QTest::qWait(0);
    EXPECT_EQ(writes.count(), 0);
}

// Read all on each chip, one of whose bits is stuck: every register is read once, one at a time,
// the fault register last, the stuck field is highlighted with what the chip holds and the page
// shows, and a WARNING names it.
TEST_F(WindowRegisters, ReadAllOnEachChipHighlightsAndLogsTheFieldThatDiffersFromWhatWasWritten)
{
    const struct {
        const char* chip;
        const char* label;
        const char* stuck;  // --stuck-bit
        std::function<void(MainWindow&)> write;  // a page control that writes the register
        const char* reg;
        const char* field;
        int wrote;
        int holds;
        // The read requests in order, from the chips' register lists: a fault answered early
        // would hold back every answer after it.
        std::vector<int> order;
    } cases[] = {
        {"710", "FLZ710 Connected", "21:0:0", [](MainWindow& m) { drag(m.FlashSlider, 80); }, "CURSET", "I_TOR", 3, 2,
         {19, 21, 23, 27, 29, 31, 33, 25}},
        {"715", "FLZ715 Connected", "13:4:0", [](MainWindow& m) { choose(m.InductorPeakCurrCbox, 1); }, "OUTMOD",
         "TOR", 1, 0, {9, 11, 13, 17, 15}},
        {"720", "FLZ720 Connected", "45:1:1", [](MainWindow& m) { drag(m.LED1FlashSlider, 20); }, "LED1_FL", "I_FL1",
         13, 15, {35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 59, 61, 63, 57}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip);
        ASSERT_NO_FATAL_FAILURE(connect(c.chip, c.label, {"--stuck-bit", c.stuck}));
        const ChipMap& chip = *table().chip();
        const NamedRegister reg = reg_of(chip, c.reg);
        const FieldLayout& field = field_of(reg, c.field);
        click(w().RegistersButton);
        c.write(w());
        // A page's write shows in the table at once.
        ASSERT_TRUE(waitFor([&] { return table().written_byte(*reg.layout).has_value(); }));
        EXPECT_TRUE(source(reg).startsWith("set by the console")) << c.reg;

        const int from = static_cast<int>(sim_->logLines().size());
        EXPECT_EQ(operation("Read all", [&] { return page().read_all(); }), false);

        // Each register of the chip read, one request at a time: every answer before the next request.
        const std::vector<int>& order = c.order;
        std::vector<int> asked;
        for (const RegisterJob& job : page().traffic->jobs())
            asked.push_back(job.reg.command());
        EXPECT_EQ(asked, order);
        // What is missing from the board's log, if anything; its lines may trail the answers the
        // window already has, so it is read again until whole or the deadline passes.
        std::string missing;
        const auto in_order = [&] {
            const QStringList log = sim_->logLines().mid(from);
            int at = 0;
            for (int command : order) {
                const auto is_request = [&](const QString& line) {
                    const QStringList b = line.split(' ', Qt::SkipEmptyParts);
                    return b.size() == 11 && b[0] == "RX" && b[3].toInt(nullptr, 16) == command && b[5] == "01";
                };
                const auto is_answer = [&](const QString& line) {
                    const QStringList b = line.split(' ', Qt::SkipEmptyParts);
                    return b.size() == 11 && b[0] == "TX" && b[3].toInt(nullptr, 16) == command + 1;
                };
                while (at < log.size() && !is_request(log[at]))
                    ++at;
                if (at == log.size()) {
                    missing = "no read of " + std::to_string(command);
                    return false;
                }
                while (at < log.size() && !is_answer(log[at]))
                    ++at;
                if (at == log.size()) {
                    missing = "no answer to the read of " + std::to_string(command);
                    return false;
                }
            }
            return true;
        };
        ASSERT_TRUE(waitFor(in_order)) << missing;
        for (const NamedRegister& r : RegisterNames::registers_of(chip))
            EXPECT_EQ(table().shown(*r.layout).source, RegisterTableModel::Source::Chip) << r.mnemonic().toStdString();

        EXPECT_EQ(table().check(*reg.layout, field), RegisterTableModel::Check::Differs);
        EXPECT_EQ(cell(reg, field, RegisterTableModel::ValueColumn), QString::number(c.holds));
        EXPECT_EQ(cell(reg, field, RegisterTableModel::CheckColumn),
                  QStringLiteral("chip: %1, page: %2").arg(c.holds).arg(c.wrote));
        EXPECT_EQ(table().index(table().row_of(*reg.layout, field), RegisterTableModel::ValueColumn)
                      .data(Qt::BackgroundRole)
                      .value<QBrush>()
                      .color(),
                  QColor("#F8D7DA"));
        EXPECT_TRUE(logHas("WARNING", QStringLiteral("FLZ%1 %2 %3: the console wrote %4, the chip holds %5")
                                          .arg(c.chip, c.reg, c.field)
                                          .arg(c.wrote)
                                          .arg(c.holds)));
        // The other fields of the register the console wrote hold what it wrote.
        for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout)) {
            if (f != &field && RegisterCatalog::is_kept_setting(*f)) {
                EXPECT_EQ(table().check(*reg.layout, *f), RegisterTableModel::Check::AsWritten) << f->name;
            }
        }
        // What the user cannot change is marked and cannot be edited.
        for (const NamedRegister& r : RegisterNames::registers_of(chip)) {
            for (const FieldLayout* f : RegisterNames::fields_of(*r.layout)) {
                const QModelIndex value = table().index(table().row_of(*r.layout, *f), RegisterTableModel::ValueColumn);
                const QString mark = cell(r, *f, RegisterTableModel::CheckColumn);
                const bool editable = table().flags(value) & Qt::ItemIsEditable;
                if (!RegisterMaps::loadable(*r.layout)) {
                    EXPECT_EQ(mark, "read-only") << r.mnemonic().toStdString() << f->name;
                } else if (RegisterCatalog::is_reading(*f)) {
                    EXPECT_EQ(mark, "measured") << r.mnemonic().toStdString() << f->name;
                }
                EXPECT_EQ(editable, RegisterCatalog::is_writable(*f) && RegisterMaps::loadable(*r.layout))
                    << r.mnemonic().toStdString() << f->name;
            }
        }

        // A snapshot that sets the stuck field as the console wrote it: loaded, the bit does not
        // stick, and the one box and the log name it.
        QTemporaryDir dir;
        const QString own = dir.filePath("own.json");
        ASSERT_EQ(operation("Save", [&] { return page().save_snapshot(own); }), true);
        Snapshot wanted = *Snapshot::load(own).snapshot;
        for (SnapshotRegister& r : wanted.registers)
            if (r.reg.layout == reg.layout)
                r.byte = *table().written_byte(*reg.layout);
        const QString path = write_file(dir, "wanted.json", QString::fromUtf8(wanted.to_json_text()));
        MessageBoxAnswerer ok(QMessageBox::Ok);
        EXPECT_EQ(operation("Load", [&] { return page().load_snapshot(path); }), false);
        ASSERT_TRUE(waitFor([&] { return !ok.seen().empty(); }));
        EXPECT_EQ(ok.seen().size(), 1u);
        const QString stuck_line = QStringLiteral("%1 bit ").arg(c.reg);
        EXPECT_TRUE(ok.seen().front().text.contains("1 bit did not stick")) << ok.seen().front().text.toStdString();
        EXPECT_TRUE(ok.seen().front().text.contains(stuck_line)) << ok.seen().front().text.toStdString();
        EXPECT_TRUE(logHas("WARNING", stuck_line));
        EXPECT_TRUE(logHas("WARNING", "1 bit did not stick"));

        click(w().ConnectButton);  // Disconnect
        ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
        sim_.reset();
    }
}

// A value typed into the table: one write with the right byte, its read-back, the page control
// moved without a second write; a value the field does not allow writes nothing and says the
// range; a change on a page shows in the table at once.
TEST_F(WindowRegisters, AnEditWritesItsRegisterOnceMovesThePageControlAndAPageChangeShowsInTheTable)
{
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected"));
    click(w().RegistersButton);
    ASSERT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == 6; }));
    const ChipMap& chip = chip_named("FLZ710");
    const struct {
        const char* reg;
        const char* field;
        int value;
        WireFrame wrote;
        std::function<bool(MainWindow&)> page_shows;
    } edits[] = {
        {"CURSET", "I_FL", 5, write(21, (5 << 3) | 3),
         [](MainWindow& m) { return m.FlashValue->text() == "550mA" && m.FlashSlider->value() == 17; }},
        {"OUTMOD", "STR_MODE", 0, write(23, 0xA0), [](MainWindow& m) { return !m.StrobeModeToggle->isChecked(); }},
        {"AD_MOD", "IL_DC", 1, write(29, 0x22), [](MainWindow& m) { return m.InputDCCbox->currentIndex() == 1; }},
        {"OUTMOD", "LED_MOD", 3, write(23, 0xA3), [](MainWindow& m) { return m.FLZ710FlashButton->isChecked(); }},
        {"VRTIM", "FL_TIM", 4, write(19, 0x04),
         [](MainWindow& m) { return m.FlashTimerValue->text() == "500ms"; }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(std::string(e.reg) + "." + e.field);
        const NamedRegister reg = reg_of(chip, e.reg);
        const FieldLayout& field = field_of(reg, e.field);
        std::optional<bool> ok;
        const std::vector<WireFrame> frames = framesOf([&] {
            ok = operation("Edit", [&] {
                typeInto(reg, field, e.value);
                return true;
            });
        });
        EXPECT_EQ(ok, true);
        EXPECT_EQ(frames, (std::vector<WireFrame>{e.wrote, read(e.wrote.cmd)})) << describe(frames);
        EXPECT_TRUE(e.page_shows(w()));
        EXPECT_EQ(cell(reg, field, RegisterTableModel::ValueColumn), QString::number(e.value));
        EXPECT_EQ(cell(reg, field, RegisterTableModel::CheckColumn), "as written");
        EXPECT_TRUE(logHas("INFO", QStringLiteral("FLZ710 %1 %2 set to %3: wrote").arg(e.reg, e.field).arg(e.value)));
    }

    // Refused: nothing sent, the range said in the page and the log.
    const NamedRegister curset = reg_of(chip, "CURSET");
    std::optional<bool> ok;
    const std::vector<WireFrame> nothing = framesOf([&] {
        ok = operation("Edit", [&] {
            typeInto(curset, field_of(curset, "I_FL"), 31);
            return true;
        });
    });
    EXPECT_EQ(ok, false);
    EXPECT_TRUE(nothing.empty()) << describe(nothing);
    EXPECT_TRUE(page().StatusLabel->text().contains("allowed: 0 to 24")) << page().StatusLabel->text().toStdString();
    EXPECT_TRUE(logHas("WARNING", "Not written: 31 is not an allowed value of FLZ710 CURSET I_FL (allowed: 0 to 24)"));
    EXPECT_EQ(w().FlashValue->text(), "550mA");

    // A page change: in the table at once, set by the console.
    const NamedRegister ad_mod = reg_of(chip, "AD_MOD");
    choose(w().InputDCCbox, 3);
    EXPECT_TRUE(waitFor([&] { return cell(ad_mod, field_of(ad_mod, "IL_DC"), RegisterTableModel::ValueColumn) == "3"; }));
    EXPECT_TRUE(source(ad_mod).startsWith("set by the console"));
    drag(w().Torch_AssistSlider, 99);
    EXPECT_TRUE(waitFor([&] { return cell(curset, field_of(curset, "I_TOR"), RegisterTableModel::ValueColumn) == "7"; }));
}

// Save, then load into a fresh board of the same kind; a snapshot the window saved applied by
// flz7xx-ctl, and one flz7xx-ctl dumped loaded by the window, the pages following.
TEST_F(WindowRegisters, SnapshotsGoFromTheWindowToTheCommandLineToolAndBack)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    const ChipMap& flz720 = chip_named("FLZ720");
    const NamedRegister led1 = reg_of(flz720, "LED1_FL");
    const NamedRegister outmod = reg_of(flz720, "OUTMOD");
    const struct {
        const NamedRegister& reg;
        const char* field;
        int value;
    } edits[] = {{led1, "I_FL1", 10}, {outmod, "LED_MOD", 3}};
    for (const auto& e : edits)
        ASSERT_EQ(operation("Edit", [&] {
                      typeInto(e.reg, field_of(e.reg, e.field), e.value);
                      return true;
                  }),
                  true);
    // Saved through the button and its file dialog, as a user does.
    const QString saved = dir.filePath("window.json");
    answerFileDialog(saved);
    ASSERT_EQ(operation("Save", [&] {
                  click(page().SaveButton);
                  return true;
              }),
              true);
    const SnapshotRead mine = Snapshot::load(saved);
    ASSERT_TRUE(mine) << mine.error.toStdString();
    EXPECT_EQ(mine.snapshot->registers.size(), 15u);
    EXPECT_EQ(mine.snapshot->byte_of(*led1.layout), 10);
    EXPECT_EQ(mine.snapshot->byte_of(*outmod.layout), 0xBB);

    // flz7xx-ctl applies it to another board, and its own dump of that board is the same file
    // but for when, where and how long.
    auto other = chip("720");
    const CtlResult applied = ctl(on(*other, {"apply", saved}));
    EXPECT_EQ(applied.exit_code, 0) << applied.err.toStdString();
    EXPECT_TRUE(applied.out.contains("every register read back as written")) << applied.out.toStdString();
    const CtlResult dumped = ctl(on(*other, {"dump", "--json"}));
    ASSERT_EQ(dumped.exit_code, 0) << dumped.err.toStdString();
    const auto without_when_and_where = [](QString text) {
        for (const char* key : {"port", "taken_at", "duration_ms"})
            text.replace(QRegularExpression(QStringLiteral("\"%1\": [^,\\n]*").arg(key)), QString::fromLatin1(key));
        return text.trimmed();
    };
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(without_when_and_where(QString::fromUtf8(file.readAll())), without_when_and_where(dumped.out));

    // The other way: the tool changes that board, dumps it, and the window loads the dump.
    ASSERT_EQ(ctl(on(*other, {"write", "led2_fl", "i_fl2=7"})).exit_code, 0);
    ASSERT_EQ(ctl(on(*other, {"write", "gptim", "fl_tim=3"})).exit_code, 0);
    const QString theirs = write_file(dir, "ctl.json", ctl(on(*other, {"dump", "--json"})).out);
    const int from = static_cast<int>(sim_->logLines().size());
    ASSERT_EQ(operation("Load", [&] { return page().load_snapshot(theirs); }), true);
    // Settings only, in the chip's order, then each read back.
    std::vector<WireFrame> expected;
    std::vector<WireFrame> reads;
    const Snapshot dump = *Snapshot::load(theirs).snapshot;
    for (const NamedRegister& reg : RegisterNames::registers_of(flz720)) {
        if (!RegisterCatalog::holds_settings(*reg.layout))
            continue;
        expected.push_back(write(reg.command(), *dump.byte_of(*reg.layout)));
        reads.push_back(read(reg.command()));
    }
    expected.insert(expected.end(), reads.begin(), reads.end());
    std::vector<WireFrame> frames = userFrames(*sim_, from);
    EXPECT_EQ(frames, expected) << describe(frames);
    // The pages show what was loaded.
    EXPECT_EQ(w().LED2FlashValue->text(), w().FLZ720_LED2FlashList.at(7));
    EXPECT_EQ(w().LED1FlashValue->text(), w().FLZ720_LED1FlashList.at(10));
    EXPECT_EQ(w().FlashTimerValue->text(), "400ms");
    EXPECT_TRUE(w().FLZ720FlashButton->isChecked());
    EXPECT_TRUE(logHas("INFO", "every register read back as written"));

    // Saved again, the window's board holds the tool's settings.
    const QString again = dir.filePath("again.json");
    ASSERT_EQ(operation("Save", [&] { return page().save_snapshot(again); }), true);
    const SnapshotDiff diff =
        diff_snapshots(*Snapshot::load(again).snapshot, dump, "again", "ctl", DiffScope::Settings);
    EXPECT_TRUE(diff.differences.empty()) << (diff.differences.empty() ? "" : diff.differences[0].text.toStdString());
}

// Another chip's snapshot, a broken one or one with a value the chip refuses: refused with the
// reason, in a box and in the log, and nothing sent. Compare reads, marks and writes nothing.
TEST_F(WindowRegisters, ForeignOrBrokenSnapshotsAreRefusedAndCompareWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected"));
    const struct {
        const char* what;
        const char* operation;
        QString text;
        const char* reason;
    } refused[] = {
        {"another chip's", "Load",
         R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ720", "registers": [{"register": "OUTMOD", "byte": 184}]})",
         "is of the FLZ720, but the chip connected is the FLZ710 (0x22)"},
        {"another chip's, to compare", "Compare",
         R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ720", "registers": [{"register": "OUTMOD", "byte": 184}]})",
         "is of the FLZ720, but the chip connected is the FLZ710 (0x22)"},
        {"not JSON", "Load", "{\"format\": ", "not JSON"},
        {"a flash current of 31", "Load",
         R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710", "registers": [{"register": "CURSET", "byte": 251}]})",
         "CURSET I_FL is 31, outside its allowed values 0 to 24"},
    };
    int n = 0;
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        const QString path = write_file(dir, QStringLiteral("r%1.json").arg(n++), r.text);
        MessageBoxAnswerer ok(QMessageBox::Ok);
        std::optional<bool> result;
        const std::vector<WireFrame> frames = framesOf([&] {
            result = operation(r.operation, [&] {
                return r.operation == QLatin1String("Load") ? page().load_snapshot(path) : page().compare_snapshot(path);
            });
        });
        EXPECT_EQ(result, false);
        EXPECT_TRUE(frames.empty()) << describe(frames);
        ASSERT_TRUE(waitFor([&] { return !ok.seen().empty(); }));
        EXPECT_TRUE(ok.seen().front().text.contains(r.reason)) << ok.seen().front().text.toStdString();
        EXPECT_TRUE(logHas("ERROR", r.reason));
    }

    // Compare: the snapshot of this very board, one field changed in the file.
    const QString own = dir.filePath("own.json");
    ASSERT_EQ(operation("Save", [&] { return page().save_snapshot(own); }), true);
    Snapshot changed = *Snapshot::load(own).snapshot;
    const NamedRegister curset = reg_of(chip_named("FLZ710"), "CURSET");
    for (SnapshotRegister& reg : changed.registers)
        if (reg.reg.layout == curset.layout)
            reg.byte = (20 << 3) | 3;
    const QString other = write_file(dir, "changed.json", QString::fromUtf8(changed.to_json_text()));
    const int from = static_cast<int>(sim_->logLines().size());
    ASSERT_EQ(operation("Compare", [&] { return page().compare_snapshot(other); }), true);
    for (const WireFrame& f : received(*sim_, from)) {
        EXPECT_EQ(f.d0, 1) << "a write during Compare: " << describe({f});
    }
    const FieldLayout& i_fl = field_of(curset, "I_FL");
    EXPECT_EQ(cell(curset, i_fl, RegisterTableModel::CheckColumn), "file: 20");
    EXPECT_EQ(table().index(table().row_of(*curset.layout, i_fl), RegisterTableModel::CheckColumn)
                  .data(Qt::BackgroundRole)
                  .value<QBrush>()
                  .color(),
              QColor("#FFF3CD"));
    EXPECT_EQ(cell(curset, field_of(curset, "I_TOR"), RegisterTableModel::CheckColumn), "");
    EXPECT_TRUE(logHas("INFO", "CURSET.I_FL"));
    EXPECT_TRUE(logHas("INFO", "differs from changed.json in 1 field"));
}

// A board lost after the console wrote to it; a new board of the same kind: the window offers
// once to restore what it wrote, and restores with write-verify, or leaves the defaults.
TEST_F(WindowRegisters, AfterALostBoardTheWrittenSettingsAreOfferedBackOnce)
{
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "restored" : "declined");
        MessageBoxAnswerer ok(QMessageBox::Ok);
        ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected", {"--unplug-after", "6"}));
        const ChipMap& chip = chip_named("FLZ710");
        const NamedRegister curset = reg_of(chip, "CURSET");
        const NamedRegister ad_mod = reg_of(chip, "AD_MOD");
        choose(w().InputDCCbox, 1);
        drag(w().FlashSlider, 80);
        ASSERT_TRUE(waitFor([&] {
            return table().written_byte(*curset.layout) && table().written_byte(*ad_mod.layout);
        }));
        const int curset_byte = *table().written_byte(*curset.layout);
        const int ad_mod_byte = *table().written_byte(*ad_mod.layout);
        ASSERT_TRUE(waitFor([&] { return !ok.seen().empty(); }));
        EXPECT_EQ(ok.seen().front().text, "Connection interrupted.");
        ASSERT_TRUE(page().kept_snapshot().has_value());
        EXPECT_EQ(page().kept_snapshot()->registers.size(), 2u);

        ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected"));
        ASSERT_TRUE(waitFor([&] { return w().Restore_Bar->isVisible(); }));
        EXPECT_TRUE(w().Restore_Bar->RestoreText->text().contains("Restore the 2 registers"));
        // The pages stand at the new chip's defaults meanwhile.
        EXPECT_EQ(w().FlashValue->text(), "1000mA");
        EXPECT_EQ(w().InputDCCbox->currentIndex(), 2);
        const int from = static_cast<int>(sim_->logLines().size());
        if (accept) {
            ASSERT_EQ(operation("Restore", [&] {
                          click(w().Restore_Bar->RestoreButton);
                          return true;
                      }),
                      true);
            const std::vector<WireFrame> frames = userFrames(*sim_, from);
            EXPECT_EQ(frames, (std::vector<WireFrame>{write(21, curset_byte), write(29, ad_mod_byte), read(21), read(29)}))
                << describe(frames);
            EXPECT_EQ(w().FlashValue->text(), w().FLZ710_FlashList.at(curset_byte >> 3));
            EXPECT_EQ(w().InputDCCbox->currentIndex(), 1);
            EXPECT_EQ(cell(curset, field_of(curset, "I_FL"), RegisterTableModel::CheckColumn), "as written");
        } else {
            click(w().Restore_Bar->DeclineButton);
            ASSERT_TRUE(waitFor([&] { return w().Restore_Bar->isHidden(); }));
            EXPECT_TRUE(logHas("INFO", "Not restored: the FLZ710 keeps its defaults"));
            // The register model is back at the defaults the pages show: the next write carries no
            // setting from before the loss.
            const std::vector<WireFrame> frames = framesOf([&] { drag(w().Torch_AssistSlider, 99); });
            EXPECT_EQ(frames, (std::vector<WireFrame>{write(21, (14 << 3) | 7)})) << describe(frames);
            EXPECT_EQ(w().Registers->FLZ710_AD_MOD_IL_DC, 2);
        }
        EXPECT_TRUE(w().Restore_Bar->isHidden());
        // Offered once: connecting again to the same board offers nothing.
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
        ASSERT_TRUE(connectAndIdentify(w(), sim_->port(), "FLZ710 Connected"));
        QTest::qWait(100);
        EXPECT_TRUE(w().Restore_Bar->isHidden());
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
        sim_.reset();
    }
}

// The trace recorded through the page holds, in order, exactly the frames the board logged, in
// flz7xx-ctl's trace format; Save log… writes the log view's lines.
TEST_F(WindowRegisters, TheTraceHoldsTheFramesTheBoardLoggedAndTheLogSavesAsText)
{
    QTemporaryDir dir;
    const QString trace = dir.filePath("trace.txt");
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected"));
    click(w().RegistersButton);
    ASSERT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == 6; }));
    // Through the button and its file dialog, as a user does.
    answerFileDialog(trace);
    click(w().RegistersFrame->TraceButton);
    ASSERT_TRUE(waitFor([&] { return page().recording_trace(); }));
    EXPECT_TRUE(w().RegistersFrame->TraceButton->isChecked());
    const NamedRegister curset = reg_of(chip_named("FLZ710"), "CURSET");
    ASSERT_EQ(operation("Edit", [&] {
                  typeInto(curset, field_of(curset, "I_FL"), 9);
                  return true;
              }),
              true);
    // The page's ADC source as the board's: Read all then finds the chip as the pages show it.
    choose(w().ADCSelectCbox, 1);
    ASSERT_EQ(operation("Read all", [&] { return page().read_all(); }), true);
    // A poll round goes by, recorded like the rest.
    const int polls = static_cast<int>(received(*sim_).size());
    ASSERT_TRUE(waitFor([&] { return received(*sim_).size() >= std::size_t(polls + 3); }));
    click(w().RegistersFrame->TraceButton);
    ASSERT_FALSE(page().recording_trace());
    EXPECT_TRUE(logHas("INFO", "Frame trace saved to " + trace));

    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    const QRegularExpression shape(QStringLiteral(R"(^ *(\d+\.\d{3}) ms  (TX|RX|--)  (.*)$)"));
    QStringList sent;
    QStringList answered;
    double last = -1;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = shape.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const double ms = m.captured(1).toDouble();
        if (m.captured(2) == "--")
            continue;
        // In the order they went; a frame received in the very instant another is announced may
        // stand behind it by a moment.
        EXPECT_GE(ms, last - 5.0) << line.toStdString();
        last = ms;
        const QString bytes = m.captured(3).left(29);
        (m.captured(2) == "TX" ? sent : answered) << bytes;
        if (m.captured(2) == "TX")
            EXPECT_TRUE(line.endsWith("read request") || line.endsWith("write")) << line.toStdString();
        else
            EXPECT_TRUE(line.endsWith("CRC ok, status ok")) << line.toStdString();
    }
    // Timed from the port's open, the settle included, as flz7xx-ctl times its trace.
    EXPECT_TRUE(lines.at(0).contains(QRegularExpression("^ +\\d+\\.\\d{3} ms  --  trace started by the console; " +
                                                        QRegularExpression::escape(sim_->port()) + " open since 0 ms$")))
        << lines.at(0).toStdString();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(lines.join('\n').contains(QRegularExpression(
        "TX  AF FF 15 02 02 4B FF AF .. ..  FLZ710_MOD_CURSET +D0=02 D1=4B  write")));
    EXPECT_TRUE(lines.join('\n').contains(QRegularExpression(
        "RX  AF FF 16 02 00 4B FF AF .. ..  FLZ710_MOD_CURSET_RSP +D0=00 D1=4B  CRC ok, status ok")));
    // The board's log, in its own order: what it received is what the trace sent, one run of
    // frames without a gap, and the other way round. A frame on its way when the recording
    // started may stand before the run.
    QStringList board_rx;
    QStringList board_tx;
    for (const QString& line : sim_->logLines())
        (line.startsWith("RX ") ? board_rx : board_tx) << line.mid(3);
    const auto holds_run = [](const QStringList& all, const QStringList& run) {
        for (int k = 0; k + run.size() <= all.size(); ++k)
            if (all.mid(k, run.size()) == run)
                return true;
        return false;
    };
    EXPECT_TRUE(holds_run(board_rx, sent)) << sent.join('\n').toStdString();
    EXPECT_TRUE(holds_run(board_tx, answered)) << answered.join('\n').toStdString();
    EXPECT_GE(sent.size(), 13);

    // Save log…: the log view's lines as plain text.
    const QString saved = dir.filePath("log.txt");
    answerFileDialog(saved);
    click(w().SaveLogBtn);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(saved); }));
    QFile log(saved);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList written = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList shown = logText().split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(shown.size(), written.size());
    EXPECT_EQ(shown.mid(0, written.size()), written);
    EXPECT_TRUE(written.join('\n').contains("FLZ710 CURSET I_FL set to 9: wrote 0x4b, read back as written"));
}

// ---- the pages against the chip ----

// A board left holding other settings and connected again: the pages stand at their defaults and
// the wire after identification carries the device-ID read alone. Read all marks each field
// where the chip and the pages differ; "Show the chip's values" moves the controls and writes
// nothing, "Write the pages" writes the registers that differ and reads them back.
TEST_F(WindowRegisters, AfterAReconnectReadAllMarksWhereTheChipDiffersFromThePagesAndOffersBothWays)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    const ChipMap& chip = chip_named("FLZ720");
    const NamedRegister ad_mod = reg_of(chip, "AD_MOD");
    const NamedRegister led1 = reg_of(chip, "LED1_FL");
    click(w().RegistersButton);
    ASSERT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == 6; }));
    // A board fresh from power-on holds what the pages show.
    EXPECT_EQ(operation("Read all", [&] { return page().read_all(); }), true);
    EXPECT_TRUE(logHas("INFO", "; the chip holds what the pages show"));
    EXPECT_TRUE(page().PageActions->isHidden());

    const auto reconnect = [&] {
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
        const std::vector<WireFrame> frames =
            framesOf([&] { ASSERT_TRUE(connectAndIdentify(w(), sim_->port(), "FLZ720 Connected")); });
        EXPECT_EQ(frames, (std::vector<WireFrame>{read(5)})) << describe(frames);
    };
    drag(w().LED1FlashSlider, 20);
    choose(w().InputDCCbox, 7);
    click(w().DynamicOVP_Toggle);
    ASSERT_TRUE(waitFor([&] { return table().written_byte(*ad_mod.layout) == 0xCE && table().written_byte(*led1.layout); }));
    ASSERT_NO_FATAL_FAILURE(reconnect());
    EXPECT_EQ(w().LED1FlashValue->text(), "500mA");
    EXPECT_EQ(w().InputDCCbox->currentIndex(), 4);
    EXPECT_FALSE(w().DynamicOVP_Toggle->isChecked());

    EXPECT_EQ(operation("Read all", [&] { return page().read_all(); }), false);
    const struct {
        const NamedRegister& reg;
        const char* field;
        const char* mark;
    } marks[] = {{led1, "I_FL1", "chip: 13, page: 40"}, {ad_mod, "DYN_OVP", "chip: 1, page: 0"},
                 {ad_mod, "IL_DC", "chip: 7, page: 4"}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.field);
        const FieldLayout& field = field_of(m.reg, m.field);
        EXPECT_EQ(cell(m.reg, field, RegisterTableModel::CheckColumn), m.mark);
        EXPECT_EQ(table().index(table().row_of(*m.reg.layout, field), RegisterTableModel::ValueColumn)
                      .data(Qt::BackgroundRole)
                      .value<QBrush>()
                      .color(),
                  QColor("#F8D7DA"));
    }
    EXPECT_EQ(cell(ad_mod, field_of(ad_mod, "CL_SOFT"), RegisterTableModel::CheckColumn), "");
    EXPECT_TRUE(logHas("WARNING", "FLZ720 LED1_FL I_FL1: the chip holds 13, the page shows 40 (not written on this "
                                  "connection)"));
    EXPECT_TRUE(page().StatusLabel->text().endsWith(
        "; 3 fields differ from the pages, which show values not written on this connection"))
        << page().StatusLabel->text().toStdString();
    EXPECT_TRUE(page().PageActions->isVisible());

    // Every control takes the chip's value, and nothing is written.
    std::optional<bool> ok;
    const std::vector<WireFrame> none = framesOf([&] {
        ok = operation("Show the chip's values", [&] {
            click(page().ShowChipButton);
            return true;
        });
    });
    EXPECT_EQ(ok, true);
    EXPECT_TRUE(none.empty()) << describe(none);
    EXPECT_EQ(w().LED1FlashValue->text(), w().FLZ720_LED1FlashList.at(13));
    EXPECT_EQ(w().InputDCCbox->currentIndex(), 7);
    EXPECT_TRUE(w().DynamicOVP_Toggle->isChecked());
    EXPECT_FALSE(table().differs_from_pages());
    EXPECT_EQ(cell(led1, field_of(led1, "I_FL1"), RegisterTableModel::CheckColumn), "");
    EXPECT_TRUE(page().PageActions->isHidden());
    EXPECT_TRUE(logHas("INFO", "The pages show the FLZ720's values: 3 fields changed, nothing written"));
    // The next write from a page carries what the chip held on.
    const std::vector<WireFrame> foldback = framesOf([&] { click(w().FreqFb_Toggle); });
    EXPECT_EQ(foldback, (std::vector<WireFrame>{write(39, 0xDE)})) << describe(foldback);

    // Once more, and this time the pages are written, each register read back.
    ASSERT_NO_FATAL_FAILURE(reconnect());
    EXPECT_EQ(operation("Read all", [&] { return page().read_all(); }), false);
    EXPECT_TRUE(page().StatusLabel->text().contains("; 4 fields differ from the pages"))
        << page().StatusLabel->text().toStdString();
    ok.reset();
    const std::vector<WireFrame> written = framesOf([&] {
        ok = operation("Write the pages", [&] {
            click(page().WritePagesButton);
            return true;
        });
    });
    EXPECT_EQ(ok, true);
    EXPECT_EQ(written, (std::vector<WireFrame>{write(39, 0x88), write(45, 40), read(39), read(45)})) << describe(written);
    EXPECT_TRUE(logHas("INFO", "2 registers of the FLZ720 written from the pages; every register read back as written"));
    EXPECT_FALSE(table().differs_from_pages());
    EXPECT_EQ(w().LED1FlashValue->text(), "500mA");
    EXPECT_EQ(operation("Read all", [&] { return page().read_all(); }), true);
}

// After a plain reconnect the pages stand at their defaults, and so does what a page's write
// carries: moving the torch current writes the flash current the page shows, not the one the
// console wrote on the last connection.
TEST_F(WindowRegisters, AfterAReconnectAPageWriteCarriesWhatThePagesShow)
{
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected"));
    drag(w().FlashSlider, 80);
    ASSERT_TRUE(waitFor([&] { return table().written_byte(*reg_of(chip_named("FLZ710"), "CURSET").layout).has_value(); }));
    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
    ASSERT_TRUE(connectAndIdentify(w(), sim_->port(), "FLZ710 Connected"));
    EXPECT_EQ(w().FlashValue->text(), "1000mA");
    const std::vector<WireFrame> frames = framesOf([&] { drag(w().Torch_AssistSlider, 99); });
    EXPECT_EQ(frames, (std::vector<WireFrame>{write(21, (14 << 3) | 7)})) << describe(frames);
}

// A control of a section page as a user meets it: a toggle, a list, a slider or a group of mode
// buttons, found on the pages themselves.
struct PageControl {
    QString name;
    QWidget* widget = nullptr;
    QButtonGroup* group = nullptr;
    QWidget* area = nullptr;  // its page, or the LED-enable frame
};

std::vector<PageControl> pageControls(MainWindow& m)
{
    std::vector<PageControl> controls;
    std::set<QButtonGroup*> groups;
    std::vector<QWidget*> areas;
    for (int i = 0; i < m.FnStackedWidget->count(); ++i)
        if (m.FnStackedWidget->widget(i) != m.RegistersFrame)
            areas.push_back(m.FnStackedWidget->widget(i));
    areas.push_back(m.LEDEnFrame);
    for (QWidget* area : areas) {
        for (QWidget* widget : area->findChildren<QWidget*>()) {
            auto* button = qobject_cast<QAbstractButton*>(widget);
            const bool toggle = qobject_cast<PyToggle*>(widget) != nullptr;
            QButtonGroup* group = button && !toggle ? button->group() : nullptr;
            if (!toggle && !group && !qobject_cast<QComboBox*>(widget) && !qobject_cast<QSlider*>(widget))
                continue;
            if (group && !groups.insert(group).second)
                continue;
            controls.push_back({group ? widget->parentWidget()->objectName() : widget->objectName(), widget, group, area});
        }
    }
    return controls;
}

// What a control shows now.
QString stateOf(const PageControl& c)
{
    if (c.group)
        return QStringLiteral("button %1").arg(c.group->checkedId());
    if (auto* list = qobject_cast<QComboBox*>(c.widget))
        return QStringLiteral("entry %1").arg(list->currentIndex());
    if (auto* slider = qobject_cast<QSlider*>(c.widget))
        return QStringLiteral("position %1").arg(slider->value());
    return qobject_cast<QAbstractButton*>(c.widget)->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
}

std::map<QString, QString> statesOf(const std::vector<PageControl>& controls)
{
    std::map<QString, QString> states;
    for (const PageControl& c : controls)
        states[c.name] = stateOf(c);
    return states;
}

// As a user changes it: the other state of a toggle, the next entry or mode, the far end of a slider.
void operate(const PageControl& c)
{
    if (c.group) {
        const QList<QAbstractButton*> buttons = c.group->buttons();
        const int next = (c.group->checkedId() + 1) % int(buttons.size());
        click(c.group->button(next));
    } else if (auto* list = qobject_cast<QComboBox*>(c.widget)) {
        choose(list, (list->currentIndex() + 1) % list->count());
    } else if (auto* slider = qobject_cast<QSlider*>(c.widget)) {
        drag(slider, slider->value() < (slider->minimum() + slider->maximum()) / 2 ? slider->maximum() : slider->minimum());
    } else {
        click(c.widget);
    }
}

struct ChipControls {
    const char* chip;
    const char* label;
    std::set<QString> silent;           // controls that write nothing
    std::set<QString> without_control;  // settings no operable control writes
};

void PrintTo(const ChipControls& c, std::ostream* out) { *out << "FLZ" << c.chip; }

std::string names(const std::set<QString>& set) { return QStringList(set.begin(), set.end()).join(", ").toStdString(); }

class WindowPageControls : public WindowRegisters, public ::testing::WithParamInterface<ChipControls> {};

// Every control of the chip's pages, changed as a user does: the frame it sends names the field it
// writes. A one-register snapshot in which only that field differs, loaded (to the old value,
// then to the new one, then back), moves that control and no other. The output-control lines
// are not register fields; their controls are only watched for moving.
TEST_P(WindowPageControls, EachControlShowsTheFieldItsFrameWrites)
{
    const ChipControls& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connect(c.chip, c.label));
    const ChipMap& chip = *table().chip();
    QTemporaryDir dir;
    // The pages first show what the board holds: its own snapshot, loaded.
    const QString own = dir.filePath("own.json");
    ASSERT_EQ(operation("Save", [&] { return page().save_snapshot(own); }), true);
    ASSERT_EQ(operation("Load", [&] { return page().load_snapshot(own); }), true);
    const SnapshotRead board = Snapshot::load(own);
    ASSERT_TRUE(board) << board.error.toStdString();
    std::map<const RegisterLayout*, int> held;
    for (const SnapshotRegister& r : board.snapshot->registers)
        held[r.reg.layout] = r.byte;

    const std::vector<PageControl> all = pageControls(w());
    std::set<QString> silent;
    std::set<QString> covered;
    int n = 0;
    for (const PageControl& control : all) {
        if (control.area == w().OutputControlFrame || !control.widget->isVisibleTo(control.area) ||
            !control.widget->isEnabledTo(control.area))
            continue;
        SCOPED_TRACE(control.name.toStdString());
        const std::vector<WireFrame> frames = framesOf([&] { operate(control); });
        if (frames.empty()) {
            silent.insert(control.name);
            continue;
        }
        ASSERT_EQ(frames.size(), 1u) << describe(frames);
        const WireFrame sent = frames.front();
        ASSERT_EQ(sent.d0, 2) << describe(frames);
        const std::vector<NamedRegister> registers = RegisterNames::registers_of(chip);
        const auto found = std::find_if(registers.begin(), registers.end(),
                                        [&](const NamedRegister& r) { return r.command() == sent.cmd; });
        ASSERT_NE(found, registers.end()) << describe(frames);
        const NamedRegister reg = *found;
        ASSERT_TRUE(RegisterCatalog::holds_settings(*reg.layout)) << describe(frames);
        const int before = held.at(reg.layout);
        held[reg.layout] = sent.d1;
        // The fields the frame changed; the control shows exactly one of them.
        std::vector<const FieldLayout*> changed;
        for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
            if (RegisterCatalog::is_kept_setting(*f) &&
                RegisterNames::field_value(*f, before) != RegisterNames::field_value(*f, sent.d1))
                changed.push_back(f);
        ASSERT_FALSE(changed.empty()) << describe(frames);
        std::vector<QString> shown_by_it;
        std::string seen;  // what moved at each load
        for (const FieldLayout* f : changed) {
            const QString name = reg.mnemonic() + "." + QLatin1String(f->name);
            const int was = RegisterNames::field_value(*f, before);
            const int now = RegisterNames::field_value(*f, sent.d1);
            std::vector<std::set<QString>> moves;
            for (const int value : {was, now, was}) {
                const int mask = RegisterNames::field_mask(*f);
                const int byte = (held.at(reg.layout) & ~mask) | ((value << f->position) & mask);
                Snapshot one;
                one.chip = &chip;
                one.device_id = chip.devid;
                one.registers.push_back({reg, byte});
                const QString path = write_file(dir, QStringLiteral("one-%1.json").arg(n++), QString::fromUtf8(one.to_json_text()));
                const std::map<QString, QString> states = statesOf(all);
                EXPECT_EQ(operation("Load", [&] { return page().load_snapshot(path); }), true) << name.toStdString();
                held[reg.layout] = byte;
                std::set<QString> moved;
                for (const auto& [control_name, state] : statesOf(all))
                    if (states.at(control_name) != state)
                        moved.insert(control_name);
                EXPECT_LE(moved.size(), 1u) << name.toStdString() << " = " << value << " moved " << names(moved);
                moves.push_back(moved);
                seen += name.toStdString() + "=" + std::to_string(value) + " moved {" + names(moved) + "}; ";
            }
            if (std::all_of(moves.begin(), moves.end(), [&](const std::set<QString>& m) {
                    return m == std::set<QString>{control.name};
                }))
                shown_by_it.push_back(name);
        }
        EXPECT_EQ(shown_by_it.size(), 1u) << "the control moves alone with "
                                          << QStringList(shown_by_it.begin(), shown_by_it.end()).join(", ").toStdString()
                                          << " of the fields its frame changed (" << describe(frames) << "): " << seen;
        if (shown_by_it.size() == 1u) {
            EXPECT_TRUE(covered.insert(shown_by_it.front()).second) << "two controls show "
                                                                    << shown_by_it.front().toStdString();
        }
    }
    EXPECT_EQ(names(silent), names(c.silent));
    std::set<QString> uncovered;
    for (const NamedRegister& reg : RegisterNames::registers_of(chip))
        for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
            if (RegisterCatalog::is_kept_setting(*f) && RegisterMaps::loadable(*reg.layout) &&
                !covered.count(reg.mnemonic() + "." + QLatin1String(f->name)))
                uncovered.insert(reg.mnemonic() + "." + QLatin1String(f->name));
    EXPECT_EQ(names(uncovered), names(c.without_control));
}

INSTANTIATE_TEST_SUITE_P(EachChip, WindowPageControls,
                         ::testing::Values(ChipControls{"710", "FLZ710 Connected", {}, {}},
                                           ChipControls{"715", "FLZ715 Connected", {}, {"OUTMOD.STROBE"}},
                                           ChipControls{"720", "FLZ720 Connected", {"Single_Dual_Toggle"},
                                                         {"GPTIM.TEST_SR"}}),
                         [](const ::testing::TestParamInfo<ChipControls>& info) {
                             return std::string("FLZ") + info.param.chip;
                         });

// ---- what a running Read all or Load does with the poll and a Disconnect ----

// Read all on a board that answers each request 400 ms late: the poll's reads go on between its
// requests.
TEST_F(WindowRegisters, ThePollGoesOnDuringReadAll)
{
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected", {"--answer-late", "400"}));
    const int from = static_cast<int>(sim_->logLines().size());
    ASSERT_TRUE(operation("Read all", [&] { return page().read_all(); }).has_value());
    ASSERT_TRUE(logHas("INFO", "Read all: 8 registers of the FLZ710 read in") ||
                logHas("WARNING", "Read all: 8 registers of the FLZ710 read in"));
    // Between Read all's reads of VRTIM and AD_MOD, which the poll never reads, four answers
    // take 1.6 s: longer than a poll period.
    const std::vector<WireFrame> frames = received(*sim_, from);
    const auto first = std::find(frames.begin(), frames.end(), read(19));
    const auto fifth = std::find(first, frames.end(), read(29));
    ASSERT_NE(fifth, frames.end()) << describe(frames);
    EXPECT_GE(std::count(first, fifth, read(25)), 1) << describe(frames);
    EXPECT_GE(std::count(first, fifth, read(33)), 1) << describe(frames);
}

// A Disconnect while Read all or a Load waits for the board ends it at once, saying why.
TEST_F(WindowRegisters, ADisconnectEndsARunningReadAllOrLoad)
{
    QTemporaryDir dir;
    for (const char* name : {"Read all", "Load"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected", {"--answer-late", "300"}));
        const QString own = dir.filePath("own.json");
        ASSERT_EQ(operation("Save", [&] { return page().save_snapshot(own); }), true);
        QSignalSpy finished(&page(), &RegistersPage::operationFinished);
        const int from = static_cast<int>(sim_->logLines().size());
        ASSERT_TRUE(QLatin1String(name) == QLatin1String("Load") ? page().load_snapshot(own) : page().read_all());
        ASSERT_TRUE(waitFor([&] { return !userFrames(*sim_, from).empty(); }));
        ASSERT_TRUE(page().busy());
        click(w().ConnectButton);  // Disconnect
        EXPECT_FALSE(page().busy());
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toString(), name);
        EXPECT_FALSE(finished.at(0).at(1).toBool());
        EXPECT_TRUE(logHas("ERROR", "Stopped: the connection ended"));
        ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
        sim_.reset();
    }
}

// A write still waiting for its answer when the user disconnects: on the next connection, to
// another board, the answer to Read all's read of that register is taken for the read, not for
// the old write.
TEST_F(WindowRegisters, ARequestLeftUnansweredAtADisconnectTakesNoAnswerOfTheNextConnection)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected", {"--answer-late", "2000"}));
    const auto slow = std::move(sim_);
    const int from = static_cast<int>(slow->logLines().size());
    click(w().DynamicOVP_Toggle);
    ASSERT_TRUE(waitFor([&] { return !userFrames(*slow, from).empty(); }));
    click(w().ConnectButton);  // Disconnect, long before the board answers
    ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    EXPECT_EQ(operation("Read all", [&] { return page().read_all(); }), true);
    EXPECT_TRUE(logHas("INFO", "Read all: 15 registers of the FLZ720 read in"));
}

// ---- what a write that never left, a lost board and the trace keep ----

// A write whose send failed changed nothing on the chip: the table and the settings kept for a
// restore stay as they were.
TEST_F(WindowRegisters, AWriteThatCouldNotBeSentLeavesTheTableAndTheKeptSettingsAsTheyWere)
{
    MessageBoxAnswerer ok(QMessageBox::Ok);
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected"));
    const ChipMap& chip = chip_named("FLZ710");
    const NamedRegister curset = reg_of(chip, "CURSET");
    const NamedRegister ad_mod = reg_of(chip, "AD_MOD");
    choose(w().InputDCCbox, 1);
    ASSERT_TRUE(waitFor([&] { return table().written_byte(*ad_mod.layout).has_value(); }));
    // The port goes while the window still takes the board for connected.
    w().Sys_mod->SYS_MOD_Close();
    QSignalSpy writes(w().Registers, &RegisterClass::registerWritten);
    drag(w().FlashSlider, 80);
    ASSERT_TRUE(waitFor([&] { return writes.count() == 1; }));
    EXPECT_FALSE(writes.at(0).at(2).toBool()) << "the write was sent";
    QTest::qWait(0);
    EXPECT_FALSE(table().written_byte(*curset.layout).has_value());
    EXPECT_EQ(source(curset), "chip default");
    emit w().connectionInterrupted();
    ASSERT_TRUE(waitFor([&] { return !ok.seen().empty(); }));
    ASSERT_TRUE(page().kept_snapshot().has_value());
    ASSERT_EQ(page().kept_snapshot()->registers.size(), 1u);
    EXPECT_EQ(page().kept_snapshot()->registers.front().reg.layout, ad_mod.layout);
}

// The settings of a lost FLZ710 are offered to an FLZ710 only: an FLZ720 connected meanwhile is
// offered nothing, and the FLZ710, back, is offered its settings.
TEST_F(WindowRegisters, TheRestoreIsOfferedToAChipOfTheLostKindOnly)
{
    MessageBoxAnswerer ok(QMessageBox::Ok);
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected"));
    auto flz710 = std::move(sim_);
    choose(w().InputDCCbox, 1);
    ASSERT_TRUE(waitFor([&] { return table().written_byte(*reg_of(chip_named("FLZ710"), "AD_MOD").layout).has_value(); }));
    emit w().connectionInterrupted();
    ASSERT_TRUE(waitFor([&] { return !ok.seen().empty() && !w().ConnectButton->isChecked(); }));
    ASSERT_TRUE(page().kept_snapshot().has_value());

    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    // Identification is over; an offer would have been made by now.
    QTest::qWait(100);
    EXPECT_TRUE(w().Restore_Bar->isHidden());
    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));

    ASSERT_TRUE(connectAndIdentify(w(), flz710->port(), "FLZ710 Connected"));
    ASSERT_TRUE(waitFor([&] { return w().Restore_Bar->isVisible(); }));
    EXPECT_TRUE(w().Restore_Bar->RestoreText->text().contains("Restore the 1 register"))
        << w().Restore_Bar->RestoreText->text().toStdString();
}

// ---- the page's own details ----

// Save… opens in the user's documents folder, then in the last folder used, with a name that
// says the chip and when.
TEST_F(WindowRegisters, SaveProposesTheDocumentsFolderThenTheLastOneAndANameWithTheChipAndTime)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
    ASSERT_TRUE(QDir(home.path()).mkpath("elsewhere"));
    // A home of the test's own, given back however the test ends.
    struct Environment {
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        ~Environment()
        {
            qputenv("HOME", home);
            if (!config.isNull())
                qputenv("XDG_CONFIG_HOME", config);
        }
    } saved;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected"));
    click(w().RegistersButton);
    ASSERT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == 6; }));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const struct {
        const char* what;
        QString folder;  // where the dialog opens
        QString answer;  // the file the user then chooses
    } saves[] = {{"first", QDir(home.path()).filePath("Documents"), QDir(home.path()).filePath("elsewhere/a.json")},
                 {"again", QDir(home.path()).filePath("elsewhere"), QDir(home.path()).filePath("elsewhere/b.json")}};
    for (const auto& s : saves) {
        SCOPED_TRACE(s.what);
        FileDialogSeen seen;
        answerFileDialog(s.answer, &seen);
        const QString& folder = seen.folder;
        const QString& name = seen.proposed;
        const QDateTime before = QDateTime::currentDateTime();
        ASSERT_EQ(operation("Save", [&] {
                      click(page().SaveButton);
                      return true;
                  }),
                  true);
        EXPECT_EQ(folder, s.folder);
        const QRegularExpressionMatch m =
            QRegularExpression(R"(^flz710-snapshot-(\d{4}-\d\d-\d\d-\d{6})\.json$)").match(name);
        ASSERT_TRUE(m.hasMatch()) << name.toStdString();
        const QDateTime at = QDateTime::fromString(m.captured(1), "yyyy-MM-dd-HHmmss");
        EXPECT_GE(at.secsTo(before), -1);
        EXPECT_LE(at.secsTo(before), 60);
        EXPECT_TRUE(QFile::exists(s.answer));
    }
    EXPECT_EQ(documents, QDir(home.path()).filePath("Documents"));
}

// A new identification starts the status line afresh: what it said of the last connection is gone.
TEST_F(WindowRegisters, TheStatusLineIsClearedAtANewIdentification)
{
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected"));
    const QString fresh = page().StatusLabel->text();
    ASSERT_EQ(operation("Read all", [&] { return page().read_all(); }), false);
    ASSERT_NE(page().StatusLabel->text(), fresh);
    click(w().ConnectButton);
    ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
    ASSERT_TRUE(connectAndIdentify(w(), sim_->port(), "FLZ710 Connected"));
    EXPECT_EQ(page().StatusLabel->text(), fresh);
    EXPECT_EQ(page().StatusLabel->styleSheet(), "");
}

// The editor of a value is as wide as its largest number needs, on a field of six bits as on one
// of one bit.
TEST_F(WindowRegisters, TheValueEditorIsWideEnoughForItsNumbers)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    click(w().RegistersButton);
    ASSERT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == 6; }));
    const ChipMap& chip = chip_named("FLZ720");
    const struct {
        const char* reg;
        const char* field;
    } fields[] = {{"LED1_FL", "I_FL1"}, {"LED1_TA", "I_TOR1"}, {"OUTMOD", "STR_POL"}};
    QTableView* view = page().RegisterTable;
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        const NamedRegister reg = reg_of(chip, f.reg);
        const FieldLayout& field = field_of(reg, f.field);
        const QModelIndex index = table().index(table().row_of(*reg.layout, field), RegisterTableModel::ValueColumn);
        view->scrollTo(index);
        view->setCurrentIndex(index);
        view->edit(index);
        QSpinBox* editor = nullptr;
        ASSERT_TRUE(waitFor([&] { return (editor = view->viewport()->findChild<QSpinBox*>()) != nullptr; }, 5000));
        ASSERT_TRUE(waitFor([&] { return editor->isVisible(); }, 5000));
        const QString largest = QString::number(RegisterNames::field_max(field));
        // The largest number, and a step button beside it, without cutting either.
        QLineEdit* text = editor->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(largest) + 4) << text->width();
        EXPECT_GE(editor->width(), editor->sizeHint().width());
        EXPECT_EQ(editor->maximum(), RegisterNames::field_max(field));
        QTest::keyClick(editor, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return view->viewport()->findChild<QSpinBox*>() == nullptr; }, 5000));
    }
}

// On a 1366 x 768 screen (less a task bar and a title bar), and at 1.5 times the scale on a
// 2560 x 1440 screen: each chip's table shows a dozen rows at least, its page in view whole.
TEST_F(WindowRegisters, TheTableShowsADozenRowsOnASmallScreen)
{
    for (const QSize size : {QSize(1366, 700), QSize(1706, 890)}) {
        for (const int devid : {0x22, 0x21, 0x18}) {
            SCOPED_TRACE(QStringLiteral("%1x%2, chip 0x%3").arg(size.width()).arg(size.height()).arg(devid, 0, 16).toStdString());
            // Reset configures the chip last identified: the table lists its registers.
            w().Registers->DEVID = devid;
            w().reset_ui_status();
            ASSERT_GT(table().rowCount(), 12);
            w().resize(size);
            click(w().OutConfButton);
            ASSERT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == 0 && !w().FnStackedWidget->isSliding(); }));
            click(w().RegistersButton);
            ASSERT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == 6 && !w().FnStackedWidget->isSliding(); }));
            QTest::qWait(0);
            ASSERT_EQ(w().size(), size);
            QTableView* view = page().RegisterTable;
            const auto rows = [&] { return view->viewport()->height() / view->verticalHeader()->defaultSectionSize(); };
            // Once the layouts have taken the page's new place in.
            EXPECT_TRUE(waitFor([&] { return rows() >= 12; }, 5000)) << view->viewport()->height();
            // The page, scrolled into view, stands whole in the window.
            const QRect frame(w().SlidingFrame->mapTo(w().container, QPoint()), w().SlidingFrame->size());
            w().BodyScroll->ensureVisible(frame.center().x(), frame.center().y(), frame.width() / 2 + 1,
                                          frame.height() / 2 + 1);
            const QRect seen(view->mapTo(w().BodyScroll->viewport(), QPoint()), view->size());
            EXPECT_TRUE(w().BodyScroll->viewport()->rect().contains(seen))
                << seen.y() << "+" << seen.height() << " in " << w().BodyScroll->viewport()->height();
        }
    }
}

}  // namespace
