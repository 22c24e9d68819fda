#pragma once
// The register tables by name, for the register model's named operations: each chip's register
// layouts, read requests, control lines and PWM commands, as RegisterMaps.cpp defines them.

#include "RegisterMaps.h"

namespace Register_Maps {
namespace Layout {
extern const Register_Layout FLZ715_VRTIM;
extern const Register_Layout FLZ715_CURSET;
extern const Register_Layout FLZ715_OUTMOD;
extern const Register_Layout FLZ715_FLT_INF;
extern const Register_Layout FLZ715_INCON;
extern const Register_Layout FLZ710_VRTIM;
extern const Register_Layout FLZ710_CURSET;
extern const Register_Layout FLZ710_OUTMOD;
extern const Register_Layout FLZ710_FLT_INF;
extern const Register_Layout FLZ710_INCON;
extern const Register_Layout FLZ710_AD_MOD;
extern const Register_Layout FLZ710_AD_ADC;
extern const Register_Layout FLZ710_LOBAT_EN;
extern const Register_Layout FLZ720_OUTMOD;
extern const Register_Layout FLZ720_GPTIM;
extern const Register_Layout FLZ720_AD_MOD;
extern const Register_Layout FLZ720_LOBAT_EN;
extern const Register_Layout FLZ720_LOBAT_CUR;
extern const Register_Layout FLZ720_LED1_FL;
extern const Register_Layout FLZ720_LED1_TX;
extern const Register_Layout FLZ720_LED1_TA;
extern const Register_Layout FLZ720_LED2_FL;
extern const Register_Layout FLZ720_LED2_TX;
extern const Register_Layout FLZ720_LED2_TA;
extern const Register_Layout FLZ720_FLT_INF;
extern const Register_Layout FLZ720_LED1_RBCK;
extern const Register_Layout FLZ720_LED2_RBCK;
extern const Register_Layout FLZ720_LED_EN;
extern const Register_Layout DEVID;
}  // namespace Layout
namespace Read {
extern const Read_Request DEVID;
extern const Read_Request VRTIM;
extern const Read_Request CURSET;
extern const Read_Request OUTMOD;
extern const Read_Request FLT_INF;
extern const Read_Request INCON;
extern const Read_Request FLZ710_FLT_INF;
extern const Read_Request FLZ710_AD_ADC;
extern const Read_Request FLZ710_LOBAT_EN;
extern const Read_Request FLZ720_FLT_INF;
extern const Read_Request FLZ720_LED1_RBCK;
extern const Read_Request FLZ720_LED2_RBCK;
extern const Read_Request FLZ720_LOBAT_EN;
}  // namespace Read
namespace Line {
extern const Control_Line TORCH;
extern const Control_Line STROBE;
extern const Control_Line TXMASK;
}  // namespace Line
namespace Pwm {
extern const Pwm_Command EN;
extern const Pwm_Command GPIO2;
extern const Pwm_Command STROBE;
}  // namespace Pwm
}  // namespace Register_Maps
