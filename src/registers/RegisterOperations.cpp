// The named operations the window calls, each a walk of its description in the register tables.

#include "RegisterClass.h"
#include "RegisterLayouts.h"

using namespace RegisterMaps;

// Turns each named operation the window calls into one call on a table entry. The load_ methods
// pass a register layout to load_layout, and the read_ methods pass a read request to
// read_request. The CMD methods pass a control line to load_control_line, and the pwm methods pass
// a PWM command to send_pwm. Every entry is a constant declared in RegisterLayouts.h and defined
// in RegisterMaps.cpp, so what a register sends, logs or packs is changed in those tables, not
// here. The only state this file touches is pwm_flag, which load_pwm_en sets once an enable has
// gone out.
void RegisterClass::load_CMD_TORCH() { load_control_line(Line::TORCH); }
void RegisterClass::load_CMD_STROBE() { load_control_line(Line::STROBE); }
void RegisterClass::load_CMD_TXMASK() { load_control_line(Line::TXMASK); }
void RegisterClass::read_DEVID() { read_request(Read::DEVID); }

// The FLZ715 loads use FLZ715-named layouts, but the FLZ715 reads below use the unprefixed Read
// entries, which send the FLZ715_MOD_ commands.
void RegisterClass::load_FLZ715_VRTIM() { load_layout(Layout::FLZ715_VRTIM); }
void RegisterClass::load_FLZ715_CURSET() { load_layout(Layout::FLZ715_CURSET); }
void RegisterClass::load_FLZ715_OUTMOD() { load_layout(Layout::FLZ715_OUTMOD); }
void RegisterClass::load_FLZ715_FLT_INF() { load_layout(Layout::FLZ715_FLT_INF); }
void RegisterClass::load_FLZ715_INCON() { load_layout(Layout::FLZ715_INCON); }
void RegisterClass::read_VRTIM() { read_request(Read::VRTIM); }
void RegisterClass::read_CURSET() { read_request(Read::CURSET); }
void RegisterClass::read_OUTMOD() { read_request(Read::OUTMOD); }
void RegisterClass::read_FLT_INF() { read_request(Read::FLT_INF); }
void RegisterClass::read_INCON() { read_request(Read::INCON); }

// The FLZ710 is read only for its fault, ADC and low-battery registers; the rest are only loaded,
// and there is no FLZ710 FLT_INF load here, matching its layout's missing log title.
void RegisterClass::load_FLZ710_VRTIM() { load_layout(Layout::FLZ710_VRTIM); }
void RegisterClass::load_FLZ710_CURSET() { load_layout(Layout::FLZ710_CURSET); }
void RegisterClass::load_FLZ710_OUTMOD() { load_layout(Layout::FLZ710_OUTMOD); }
void RegisterClass::load_FLZ710_INCON() { load_layout(Layout::FLZ710_INCON); }
void RegisterClass::load_FLZ710_AD_MOD() { load_layout(Layout::FLZ710_AD_MOD); }
void RegisterClass::load_FLZ710_AD_ADC() { load_layout(Layout::FLZ710_AD_ADC); }
void RegisterClass::load_FLZ710_LOBAT_EN() { load_layout(Layout::FLZ710_LOBAT_EN); }
void RegisterClass::read_FLZ710_FLT_INF() { read_request(Read::FLZ710_FLT_INF); }
void RegisterClass::read_FLZ710_AD_ADC() { read_request(Read::FLZ710_AD_ADC); }
void RegisterClass::read_FLZ710_LOBAT_EN() { read_request(Read::FLZ710_LOBAT_EN); }

// read_FLZ720_LOBAT_EN sends whatever command Read::FLZ720_LOBAT_EN holds, which is
// FLZ720_MOD_LOBAT_CUR, so its answer decodes into the LOBAT_CUR layout.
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
void RegisterClass::read_FLZ720_FLT_INF() { read_request(Read::FLZ720_FLT_INF); }
void RegisterClass::read_FLZ720_LED1_RBCK() { read_request(Read::FLZ720_LED1_RBCK); }
void RegisterClass::read_FLZ720_LED2_RBCK() { read_request(Read::FLZ720_LED2_RBCK); }
void RegisterClass::read_FLZ720_LOBAT_EN() { read_request(Read::FLZ720_LOBAT_EN); }

void RegisterClass::load_pwm_en()
{
    // A running PWM only takes new frequency and duty frames; the enable goes out once.
    if (pwm_flag)
        return;
    // pwm_flag is set only when send_pwm reports success, so an enable that failed to go out is
    // sent again on the next call.
    if (send_pwm(Pwm::EN))
        pwm_flag = true;
}
// Sends the same Pwm::EN command as load_pwm_en, without the pwm_flag check and without changing
// pwm_flag.
void RegisterClass::load_pwm_dis() { send_pwm(Pwm::EN); }
void RegisterClass::load_pwm_gpio2() { send_pwm(Pwm::GPIO2); }
void RegisterClass::load_pwm_strobe() { send_pwm(Pwm::STROBE); }
