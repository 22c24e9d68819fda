/*
 * Builds the frames that switch the control lines and set the FLZ720's PWM. Each frame is an
 * `Output_Frame`: a command code looked up in `Command_Table` by its symbolic name, two data
 * values, and a text that describes the request. Line names are matched case-insensitively against
 * fixed tables.
 */
#include "OutputFrames.h"

#include "CommandTable.h"
#include "RegisterClass.h"

namespace {
// Data value for switching on or off, used both by the line frames and by the PWM enable.
constexpr int LINE_ON = 1;
constexpr int LINE_OFF = 2;

struct Named_Command {
    const char* name;
    const char* command;
};
// The torch level travels under the code named TXMASK, the TxMask level under TXMASK2.
constexpr Named_Command LINES[] = {{"strobe", "FLZ7XX_MOD_CMD_STROBE"},
                                   {"torch", "FLZ7XX_MOD_CMD_TXMASK"},
                                   {"txmask", "FLZ7XX_MOD_CMD_TXMASK2"}};
constexpr Named_Command PWM_LINES[] = {{"strobe", "FLZ720_MOD_PWM_STROBE"}, {"gpio2", "FLZ720_MOD_PWM_GPIO2"}};
constexpr const char* PWM_ENABLE = "FLZ720_MOD_PWM_EN";

// Resolves a symbolic command name to its numeric code through the shared command table.
int code_of(const char* command) { return Command_Table::command_code(QLatin1String(command)).code(); }

// The board takes the duty cycle as a byte.
int duty_code(int percent) { return percent * 255 / 100; }
}  // namespace

QStringList Output_Frames::line_names()
{
    QStringList names;
    for (const Named_Command& line : LINES)
        names << QLatin1String(line.name);
    return names;
}

std::optional<Output_Frame> Output_Frames::line(const QString& name, bool on)
{
    // The first table entry whose name matches, ignoring case, decides the frame.
    for (const Named_Command& line : LINES)
        if (name.compare(QLatin1String(line.name), Qt::CaseInsensitive) == 0)
            return Output_Frame{code_of(line.command), RegisterClass::WRITE, on ? LINE_ON : LINE_OFF,
                                QStringLiteral("%1 line %2 (%3)")
                                    .arg(QLatin1String(line.name), on ? QStringLiteral("on") : QStringLiteral("off"),
                                         QLatin1String(line.command))};
    return std::nullopt;
}

QStringList Output_Frames::pwm_line_names()
{
    QStringList names;
    for (const Named_Command& line : PWM_LINES)
        names << QLatin1String(line.name);
    return names;
}

Output_Frame Output_Frames::pwm_enable(bool on)
{
    // The enable frame carries 0 in d0 and the on/off value in d1.
    return Output_Frame{code_of(PWM_ENABLE), 0, on ? LINE_ON : LINE_OFF,
                        QStringLiteral("PWM %1 (%2)").arg(on ? QStringLiteral("enable") : QStringLiteral("disable"),
                                                          QLatin1String(PWM_ENABLE))};
}

std::optional<Output_Frame> Output_Frames::pwm(const QString& line, int hz, int duty_percent)
{
    for (const Named_Command& pwm_line : PWM_LINES)
        if (line.compare(QLatin1String(pwm_line.name), Qt::CaseInsensitive) == 0)
            return Output_Frame{code_of(pwm_line.command), hz, duty_code(duty_percent),
                                QStringLiteral("%1 PWM %2 Hz %3 % (%4)")
                                    .arg(QLatin1String(pwm_line.name))
                                    .arg(hz)
                                    .arg(duty_percent)
                                    .arg(QLatin1String(pwm_line.command))};
    return std::nullopt;
}
