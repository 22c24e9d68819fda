/*
 * Defines the register tables. For each chip there is a layout of every register byte, giving each
 * field its bits, allowed values, meaning, value texts and fault name, alongside the read
 * requests, control lines and PWM commands. After these come the table of answers that get decoded
 * and the list of chips. All of it is constexpr, so the tables are ready before any static code
 * runs, and the FIELD macros make a field whose RegisterValues member does not exist fail to
 * compile. The functions at the end walk these tables: pack builds the byte a load sends,
 * fault_register and fault_field find a chip's fault bits, and register_of and place_of find where
 * a model member lives.
 */
#include "RegisterLayouts.h"

#include <stdexcept>
#include <string>

namespace {
using R = RegisterValues;
constexpr FieldUse WRITTEN = FieldUse::Written;
constexpr FieldUse DECODED = FieldUse::Decoded;
// RegisterCatalog reads an allowed mask of 0 as no restriction, so ANY lets every value of the
// field's width through.
constexpr std::uint64_t ANY = 0;  // every value the bits hold

// Fills in the name, allowed mask and meaning on a layout that field() or bit() built.
constexpr FieldLayout named(FieldLayout f, const char* name, std::uint64_t allowed, const char* meaning)
{
    f.name = name;
    f.allowed = allowed;
    f.meaning = meaning;
    return f;
}
// What the chip measures or reports: kept in snapshots, never restored or compared as a setting.
constexpr FieldLayout reading(FieldLayout f)
{
    f.kind = FieldKind::Reading;
    return f;
}
// A fault bit, by the name every display of faults gives it.
constexpr FieldLayout fault(FieldLayout f, const char* name)
{
    // As a Reading, a fault bit is neither writable nor a kept setting in RegisterCatalog, even in
    // a register that is loaded.
    f.kind = FieldKind::Reading;
    f.fault = name;
    return f;
}
// A fault bit that means `role_name` while the pin's role field holds `value`.
constexpr FieldLayout fault_by_role(FieldLayout f, const char* name, int R::*role, int value, const char* role_name)
{
    // fault_name gives role_fault instead of name while the model's role member equals value: the
    // FLZ710 FL_IO2 bit reads "ILED" while FLZ710_VRTIM_IO2_CFG is 1, and "TXMASK2" otherwise.
    f = fault(f, name);
    f.role = role;
    f.role_value = value;
    f.role_fault = role_name;
    return f;
}
// Field NAME of register REG is the member REG_NAME: spelled once, the name cannot drift from it.
#define FIELD(REG, NAME, hi, lo, allowed, meaning) named(field(&R::REG##_##NAME, hi, lo), #NAME, allowed, meaning)
#define BIT(REG, NAME, pos, meaning) named(bit(&R::REG##_##NAME, pos), #NAME, ANY, meaning)
// BIT_AS sets the field's use: Written bits are packed but not reported by a read, and Decoded
// bits are left out of pack and count as readings.
#define BIT_AS(REG, NAME, pos, use, meaning) named(bit(&R::REG##_##NAME, pos, use), #NAME, ANY, meaning)

// What the values read as, in the window's own words and units.
constexpr FieldLayout shown_as(FieldLayout f, const ValueTexts& texts)
{
    // Only the address of texts is kept, so every ValueTexts handed in is a namespace-scope
    // constant that lasts as long as the layouts.
    f.texts = &texts;
    return f;
}

namespace Texts {
constexpr const char* IPCL_715[] = {"1.25A", "1.5A", "1.75A", "2.0A"};
// Entry k stands for code k whatever its text, so these references are not in rising order: code 2
// reads "4.0V" and code 3 reads "4.9V".
constexpr const char* VREF_715[] = {"4.3V", "4.6V", "4.0V", "4.9V"};
constexpr const char* MODE_715[] = {"Standby", "Assist Light", "Flash"};
// Paired entry by entry with MODE_715, so code 1 has no text; it is also the value the OUTMOD MOD
// field's allowed mask leaves out.
constexpr int MODE_715_CODES[] = {0, 2, 3};
constexpr ValueTexts FLZ715_IPCL = value_names(IPCL_715);
constexpr ValueTexts FLZ715_VREF = value_names(VREF_715);
constexpr ValueTexts FLZ715_MODE = coded_value_names(MODE_715, MODE_715_CODES);
// A series is given as count, first, step and unit. Code k of this timer is 100 + 50k ms, so code
// 15 reads "850ms". The FLZ715 flash currents run from 200 to 500 mA and its torch currents from
// 20 to 160 mA.
constexpr ValueTexts FLZ715_TIMER = value_series(16, 100, 50, "ms");
constexpr ValueTexts FLZ715_FLASH = value_series(16, 200, 20, "mA");
constexpr ValueTexts FLZ715_TORCH = value_series(8, 20, 20, "mA");

constexpr const char* IL_PEAK_710[] = {"1.75A", "2.25A", "2.75A", "3.0A"};
constexpr const char* IO1_710[] = {"High Z", "Torch", "TxMask1"};
constexpr const char* IO2_710[] = {"High Z", "Indicator LED", "TxMask2", "Analog Input"};
constexpr const char* ILED_710[] = {"2.75mA", "5.5mA", "8.25mA", "11mA"};
constexpr const char* IL_DC_710[] = {"1.5A", "1.75A", "2.0A", "2.25A"};
constexpr const char* ADC_710[] = {"Disabled", "LED Vf", "Die Temp", "Ext. Voltage"};
// Code 0 disables low-battery detection; codes 1 to 7 are thresholds 50 mV apart.
constexpr const char* VDD_LEVELS[] = {"Disabled", "3.3V", "3.35V", "3.4V", "3.45V", "3.5V", "3.55V", "3.6V"};
constexpr ValueTexts FLZ710_IL_PEAK = value_names(IL_PEAK_710);
constexpr ValueTexts FLZ710_IO1 = value_names(IO1_710);
constexpr ValueTexts FLZ710_IO2 = value_names(IO2_710);
constexpr ValueTexts FLZ710_ILED = value_names(ILED_710);
constexpr ValueTexts FLZ710_IL_DC = value_names(IL_DC_710);
constexpr ValueTexts FLZ710_ADC = value_names(ADC_710);
constexpr ValueTexts LOW_BATTERY_LEVEL = value_names(VDD_LEVELS);  // the FLZ710's and the FLZ720's
// Code 15 gives 100 + 15 * 100 = 1600 ms, the longest flash time on both chips.
constexpr ValueTexts FLASH_TIMER = value_series(16, 100, 100, "ms");  // the FLZ710's and the FLZ720's
// The twenty-five entries, 300 to 1500 mA, match the I_FL field's allowed 0 to 24; codes 25 to 31
// fit its five bits but have no text.
constexpr ValueTexts FLZ710_FLASH = value_series(25, 300, 50, "mA");
constexpr ValueTexts FLZ710_TORCH = value_series(8, 25, 25, "mA");
// One table serves both FLZ710 TxMask currents, 100 to 850 mA; the low-battery current after it
// runs from 300 to 1050 mA.
constexpr ValueTexts FLZ710_TXMASK = value_series(16, 100, 50, "mA");
constexpr ValueTexts FLZ710_LOW_BATTERY_CURRENT = value_series(16, 300, 50, "mA");

constexpr const char* IL_PEAK_720[] = {"2.25A", "2.75A", "3.25A", "3.5A"};
constexpr const char* IO_720[] = {"High Z", "Torch", "TxMask", "Torch (No Filter)"};
constexpr const char* LED_SD_720[] = {"ON", "OFF"};
constexpr const char* IL_DC_720[] = {"1.0A", "1.25A", "1.5A", "1.75A", "2.0A", "2.25A", "2.5A", "2.75A"};
// The codes map to 0, 1, 2 and 5 ms, so the step between codes is not even.
constexpr const char* WINDOW_720[] = {"Disabled", "1ms", "2ms", "5ms"};
constexpr ValueTexts FLZ720_IL_PEAK = value_names(IL_PEAK_720);
constexpr ValueTexts FLZ720_IO = value_names(IO_720);
constexpr ValueTexts FLZ720_LED_SD = value_names(LED_SD_720);
constexpr ValueTexts FLZ720_IL_DC = value_names(IL_DC_720);
constexpr ValueTexts FLZ720_WINDOW = value_names(WINDOW_720);
// Steps of 12.5 mA up to the LED's limit.
constexpr ValueTexts FLZ720_FLASH = value_series(64, 0, 12.5, "mA", 750);
// Because of the caps, flash codes 60 to 63 all read "750mA" (61 would be 762.5), and torch codes
// 16 to 31 all read "200mA".
constexpr ValueTexts FLZ720_TORCH = value_series(32, 0, 12.5, "mA", 200);
}  // namespace Texts
}  // namespace

// Layouts, constant-initialised. A register without a log title is never loaded.
namespace RegisterMaps {
namespace Layout {

// ---- FLZ715 ----
constexpr RegisterLayout FLZ715_VRTIM{"FLZ715_MOD_VRTIM", "VRTIM", "Loading VREF and Timer Register: ", &R::VRTIM,
    {shown_as(FIELD(VRTIM, VREF, 5, 4, upto(3),
                    "comparator reference level, index into the FLZ715's four reference voltages"),
              Texts::FLZ715_VREF),
     shown_as(FIELD(VRTIM, TMR, 3, 0, upto(15),
                    "flash timer, index into the FLZ715's sixteen flash times"),
              Texts::FLZ715_TIMER)}};
// Bit 3 has no field, so pack leaves it 0 and the catalog lists nothing there.
constexpr RegisterLayout FLZ715_CURSET{"FLZ715_MOD_CURSET", "CURSET", "Loading Current Set Register: ", &R::CURSET,
    {shown_as(FIELD(CURSET, CUR, 7, 4, upto(15),
                    "flash current, index into the FLZ715's sixteen flash currents"),
              Texts::FLZ715_FLASH),
     shown_as(FIELD(CURSET, TOR_ALC, 2, 0, upto(7),
                    "torch/assist current, index into the FLZ715's eight torch currents"),
              Texts::FLZ715_TORCH)}};
// MOD allows only 0, 2 and 3, so refusal turns down 1 with "allowed: 0, 2, 3".
constexpr RegisterLayout FLZ715_OUTMOD{"FLZ715_MOD_OUTMOD", "OUTMOD", "Loading Output Mode Register: ", &R::OUTMOD,
    {shown_as(FIELD(OUTMOD, IPCL, 7, 6, upto(3),
                    "inductor peak current limit, index into four limits"),
              Texts::FLZ715_IPCL),
     BIT(OUTMOD, SENS, 5, "strobe trigger sensitivity"), BIT(OUTMOD, TOR, 4, "torch enable"),
     BIT(OUTMOD, LED_OUT, 3, "LED output enable"), BIT(OUTMOD, STROBE, 2, "strobe enable"),
     shown_as(FIELD(OUTMOD, MOD, 1, 0, one_of({0, 2, 3}),
                    "output mode: 0 standby, 2 assist light, 3 flash"),
              Texts::FLZ715_MODE)}};
// The load writes only the LED control bit; the answer brings the fault bits.
constexpr RegisterLayout FLZ715_FLT_INF{"FLZ715_MOD_FLT_INF", "FLT_INF", "Loading Fault Information Register: ",
    &R::FLT_INF,
    {fault(BIT_AS(FLT_INF, OV, 7, DECODED, "over-voltage fault"), "OVERVOLTAGE"),
     fault(BIT_AS(FLT_INF, SC, 6, DECODED, "short-circuit fault"), "SHORT CIRCUIT"),
     fault(BIT_AS(FLT_INF, OT, 5, DECODED, "over-temperature fault"), "OVER TEMPERATURE"),
     fault(BIT_AS(FLT_INF, TO, 4, DECODED, "flash time-out"), "TIMEOUT"),
     BIT_AS(FLT_INF, LED, 3, WRITTEN, "control bit written with every load; a read does not report it"),
     fault(BIT_AS(FLT_INF, CL, 1, DECODED, "current-limit fault"), "INDUCTOR PEAK LIMIT")}};
// Only bits 2 and 1 are defined; the rest of the byte packs as 0.
constexpr RegisterLayout FLZ715_INCON{"FLZ715_MOD_INCON", "INCON", "Loading Input Control Register: ", &R::INCON,
    {BIT(INCON, STROBE, 2, "strobe input enable"), BIT(INCON, TX, 1, "TxMask input enable")}};

// ---- FLZ710 ----
constexpr RegisterLayout FLZ710_VRTIM{"FLZ710_MOD_VRTIM", "VRTIM", "Loading VREF and Timer Register: ",
    &R::FLZ710_VRTIM,
    {shown_as(FIELD(FLZ710_VRTIM, IO2_CFG, 7, 6, upto(3),
           "GPIO2 configuration: 0 high impedance, 1 indicator LED, 2 TxMask2 input, 3 analog input"),
              Texts::FLZ710_IO2),
     shown_as(FIELD(FLZ710_VRTIM, IO1_CFG, 5, 4, upto(2),
                    "GPIO1 configuration: 0 high impedance, 1 torch input, 2 TxMask1 input"),
              Texts::FLZ710_IO1),
     shown_as(FIELD(FLZ710_VRTIM, FL_TIM, 3, 0, upto(15),
                    "flash timer, index into sixteen flash times"),
              Texts::FLASH_TIMER)}};
constexpr RegisterLayout FLZ710_CURSET{"FLZ710_MOD_CURSET", "CURSET", "Current Set Register: ", &R::FLZ710_CURSET,
    {shown_as(FIELD(FLZ710_CURSET, I_FL, 7, 3, upto(24),
                    "flash current, index into twenty-five flash currents"),
              Texts::FLZ710_FLASH),
     shown_as(FIELD(FLZ710_CURSET, I_TOR, 2, 0, upto(7),
                    "torch/assist current, index into eight currents"),
              Texts::FLZ710_TORCH)}};
// LED_MOD has no value texts, so field_value_list gives an empty list for it.
constexpr RegisterLayout FLZ710_OUTMOD{"FLZ710_MOD_OUTMOD", "OUTMOD", "Output Mode Register: ", &R::FLZ710_OUTMOD,
    {shown_as(FIELD(FLZ710_OUTMOD, IL_PEAK, 7, 6, upto(3),
                    "inductor peak current limit, index into four limits"),
              Texts::FLZ710_IL_PEAK),
     BIT(FLZ710_OUTMOD, STR_LV, 5, "strobe trigger sensitivity"), BIT(FLZ710_OUTMOD, FREQ_FB, 4, "frequency foldback"),
     BIT(FLZ710_OUTMOD, OUTPUT_EN, 3, "output enable (LED on)"), BIT(FLZ710_OUTMOD, STR_MODE, 2, "strobe mode"),
     FIELD(FLZ710_OUTMOD, LED_MOD, 1, 0, upto(3), "output mode: 0 standby, 1 5 V output, 2 assist light, 3 flash")}};
// This register has no log title, so by the rule above it is not loaded. It is read through
// Read::FLZ710_FLT_INF and decoded as the FLZ710's fault answer.
constexpr RegisterLayout FLZ710_FLT_INF{"FLZ710_MOD_FLT_INF", "FLT_INF", nullptr, &R::FLZ710_FLT_INF,
    {fault(BIT(FLZ710_FLT_INF, FL_OVP, 7, "over-voltage fault"), "OVERVOLTAGE"),
     fault(BIT(FLZ710_FLT_INF, FL_SC, 6, "short-circuit fault"), "SHORT CIRCUIT"),
     fault(BIT(FLZ710_FLT_INF, FL_OT, 5, "over-temperature fault"), "OVER TEMPERATURE"),
     fault(BIT(FLZ710_FLT_INF, FL_TO, 4, "flash time-out"), "TIMEOUT"),
     fault(BIT(FLZ710_FLT_INF, FL_TX1, 3, "TxMask1 flag"), "TXMASK1"),
     fault_by_role(BIT(FLZ710_FLT_INF, FL_IO2, 2, "GPIO2 flag (TxMask2 or indicator LED, after the GPIO2 configuration)"),
                   "TXMASK2", &R::FLZ710_VRTIM_IO2_CFG, 1, "ILED"),
     fault(BIT(FLZ710_FLT_INF, FL_IL, 1, "inductor current-limit flag"), "INDUCTOR PEAK LIMIT"),
     fault(BIT(FLZ710_FLT_INF, FL_IDC, 0, "input DC current-limit flag"), "DC CURRENT LIMIT")}};
// Both halves share one text table, so a byte of 0x35 holds I_TX2 code 3 (250 mA) and I_TX1 code 5
// (350 mA).
constexpr RegisterLayout FLZ710_INCON{"FLZ710_MOD_INCON", "INCON", "Input Control Register: ", &R::FLZ710_INCON,
    {shown_as(FIELD(FLZ710_INCON, I_TX2, 7, 4, upto(15),
                    "flash current while TxMask2 is active, index into sixteen currents"),
              Texts::FLZ710_TXMASK),
     shown_as(FIELD(FLZ710_INCON, I_TX1, 3, 0, upto(15),
                    "flash current while TxMask1 is active, same table"),
              Texts::FLZ710_TXMASK)}};
constexpr RegisterLayout FLZ710_AD_MOD{"FLZ710_MOD_AD_MOD", "AD_MOD", "Additional Mode Register, AD_MOD: ",
    &R::FLZ710_AD_MOD,
    {BIT(FLZ710_AD_MOD, DYN_OVP, 7, "dynamic over-voltage protection"),
     BIT(FLZ710_AD_MOD, SW_LO, 6, "switching frequency selection"), BIT(FLZ710_AD_MOD, STR_POL, 5, "strobe polarity"),
     shown_as(FIELD(FLZ710_AD_MOD, I_ILED, 4, 3, upto(3),
                    "indicator LED current, index into four currents"),
              Texts::FLZ710_ILED),
     shown_as(FIELD(FLZ710_AD_MOD, IL_DC, 2, 1, upto(3),
                    "input DC current limit, index into four limits"),
              Texts::FLZ710_IL_DC),
     BIT(FLZ710_AD_MOD, IL_DC_EN, 0, "input DC current limit enable")}};
// The load sends back the flag and result of the last answer with the chosen source.
constexpr RegisterLayout FLZ710_AD_ADC{"FLZ710_MOD_AD_ADC", "AD_ADC", "Additional Mode Register, ADC: ",
    &R::FLZ710_AD_ADC,
    {reading(BIT(FLZ710_AD_ADC, FL_VB_LO, 6, "low-battery flag, set by the chip")),
     reading(FIELD(FLZ710_AD_ADC, ADC_VAL, 5, 2, upto(15), "ADC result, set by the chip")),
     shown_as(FIELD(FLZ710_AD_ADC, ADC_EN, 1, 0, upto(3),
           "ADC source: 0 disabled, 1 LED forward voltage, 2 die temperature, 3 external voltage"),
              Texts::FLZ710_ADC)}};
// I_VB_LO is what the chip reports: the window only shows it.
constexpr RegisterLayout FLZ710_LOBAT_EN{"FLZ710_MOD_LOBAT_EN", "LOBAT_EN", "Battery Low Mode Register: ",
    &R::FLZ710_LOBAT_EN,
    {BIT(FLZ710_LOBAT_EN, CL_SOFT, 7, "soft inductor peak current limit"),
     reading(shown_as(FIELD(FLZ710_LOBAT_EN, I_VB_LO, 6, 3, upto(15),
                            "flash current at low battery, index into sixteen currents"),
                      Texts::FLZ710_LOW_BATTERY_CURRENT)),
     shown_as(FIELD(FLZ710_LOBAT_EN, V_VB_LO, 2, 0, upto(7),
                    "low-battery threshold, index into eight levels (0 disabled)"),
              Texts::LOW_BATTERY_LEVEL)}};

// ---- FLZ720 ----
constexpr RegisterLayout FLZ720_OUTMOD{"FLZ720_MOD_OUTMOD", "OUTMOD", "Output Mode Register: ", &R::FLZ720_OUTMOD,
    {shown_as(FIELD(FLZ720_OUTMOD, IL_PEAK, 7, 6, upto(3),
                    "inductor peak current limit, index into four limits"),
              Texts::FLZ720_IL_PEAK),
     BIT(FLZ720_OUTMOD, STR_LV, 5, "strobe trigger (level or edge)"), BIT(FLZ720_OUTMOD, STR_MOD, 4, "strobe mode"),
     BIT(FLZ720_OUTMOD, STR_POL, 3, "strobe polarity"),
     FIELD(FLZ720_OUTMOD, LED_MOD, 2, 0, upto(6),
           "output mode: 0 standby, 1 5 V output, 2 assist light, 3 flash, 4 independent trigger with time-out, "
           "5 independent trigger without time-out, 6 5 V output with torch")}};
// LED_SD is a single bit with value texts, so its value list has two entries.
constexpr RegisterLayout FLZ720_GPTIM{"FLZ720_MOD_GPTIM", "GPTIM", "GPIO and Timer Register: ", &R::FLZ720_GPTIM,
    {shown_as(BIT(FLZ720_GPTIM, LED_SD, 7, "LED shut-down input: 0 shown as on, 1 as off"), Texts::FLZ720_LED_SD),
     BIT(FLZ720_GPTIM, TEST_SR, 6, "TEST_SR bit; the console keeps it at 1"),
     shown_as(FIELD(FLZ720_GPTIM, IO_CFG, 5, 4, upto(3),
           "GPIO1 configuration: 0 high impedance, 1 torch input, 2 TxMask input, 3 torch input without filter"),
              Texts::FLZ720_IO),
     shown_as(FIELD(FLZ720_GPTIM, FL_TIM, 3, 0, upto(15),
                    "flash timer, index into sixteen flash times"),
              Texts::FLASH_TIMER)}};
constexpr RegisterLayout FLZ720_AD_MOD{"FLZ720_MOD_AD_MOD", "AD_MOD", "Additional Features Register: ",
    &R::FLZ720_AD_MOD,
    {BIT(FLZ720_AD_MOD, CL_SOFT, 7, "soft inductor peak current limit"),
     BIT(FLZ720_AD_MOD, DYN_OVP, 6, "dynamic over-voltage protection"),
     BIT(FLZ720_AD_MOD, SW_LO, 5, "switching frequency selection"), BIT(FLZ720_AD_MOD, FREQ_FB, 4, "frequency foldback"),
     shown_as(FIELD(FLZ720_AD_MOD, IL_DC, 3, 1, upto(7),
                    "input DC current limit, index into eight limits"),
              Texts::FLZ720_IL_DC),
     BIT(FLZ720_AD_MOD, IL_DC_EN, 0, "input DC current limit enable")}};
// Bits 7 to 5 carry no field, so a load packs them as 0.
constexpr RegisterLayout FLZ720_LOBAT_EN{"FLZ720_MOD_LOBAT_EN", "LOBAT_EN", "Low Battery Mode Enable Register: ",
    &R::FLZ720_LOBAT_EN,
    {shown_as(FIELD(FLZ720_LOBAT_EN, V_BATT_WINDOW, 4, 3, upto(3),
                    "low-battery detection window: 0 disabled, 1 1 ms, 2 2 ms, 3 5 ms"),
              Texts::FLZ720_WINDOW),
     shown_as(FIELD(FLZ720_LOBAT_EN, V_VB_LO, 2, 0, upto(7),
                    "low-battery threshold, index into eight levels (0 disabled)"),
              Texts::LOW_BATTERY_LEVEL)}};
// I_VB_LO uses all six bits with the 64-entry flash table, so every code up to 63 is allowed;
// codes 60 and above read as 750 mA.
constexpr RegisterLayout FLZ720_LOBAT_CUR{"FLZ720_MOD_LOBAT_CUR", "LOBAT_CUR", "Low Battery Mode Current Register: ",
    &R::FLZ720_LOBAT_CUR,
    {shown_as(FIELD(FLZ720_LOBAT_CUR, I_VB_LO, 5, 0, upto(63),
                    "flash current at low battery, index into sixty-four currents"),
              Texts::FLZ720_FLASH)}};
// The flash and TxMask currents of both LEDs share the one 64-entry table.
constexpr RegisterLayout FLZ720_LED1_FL{"FLZ720_MOD_LED1_FL", "LED1_FL", "LED1 Flash Current Register: ",
    &R::FLZ720_LED1_FL, {shown_as(FIELD(FLZ720_LED1_FL, I_FL1, 5, 0, upto(63),
                                        "LED1 flash current, index into sixty-four currents"),
                                  Texts::FLZ720_FLASH)}};
constexpr RegisterLayout FLZ720_LED1_TX{"FLZ720_MOD_LED1_TX", "LED1_TX", "LED1 TxMASK Current Register: ",
    &R::FLZ720_LED1_TX, {shown_as(FIELD(FLZ720_LED1_TX, I_TX1, 5, 0, upto(63),
                                        "LED1 current while TxMask is active, same table"),
                                  Texts::FLZ720_FLASH)}};
// The torch fields are five bits wide, matching the 32-entry torch table.
constexpr RegisterLayout FLZ720_LED1_TA{"FLZ720_MOD_LED1_TA", "LED1_TA", "LED1 Torch/Assist Current Register: ",
    &R::FLZ720_LED1_TA,
    {shown_as(FIELD(FLZ720_LED1_TA, I_TOR1, 4, 0, upto(31),
                    "LED1 torch/assist current, index into thirty-two currents"),
              Texts::FLZ720_TORCH)}};
constexpr RegisterLayout FLZ720_LED2_FL{"FLZ720_MOD_LED2_FL", "LED2_FL", "LED2 Flash Current Register: ",
    &R::FLZ720_LED2_FL, {shown_as(FIELD(FLZ720_LED2_FL, I_FL2, 5, 0, upto(63),
                                        "LED2 flash current, index into sixty-four currents"),
                                  Texts::FLZ720_FLASH)}};
constexpr RegisterLayout FLZ720_LED2_TX{"FLZ720_MOD_LED2_TX", "LED2_TX", "LED2 TxMASK Current Register: ",
    &R::FLZ720_LED2_TX, {shown_as(FIELD(FLZ720_LED2_TX, I_TX2, 5, 0, upto(63),
                                        "LED2 current while TxMask is active, same table"),
                                  Texts::FLZ720_FLASH)}};
constexpr RegisterLayout FLZ720_LED2_TA{"FLZ720_MOD_LED2_TA", "LED2_TA", "LED2 Torch/Assist Current Register: ",
    &R::FLZ720_LED2_TA,
    {shown_as(FIELD(FLZ720_LED2_TA, I_TOR2, 4, 0, upto(31),
                    "LED2 torch/assist current, index into thirty-two currents"),
              Texts::FLZ720_TORCH)}};
// Written by its load, but what it holds are the chip's fault flags.
constexpr RegisterLayout FLZ720_FLT_INF{"FLZ720_MOD_FLT_INF", "FLT_INF", "Fault Information Register: ",
    &R::FLZ720_FLT_INF,
    {fault(BIT(FLZ720_FLT_INF, FL_OVP, 7, "over-voltage fault"), "OVERVOLTAGE"),
     fault(BIT(FLZ720_FLT_INF, FL_SC, 6, "short-circuit fault"), "SHORT CIRCUIT"),
     fault(BIT(FLZ720_FLT_INF, FL_OT, 5, "over-temperature fault"), "OVER TEMPERATURE"),
     fault(BIT(FLZ720_FLT_INF, FL_TO, 4, "flash time-out"), "TIMEOUT"),
     fault(BIT(FLZ720_FLT_INF, FL_TX, 3, "TxMask flag"), "TXMASK"),
     fault(BIT(FLZ720_FLT_INF, FL_VB_LO, 2, "low-battery flag"), "LOW BATTERY"),
     fault(BIT(FLZ720_FLT_INF, FL_IL, 1, "inductor current-limit flag"), "INDUCTOR PEAK LIMIT"),
     fault(BIT(FLZ720_FLT_INF, FL_IDC, 0, "input DC current-limit flag"), "DC CURRENT LIMIT")}};
// A reading with no log title: it is not loaded, only read and decoded as a Led_Readback answer.
constexpr RegisterLayout FLZ720_LED1_RBCK{"FLZ720_MOD_LED1_RBCK", "LED1_RBCK", nullptr, &R::FLZ720_LED1_RBCK,
    {reading(FIELD(FLZ720_LED1_RBCK, FL_I_FL1, 5, 0, ANY, "LED1 flash current read back from the chip"))}};
constexpr RegisterLayout FLZ720_LED2_RBCK{"FLZ720_MOD_LED2_RBCK", "LED2_RBCK", nullptr, &R::FLZ720_LED2_RBCK,
    {reading(FIELD(FLZ720_LED2_RBCK, FL_I_FL2, 5, 0, ANY, "LED2 flash current read back from the chip"))}};
// No colon in this title: the byte follows the last letter directly.
constexpr RegisterLayout FLZ720_LED_EN{"FLZ720_MOD_LED_EN", "LED_EN", "LED Enable Mode Register", &R::FLZ720_LED_EN,
    {BIT(FLZ720_LED_EN, LED2_EN, 1, "LED2 enable"), BIT(FLZ720_LED_EN, LED1_EN, 0, "LED1 enable")}};

// No fields and no log title; it serves only as the layout of the DEVID answer in
// DECODED_RESPONSES.
constexpr RegisterLayout DEVID{"FLZ7XX_MOD_DEVID", "DEVID", nullptr, &R::DEVID, {}};

}  // namespace Layout

namespace Read {
// Each request holds the command to send and three log texts: one before the read, one after
// success and one after failure.
constexpr ReadRequest DEVID{"FLZ7XX_MOD_DEVID", "Getting DEVID...", "DEVID is Read", "Reading Register DEVID failed.."};

constexpr ReadRequest VRTIM{"FLZ715_MOD_VRTIM", "Reading VRTIM", "VRTIM is Read", "Reading Register VRTIM failed.."};
constexpr ReadRequest CURSET{"FLZ715_MOD_CURSET", "Reading CURSET", "CURSET is Read",
                              "Reading Register CURSET failed.."};
constexpr ReadRequest OUTMOD{"FLZ715_MOD_OUTMOD", "Reading OUTMOD", "OUTMOD is Read",
                              "Reading Register OUTMOD failed.."};
constexpr ReadRequest FLT_INF{"FLZ715_MOD_FLT_INF", "Reading Fault Information Register", "FLT_INF is Read",
                               "Reading Register FLT_INF failed.."};
constexpr ReadRequest INCON{"FLZ715_MOD_INCON", "Reading INCON", "INCON is Read", "Reading Register INCON failed.."};

constexpr ReadRequest FLZ710_FLT_INF{"FLZ710_MOD_FLT_INF", "Reading Fault Information Register", "FLT_INF is Read",
                                      "Reading Register FLT_INF failed.."};
// These two name the register by its address on the chip.
constexpr ReadRequest FLZ710_AD_ADC{"FLZ710_MOD_AD_ADC", "Reading Additional Mode Register, ADC", "0x08 is Read",
                                     "Reading Register 0x08 failed.."};
constexpr ReadRequest FLZ710_LOBAT_EN{"FLZ710_MOD_LOBAT_EN", "Reading Battery Low Mode Register", "0x09 is Read",
                                       "Reading Register 0x09 failed.."};

constexpr ReadRequest FLZ720_FLT_INF{"FLZ720_MOD_FLT_INF", "Reading Fault Information Register", "FLT_INF is Read",
                                      "Reading Register FLT_INF failed.."};
constexpr ReadRequest FLZ720_LED1_RBCK{"FLZ720_MOD_LED1_RBCK", "Reading LED1 Flash Current Fault Readback Register",
                                        "LED1_RBCK is Read", "Reading Register LED1_RBCK failed.."};
constexpr ReadRequest FLZ720_LED2_RBCK{"FLZ720_MOD_LED2_RBCK", "Reading LED2 Flash Current Fault Readback Register",
                                        "LED2_RBCK is Read", "Reading Register LED2_RBCK failed.."};
// It sends FLZ720_MOD_LOBAT_CUR, so its answer is FLZ720_MOD_LOBAT_CUR_RSP, which
// DECODED_RESPONSES decodes with the LOBAT_CUR layout.
constexpr ReadRequest FLZ720_LOBAT_EN{"FLZ720_MOD_LOBAT_CUR", "Reading Battery Low Mode Register",
                                       "Low Battery Mode Current Register is Read",
                                       "Reading Low Battery Mode Current Register failed.."};
}  // namespace Read

namespace Line {
// The torch level travels under the code named TXMASK, the TxMask level under TXMASK2.
constexpr ControlLine TORCH{"FLZ7XX_MOD_CMD_TXMASK", "Loading TORCH: ", "TORCH", &R::TORCH};
// STROBE sends its own code, unlike the crossed TORCH and TXMASK lines.
constexpr ControlLine STROBE{"FLZ7XX_MOD_CMD_STROBE", "Loading STROBE: ", "STROBE", &R::STROBE};
constexpr ControlLine TXMASK{"FLZ7XX_MOD_CMD_TXMASK2", "Loading TXMASK: ", "TXMASK", &R::TXMASK};
}  // namespace Line

namespace Pwm {
// EN has no frequency member; the single member it carries is FLZ720_PWM_EN.
constexpr PwmCommand EN{"FLZ720_MOD_PWM_EN", "Setting PWM: ", nullptr, &R::FLZ720_PWM_EN};
// The frequency member comes before the duty-cycle member, and STROBE follows the same order.
constexpr PwmCommand GPIO2{"FLZ720_MOD_PWM_GPIO2", "Setting GPIO2 PWM: ", &R::FLZ720_PWM_GPIO2_FREQ,
                            &R::FLZ720_PWM_GPIO2_DUTYCYCLE};
constexpr PwmCommand STROBE{"FLZ720_MOD_PWM_STROBE", "Setting Strobe PWM: ", &R::FLZ720_PWM_STROBE_FREQ,
                             &R::FLZ720_PWM_STROBE_DUTYCYCLE};
}  // namespace Pwm
}  // namespace RegisterMaps

namespace {
using namespace RegisterMaps;

// Each entry ties a response name to the layout its answer fills and the kind of handling it gets;
// decoded_response searches it by code. Each chip has exactly one Faults entry, which is how
// fault_register finds a chip's fault layout, and only DEVID has a log prefix.
constexpr std::array<DecodedResponse, RegisterMaps::DECODED_COUNT> DECODED_RESPONSES{{
    {"FLZ7XX_MOD_DEVID_RSP", &Layout::DEVID, AnswerKind::Device_Id, "DEVID: "},
    {"FLZ715_MOD_FLT_INF_RSP", &Layout::FLZ715_FLT_INF, AnswerKind::Faults, nullptr},
    {"FLZ710_MOD_FLT_INF_RSP", &Layout::FLZ710_FLT_INF, AnswerKind::Faults, nullptr},
    {"FLZ720_MOD_FLT_INF_RSP", &Layout::FLZ720_FLT_INF, AnswerKind::Faults, nullptr},
    {"FLZ720_MOD_LED1_RBCK_RSP", &Layout::FLZ720_LED1_RBCK, AnswerKind::Led_Readback, nullptr},
    {"FLZ720_MOD_LED2_RBCK_RSP", &Layout::FLZ720_LED2_RBCK, AnswerKind::Led_Readback, nullptr},
    {"FLZ710_MOD_AD_ADC_RSP", &Layout::FLZ710_AD_ADC, AnswerKind::Adc, nullptr},
    {"FLZ710_MOD_LOBAT_EN_RSP", &Layout::FLZ710_LOBAT_EN, AnswerKind::Low_Battery, nullptr},
    {"FLZ720_MOD_LOBAT_CUR_RSP", &Layout::FLZ720_LOBAT_CUR, AnswerKind::Low_Battery_Current, nullptr},
}};

#undef FIELD
#undef BIT
#undef BIT_AS

// Each chip's register list sets the order in which fault_register and register_of search it; the
// DEVID layout is in none of them.
constexpr std::array<ChipMap, RegisterMaps::CHIP_COUNT> CHIPS{{
    {"FLZ710", 0x22,
     {&Layout::FLZ710_VRTIM, &Layout::FLZ710_CURSET, &Layout::FLZ710_OUTMOD, &Layout::FLZ710_FLT_INF,
      &Layout::FLZ710_INCON, &Layout::FLZ710_AD_MOD, &Layout::FLZ710_AD_ADC, &Layout::FLZ710_LOBAT_EN}},
    {"FLZ715", 0x21,
     {&Layout::FLZ715_VRTIM, &Layout::FLZ715_CURSET, &Layout::FLZ715_OUTMOD, &Layout::FLZ715_FLT_INF,
      &Layout::FLZ715_INCON}},
    {"FLZ720", 0x18,
     {&Layout::FLZ720_OUTMOD, &Layout::FLZ720_GPTIM, &Layout::FLZ720_AD_MOD, &Layout::FLZ720_LOBAT_EN,
      &Layout::FLZ720_LOBAT_CUR, &Layout::FLZ720_LED1_FL, &Layout::FLZ720_LED1_TX, &Layout::FLZ720_LED1_TA,
      &Layout::FLZ720_LED2_FL, &Layout::FLZ720_LED2_TX, &Layout::FLZ720_LED2_TA, &Layout::FLZ720_FLT_INF,
      &Layout::FLZ720_LED1_RBCK, &Layout::FLZ720_LED2_RBCK, &Layout::FLZ720_LED_EN}},
}};
}  // namespace

// Both accessors hand out the constexpr arrays themselves, so the references stay valid for the
// whole run.
const std::array<DecodedResponse, RegisterMaps::DECODED_COUNT>& RegisterMaps::decoded_responses()
{
    return DECODED_RESPONSES;
}

const std::array<ChipMap, RegisterMaps::CHIP_COUNT>& RegisterMaps::chips() { return CHIPS; }
// These index CHIPS by position (0 FLZ710, 1 FLZ715, 2 FLZ720), so reordering CHIPS changes what
// they return.
const ChipMap& RegisterMaps::flz710() { return CHIPS[0]; }
const ChipMap& RegisterMaps::flz715() { return CHIPS[1]; }
const ChipMap& RegisterMaps::flz720() { return CHIPS[2]; }

// A linear search that returns nullptr for any code without a decoded answer, such as
// FLZ710_MOD_CURSET_RSP.
const DecodedResponse* RegisterMaps::decoded_response(int response_code)
{
    for (const DecodedResponse& response : DECODED_RESPONSES)
        if (response.code == response_code)
            return &response;
    return nullptr;
}

// Each member must already fit its field, or its high bits would land in the next field;
// RegisterCatalog::refusal is the range check. FLZ710 CURSET with I_FL 14 and I_TOR 3 packs to 14
// << 3 | 3 = 115.
int RegisterMaps::pack(const RegisterLayout& layout, const RegisterValues& values)
{
    // Shift and OR without masking: the new byte replaces the old one, nothing is merged.
    int byte = 0;
    for (const FieldLayout& f : layout.fields) {
        // A field list ends at the first entry with no member, so the entries after a layout's
        // last field are not read.
        if (!f.member)
            break;
        // Decoded fields come only from the chip's answer, so a load sends 0 in their bits;
        // Written fields and readings are packed from the model.
        if (f.use != FieldUse::Decoded)
            byte |= values.*f.member << f.position;
    }
    return byte;
}

// Searches the chip's registers in list order, skipping null slots, and returns the first register
// whose layout a Faults answer in DECODED_RESPONSES uses.
const RegisterLayout& RegisterMaps::fault_register(const ChipMap& chip)
{
    for (const RegisterLayout* layout : chip.registers) {
        for (const DecodedResponse& response : DECODED_RESPONSES) {
            if (layout && response.layout == layout && response.kind == AnswerKind::Faults)
                return *layout;
        }
    }
    // Every chip has one: its fault answer is what the window polls.
    throw std::logic_error(std::string("no fault register for ") + chip.name);
}

const FieldLayout* RegisterMaps::fault_field(const ChipMap& chip, int bit)
{
    for (const FieldLayout& f : fault_register(chip).fields) {
        // Only fault bits count. Asking the FLZ715 for bit 3 gives nullptr because its LED bit has
        // no fault name, and bits 2 and 0 give nullptr because they have no field.
        if (f.member && f.fault && f.position == bit)
            return &f;
    }
    return nullptr;
}

const char* RegisterMaps::fault_name(const FieldLayout& field, const RegisterValues* values)
{
    // Without a model the role is not checked and the plain name is returned, so FLZ710 bit 2 then
    // reads "TXMASK2".
    if (values && field.role && values->*field.role == field.role_value)
        return field.role_fault;
    return field.fault;
}

const RegisterLayout* RegisterMaps::register_of(const ChipMap& chip, int RegisterValues::*member)
{
    for (const RegisterLayout* layout : chip.registers) {
        if (!layout)
            continue;
        for (const FieldLayout& f : layout->fields) {
            // Testing f.member first keeps a null member argument from matching the empty entries
            // at the end of a field list.
            if (f.member && f.member == member)
                return layout;
        }
    }
    return nullptr;
}

RegisterMaps::FieldPlace RegisterMaps::place_of(int RegisterValues::*member)
{
    // Chips are tried in CHIPS order and the first whose registers hold the member wins. A member
    // that no layout names gives an empty FieldPlace, for which field_value_list returns an empty
    // list.
    for (const ChipMap& chip : CHIPS) {
        const RegisterLayout* layout = register_of(chip, member);
        if (!layout)
            continue;
        for (const FieldLayout& f : layout->fields)
            if (f.member == member)
                return FieldPlace{&chip, layout, &f};
    }
    return FieldPlace{};
}
