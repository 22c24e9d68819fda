/*
 * Describes each register transaction as constant data: a layout per loadable or decoded register,
 * a read request per readable one, the three control lines, the PWM commands, and the answers the
 * decoder updates the model from. Commands and responses are given by name, and fields are reached
 * through pointers to RegisterClass members. Each named RegisterClass operation at the end passes
 * one description to a generic walk (load_layout, read_request, load_control_line or send_pwm).
 * Adding a register therefore means adding a description and a declared one-line wrapper.
 */
#include "RegisterMaps.h"

namespace {
using R = RegisterClass;
// decode_fields skips a WRITTEN field, so an answer never overwrites it. Every other field takes
// the answer's bits.
constexpr Field_Use WRITTEN = Field_Use::Written;
constexpr Field_Use DECODED = Field_Use::Decoded;

// Layouts, constant-initialised. A register without a log title is never loaded.
namespace Layout {

// ---- FLZ715 ----
constexpr Register_Layout FLZ715_VRTIM{"FLZ715_MOD_VRTIM", "VRTIM", "Loading VREF and Timer Register: ", &R::VRTIM,
    {field(&R::VRTIM_VREF, 5, 4), field(&R::VRTIM_TMR, 3, 0)}};
// Fields are listed from the top bit down, and bit 3 belongs to no field here.
constexpr Register_Layout FLZ715_CURSET{"FLZ715_MOD_CURSET", "CURSET", "Loading Current Set Register: ", &R::CURSET,
    {field(&R::CURSET_CUR, 7, 4), field(&R::CURSET_TOR_ALC, 2, 0)}};
// The six entries together name every bit of the byte, from the two-bit IPCL at the top to the
// two-bit MOD at the bottom.
constexpr Register_Layout FLZ715_OUTMOD{"FLZ715_MOD_OUTMOD", "OUTMOD", "Loading Output Mode Register: ", &R::OUTMOD,
    {field(&R::OUTMOD_IPCL, 7, 6), bit(&R::OUTMOD_SENS, 5), bit(&R::OUTMOD_TOR, 4), bit(&R::OUTMOD_LED_OUT, 3),
     bit(&R::OUTMOD_STROBE, 2), field(&R::OUTMOD_MOD, 1, 0)}};
// The load writes only the LED control bit; the answer brings the fault bits.
constexpr Register_Layout FLZ715_FLT_INF{"FLZ715_MOD_FLT_INF", "FLT_INF", "Loading Fault Information Register: ",
    &R::FLT_INF,
    {bit(&R::FLT_INF_OV, 7, DECODED), bit(&R::FLT_INF_SC, 6, DECODED), bit(&R::FLT_INF_OT, 5, DECODED),
     bit(&R::FLT_INF_TO, 4, DECODED), bit(&R::FLT_INF_LED, 3, WRITTEN), bit(&R::FLT_INF_CL, 1, DECODED)}};
// Only bits 2 and 1 are named here.
constexpr Register_Layout FLZ715_INCON{"FLZ715_MOD_INCON", "INCON", "Loading Input Control Register: ", &R::INCON,
    {bit(&R::INCON_STROBE, 2), bit(&R::INCON_TX, 1)}};

// ---- FLZ710 ----
constexpr Register_Layout FLZ710_VRTIM{"FLZ710_MOD_VRTIM", "VRTIM", "Loading VREF and Timer Register: ",
    &R::FLZ710_VRTIM,
    {field(&R::FLZ710_VRTIM_IO2_CFG, 7, 6), field(&R::FLZ710_VRTIM_IO1_CFG, 5, 4),
     field(&R::FLZ710_VRTIM_FL_TIM, 3, 0)}};
// This title and the next few lack "Loading", so their debug lines read like "Current Set
// Register: 0xb8".
constexpr Register_Layout FLZ710_CURSET{"FLZ710_MOD_CURSET", "CURSET", "Current Set Register: ", &R::FLZ710_CURSET,
    {field(&R::FLZ710_CURSET_I_FL, 7, 3), field(&R::FLZ710_CURSET_I_TOR, 2, 0)}};
constexpr Register_Layout FLZ710_OUTMOD{"FLZ710_MOD_OUTMOD", "OUTMOD", "Output Mode Register: ", &R::FLZ710_OUTMOD,
    {field(&R::FLZ710_OUTMOD_IL_PEAK, 7, 6), bit(&R::FLZ710_OUTMOD_STR_LV, 5), bit(&R::FLZ710_OUTMOD_FREQ_FB, 4),
     bit(&R::FLZ710_OUTMOD_OUTPUT_EN, 3), bit(&R::FLZ710_OUTMOD_STR_MODE, 2),
     field(&R::FLZ710_OUTMOD_LED_MOD, 1, 0)}};
// Having no title, this register is read-only. It is decoded from FLZ710_MOD_FLT_INF_RSP, and
// every one of its eight bits is a field, so an accepted answer refreshes all FLZ710 fault
// members.
constexpr Register_Layout FLZ710_FLT_INF{"FLZ710_MOD_FLT_INF", "FLT_INF", nullptr, &R::FLZ710_FLT_INF,
    {bit(&R::FLZ710_FLT_INF_FL_OVP, 7), bit(&R::FLZ710_FLT_INF_FL_SC, 6), bit(&R::FLZ710_FLT_INF_FL_OT, 5),
     bit(&R::FLZ710_FLT_INF_FL_TO, 4), bit(&R::FLZ710_FLT_INF_FL_TX1, 3), bit(&R::FLZ710_FLT_INF_FL_IO2, 2),
     bit(&R::FLZ710_FLT_INF_FL_IL, 1), bit(&R::FLZ710_FLT_INF_FL_IDC, 0)}};
constexpr Register_Layout FLZ710_INCON{"FLZ710_MOD_INCON", "INCON", "Input Control Register: ", &R::FLZ710_INCON,
    {field(&R::FLZ710_INCON_I_TX2, 7, 4), field(&R::FLZ710_INCON_I_TX1, 3, 0)}};
// The I_ILED and IL_DC fields are two bits wide, and the three single bits sit at 7, 6, 5 and 0.
constexpr Register_Layout FLZ710_AD_MOD{"FLZ710_MOD_AD_MOD", "AD_MOD", "Additional Mode Register, AD_MOD: ",
    &R::FLZ710_AD_MOD,
    {bit(&R::FLZ710_AD_MOD_DYN_OVP, 7), bit(&R::FLZ710_AD_MOD_SW_LO, 6), bit(&R::FLZ710_AD_MOD_STR_POL, 5),
     field(&R::FLZ710_AD_MOD_I_ILED, 4, 3), field(&R::FLZ710_AD_MOD_IL_DC, 2, 1),
     bit(&R::FLZ710_AD_MOD_IL_DC_EN, 0)}};
// The load sends back the flag and result of the last answer with the chosen source.
constexpr Register_Layout FLZ710_AD_ADC{"FLZ710_MOD_AD_ADC", "AD_ADC", "Additional Mode Register, ADC: ",
    &R::FLZ710_AD_ADC,
    {bit(&R::FLZ710_AD_ADC_FL_VB_LO, 6), field(&R::FLZ710_AD_ADC_ADC_VAL, 5, 2),
     field(&R::FLZ710_AD_ADC_ADC_EN, 1, 0)}};
// This layout is also decoded from FLZ710_MOD_LOBAT_EN_RSP. None of its fields is WRITTEN, so an
// answer overwrites the values the window set for the next load.
constexpr Register_Layout FLZ710_LOBAT_EN{"FLZ710_MOD_LOBAT_EN", "LOBAT_EN", "Battery Low Mode Register: ",
    &R::FLZ710_LOBAT_EN,
    {bit(&R::FLZ710_LOBAT_EN_CL_SOFT, 7), field(&R::FLZ710_LOBAT_EN_I_VB_LO, 6, 3),
     field(&R::FLZ710_LOBAT_EN_V_VB_LO, 2, 0)}};

// ---- FLZ720 ----
constexpr Register_Layout FLZ720_OUTMOD{"FLZ720_MOD_OUTMOD", "OUTMOD", "Output Mode Register: ", &R::FLZ720_OUTMOD,
    {field(&R::FLZ720_OUTMOD_IL_PEAK, 7, 6), bit(&R::FLZ720_OUTMOD_STR_LV, 5), bit(&R::FLZ720_OUTMOD_STR_MOD, 4),
     bit(&R::FLZ720_OUTMOD_STR_POL, 3), field(&R::FLZ720_OUTMOD_LED_MOD, 2, 0)}};
// LED_SD and TEST_SR take bits 7 and 6, IO_CFG 5 to 4 and FL_TIM 3 to 0.
constexpr Register_Layout FLZ720_GPTIM{"FLZ720_MOD_GPTIM", "GPTIM", "GPIO and Timer Register: ", &R::FLZ720_GPTIM,
    {bit(&R::FLZ720_GPTIM_LED_SD, 7), bit(&R::FLZ720_GPTIM_TEST_SR, 6), field(&R::FLZ720_GPTIM_IO_CFG, 5, 4),
     field(&R::FLZ720_GPTIM_FL_TIM, 3, 0)}};
constexpr Register_Layout FLZ720_AD_MOD{"FLZ720_MOD_AD_MOD", "AD_MOD", "Additional Features Register: ",
    &R::FLZ720_AD_MOD,
    {bit(&R::FLZ720_AD_MOD_CL_SOFT, 7), bit(&R::FLZ720_AD_MOD_DYN_OVP, 6), bit(&R::FLZ720_AD_MOD_SW_LO, 5),
     bit(&R::FLZ720_AD_MOD_FREQ_FB, 4), field(&R::FLZ720_AD_MOD_IL_DC, 3, 1), bit(&R::FLZ720_AD_MOD_IL_DC_EN, 0)}};
// Only bits 4 down to 0 are named here.
constexpr Register_Layout FLZ720_LOBAT_EN{"FLZ720_MOD_LOBAT_EN", "LOBAT_EN", "Low Battery Mode Enable Register: ",
    &R::FLZ720_LOBAT_EN,
    {field(&R::FLZ720_LOBAT_EN_V_BATT_WINDOW, 4, 3), field(&R::FLZ720_LOBAT_EN_V_VB_LO, 2, 0)}};
// This register can be loaded and is also decoded from FLZ720_MOD_LOBAT_CUR_RSP, the answer that
// read_FLZ720_LOBAT_EN asks for.
constexpr Register_Layout FLZ720_LOBAT_CUR{"FLZ720_MOD_LOBAT_CUR", "LOBAT_CUR", "Low Battery Mode Current Register: ",
    &R::FLZ720_LOBAT_CUR, {field(&R::FLZ720_LOBAT_CUR_I_VB_LO, 5, 0)}};
// The flash and TxMASK current fields span bits 5 to 0.
constexpr Register_Layout FLZ720_LED1_FL{"FLZ720_MOD_LED1_FL", "LED1_FL", "LED1 Flash Current Register: ",
    &R::FLZ720_LED1_FL, {field(&R::FLZ720_LED1_FL_I_FL1, 5, 0)}};
constexpr Register_Layout FLZ720_LED1_TX{"FLZ720_MOD_LED1_TX", "LED1_TX", "LED1 TxMASK Current Register: ",
    &R::FLZ720_LED1_TX, {field(&R::FLZ720_LED1_TX_I_TX1, 5, 0)}};
// The torch/assist field spans bits 4 to 0, one bit narrower than the flash and TxMASK fields of
// the same LED.
constexpr Register_Layout FLZ720_LED1_TA{"FLZ720_MOD_LED1_TA", "LED1_TA", "LED1 Torch/Assist Current Register: ",
    &R::FLZ720_LED1_TA, {field(&R::FLZ720_LED1_TA_I_TOR1, 4, 0)}};
constexpr Register_Layout FLZ720_LED2_FL{"FLZ720_MOD_LED2_FL", "LED2_FL", "LED2 Flash Current Register: ",
    &R::FLZ720_LED2_FL, {field(&R::FLZ720_LED2_FL_I_FL2, 5, 0)}};
constexpr Register_Layout FLZ720_LED2_TX{"FLZ720_MOD_LED2_TX", "LED2_TX", "LED2 TxMASK Current Register: ",
    &R::FLZ720_LED2_TX, {field(&R::FLZ720_LED2_TX_I_TX2, 5, 0)}};
constexpr Register_Layout FLZ720_LED2_TA{"FLZ720_MOD_LED2_TA", "LED2_TA", "LED2 Torch/Assist Current Register: ",
    &R::FLZ720_LED2_TA, {field(&R::FLZ720_LED2_TA_I_TOR2, 4, 0)}};
// Every bit is a field with no WRITTEN mark, so an answer rewrites all of them, including any
// value set for the load.
constexpr Register_Layout FLZ720_FLT_INF{"FLZ720_MOD_FLT_INF", "FLT_INF", "Fault Information Register: ",
    &R::FLZ720_FLT_INF,
    {bit(&R::FLZ720_FLT_INF_FL_OVP, 7), bit(&R::FLZ720_FLT_INF_FL_SC, 6), bit(&R::FLZ720_FLT_INF_FL_OT, 5),
     bit(&R::FLZ720_FLT_INF_FL_TO, 4), bit(&R::FLZ720_FLT_INF_FL_TX, 3), bit(&R::FLZ720_FLT_INF_FL_VB_LO, 2),
     bit(&R::FLZ720_FLT_INF_FL_IL, 1), bit(&R::FLZ720_FLT_INF_FL_IDC, 0)}};
// The two readback registers have no title and are only read. Each one is decoded from its own
// _RSP answer.
constexpr Register_Layout FLZ720_LED1_RBCK{"FLZ720_MOD_LED1_RBCK", "LED1_RBCK", nullptr, &R::FLZ720_LED1_RBCK,
    {field(&R::FLZ720_LED1_RBCK_FL_I_FL1, 5, 0)}};
constexpr Register_Layout FLZ720_LED2_RBCK{"FLZ720_MOD_LED2_RBCK", "LED2_RBCK", nullptr, &R::FLZ720_LED2_RBCK,
    {field(&R::FLZ720_LED2_RBCK_FL_I_FL2, 5, 0)}};
// No colon in this title: the byte follows the last letter directly.
constexpr Register_Layout FLZ720_LED_EN{"FLZ720_MOD_LED_EN", "LED_EN", "LED Enable Mode Register", &R::FLZ720_LED_EN,
    {bit(&R::FLZ720_LED_EN_LED2_EN, 1), bit(&R::FLZ720_LED_EN_LED1_EN, 0)}};

// With an empty field list, decoding stores the whole answer byte in DEVID alone. Without a title
// it is never loaded.
constexpr Register_Layout DEVID{"FLZ7XX_MOD_DEVID", "DEVID", nullptr, &R::DEVID, {}};

}  // namespace Layout

namespace Read {
// The texts are the debug line logged before the request, then the status text for a sent request
// and the one for a failed send.
constexpr Read_Request DEVID{"FLZ7XX_MOD_DEVID", "Getting DEVID...", "DEVID is Read", "Reading Register DEVID failed.."};

// The FLZ715 VRTIM, CURSET, OUTMOD and INCON answers have no decoded entry. For them the decoder
// only emits registerRead and leaves the model's fields as they are.
constexpr Read_Request VRTIM{"FLZ715_MOD_VRTIM", "Reading VRTIM", "VRTIM is Read", "Reading Register VRTIM failed.."};
constexpr Read_Request CURSET{"FLZ715_MOD_CURSET", "Reading CURSET", "CURSET is Read",
                              "Reading Register CURSET failed.."};
constexpr Read_Request OUTMOD{"FLZ715_MOD_OUTMOD", "Reading OUTMOD", "OUTMOD is Read",
                              "Reading Register OUTMOD failed.."};
constexpr Read_Request FLT_INF{"FLZ715_MOD_FLT_INF", "Reading Fault Information Register", "FLT_INF is Read",
                               "Reading Register FLT_INF failed.."};
constexpr Read_Request INCON{"FLZ715_MOD_INCON", "Reading INCON", "INCON is Read", "Reading Register INCON failed.."};

// The FLZ715, FLZ710 and FLZ720 fault reads use identical texts, so the status line does not tell
// the chips apart.
constexpr Read_Request FLZ710_FLT_INF{"FLZ710_MOD_FLT_INF", "Reading Fault Information Register", "FLT_INF is Read",
                                      "Reading Register FLT_INF failed.."};
// These two name the register by its address on the chip.
constexpr Read_Request FLZ710_AD_ADC{"FLZ710_MOD_AD_ADC", "Reading Additional Mode Register, ADC", "0x08 is Read",
                                     "Reading Register 0x08 failed.."};
constexpr Read_Request FLZ710_LOBAT_EN{"FLZ710_MOD_LOBAT_EN", "Reading Battery Low Mode Register", "0x09 is Read",
                                       "Reading Register 0x09 failed.."};

constexpr Read_Request FLZ720_FLT_INF{"FLZ720_MOD_FLT_INF", "Reading Fault Information Register", "FLT_INF is Read",
                                      "Reading Register FLT_INF failed.."};
constexpr Read_Request FLZ720_LED1_RBCK{"FLZ720_MOD_LED1_RBCK", "Reading LED1 Flash Current Fault Readback Register",
                                        "LED1_RBCK is Read", "Reading Register LED1_RBCK failed.."};
constexpr Read_Request FLZ720_LED2_RBCK{"FLZ720_MOD_LED2_RBCK", "Reading LED2 Flash Current Fault Readback Register",
                                        "LED2_RBCK is Read", "Reading Register LED2_RBCK failed.."};
constexpr Read_Request FLZ720_LOBAT_EN{"FLZ720_MOD_LOBAT_CUR", "Reading Battery Low Mode Register",
                                       "Low Battery Mode Current Register is Read",
                                       "Reading Low Battery Mode Current Register failed.."};
}  // namespace Read

namespace Line {
// The torch level travels under the code named TXMASK, the TxMask level under TXMASK2.
constexpr Control_Line TORCH{"FLZ7XX_MOD_CMD_TXMASK", "Loading TORCH: ", "TORCH", &R::TORCH};
// STROBE travels under the code of the same name and carries the STROBE member.
constexpr Control_Line STROBE{"FLZ7XX_MOD_CMD_STROBE", "Loading STROBE: ", "STROBE", &R::STROBE};
constexpr Control_Line TXMASK{"FLZ7XX_MOD_CMD_TXMASK2", "Loading TXMASK: ", "TXMASK", &R::TXMASK};
}  // namespace Line

namespace Pwm {
// Both load_pwm_en and load_pwm_dis send this one command. What goes out depends only on
// FLZ720_PWM_EN, which is ON (1) or OFF (2).
constexpr Pwm_Command EN{"FLZ720_MOD_PWM_EN", "Setting PWM: ", nullptr, &R::FLZ720_PWM_EN};
// The frame is the frequency followed by the duty code, and pwm_on writes both members before the
// send.
constexpr Pwm_Command GPIO2{"FLZ720_MOD_PWM_GPIO2", "Setting GPIO2 PWM: ", &R::FLZ720_PWM_GPIO2_FREQ,
                            &R::FLZ720_PWM_GPIO2_DUTYCYCLE};
constexpr Pwm_Command STROBE{"FLZ720_MOD_PWM_STROBE", "Setting Strobe PWM: ", &R::FLZ720_PWM_STROBE_FREQ,
                             &R::FLZ720_PWM_STROBE_DUTYCYCLE};
}  // namespace Pwm

// Each entry links an answer's name to the layout that decode_fields writes. Only the DEVID entry
// has a log prefix, so only it adds an INFO line with the decoded byte, such as "DEVID: 0xb8". The
// initialiser may hold at most DECODED_COUNT entries, and a surplus entry fails to compile.
constexpr std::array<Decoded_Response, Register_Maps::DECODED_COUNT> DECODED_RESPONSES{{
    {"FLZ7XX_MOD_DEVID_RSP", &Layout::DEVID, "DEVID updated", "DEVID: "},
    {"FLZ715_MOD_FLT_INF_RSP", &Layout::FLZ715_FLT_INF, "FAULTS", nullptr},
    {"FLZ710_MOD_FLT_INF_RSP", &Layout::FLZ710_FLT_INF, "FAULTS", nullptr},
    {"FLZ720_MOD_FLT_INF_RSP", &Layout::FLZ720_FLT_INF, "FAULTS", nullptr},
    {"FLZ720_MOD_LED1_RBCK_RSP", &Layout::FLZ720_LED1_RBCK, "LEDRBK", nullptr},
    {"FLZ720_MOD_LED2_RBCK_RSP", &Layout::FLZ720_LED2_RBCK, "LEDRBK", nullptr},
    {"FLZ710_MOD_AD_ADC_RSP", &Layout::FLZ710_AD_ADC, "ADC", nullptr},
    {"FLZ710_MOD_LOBAT_EN_RSP", &Layout::FLZ710_LOBAT_EN, "LOBAT", nullptr},
    {"FLZ720_MOD_LOBAT_CUR_RSP", &Layout::FLZ720_LOBAT_CUR, "LOBAT2", nullptr},
}};
}  // namespace

// Returns the namespace-scope constant by reference, and that reference stays valid for the life
// of the program.
const std::array<Decoded_Response, Register_Maps::DECODED_COUNT>& Register_Maps::decoded_responses()
{
    return DECODED_RESPONSES;
}

// The named operations the window calls, each a walk of its description.

void RegisterClass::load_CMD_TORCH() { load_control_line(Line::TORCH); }
// The control-line loads write the line's level member as it stands, with no packing.
void RegisterClass::load_CMD_STROBE() { load_control_line(Line::STROBE); }
void RegisterClass::load_CMD_TXMASK() { load_control_line(Line::TXMASK); }
// Sends the request only. DEVID itself changes when UpdateRegisterTable accepts the DEVID answer.
void RegisterClass::read_DEVID() { read_request(Read::DEVID); }

// Each load packs its layout's fields into the register byte, stores it, logs it with its title
// and writes it under the shared lock.
void RegisterClass::load_FLZ715_VRTIM() { load_layout(Layout::FLZ715_VRTIM); }
void RegisterClass::load_FLZ715_CURSET() { load_layout(Layout::FLZ715_CURSET); }
void RegisterClass::load_FLZ715_OUTMOD() { load_layout(Layout::FLZ715_OUTMOD); }
void RegisterClass::load_FLZ715_FLT_INF() { load_layout(Layout::FLZ715_FLT_INF); }
void RegisterClass::load_FLZ715_INCON() { load_layout(Layout::FLZ715_INCON); }
// These reads only send a request, and the model is not changed by their answers.
void RegisterClass::read_VRTIM() { read_request(Read::VRTIM); }
void RegisterClass::read_CURSET() { read_request(Read::CURSET); }
void RegisterClass::read_OUTMOD() { read_request(Read::OUTMOD); }
void RegisterClass::read_FLT_INF() { read_request(Read::FLT_INF); }
void RegisterClass::read_INCON() { read_request(Read::INCON); }

void RegisterClass::load_FLZ710_VRTIM() { load_layout(Layout::FLZ710_VRTIM); }
void RegisterClass::load_FLZ710_CURSET() { load_layout(Layout::FLZ710_CURSET); }
void RegisterClass::load_FLZ710_OUTMOD() { load_layout(Layout::FLZ710_OUTMOD); }
void RegisterClass::load_FLZ710_INCON() { load_layout(Layout::FLZ710_INCON); }
void RegisterClass::load_FLZ710_AD_MOD() { load_layout(Layout::FLZ710_AD_MOD); }
void RegisterClass::load_FLZ710_AD_ADC() { load_layout(Layout::FLZ710_AD_ADC); }
void RegisterClass::load_FLZ710_LOBAT_EN() { load_layout(Layout::FLZ710_LOBAT_EN); }
// All three FLZ710 reads have decoded answers, so an accepted answer rewrites that layout's
// fields.
void RegisterClass::read_FLZ710_FLT_INF() { read_request(Read::FLZ710_FLT_INF); }
void RegisterClass::read_FLZ710_AD_ADC() { read_request(Read::FLZ710_AD_ADC); }
void RegisterClass::read_FLZ710_LOBAT_EN() { read_request(Read::FLZ710_LOBAT_EN); }

void RegisterClass::load_FLZ720_OUTMOD() { load_layout(Layout::FLZ720_OUTMOD); }
void RegisterClass::load_FLZ720_GPTIM() { load_layout(Layout::FLZ720_GPTIM); }
void RegisterClass::load_FLZ720_AD_MOD() { load_layout(Layout::FLZ720_AD_MOD); }
void RegisterClass::load_FLZ720_LOBAT_EN() { load_layout(Layout::FLZ720_LOBAT_EN); }
void RegisterClass::load_FLZ720_LOBAT_CUR() { load_layout(Layout::FLZ720_LOBAT_CUR); }
void RegisterClass::load_FLZ720_LED1_FL() { load_layout(Layout::FLZ720_LED1_FL); }
void RegisterClass::load_FLZ720_LED1_TX() { load_layout(Layout::FLZ720_LED1_TX); }
void RegisterClass::load_FLZ720_LED1_TA() { load_layout(Layout::FLZ720_LED1_TA); }
void RegisterClass::load_FLZ720_LED2_FL() { load_layout(Layout::FLZ720_LED2_FL); }
void RegisterClass::load_FLZ720_LED2_TX() { load_layout(Layout::FLZ720_LED2_TX); }
void RegisterClass::load_FLZ720_LED2_TA() { load_layout(Layout::FLZ720_LED2_TA); }
void RegisterClass::load_FLZ720_FLT_INF() { load_layout(Layout::FLZ720_FLT_INF); }
void RegisterClass::load_FLZ720_LED_EN() { load_layout(Layout::FLZ720_LED_EN); }
// The FLZ720 fault, both readback and LOBAT_CUR answers are decoded, and each one returns its own
// answer kind to the window.
void RegisterClass::read_FLZ720_FLT_INF() { read_request(Read::FLZ720_FLT_INF); }
void RegisterClass::read_FLZ720_LED1_RBCK() { read_request(Read::FLZ720_LED1_RBCK); }
void RegisterClass::read_FLZ720_LED2_RBCK() { read_request(Read::FLZ720_LED2_RBCK); }
void RegisterClass::read_FLZ720_LOBAT_EN() { read_request(Read::FLZ720_LOBAT_EN); }

void RegisterClass::load_pwm_en()
{
    // A running PWM only takes new frequency and duty frames; the enable goes out once.
    if (pwm_flag)
        return;
    // If the send fails, pwm_flag stays clear and the next pwm_on retries the enable.
    if (send_pwm(Pwm::EN))
        pwm_flag = true;
}
// This neither checks nor clears pwm_flag. pwm_off clears it and sets the OFF level before calling
// this.
void RegisterClass::load_pwm_dis() { send_pwm(Pwm::EN); }
// These sends ignore pwm_flag, so frequency and duty can change while the PWM runs.
void RegisterClass::load_pwm_gpio2() { send_pwm(Pwm::GPIO2); }
void RegisterClass::load_pwm_strobe() { send_pwm(Pwm::STROBE); }
