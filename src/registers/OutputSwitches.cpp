/*
 * Drives each output line through a pair of pointers to members that is looked up per line. One
 * pointer is the level field in RegisterValues and the other is the RegisterClass load that sends
 * it, so reading, setting and sending a line all use the same lookup. PWM switching writes the
 * enable, frequency and duty fields and then sends the enable before the line's frame. The refusal
 * checks only build messages.
 */
#include "OutputSwitches.h"

#include "RegisterClass.h"

namespace OutputSwitches {

namespace {
// Keeping the level and its load together means a line is never set in one field and sent from
// another.
struct LineLoad {
    int RegisterValues::*level;
    void (RegisterClass::*load)();
};

LineLoad line_load(Line line)
{
    switch (line) {
    case Line::Torch: return {&RegisterValues::TORCH, &RegisterClass::load_CMD_TORCH};
    case Line::Strobe: return {&RegisterValues::STROBE, &RegisterClass::load_CMD_STROBE};
    // Txmask breaks to the shared return, which also serves any value outside the three
    // enumerators.
    case Line::Txmask: break;
    }
    return {&RegisterValues::TXMASK, &RegisterClass::load_CMD_TXMASK};
}

// A 2000 ms pulse, for example, gives "pulse length (ms) 2000 is out of range (1 to 1600)".
QString range_refusal(int value, int low, int high, const QString& what)
{
    return QStringLiteral("%1 %2 is out of range (%3 to %4)").arg(what).arg(value).arg(low).arg(high);
}
}  // namespace

bool is_on(const RegisterClass& model, Line line) { return model.*line_load(line).level == ON; }

void set_level(RegisterClass& model, Line line, bool on) { model.*line_load(line).level = level(on); }

void load_line(RegisterClass& model, Line line) { (model.*line_load(line).load)(); }

void switch_line(RegisterClass& model, Line line, bool on)
{
    set_level(model, line, on);
    load_line(model, line);
}

void pwm_on(RegisterClass& model, PwmLine line, int hz, int duty_percent)
{
    // The enable field is set to ON even when load_pwm_en skips the send because pwm_flag is
    // already set.
    model.FLZ720_PWM_EN = ON;
    if (line == PwmLine::Strobe) {
        model.FLZ720_PWM_STROBE_FREQ = hz;
        model.FLZ720_PWM_STROBE_DUTYCYCLE = duty_code(duty_percent);
    } else {
        model.FLZ720_PWM_GPIO2_FREQ = hz;
        model.FLZ720_PWM_GPIO2_DUTYCYCLE = duty_code(duty_percent);
    }
    model.load_pwm_en();
    if (line == PwmLine::Strobe)
        model.load_pwm_strobe();
    else
        model.load_pwm_gpio2();
}

void pwm_off(RegisterClass& model)
{
    // Clearing pwm_flag makes the next pwm_on send the enable again. The disable frame carries the
    // OFF level set just before it.
    model.FLZ720_PWM_EN = OFF;
    model.pwm_flag = false;
    model.load_pwm_dis();
}

std::optional<QString> pulse_refusal(int ms)
{
    if (ms < PULSE_MIN_MS || ms > PULSE_MAX_MS)
        return range_refusal(ms, PULSE_MIN_MS, PULSE_MAX_MS, QStringLiteral("pulse length (ms)"));
    return std::nullopt;
}

std::optional<QString> pwm_refusal(int hz, int duty_percent)
{
    if (hz < PWM_MIN_HZ || hz > PWM_MAX_HZ)
        return range_refusal(hz, PWM_MIN_HZ, PWM_MAX_HZ, QStringLiteral("PWM frequency (Hz)"));
    if (duty_percent < PWM_MIN_DUTY || duty_percent > PWM_MAX_DUTY)
        return range_refusal(duty_percent, PWM_MIN_DUTY, PWM_MAX_DUTY, QStringLiteral("PWM duty cycle (%)"));
    return std::nullopt;
}

}  // namespace OutputSwitches
