// The timeline's glue: from start-up on, the register model's writes and decoded answers, the
// PWM switches, the software-strobe flashes and the fault latch go into the timeline's model;
// its window opens on the logs frame's "Timeline" button or Ctrl+T.

#include "MainWindow.h"

#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "RegisterCatalog.h"
#include "RegisterClass.h"
#include "RegisterNames.h"
#include "ShellWidgets.h"
#include "TimelineModel.h"
#include "TimelineWindow.h"

#include <QKeySequence>
#include <QScreen>
#include <QShortcut>

#include <vector>

using timeline::Edge;
using timeline::Lane;
using timeline::Reading;

namespace {

// The control lines the board drives: 1 sets a line, 2 clears it.
struct LineCommand {
    int command;
    Lane lane;
};
// The torch level travels under the code named TXMASK, the TxMask level under TXMASK2.
constexpr LineCommand kLineCommands[] = {
    {CommandTable::code_of("FLZ7XX_MOD_CMD_STROBE"), Lane::Strobe},
    {CommandTable::code_of("FLZ7XX_MOD_CMD_TXMASK"), Lane::Torch},
    {CommandTable::code_of("FLZ7XX_MOD_CMD_TXMASK2"), Lane::TxMask},
};
constexpr int kLineOn = 1;
constexpr int kLineOff = 2;

// The readings the window shows, by the answer that brings them: the decoded field, and for a
// current the list whose entry the field's code picks.
struct ReadingSource {
    int response;
    int RegisterValues::*field;
    const QStringList MainWindow::*milliamps;
    Reading reading;
};
const ReadingSource kReadingSources[] = {
    {CommandTable::response_code_of("FLZ710_MOD_AD_ADC_RSP"), &RegisterValues::FLZ710_AD_ADC_ADC_VAL, nullptr, Reading::Flz710Adc},
    {CommandTable::response_code_of("FLZ710_MOD_LOBAT_EN_RSP"), &RegisterValues::FLZ710_LOBAT_EN_I_VB_LO, &MainWindow::FLZ710_VBAT_Curr_SetList,
     Reading::Flz710LowBattery},
    {CommandTable::response_code_of("FLZ720_MOD_LED1_RBCK_RSP"), &RegisterValues::FLZ720_LED1_RBCK_FL_I_FL1, &MainWindow::FLZ720_LED1FlashList,
     Reading::Flz720Led1},
    {CommandTable::response_code_of("FLZ720_MOD_LED2_RBCK_RSP"), &RegisterValues::FLZ720_LED2_RBCK_FL_I_FL2, &MainWindow::FLZ720_LED2FlashList,
     Reading::Flz720Led2},
    {CommandTable::response_code_of("FLZ720_MOD_LOBAT_CUR_RSP"), &RegisterValues::FLZ720_LOBAT_CUR_I_VB_LO, &MainWindow::FLZ720_VBAT_Curr_SetList,
     Reading::Flz720LowBattery},
};

// Each chip's fault-register answer and the bits its read reports: the bits of its reading
// fields, which are the lamps check_faults switches for that chip.
struct FaultAnswer {
    int response;
    int reported;
    const ChipMap* chip;
};
const std::vector<FaultAnswer>& fault_answers()
{
    static const std::vector<FaultAnswer> answers = [] {
        std::vector<FaultAnswer> list;
        for (const ChipMap& chip : RegisterMaps::chips()) {
            const RegisterLayout& layout = RegisterMaps::fault_register(chip);
            int reported = 0;
            for (const FieldLayout* field : RegisterNames::fields_of(layout)) {
                if (RegisterCatalog::is_reading(*field))
                    reported |= RegisterNames::field_mask(*field);
            }
            list.push_back({layout.code + 1, reported, &chip});
        }
        return list;
    }();
    return answers;
}

// "812.5mA" is 812.5.
double milliamps(const QString& entry) { return entry.chopped(2).toDouble(); }

}  // namespace

void MainWindow::build_timeline()
{
    Timeline_Model = new TimelineModel(this);

    TimelineBtn = new PyTextPushButton(QStringLiteral("Timeline"), 70, 35, QColor("#1A69B3"), QColor("#E3E6F1"),
                                       QColor("#1A69B3"));
    TimelineBtn->setObjectName(QStringLiteral("TimelineBtn"));
    TimelineBtn->setToolTip(QStringLiteral("Faults, readings and output-control events over time (Ctrl+T)"));
    // Leftmost of the logs frame's buttons.
    LogsButtonRow->insertWidget(0, TimelineBtn);
    connect(TimelineBtn, &QAbstractButton::clicked, this, &MainWindow::show_timeline);
    TimelineShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    TimelineShortcut->setWhatsThis(QStringLiteral("Open the timeline"));
    connect(TimelineShortcut, &QShortcut::activated, this, &MainWindow::show_timeline);

    connect(Registers, &RegisterClass::registerWritten, this, [this](int command, int value, bool sent) {
        const timeline::Millis now = TimelineModel::now();
        for (const LineCommand& line : kLineCommands) {
            if (command != line.command || !sent || (value != kLineOn && value != kLineOff))
                continue;
            if (value == kLineOff) {
                Timeline_Model->add_event(now, line.lane, Edge::Off);
            } else {
                // A running strobe timer is what will end this pulse.
                const int planned = line.lane == Lane::Strobe && strobe_timer->isActive() ? strobe_timer->interval() : 0;
                Timeline_Model->add_event(now, line.lane, Edge::On, planned);
            }
            return;
        }
        Timeline_Model->add_event(now, Lane::Writes, Edge::Mark, command, value, sent ? 1 : 0);
    });
    connect(Registers, &RegisterClass::registerRead, this, [this](int response, int, int value) {
        const timeline::Millis now = TimelineModel::now();
        for (const FaultAnswer& fault : fault_answers()) {
            if (fault.response == response) {
                // The rows are named as the lamps name the chip's bits, roles included.
                TimelineModel::FaultNames names{};
                for (int row = 0; row < timeline::kFaultRows; ++row) {
                    if (const FieldLayout* field = RegisterMaps::fault_field(*fault.chip, timeline::fault_row_bit(row)))
                        names[static_cast<std::size_t>(row)] = fault_bit_name(*fault.chip, *field);
                }
                Timeline_Model->add_fault_read(now, value, fault.reported, names);
                return;
            }
        }
        for (const ReadingSource& source : kReadingSources) {
            if (source.response != response)
                continue;
            const int code = Registers->*source.field;
            if (!source.milliamps) {
                Timeline_Model->add_sample(now, source.reading, code);
            } else {
                const QStringList& list = this->*source.milliamps;
                if (code >= 0 && code < list.size())
                    Timeline_Model->add_sample(now, source.reading, milliamps(list.at(code)));
            }
            return;
        }
    });
    // The end of a software-strobe flash is the strobe timer's expiry.
    connect(strobe_timer, &QTimer::timeout, this, [this] {
        if (Timeline_Model->lane_on(Lane::SwFlash))
            Timeline_Model->add_event(TimelineModel::now(), Lane::SwFlash, Edge::Off);
    });
}

void MainWindow::show_timeline()
{
    if (!Timeline_Window) {
        Timeline_Window = new TimelineWindow(*Timeline_Model, this);
        Timeline_Window->setWindowIcon(windowIcon());
        for (const QKeySequence& keys : timeline_close_keys())
            connect(new QShortcut(keys, Timeline_Window), &QShortcut::activated, Timeline_Window, &QWidget::close);
        // Its own size as far as the screen's free area allows, a title bar included.
        if (const QScreen* where = screen())
            Timeline_Window->resize(Timeline_Window->size().boundedTo(where->availableGeometry().size() -
                                                                      QSize(0, kTitleBarAllowance)));
    }
    Timeline_Window->show();
    Timeline_Window->raise();
    Timeline_Window->activateWindow();
}

void MainWindow::timeline_pwm(bool strobe_line, bool on)
{
    const timeline::Millis now = TimelineModel::now();
    const Lane lane = strobe_line ? Lane::PwmStrobe : Lane::PwmGpio2;
    if (on) {
        // What the settings frame carried, and the percentage the user chose.
        Timeline_Model->add_event(
            now, lane, Edge::On, strobe_line ? Registers->FLZ720_PWM_STROBE_FREQ : Registers->FLZ720_PWM_GPIO2_FREQ,
            strobe_line ? Registers->FLZ720_PWM_STROBE_DUTYCYCLE : Registers->FLZ720_PWM_GPIO2_DUTYCYCLE,
            (strobe_line ? PwmStrobeDutyCycleSlider : PwmGpioDutyCycleSlider)->value());
        return;
    }
    // One disable stops both lines.
    Timeline_Model->add_event(now, lane, Edge::Off);
    const Lane other = strobe_line ? Lane::PwmGpio2 : Lane::PwmStrobe;
    if (Timeline_Model->lane_on(other))
        Timeline_Model->add_event(now, other, Edge::Off);
}

void MainWindow::timeline_sw_flash(int ms)
{
    Timeline_Model->add_event(TimelineModel::now(), Lane::SwFlash, Edge::On, ms);
}

void MainWindow::timeline_faults_cleared(bool new_connection)
{
    Timeline_Model->clear_faults(TimelineModel::now(), new_connection ? timeline::FaultEnd::NewConnection
                                                                       : timeline::FaultEnd::ClearFaults);
}
