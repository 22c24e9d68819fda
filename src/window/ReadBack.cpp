// The two polling workers, the dispatch of decoded responses, and the displays they feed: the
// fault lamps with their names, the FLZ720 read-back labels, the FLZ710 ADC and low-battery
// labels and the FLZ720 low-battery current list; the log's lines for faults that set or clear.

#include "MainWindow.h"

#include "FLZ7XXSystem.h"
#include "FieldControls.h"
#include "PollingWorkers.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "RegisterClass.h"
#include "RegisterNames.h"
#include "ShellWidgets.h"
#include "Worker.h"

#include <QLabel>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <exception>

namespace {

// How long the reading worker waits for a record before it looks at the port and its flags.
// A record, a stop request, a lost port and the exit wake it at once; this only bounds a
// wake-up that never came, and it is not short, since every wake-up of an idle console costs.
constexpr std::chrono::milliseconds kRecordWait{2000};
constexpr std::chrono::seconds kPollPeriod{1};
constexpr std::chrono::seconds kFaultPause{1};
constexpr std::chrono::seconds kRetireDeadline{3};

void console_line(const char* prefix, const std::exception& e)
{
    std::printf("%s %s\n", prefix, e.what());
    std::fflush(stdout);
}

QString base2(int value) { return QStringLiteral("0b") + QString::number(value, 2); }

// The lamps in the order check_faults switches them, each with the fault-register bit it shows;
// what that bit means on each chip is the register table's (RegisterMaps::fault_field).
struct LampRow {
    PyLedIndicator* MainWindow::*lamp;
    int bit;
};
constexpr LampRow kLampRows[] = {
    {&MainWindow::OV_LED, 7},  {&MainWindow::SC_LED, 6},  {&MainWindow::TO_LED, 4},  {&MainWindow::OT_LED, 5},
    {&MainWindow::TX1_LED, 3}, {&MainWindow::TX2_LED, 2}, {&MainWindow::IPC_LED, 1}, {&MainWindow::PDC_LED, 0},
};

// A caption of two words or more goes on two lines, broken at the space nearest its middle, so
// that four lamps fit side by side.
QString caption_text(const QString& name)
{
    int best = -1;
    for (int at = name.indexOf(QLatin1Char(' ')); at >= 0; at = name.indexOf(QLatin1Char(' '), at + 1)) {
        if (best < 0 || std::abs(2 * at - name.size()) < std::abs(2 * best - name.size()))
            best = at;
    }
    QString text = name;
    if (best >= 0)
        text[best] = QLatin1Char('\n');
    return text;
}

}  // namespace

void MainWindow::run_data_read()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    // Both workers hold a pool thread for the whole connection, and Qt's raster painting splits
    // its work over the same pool and waits for it: the pool keeps its own threads besides them.
    static const int qt_share = pool->maxThreadCount();
    pool->setMaxThreadCount(qt_share + 2);
    stop_workers();
    const std::uint64_t generation = workers->begin_generation();
    // Counted before the pool holds them (see PollingWorkers::Running); each task releases its
    // count when the pool destroys it, after its last use of the window.
    auto reader = std::make_shared<PollingWorkers::Running>(*workers);
    auto poller = std::make_shared<PollingWorkers::Running>(*workers);
    pool->start(new Worker([this, generation, stop = workers->reader_stop(), reader] { Read_Data(generation, *stop); }));
    pool->start(new Worker([this, generation, poller] { Cont_Read(generation); }));
}

int MainWindow::polling_workers_running() const { return workers->running(); }

void MainWindow::retire_workers()
{
    workers->begin_generation();
    // A reading worker waiting for a record sees its stop request at once.
    Sys_mod->SYS_MOD_Wake_Readers();
}

void MainWindow::stop_workers()
{
    retire_workers();
    if (!workers->wait_until_idle(kRetireDeadline))
        std::puts("Polling workers did not stop in time");
}

void MainWindow::Read_Data(std::uint64_t generation, const std::atomic<bool>& stop)
{
    try {
        while (FLZ7XXSystem::read_loop && workers->is_current(generation)) {
            // A latched fault holds the answers back until the user clears it.
            if (workers->fault_latched) {
                workers->sleep(generation, kFaultPause,
                               [this] { return !workers->fault_latched || !FLZ7XXSystem::read_loop; });
                continue;
            }
            // A fault decoded while this worker waited holds back what came after it.
            if (Sys_mod->SYS_MOD_Wait_For_Data(kRecordWait, stop) && !workers->fault_latched &&
                Sys_mod->SYS_MOD_Is_Data_Available()) {
                const RecordResult taken = Sys_mod->SYS_MOD_Data_Read();
                if (std::holds_alternative<FP_Record>(taken))
                    workers->emit_if_current(generation, [&] { emit dataReceived(std::get<FP_Record>(taken)); });
            }
            if (Sys_mod->SYS_MOD_Disconnected_flg()) {
                // A retired worker's connection has already been ended by the window: only the
                // current one reports the loss.
                workers->emit_if_current(generation, [&] {
                    FLZ7XX_System->connected_flag = false;
                    emit connectionInterrupted();
                });
                return;
            }
        }
    } catch (const std::exception& e) {
        console_line("Error has occurred in Read Data:", e);
    }
}

void MainWindow::Cont_Read(std::uint64_t generation)
{
    try {
        while (isDeviceConnected && workers->is_current(generation)) {
            if (!workers->sleep(generation, kPollPeriod, [this] { return !isDeviceConnected; }) || !isDeviceConnected)
                return;
            if (workers->fault_latched)
                continue;
            const int devid = workers->devid;
            if (devid == RegisterMaps::flz710().devid)
                emit cont_read_710_signal();
            else if (devid == RegisterMaps::flz720().devid)
                emit cont_read_720_signal();
        }
    } catch (const std::exception& e) {
        console_line("Error has occurred in My_Prompt:", e);
    }
}

void MainWindow::publish_worker_view()
{
    const int devid = Registers->DEVID;
    const bool latched = Registers->FLZ710_FLT_INF != 0 || Registers->FLZ720_FLT_INF != 0;
    const bool devid_changed = workers->devid.exchange(devid) != devid;
    const bool latch_changed = workers->fault_latched.exchange(latched) != latched;
    // Sleepers are woken only for a change: each of a poll's three answers would otherwise wake
    // the poller, which has nothing to do until its second is up.
    if (devid_changed || latch_changed)
        workers->notify();
}

void MainWindow::process_data(const FP_Record& data)
{
    Registers->set_Response_Byte(data);
    AnswerKind kind = AnswerKind::None;
    {
        std::lock_guard<std::mutex> guard(lock);
        kind = Registers->UpdateRegisterTable();
    }
    publish_worker_view();
    switch (kind) {
    case AnswerKind::Device_Id:
        devid_timer->stop();
        check_devID();
        // A chip answering its identification starts a new session; a Reset does not.
        if (const ChipMap* chip = RegisterNames::chip_by_devid(Registers->DEVID); chip && FLZ7XX_System->connected_flag)
            start_session_script(*chip);
        if (!FLZ7XX_System->connected_flag)
            report_unknown_device_id(Registers->DEVID);
        set_ui_status(true);
        break;
    case AnswerKind::Faults:
        check_faults();
        log_fault_changes(data.fields.at(0));
        break;
    case AnswerKind::Led_Readback: flz720_check_rbk(); break;
    case AnswerKind::Adc: set_ADC_from_read(); break;
    case AnswerKind::Low_Battery: set_LOBAT_from_read(); break;
    case AnswerKind::Low_Battery_Current: set_LOBAT2_from_read(); break;
    case AnswerKind::None: break;
    }
}

void MainWindow::check_faults()
{
    const ChipMap* chip = RegisterNames::chip_by_devid(Registers->DEVID);
    if (!chip)
        return;
    // A lamp whose bit the chip does not report keeps its state.
    for (const LampRow& row : kLampRows) {
        if (const FieldLayout* field = RegisterMaps::fault_field(*chip, row.bit))
            (this->*row.lamp)->_toggle_led(Registers->*field->member);
    }
}

const char* MainWindow::fault_bit_name(const ChipMap& chip, const FieldLayout& field)
{
    // The pin's role as its page shows it, the same the user reads there.
    RegisterValues roles = *Registers;
    if (const Binding* control = field.role ? FieldControls::find(chip, field.role) : nullptr)
        roles.*field.role = control->shown(*this);
    return RegisterMaps::fault_name(field, &roles);
}

void MainWindow::name_fault_lamps() { name_fault_lamps_of(RegisterNames::chip_by_devid(Registers->DEVID)); }

void MainWindow::name_fault_lamps_of(const ChipMap* chip)
{
    for (const LampRow& row : kLampRows) {
        PyLedIndicator* lamp = this->*row.lamp;
        const FieldLayout* field = chip ? RegisterMaps::fault_field(*chip, row.bit) : nullptr;
        // A bit whose meaning follows its pin's role names the role in the tool tip too.
        if (field && field->role) {
            lamp->setToolTip(QLatin1String(fault_bit_name(*chip, *field)));
            lamp->setAccessibleName(lamp->toolTip());
        }
        // A bit the chip does not report keeps the lamp's own name.
        const QString name = field ? QLatin1String(fault_bit_name(*chip, *field)) : lamp->toolTip();
        if (auto* caption = FaultFrame->findChild<QLabel*>(lamp->objectName() + QStringLiteral("_Caption")))
            caption->setText(caption_text(name));
    }
}

void MainWindow::flz720_check_rbk()
{
    LED1ReadBackValueLabel->setText(base2(Registers->FLZ720_LED1_RBCK_FL_I_FL1));
    LED2ReadBackValueLabel->setText(base2(Registers->FLZ720_LED2_RBCK_FL_I_FL2));
}

void MainWindow::set_ADC_from_read()
{
    ADCValueReadValueLabel->setText(base2(Registers->FLZ710_AD_ADC_ADC_VAL));
}

void MainWindow::set_LOBAT_from_read()
{
    const int index = Registers->FLZ710_LOBAT_EN_I_VB_LO;
    if (index >= 0 && index < FLZ710_VBAT_Curr_SetList.size())
        VBATValue->setText(FLZ710_VBAT_Curr_SetList.at(index));
}

void MainWindow::set_LOBAT2_from_read()
{
    // Only a user's choice in the list writes the register: setCurrentIndex raises no `activated`.
    const int index = Registers->FLZ720_LOBAT_CUR_I_VB_LO;
    if (index >= 0 && index < VBATValueCbox->count())
        VBATValueCbox->setCurrentIndex(index);
}

void MainWindow::clear_flz_faults()
{
    timeline_faults_cleared(false);
    Registers->FLZ710_FLT_INF = 0;
    Registers->FLZ720_FLT_INF = 0;
    publish_worker_view();
}

void MainWindow::log_fault_changes(int response)
{
    for (const ChipMap& chip : RegisterMaps::chips()) {
        const RegisterLayout& layout = RegisterMaps::fault_register(chip);
        if (layout.code + 1 != response)
            continue;
        const int byte = Registers->*layout.reg;
        int& logged = logged_faults[&chip];
        for (int bit = 7; bit >= 0; --bit) {
            const FieldLayout* field = RegisterMaps::fault_field(chip, bit);
            if (!field || ((byte ^ logged) & (1 << bit)) == 0)
                continue;
            // After the answer's own lines.
            log_after_requests(QStringLiteral("WARNING"),
                               QStringLiteral("%1 fault %2: %3")
                                   .arg(QLatin1String(chip.name),
                                        byte & (1 << bit) ? QStringLiteral("set") : QStringLiteral("cleared"),
                                        QLatin1String(fault_bit_name(chip, *field))));
        }
        logged = byte;
        return;
    }
}

void MainWindow::forget_faults()
{
    logged_faults.clear();
    timeline_faults_cleared(true);
    clear_flz_faults();
    for (const LampRow& row : kLampRows)
        (this->*row.lamp)->_toggle_led(0);
}

void MainWindow::flz710_read_faults() { Registers->read_FLZ710_FLT_INF(); }
void MainWindow::flz710_read_ad_adc() { Registers->read_FLZ710_AD_ADC(); }
void MainWindow::flz710_read_lobat() { Registers->read_FLZ710_LOBAT_EN(); }
void MainWindow::flz720_read_faults() { Registers->read_FLZ720_FLT_INF(); }
