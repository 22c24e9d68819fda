#pragma once
// The console's one window. Its methods live in several source files by concern:
//   MainWindow.cpp        construction order, header, switch bar, body grid, signal wiring
//   Pages.cpp             the six section pages and the LED-enable frame
//   Connection.cpp        port dialog flow, identification, Reset, lost connection, exit
//   ReadBack.cpp          the two polling workers, response dispatch, fault and read-back display
//   Flz715Config.cpp      FLZ715 build step and handlers
//   Flz710Config.cpp      FLZ710 build step and handlers
//   Flz720Config.cpp      FLZ720 build step and handlers
//   OutputControl.cpp     strobe pulse, torch/TxMask lines and PWM
//   About.cpp             the About box, its shortcut, the version as the first log line
//   Registers.cpp         the Registers page's place in the window, its restore bar, Save log
//   SessionRecording.cpp  what the user sent since the identification, Save session as script
//   RegistersPage.cpp     the Registers page itself (table, Read all, snapshots, trace)
//   Timeline.cpp          the timeline's window, and what the window records in it
//   Keyboard.cpp          the focus ring, Tab order, typed slider values, the shortcuts
//   LogFilter.cpp         the logs frame's level filter

#include "Frame.h"
#include "Reconfiguration.h"
#include "SessionScript.h"
#include "ValueLists.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>

class AboutDialog;
class BoardVersionQuery;
class QCheckBox;
class QSettings;
struct ChipMap;
struct FieldLayout;
class BodyScrollArea;
class DividerFrame;
class FLZ7XXSystem;
class Image_Label;
class LogBoxBase;
class PollingWorkers;
class PyCombobox;
class PyLabel;
class PyLedIndicator;
class PySlider;
class PyTextPushButton;
class PyTextPushGroupButton;
class PyToggle;
class QShortcut;
class QSpacerItem;
class RegisterClass;
class RegistersPage;
class RestoreBar;
class SlidingStackedWidget;
class System_Mod;
class PortDialog;
class TimelineModel;
class TimelineWindow;
class ValueEntry;

Q_DECLARE_METATYPE(FP_Record)

inline const QString MAIN_COLOR = QStringLiteral("#F0EFFF");

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // ---- owned parts, created in this order ----
    std::unique_ptr<FLZ7XXSystem> FLZ7XX_System;
    System_Mod* Sys_mod = nullptr;
    RegisterClass* Registers = nullptr;
    // Held by process_data around the decoder; one for the whole class.
    static inline std::mutex lock;
    std::atomic<bool> isDeviceConnected{false};
    QTimer* strobe_timer = nullptr;
    PortDialog* UartDialog = nullptr;
    // Started when the device-ID read goes out; a board that has not answered when it fires is
    // named in the log.
    QTimer* devid_timer = nullptr;
    // The port of the connection being made or held, for the log's explanations.
    QString connected_port;

    void set_ui_status(bool en);
    // How many polling workers run now: two while connected to a known chip, else none.
    int polling_workers_running() const;

    // ---- build steps (chip configurations) ----
    void build_710_ui();
    void build_715_ui();
    void build_720_ui();
    static const ChipConfiguration& flz710_configuration();
    static const ChipConfiguration& flz715_configuration();
    static const ChipConfiguration& flz720_configuration();
    // The page controls as they were built, and the mechanism the build steps share.
    ControlSnapshot construction_state;
    Reconfigurator reconfiguration;

    // ---- value lists ----
    QList<int> FLZ7XX_FlashTimerList;
    QStringList FLZ710_InductorPeakCurrentList;
    QStringList FLZ710_Gpio1CmpLvlList;
    QStringList FLZ710_Gpio2LedSdList;
    QStringList FLZ710_FlashTimerList;
    QStringList FLZ710_FlashList;
    QStringList FLZ710_TorchAssistList;
    QStringList FLZ710_TxMaskList;
    QStringList FLZ710_ILEDCurrList;
    QStringList FLZ710_InputDCList;
    QStringList FLZ710_ADCSelList;
    QStringList FLZ710_VDDLevelList;
    QStringList FLZ710_VBAT_Curr_SetList;
    QStringList FLZ715_OutputModeList;
    QStringList FLZ715_InductorPeakCurrentList;
    QStringList FLZ715_Gpio1CmpLvlList;
    QStringList FLZ715_FlashTimerList;
    QStringList FLZ715_FlashList;
    QStringList FLZ715_TorchAssistList;
    QStringList FLZ720_InductorPeakCurrentList;
    QStringList FLZ720_Gpio1CmpLvlList;
    QStringList FLZ720_Gpio2LedSdList;
    QStringList FLZ720_FlashTimerList;
    QStringList FLZ720_LED1FlashList;
    QStringList FLZ720_LED1TxMaskList;
    QStringList FLZ720_LED1TorchAssistList;
    QStringList FLZ720_LED2FlashList;
    QStringList FLZ720_LED2TxMaskList;
    QStringList FLZ720_LED2TorchAssistList;
    QStringList FLZ720_VBAT_Curr_SetList;
    QStringList FLZ720_InputDCList;
    QStringList FLZ720_WindowList;

    // ---- shell ----
    // The central widget: the container in a scroll area, so the window fits small screens.
    BodyScrollArea* BodyScroll = nullptr;
    QFrame* container = nullptr;
    QVBoxLayout* OuterLayout = nullptr;
    QGridLayout* MainLayout = nullptr;
    QLabel* FLZ_Logo = nullptr;
    QLabel* Corvane_Logo = nullptr;
    PyTextPushButton* ConnectButton = nullptr;
    PyTextPushButton* ResetButton = nullptr;
    QHBoxLayout* CRLayout = nullptr;
    PyLabel* Device_Label = nullptr;
    Image_Label* HDivider1 = nullptr;
    QFrame* MainFrame = nullptr;
    QGridLayout* MainFrameLayout = nullptr;

    PyTextPushGroupButton* OutConfButton = nullptr;
    PyTextPushGroupButton* GpioVrefButton = nullptr;
    PyTextPushGroupButton* CurrentConfButton = nullptr;
    PyTextPushGroupButton* AddFeatButton = nullptr;
    PyTextPushGroupButton* BattLowButton = nullptr;
    PyTextPushGroupButton* OutputControlButton = nullptr;
    QButtonGroup* SwitchButtonGroup = nullptr;
    QGridLayout* SwitchLayout = nullptr;
    DividerFrame* SwitchButtonFrame = nullptr;
    SlidingStackedWidget* FnStackedWidget = nullptr;
    DividerFrame* SlidingFrame = nullptr;
    DividerFrame* LEDEnFrame = nullptr;

    DividerFrame* FaultFrame = nullptr;
    QGridLayout* FaultLabelLayout = nullptr;
    PyLabel* FaultInfoLabel = nullptr;
    PyTextPushButton* ReadFaults = nullptr;
    PyLedIndicator* OV_LED = nullptr;
    PyLedIndicator* SC_LED = nullptr;
    PyLedIndicator* OT_LED = nullptr;
    PyLedIndicator* TO_LED = nullptr;
    PyLedIndicator* TX1_LED = nullptr;
    PyLedIndicator* TX2_LED = nullptr;
    PyLedIndicator* IPC_LED = nullptr;
    PyLedIndicator* PDC_LED = nullptr;
    Image_Label* HDivider3 = nullptr;
    QFrame* FaultFrameFLZ720 = nullptr;
    PyTextPushButton* ReadLED1 = nullptr;
    PyLabel* LED1ReadBackValueLabel = nullptr;
    PyTextPushButton* ReadLED2 = nullptr;
    PyLabel* LED2ReadBackValueLabel = nullptr;

    DividerFrame* LogsFrame = nullptr;
    QGridLayout* LogsLayout = nullptr;
    PyLabel* LogsLabel = nullptr;
    // The header's buttons, right-aligned; Clear Logs stays at the right end.
    QHBoxLayout* LogsButtonRow = nullptr;
    PyTextPushButton* ClearLogsBtn = nullptr;
    LogBoxBase* Main_Logs = nullptr;

    // ---- page 0, Output Configuration ----
    QWidget* OutConfFrame = nullptr;
    PyLabel* OutputModeLabel = nullptr;
    QWidget* FLZ710LEDButtonWidget = nullptr;
    QButtonGroup* FLZ710LEDButtonGroup = nullptr;
    PyTextPushGroupButton* FLZ710StandbyButton = nullptr;
    PyTextPushGroupButton* FLZ710Output5VButton = nullptr;
    PyTextPushGroupButton* FLZ710AssistLightButton = nullptr;
    PyTextPushGroupButton* FLZ710FlashButton = nullptr;
    QWidget* FLZ720LEDButtonWidget = nullptr;
    QButtonGroup* FLZ720LEDButtonGroup = nullptr;
    PyTextPushGroupButton* FLZ720StandbyButton = nullptr;
    PyTextPushGroupButton* FLZ720Output5VButton = nullptr;
    PyTextPushGroupButton* FLZ720AssistLightButton = nullptr;
    PyTextPushGroupButton* FLZ720FlashButton = nullptr;
    PyTextPushGroupButton* FLZ720ITTEButton = nullptr;
    PyTextPushGroupButton* FLZ720ITTDButton = nullptr;
    PyTextPushGroupButton* FLZ7205VTorchButton = nullptr;
    PyCombobox* OutputModeCbox = nullptr;  // FLZ715
    PyLabel* SoftInductorPeakLimit_Label = nullptr;
    PyToggle* SoftInductorPeakLimit_Toggle = nullptr;
    PyLabel* InductorPeakCurrLabel = nullptr;
    PyCombobox* InductorPeakCurrCbox = nullptr;
    PyLabel* StrobeModeLabel = nullptr;
    PyToggle* StrobeModeToggle = nullptr;
    PyLabel* StrobeTriggerLabel = nullptr;
    PyToggle* StrobeTriggerToggle = nullptr;
    PyLabel* StrobePolarityLabel = nullptr;
    PyToggle* StrobePolarityToggle = nullptr;

    // ---- page 1, GPIO-VREF and Timer Configuration ----
    QWidget* GpioVrefFrame = nullptr;
    PyLabel* FlashTimerLabel = nullptr;
    QWidget* FlashTimerRow = nullptr;
    PySlider* FlashTimerSlider = nullptr;
    PyLabel* FlashTimerValue = nullptr;
    PyCombobox* FlashTimerCbox = nullptr;  // FLZ715
    PyLabel* GPIO1_CMPLVL_Label = nullptr;
    PyCombobox* Gpio1_CmpLvlCBox = nullptr;
    PyLabel* GPIO2_Label = nullptr;
    PyCombobox* Gpio2CBox = nullptr;
    PyLabel* LEDSD_Label = nullptr;
    PyCombobox* LedSdCBox = nullptr;

    // ---- page 2, Current Configuration ----
    QWidget* CurrentConfFrame = nullptr;
    QFrame* CurrFLZ71XFrame = nullptr;
    PyLabel* FlashValue = nullptr;
    PySlider* FlashSlider = nullptr;
    PyLabel* Torch_AssistValue = nullptr;
    PySlider* Torch_AssistSlider = nullptr;
    PyLabel* TxMask1Value = nullptr;
    PySlider* TxMask1Slider = nullptr;
    PyLabel* TxMask2Value = nullptr;
    PySlider* TxMask2Slider = nullptr;
    PyLabel* FlashLabel = nullptr;
    PyLabel* Torch_AssistLabel = nullptr;
    PyLabel* TxMask1Label = nullptr;
    PyLabel* TxMask2Label = nullptr;
    PyCombobox* FlashCbox = nullptr;         // FLZ715
    PyCombobox* Torch_AssistCbox = nullptr;  // FLZ715
    PyCombobox* Txmask1Cbox = nullptr;       // FLZ715
    PyCombobox* Txmask2Cbox = nullptr;       // FLZ715
    QFrame* CurrFLZ720Frame = nullptr;
    PyLabel* LED1FlashValue = nullptr;
    PySlider* LED1FlashSlider = nullptr;
    PyLabel* LED1TorchAssistValue = nullptr;
    PySlider* LED1TorchAssistSlider = nullptr;
    PyLabel* LED1TxmaskValue = nullptr;
    PySlider* LED1TxmaskSlider = nullptr;
    PyLabel* LED2FlashValue = nullptr;
    PySlider* LED2FlashSlider = nullptr;
    PyLabel* LED2TorchAssistValue = nullptr;
    PySlider* LED2TorchAssistSlider = nullptr;
    PyLabel* LED2TxmaskValue = nullptr;
    PySlider* LED2TxmaskSlider = nullptr;
    PyLabel* LED1FlashLabel = nullptr;
    PyLabel* LED1TorchAssistLabel = nullptr;
    PyLabel* LED1TxmaskLabel = nullptr;
    PyLabel* LED2FlashLabel = nullptr;
    PyLabel* LED2TorchAssistLabel = nullptr;
    PyLabel* LED2TxmaskLabel = nullptr;
    PyLabel* LED1CaptionLabel = nullptr;
    PyLabel* LED2CaptionLabel = nullptr;

    // ---- page 3, Additional Features ----
    QWidget* AddFeatFrame = nullptr;
    PyLabel* DynamicOVP_Label = nullptr;
    PyToggle* DynamicOVP_Toggle = nullptr;
    PyLabel* SwitchingFrequency_Label = nullptr;
    PyToggle* SwitchingFrequency_Toggle = nullptr;
    PyLabel* FreqFb_Label = nullptr;
    PyToggle* FreqFb_Toggle = nullptr;
    QWidget* AddFeatRow3Col1Widget = nullptr;
    PyLabel* ILEDCurrLabel = nullptr;
    PyCombobox* ILEDCurrCbox = nullptr;
    PyLabel* ADCSelectLabel = nullptr;
    PyCombobox* ADCSelectCbox = nullptr;
    PyLabel* ADCValueLabel = nullptr;
    PyLabel* ADCValueReadValueLabel = nullptr;
    QWidget* AddFeatRow3Col2Widget = nullptr;
    PyLabel* IL_DC_ENLabel = nullptr;
    PyToggle* IL_DC_ENToggle = nullptr;
    PyLabel* InputDCLabel = nullptr;
    PyCombobox* InputDCCbox = nullptr;

    // ---- page 4, Battery Low Configuration ----
    QWidget* BattLowFrame = nullptr;
    PyLabel* V_VB_LO_Label = nullptr;
    PyCombobox* V_VB_LO_Cbox = nullptr;
    PyLabel* LowBattFlashCurrLabel = nullptr;
    PyLabel* VBATValue = nullptr;
    PyCombobox* VBATValueCbox = nullptr;
    PyLabel* VBAT_Window_Label = nullptr;
    PyCombobox* VBAT_Window_Cbox = nullptr;

    // ---- page 5, Output Control ----
    QWidget* OutputControlFrame = nullptr;
    PyLabel* DCLabel = nullptr;
    PyLabel* Strobe_Label = nullptr;
    PyToggle* StrobeToggle = nullptr;
    PyLabel* StrobeDurationLabel = nullptr;
    PySlider* StrobeDurationSlider = nullptr;
    PyLabel* StrobeDurationValue = nullptr;
    PyLabel* Gpio_Label = nullptr;
    PyToggle* Gpio1Toggle = nullptr;
    QWidget* OutputControlRight710Widget = nullptr;
    PyLabel* TxMask1_Label = nullptr;
    PyToggle* TxMask1Toggle = nullptr;
    PyLabel* TxMask2_Label = nullptr;
    PyToggle* TxMask2Toggle = nullptr;
    QWidget* OutputControlRightWidget = nullptr;
    PyLabel* PwmLabel = nullptr;
    PyLabel* Strobe2_Label = nullptr;
    PyToggle* Strobe2Toggle = nullptr;
    PyLabel* PwmStrobeFreqLabel = nullptr;
    PySlider* PwmStrobeFreqSlider = nullptr;
    PyLabel* PwmStrobeFreqValue = nullptr;
    PyLabel* PwmStrobeDutyCycleLabel = nullptr;
    PySlider* PwmStrobeDutyCycleSlider = nullptr;
    PyLabel* PwmStrobeDutyCycleValue = nullptr;
    PyLabel* Gpio2_Label = nullptr;
    PyToggle* Gpio2Toggle = nullptr;
    PyLabel* PwmGpioFreqLabel = nullptr;
    PySlider* PwmGpioFreqSlider = nullptr;
    PyLabel* PwmGpioFreqValue = nullptr;
    PyLabel* PwmGpioDutyCycleLabel = nullptr;
    PySlider* PwmGpioDutyCycleSlider = nullptr;
    PyLabel* PwmGpioDutyCycleValue = nullptr;

    // ---- LED-enable frame ----
    PyToggle* Single_Dual_Toggle = nullptr;
    PyLabel* LED1_Label = nullptr;
    PyToggle* LED1_Toggle = nullptr;
    PyLabel* LED2_Label = nullptr;
    PyToggle* LED2_Toggle = nullptr;

    // ---- page 6, Registers (Registers.cpp, RegistersPage.cpp) ----
    PyTextPushGroupButton* RegistersButton = nullptr;
    RegistersPage* RegistersFrame = nullptr;
    RestoreBar* Restore_Bar = nullptr;
    PyTextPushButton* SaveLogBtn = nullptr;
    PyCombobox* LogFilterCbox = nullptr;  // which levels the log shows (LogFilter.cpp)
    void build_registers_page();
    void build_log_filter();
    // Writes the log view's lines as plain text; false when the file cannot be written.
    bool save_log(const QString& path);
    // ---- Session script (SessionRecording.cpp): every request the user sent since the chip was
    // identified, polls and reads left out; "Save session as script…" beside Save log… writes it ----
    SessionScript Session_Script;
    PyTextPushButton* SaveSessionBtn = nullptr;
    void build_session_script();
    void start_session_script(const ChipMap& chip);
    // Writes the script; false when the file cannot be written.
    bool save_session_script(const QString& path);
    void update_session_button();

    // ---- About box (About.cpp): F1 or a click on the product logo shows it ----
    AboutDialog* About_Dialog = nullptr;
    QShortcut* AboutShortcut = nullptr;
    void build_about();
    void show_about();
    // ---- Reconnect (Reconnect.cpp): after a lost board, the same board connected again by
    // itself when it comes back, while the logs frame's switch says so ----
    QSettings* Settings = nullptr;
    QCheckBox* ReconnectToggle = nullptr;
    QTimer* reconnect_timer = nullptr;
    QString connected_serial;  // the connected board's USB serial number, when it has one
    QString lost_port;         // the lost board's port while it is waited for
    QString lost_serial;
    void build_reconnect();
    void remember_connected_board(const QString& port);
    void watch_for_lost_board(const QString& port);
    void stop_reconnect_watch();
    QString lost_board_port() const;
    void look_for_lost_board();
    // Opens `port`, asks the device ID and starts the workers: the dialog's Confirm and a reconnect.
    void open_connection(const QString& port);

    // "Ask the board": the board software's version, with the chip, in the About box and the log.
    BoardVersionQuery* Version_Query = nullptr;
    void show_board_in_about();
    void ask_board_version();
    void board_version_answered(const QString& version);

    // ---- Timeline (Timeline.cpp): recorded from start-up; its window opens on the logs
    // frame's "Timeline" button or Ctrl+T, is created at its first showing and stays usable
    // while no chip is connected ----
    TimelineModel* Timeline_Model = nullptr;
    TimelineWindow* Timeline_Window = nullptr;
    PyTextPushButton* TimelineBtn = nullptr;
    QShortcut* TimelineShortcut = nullptr;
    void build_timeline();
    void show_timeline();
    // What the output-control handlers and the fault latch tell it.
    void timeline_pwm(bool strobe_line, bool on);
    void timeline_sw_flash(int ms);
    void timeline_faults_cleared(bool new_connection);

    // ---- Keyboard (Keyboard.cpp): the focus ring, Tab order, typed slider values, shortcuts ----
    QShortcut* QuitShortcut = nullptr;
    QShortcut* SaveShortcut = nullptr;
    QShortcut* LoadShortcut = nullptr;
    // One per slider whose value label takes a typed value.
    QList<ValueEntry*> Value_Entries;
    void build_keyboard();
    // The keys that close the timeline's window.
    static QList<QKeySequence> timeline_close_keys();
    void ask_to_exit();
    void save_snapshot_from_keyboard();
    void load_snapshot_from_keyboard();

    // Shared by every slider handler of the FLZ710 and FLZ720: the shown text and the field
    // change only when the list entry under the new position differs from what the label shows.
    // Returns true when the register must be written.
    bool applySliderStep(int position, const QStringList& list, QLabel* value_label, int& field);

signals:
    void connectionInterrupted();
    void dataReceived(const FP_Record& data);
    void cont_read_710_signal();
    void cont_read_720_signal();

public slots:
    // Connection and identification.
    void configure_uart();
    void dialog_accepted();
    void check_connected();
    void check_devID();
    void reset_ui_status();
    void display_connection_error();

    // Read-back loop and fault display.
    void run_data_read();
    void process_data(const FP_Record& data);
    void check_faults();
    void flz720_check_rbk();
    void set_ADC_from_read();
    void set_LOBAT_from_read();
    void set_LOBAT2_from_read();
    void clear_flz_faults();
    // Each fault lamp's caption names the identified chip's fault bit; a bit whose meaning
    // follows its pin's role names it in the lamp's tool tip too.
    void name_fault_lamps();

    // FLZ715.
    void set_output_mode(int index);
    void set_ipc(int index);
    void set_strobe_sens(bool state);
    void set_torch_mode(bool state);
    void set_output_en(bool state);
    void set_offset(int index);
    void set_flash_tmr(int index);
    void set_flash_curr(int index);
    void set_alc(int index);
    void set_tx_mask(bool state);
    void set_strobe(bool state);
    void read_faults();

    // FLZ710.
    void flz710_set_output_mode(int id);
    void flz710_set_inductor_peak_curr(int index);
    void flz710_set_strobe_sensitivity(bool state);
    void flz710_set_strobe_mode(bool state);
    void flz710_set_frequency_foldback(bool state);
    void flz710_set_output_en(bool state);
    void flz710_set_gpio1_conf(int index);
    void flz710_set_gpio2_conf(int index);
    void flz710_set_flash_timer(int position);
    void flz710_set_flash_curr(int position);
    void flz710_set_tor_asst_curr(int position);
    void flz710_set_txmask1_fb_curr(int position);
    void flz710_set_txmask2_fb_curr(int position);
    void flz710_set_strobe_polarity(bool state);
    void flz710_set_dynamic_ovp(bool state);
    void flz710_set_switching_freq(bool state);
    void flz710_set_dc_current_limit(bool state);
    void flz710_set_indicator_led_curr(int index);
    void flz710_set_input_dc_curr_limit_setting_led_curr(int index);
    void flz710_set_adc_select(int index);
    void flz710_set_lobat_cl_soft(bool state);
    void flz710_set_lobat_vdd_level(int index);
    void flz710_read_faults();
    void flz710_read_ad_adc();
    void flz710_read_lobat();

    // FLZ720.
    void flz720_set_led_mod(int id);
    void flz720_set_il_peak(int index);
    void flz720_set_str_lv(bool state);
    void flz720_set_str_mod(bool state);
    void flz720_set_str_pol(bool state);
    void flz720_set_led_sd(int index);
    void flz720_set_io_cfg(int index);
    void flz720_set_fl_tim(int position);
    void flz720_set_cl_soft(bool state);
    void flz720_set_dyn_ovp(bool state);
    void flz720_set_sw_lo(bool state);
    void flz720_set_freq_fb(bool state);
    void flz720_set_il_dc(int index);
    void flz720_set_il_dc_en(bool state);
    void flz720_set_v_batt_window(int index);
    void flz720_set_v_vb_lo(int index);
    void flz720_set_i_vb_lo(int index);
    void flz720_set_i_fl1(int position);
    void flz720_set_i_tx1(int position);
    void flz720_set_i_tor1(int position);
    void flz720_set_i_fl2(int position);
    void flz720_set_i_tx2(int position);
    void flz720_set_i_tor2(int position);
    void flz720_set_led1_en(bool state);
    void flz720_set_led2_en(bool state);
    void flz720_read_faults();
    void flz720_read_led1_rbck();
    void flz720_read_led2_rbck();

    // Output control.
    void set_strobe_duration(int position);
    void set_strobe_en(bool state);
    void toggle_strobe_btn();
    void set_torch_en(bool state);
    void set_txmask_en(bool state);
    void set_pwm_strobe_freq(int value);
    void set_pwm_strobe_duty_cycle(int value);
    void set_pwm_gpio_freq(int value);
    void set_pwm_gpio_duty_cycle(int value);
    void set_pwm_strobe(bool on);
    void set_pwm_gpio(bool on);
    // The control lines and the PWM the console switched on go off, each with one frame when
    // `send` (the port still open), and the page shows them off without running a handler.
    void switch_outputs_off(bool send);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Construction, by concern.
    void build_value_lists();
    void build_header();
    void build_frames();
    void build_pages();
    void build_output_configuration_page();
    void build_gpio_vref_page();
    void build_current_page();
    void build_additional_features_page();
    void build_battery_low_page();
    void build_output_control_page();
    void build_led_enable_frame();
    void build_fault_frame();
    void build_logs_frame();
    void build_switch_bar();
    void wire_signals();
    void track_page_controls();
    // One build step: the reconfiguration, then the names and the layout that follow from it.
    void apply_chip(const ChipConfiguration& chip);
    // Sizes the window to its body's natural size (plus what the user added to the size it was
    // last given), bounded by the screen's free area; shown, it stays on the screen.
    void fit_to_body();
    // Redoes the body's layouts now, inner ones first, so that their size hints are current.
    void activate_layouts();
    // The padding above the grid gives way only while the body's usual pages lack room: a page
    // that asks for more (the Registers page's dozen rows) takes it below and moves nothing above.
    void update_top_padding();
    // Moves the window as far as it must for its frame to lie inside `area`.
    void keep_on_screen(const QRect& area);
    // Gives every control the caption of its row or column as its accessible name.
    void update_accessible_names();
    // Tab visits the controls as they read: the header, the switch bar, the page, the LED-enable
    // frame, the fault frame and the logs frame, each from its top left.
    void order_tab_stops();

    // The software-strobe flash: the flash timer's text picks the interval.
    void start_flash_timer(const QStringList& chip_flash_timer_list);

    // The workers' bodies, on pool threads: they touch no widget and no register-model operation.
    void Read_Data(std::uint64_t generation, const std::atomic<bool>& stop);
    void Cont_Read(std::uint64_t generation);
    // What the polling workers see; written on the GUI thread only.
    void publish_worker_view();
    // Retires the running workers: they end at their next look and report nothing more.
    void retire_workers();
    // Retires them and waits until they have ended.
    void stop_workers();
    // A fault bit's name (the register table's text), for the role its pin has on the page.
    const char* fault_bit_name(const ChipMap& chip, const FieldLayout& field);
    // The lamps' names for `chip`; each lamp's own name where it has no fault bit or no chip is known.
    void name_fault_lamps_of(const ChipMap* chip);
    // One WARNING line for each fault bit of the chip that answered that set or cleared since
    // its last fault answer.
    void log_fault_changes(int response);
    // A new connection starts with no latched fault and every lamp off.
    void forget_faults();
    // Opens `port` (SYS_MOD_Open) while the window keeps handling events, the port dialog saying
    // that it connects; returns what the open returned.
    bool open_port_responsively(const QString& port);
    // Why a connection did not come about, in the log view.
    void log_line(const QString& level, const QString& text);
    // The same, after the lines of the register requests already made.
    void log_after_requests(const QString& level, const QString& text);
    void report_failed_open(const QString& port);
    void report_silent_board();
    void report_unknown_device_id(int devid);

    std::unique_ptr<PollingWorkers> workers;
    // Each chip's fault register as last logged; a new connection starts with none set.
    std::map<const ChipMap*, int> logged_faults;
    // The window's size as the last fit left it.
    QSize fitted_size;
    QSpacerItem* TopPadding = nullptr;
    // How much taller the body is while the Registers page shows than behind the other pages.
    int registers_extra_height = 0;
};
