/*
 * Turns each request the window reports into one or more flz7xx-ctl run script lines and keeps
 * them as timed actions. start() binds the chip and clears the list; until then every recorder
 * drops what it is given. register_written() first tries the control lines, then the chip's named
 * registers, and falls back to a commented raw frame. lines() turns the actions into the script,
 * putting sleeps between them and folding a timed strobe-on and its strobe-off into one pulse.
 * text() puts the header before those lines.
 */
#include "SessionScript.h"

#include "OutputSwitches.h"
#include "RegisterLayouts.h"
#include "RegisterNames.h"

namespace {

// The switch's own case for Txmask breaks out, so Txmask, and any line value not listed, gets
// TXMASK.
const ControlLine& control_line(OutputSwitches::Line line)
{
    switch (line) {
    case OutputSwitches::Line::Torch: return RegisterMaps::Line::TORCH;
    case OutputSwitches::Line::Strobe: return RegisterMaps::Line::STROBE;
    case OutputSwitches::Line::Txmask: break;
    }
    return RegisterMaps::Line::TXMASK;
}

// Frames with no script command are still recorded, as a comment line that shows their three
// bytes.
QString frame_text(int command, int first, int second)
{
    return QStringLiteral("# not replayable: the frame %1 %2 %3")
        .arg(RegisterNames::byte_text(command), RegisterNames::byte_text(first), RegisterNames::byte_text(second));
}

// "0.1", "2", "12.3".
QString seconds_text(qint64 tenths)
{
    // 123 tenths gives "12.3" and 20 gives "2": a whole number of seconds drops the decimal.
    return tenths % 10 == 0 ? QString::number(tenths / 10) : QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QString sleep_line(qint64 pause_ms)
{
    if (pause_ms < SessionScript::SHORTEST_PAUSE_MS)
        return {};
    // Rounds to the nearest tenth: 1249 ms gives (1249+50)/100 = 12 tenths, "1.2"; 75 ms gives 1
    // tenth, "0.1".
    const qint64 tenths = (pause_ms + 50) / 100;
    // The cap is 600 tenths: 90000 ms gives "sleep 60  # 90 s in the window, shortened".
    if (tenths > SessionScript::LONGEST_PAUSE_MS / 100)
        return QStringLiteral("sleep %1  # %2 s in the window, shortened")
            .arg(seconds_text(SessionScript::LONGEST_PAUSE_MS / 100), seconds_text(tenths));
    return QStringLiteral("sleep ") + seconds_text(tenths);
}

// The percentage whose duty code the window sent; none when no percentage gives it.
int duty_percent(int code)
{
    // The first matching percentage wins; the 0 returned for no match makes pwm_sent fall back to
    // a raw frame.
    for (int percent = OutputSwitches::PWM_MIN_DUTY; percent <= OutputSwitches::PWM_MAX_DUTY; ++percent)
        if (OutputSwitches::duty_code(percent) == code)
            return percent;
    return 0;
}

}  // namespace

void SessionScript::start(const ChipMap& chip, const QDateTime& identified_at)
{
    chip_ = &chip;
    identified_at_ = identified_at;
    // Actions from the previous identification are dropped, so a script never mixes two chips.
    actions_.clear();
}

void SessionScript::add(Action action)
{
    // Before any start() there is no chip, and the action is discarded.
    if (chip_)
        actions_.push_back(std::move(action));
}

void SessionScript::register_written(int command, int value, qint64 at_ms, int pulse_ms)
{
    if (!chip_)
        return;
    Action action;
    action.at_ms = at_ms;
    // Control lines are checked before register names, so a command that matches a line is always
    // written as a line switch.
    for (const OutputSwitches::NamedLine& named : OutputSwitches::LINE_NAMES) {
        if (control_line(named.line).code != command)
            continue;
        // A level other than ON or OFF has no line command and is kept as a raw frame.
        if (value != OutputSwitches::ON && value != OutputSwitches::OFF) {
            action.lines << frame_text(command, 2, value);
        } else {
            const bool on = value == OutputSwitches::ON;
            action.lines << QStringLiteral("line %1 %2").arg(QLatin1String(named.name), on ? QStringLiteral("on") : QStringLiteral("off"));
            const bool strobe = named.line == OutputSwitches::Line::Strobe;
            // pulse_ms and strobe_off are what lines() uses to join a timed strobe-on with the
            // strobe-off that follows it.
            action.pulse_ms = strobe && on ? pulse_ms : 0;
            action.strobe_off = strobe && !on;
        }
        add(std::move(action));
        return;
    }
    for (const NamedRegister& reg : RegisterNames::registers_of(*chip_)) {
        if (reg.command() == command) {
            // The whole byte the window sent, with no read before or after it.
            action.lines << QStringLiteral("write %1 %2 --no-verify").arg(reg.mnemonic(), RegisterNames::byte_text(value));
            add(std::move(action));
            return;
        }
    }
    action.lines << frame_text(command, 2, value);
    add(std::move(action));
}

void SessionScript::pwm_sent(int command, int first, int second, qint64 at_ms)
{
    if (!chip_)
        return;
    Action action;
    action.at_ms = at_ms;
    // For the enable frame, ON is dropped, OFF becomes "pwm off", and any other value becomes a
    // raw frame.
    if (command == RegisterMaps::Pwm::EN.code) {
        // flz7xx-ctl's pwm sends the enable itself where the window did: before a line's first
        // frequency and duty after a switch-off.
        if (second == OutputSwitches::ON)
            return;
        action.lines << (second == OutputSwitches::OFF ? QStringLiteral("pwm off") : frame_text(command, first, second));
        add(std::move(action));
        return;
    }
    for (const OutputSwitches::NamedPwmLine& named : OutputSwitches::PWM_LINE_NAMES) {
        const PwmCommand& pwm =
            named.line == OutputSwitches::PwmLine::Strobe ? RegisterMaps::Pwm::STROBE : RegisterMaps::Pwm::GPIO2;
        if (pwm.code != command)
            continue;
        const int percent = duty_percent(second);
        // Replayable only when some percentage produces the duty code and pwm_refusal accepts that
        // frequency with it.
        const bool replayable = percent != 0 && !OutputSwitches::pwm_refusal(first, percent);
        action.lines << (replayable ? QStringLiteral("pwm %1 --hz %2 --duty %3").arg(QLatin1String(named.name)).arg(first).arg(percent)
                                    : frame_text(command, first, second));
        add(std::move(action));
        return;
    }
    action.lines << frame_text(command, first, second);
    add(std::move(action));
}

void SessionScript::faults_cleared(qint64 at_ms)
{
    if (!chip_)
        return;
    Action action;
    action.at_ms = at_ms;
    const NamedRegister faults{chip_, &RegisterMaps::fault_register(*chip_)};
    action.lines << QStringLiteral("# Clear Faults: reading the fault register lets go what the chip latched")
                 << QStringLiteral("read ") + faults.mnemonic();
    add(std::move(action));
}

QStringList SessionScript::lines() const
{
    QStringList out;
    qint64 last_ms = 0;
    // Each pause is measured from the previous action, and the first action has no sleep before
    // it.
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const Action& action = actions_[i];
        if (i > 0) {
            const QString sleep = sleep_line(action.at_ms - last_ms);
            if (!sleep.isEmpty())
                out << sleep;
        }
        last_ms = action.at_ms;
        // A strobe-on whose timer switched it off, nothing between: the pulse it was. One
        // switched off early by hand stays two line switches.
        if (action.pulse_ms > 0 && i + 1 < actions_.size() && actions_[i + 1].strobe_off &&
            actions_[i + 1].at_ms - action.at_ms + PULSE_SLACK_MS >= action.pulse_ms) {
            out << QStringLiteral("pulse --ms %1").arg(action.pulse_ms);
            // Skips the strobe-off and measures the next pause from its time, not from the
            // strobe-on.
            last_ms = actions_[++i].at_ms;
            continue;
        }
        out << action.lines;
    }
    return out;
}

QString SessionScript::text(const QString& console_version, const QDateTime& saved_at) const
{
    const QString date_format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QStringList out{
        QStringLiteral("# A session of the FLZ7XX evaluation console, saved as a script for flz7xx-ctl run"),
        QStringLiteral("# chip: %1").arg(chip_ ? RegisterNames::chip_text(*chip_) : QStringLiteral("none")),
        QStringLiteral("# identified: %1, saved: %2")
            .arg(identified_at_.toString(date_format), saved_at.toString(date_format)),
        QStringLiteral("# console: %1").arg(console_version),
        QStringLiteral("# What the window sent since the identification: register writes, line switches, pulses, "
                       "PWM and Clear Faults, with the pauses between them (polls and reads left out)."),
        QStringLiteral("# Replay on a board of the same chip: flz7xx-ctl --port PORT run FILE"),
        QString()};
    // The empty string at the end of the header leaves a blank line before the script lines, and
    // the join ends the file with a newline.
    out << lines();
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
