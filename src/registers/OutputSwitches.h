#pragma once
// The board's output lines as the console drives them, for the window's output control and the
// command line alike: the levels, which loads a line switch or a PWM change sends, the duty code
// and the ranges a pulse or a PWM takes. Every frame goes out through the register model's loads.

#include <QString>

#include <optional>

class RegisterClass;

namespace OutputSwitches {
constexpr int ON = 1;   // a line or the PWM enable driven on
constexpr int OFF = 2;  // ... off

// The strobe pulse's length, the window's duration slider.
constexpr int PULSE_MIN_MS = 1;
constexpr int PULSE_MAX_MS = 1600;
// The FLZ720's PWM: frequency in Hz, duty cycle in percent.
constexpr int PWM_MIN_HZ = 31;
constexpr int PWM_MAX_HZ = 255;
constexpr int PWM_MIN_DUTY = 1;
constexpr int PWM_MAX_DUTY = 99;

enum class Line { Torch, Strobe, Txmask };
enum class PwmLine { Strobe, Gpio2 };

inline int level(bool on) { return on ? ON : OFF; }
// The board takes the duty cycle as a byte: 50 % is 127.
inline int duty_code(int percent) { return percent * 255 / 100; }

constexpr Line LINES[] = {Line::Torch, Line::Strobe, Line::Txmask};

// The names the command line and the Python module take for the lines.
struct NamedLine {
    const char* name;
    Line line;
};
constexpr NamedLine LINE_NAMES[] = {{"torch", Line::Torch}, {"strobe", Line::Strobe}, {"txmask", Line::Txmask}};
struct NamedPwmLine {
    const char* name;
    PwmLine line;
};
constexpr NamedPwmLine PWM_LINE_NAMES[] = {{"strobe", PwmLine::Strobe}, {"gpio2", PwmLine::Gpio2}};

bool is_on(const RegisterClass& model, Line line);
// Sets the line's level in the model without sending it.
void set_level(RegisterClass& model, Line line, bool on);
// Sends the line's level the model holds.
void load_line(RegisterClass& model, Line line);
// Both.
void switch_line(RegisterClass& model, Line line, bool on);

// PWM on one line: the enable, unless one went out since the last switch-off, then the line's
// frequency and duty code.
void pwm_on(RegisterClass& model, PwmLine line, int hz, int duty_percent);
// One enable serves both lines: the disable stops both.
void pwm_off(RegisterClass& model);

// Why a pulse length or a PWM setting is refused, or nothing when it is taken.
std::optional<QString> pulse_refusal(int ms);
std::optional<QString> pwm_refusal(int hz, int duty_percent);
}  // namespace OutputSwitches
