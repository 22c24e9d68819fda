#pragma once
// The frames of the control lines and the FLZ720's PWM, as the window's Output Control page sends
// them (src/window/OutputControl.cpp): one place for the Python module to take from the shared
// frame rules once flz7xx-ctl has them too.

#include <QString>
#include <QStringList>

#include <optional>

struct Output_Frame {
    int command = 0;
    int d0 = 0;
    int d1 = 0;
    QString request;  // for errors: "strobe line on (FLZ7XX_MOD_CMD_STROBE)"
};

namespace Output_Frames {
constexpr int PWM_MIN_HZ = 31;
constexpr int PWM_MAX_HZ = 255;
constexpr int PWM_MIN_DUTY = 1;  // percent
constexpr int PWM_MAX_DUTY = 99;

QStringList line_names();  // "strobe", "torch", "txmask"
// The line switched on or off; none for a name that is no line.
std::optional<Output_Frame> line(const QString& name, bool on);
QStringList pwm_line_names();  // "strobe", "gpio2"
Output_Frame pwm_enable(bool on);
// Frequency and duty cycle of the PWM on `line` (one of pwm_line_names()); none for another name.
std::optional<Output_Frame> pwm(const QString& line, int hz, int duty_percent);
}  // namespace Output_Frames
