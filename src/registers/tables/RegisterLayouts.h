/*
 * Declares by name every constant register layout, read request, control line and PWM command that
 * RegisterMaps.cpp defines. The register model's named operations pass one of these to their load,
 * read, line or PWM helper.
 */
#pragma once
// The register tables by name, for the register model's named operations: each chip's register
// layouts, read requests, control lines and PWM commands, as RegisterMaps.cpp defines them.

#include "RegisterMaps.h"

namespace RegisterMaps {
namespace Layout {
extern const RegisterLayout FLZ715_VRTIM;
extern const RegisterLayout FLZ715_CURSET;
extern const RegisterLayout FLZ715_OUTMOD;
extern const RegisterLayout FLZ715_FLT_INF;
extern const RegisterLayout FLZ715_INCON;
extern const RegisterLayout FLZ710_VRTIM;
extern const RegisterLayout FLZ710_CURSET;
extern const RegisterLayout FLZ710_OUTMOD;
extern const RegisterLayout FLZ710_FLT_INF;
extern const RegisterLayout FLZ710_INCON;
extern const RegisterLayout FLZ710_AD_MOD;
extern const RegisterLayout FLZ710_AD_ADC;
extern const RegisterLayout FLZ710_LOBAT_EN;
extern const RegisterLayout FLZ720_OUTMOD;
extern const RegisterLayout FLZ720_GPTIM;
extern const RegisterLayout FLZ720_AD_MOD;
extern const RegisterLayout FLZ720_LOBAT_EN;
extern const RegisterLayout FLZ720_LOBAT_CUR;
extern const RegisterLayout FLZ720_LED1_FL;
extern const RegisterLayout FLZ720_LED1_TX;
extern const RegisterLayout FLZ720_LED1_TA;
extern const RegisterLayout FLZ720_LED2_FL;
extern const RegisterLayout FLZ720_LED2_TX;
extern const RegisterLayout FLZ720_LED2_TA;
extern const RegisterLayout FLZ720_FLT_INF;
extern const RegisterLayout FLZ720_LED1_RBCK;
extern const RegisterLayout FLZ720_LED2_RBCK;
extern const RegisterLayout FLZ720_LED_EN;
// DEVID has no fields and is in no chip's register list; it names the layout the DEVID answer is
// decoded with.
extern const RegisterLayout DEVID;
}  // namespace Layout
namespace Read {
extern const ReadRequest DEVID;
// VRTIM through INCON carry no chip prefix, but each sends the FLZ715 command of that register.
extern const ReadRequest VRTIM;
extern const ReadRequest CURSET;
extern const ReadRequest OUTMOD;
extern const ReadRequest FLT_INF;
extern const ReadRequest INCON;
extern const ReadRequest FLZ710_FLT_INF;
extern const ReadRequest FLZ710_AD_ADC;
extern const ReadRequest FLZ710_LOBAT_EN;
extern const ReadRequest FLZ720_FLT_INF;
extern const ReadRequest FLZ720_LED1_RBCK;
extern const ReadRequest FLZ720_LED2_RBCK;
// Sends FLZ720_MOD_LOBAT_CUR, whose answer is decoded with the LOBAT_CUR layout.
extern const ReadRequest FLZ720_LOBAT_EN;
}  // namespace Read
namespace Line {
extern const ControlLine TORCH;
extern const ControlLine STROBE;
extern const ControlLine TXMASK;
}  // namespace Line
namespace Pwm {
// EN carries one model member; GPIO2 and STROBE each carry a frequency member and a duty-cycle
// member.
extern const PwmCommand EN;
extern const PwmCommand GPIO2;
extern const PwmCommand STROBE;
}  // namespace Pwm
}  // namespace RegisterMaps
