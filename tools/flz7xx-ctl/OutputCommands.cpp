// line, pulse, pwm and led: the board's output lines through the window's own switching rules.

#include "Commands.h"
#include "CtlError.h"
#include "OutputSwitches.h"
#include "RegisterClass.h"
#include "StopSignal.h"

#include <thread>

namespace {

using OutputSwitches::Line;
using OutputSwitches::PwmLine;

using OutputSwitches::LINE_NAMES;
using OutputSwitches::NamedLine;
using OutputSwitches::NamedPwmLine;
using OutputSwitches::PWM_LINE_NAMES;
// The system module's LED names.
constexpr const char* LED_NAMES[] = {"Green", "Yellow"};


// Reads the state word at `at` in any case; a missing word reads as empty through value() and is
// refused like any other, and usage throws, so nothing follows the last check.
bool on_off(const QStringList& words, int at, const QString& command)
{
    const QString state = words.value(at).toLower();
    if (state == QLatin1String("on"))
        return true;
    if (state == QLatin1String("off"))
        return false;
    usage(QStringLiteral("%1: expected on or off, not '%2'").arg(command, words.value(at)));
}

// Base 10 only and within int; a sign is accepted here, and the ranges are left to pulse_refusal
// and pwm_refusal.
int whole_number(const QString& option, const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        usage(QStringLiteral("%1 %2: expected a whole number").arg(option, text));
    return value;
}

// "--ms 20" and "--ms=20"; the rest of the words are positional.
struct SplitWords {
    // Words not starting with "--", in the order typed.
    QStringList positional;
    // A repeated option keeps its last value.
    std::map<QString, QString> options;
};

// Index 0 holds the command word and is skipped. The option name is the part before the first '='
// and its value everything after it, so "--ms=2=3" gives "2=3"; without '=', the next word is the
// value even when it starts with "--". An empty `known` makes every option unknown.
SplitWords split(const QStringList& words, const QStringList& known, const QString& command)
{
    SplitWords out;
    for (int i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        if (!w.startsWith(QLatin1String("--"))) {
            out.positional << w;
            continue;
        }
        const QString name = w.section(QLatin1Char('='), 0, 0);
        if (!known.contains(name))
            usage(QStringLiteral("%1: unknown option %2 (known: %3)")
                      .arg(command, name, known.isEmpty() ? QStringLiteral("none") : known.join(QStringLiteral(", "))));
        if (w.contains(QLatin1Char('=')))
            out.options[name] = w.section(QLatin1Char('='), 1);
        else if (i + 1 < words.size())
            out.options[name] = words[++i];
        else
            usage(QStringLiteral("%1: %2 needs a value").arg(command, name));
    }
    return out;
}

void expect_count(const SplitWords& words, int count, const QString& command, const QString& form)
{
    // The count must match exactly, so extra words are refused just as missing ones are.
    if (words.positional.size() != count)
        usage(QStringLiteral("%1: expected '%2'").arg(command, form));
}

QString line_name(int line)
{
    // An unknown number gives an empty name rather than an error.
    for (const NamedLine& n : LINE_NAMES)
        if (static_cast<int>(n.line) == line)
            return QLatin1String(n.name);
    return {};
}

QString pwm_name(int line)
{
    for (const NamedPwmLine& n : PWM_LINE_NAMES)
        if (static_cast<int>(n.line) == line)
            return QLatin1String(n.name);
    return {};
}

QString on_off_text(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

void switch_line(ConnectedBoard& board, Line line, bool on)
{
    // The exchange is described by the line's name, on or off, and the level for that state; the
    // model change itself is made inside the exchange's callback.
    RegisterClass& model = board.session().model();
    board.session().exchange(
        QStringLiteral("%1 %2 (line %3)")
            .arg(line_name(static_cast<int>(line)), on_off_text(on), QString::number(OutputSwitches::level(on))),
        [&] { OutputSwitches::switch_line(model, line, on); });
}

}  // namespace

OutputRequest parse_output(const QStringList& words)
{
    // The command word is matched in any case; each branch either returns a complete request or
    // throws through usage.
    const QString command = words.value(0).toLower();
    OutputRequest request;
    if (command == QLatin1String("line")) {
        const SplitWords w = split(words, {}, command);
        expect_count(w, 2, command, QStringLiteral("line torch|strobe|txmask on|off"));
        request.kind = OutputRequest::Kind::Line;
        const QString name = w.positional[0].toLower();
        bool found = false;
        for (const NamedLine& n : LINE_NAMES) {
            if (name == QLatin1String(n.name)) {
                request.line = static_cast<int>(n.line);
                found = true;
            }
        }
        if (!found)
            usage(QStringLiteral("line: unknown line '%1' (torch, strobe or txmask)").arg(w.positional[0]));
        request.on = on_off(w.positional, 1, command);
        return request;
    }
    if (command == QLatin1String("pulse")) {
        const SplitWords w = split(words, {QStringLiteral("--ms")}, command);
        expect_count(w, 0, command, QStringLiteral("pulse [--ms N]"));
        request.kind = OutputRequest::Kind::Pulse;
        // Without --ms the pulse lasts PULSE_MAX_MS; a given value is parsed first, then
        // pulse_refusal checks it.
        request.ms = w.options.count(QStringLiteral("--ms"))
                         ? whole_number(QStringLiteral("--ms"), w.options.at(QStringLiteral("--ms")))
                         : OutputSwitches::PULSE_MAX_MS;
        if (const auto why = OutputSwitches::pulse_refusal(request.ms))
            usage(QStringLiteral("pulse: ") + *why);
        return request;
    }
    if (command == QLatin1String("pwm")) {
        const SplitWords w = split(words, {QStringLiteral("--hz"), QStringLiteral("--duty")}, command);
        const QString form = QStringLiteral("pwm strobe|gpio2 --hz N --duty P' or 'pwm off");
        expect_count(w, 1, command, form);
        const QString name = w.positional[0].toLower();
        // "off" stands in the line's place, so "pwm off --hz 5" is refused rather than its options
        // ignored.
        if (name == QLatin1String("off")) {
            if (!w.options.empty())
                usage(QStringLiteral("pwm off takes no --hz or --duty"));
            request.kind = OutputRequest::Kind::Pwm_Off;
            return request;
        }
        request.kind = OutputRequest::Kind::Pwm;
        bool found = false;
        for (const NamedPwmLine& n : PWM_LINE_NAMES) {
            if (name == QLatin1String(n.name)) {
                request.line = static_cast<int>(n.line);
                found = true;
            }
        }
        if (!found)
            usage(QStringLiteral("pwm: unknown line '%1' (strobe, gpio2 or off)").arg(w.positional[0]));
        // Both settings must come together; neither has a default.
        if (!w.options.count(QStringLiteral("--hz")) || !w.options.count(QStringLiteral("--duty")))
            usage(QStringLiteral("pwm %1: give both --hz and --duty").arg(name));
        request.hz = whole_number(QStringLiteral("--hz"), w.options.at(QStringLiteral("--hz")));
        request.duty = whole_number(QStringLiteral("--duty"), w.options.at(QStringLiteral("--duty")));
        if (const auto why = OutputSwitches::pwm_refusal(request.hz, request.duty))
            usage(QStringLiteral("pwm: ") + *why);
        return request;
    }
    if (command == QLatin1String("led")) {
        const SplitWords w = split(words, {}, command);
        expect_count(w, 2, command, QStringLiteral("led green|yellow on|off"));
        request.kind = OutputRequest::Kind::Led;
        // The match ignores case and the stored name takes the table's spelling, so "GREEN" is
        // kept as "Green".
        for (const char* led : LED_NAMES)
            if (w.positional[0].compare(QLatin1String(led), Qt::CaseInsensitive) == 0)
                request.led = QLatin1String(led);
        if (request.led.isEmpty())
            usage(QStringLiteral("led: unknown LED '%1' (green or yellow)").arg(w.positional[0]));
        request.on = on_off(w.positional, 1, command);
        return request;
    }
    // Any other first word is refused, including the empty one of an empty list.
    usage(QStringLiteral("unknown command '%1'").arg(words.value(0)));
}

void check_output_on_chip(const OutputRequest& request, const ChipMap& chip)
{
    // Pwm_Off counts as PWM too, so even turning PWM off is refused on another chip; the chip is
    // matched by its exact name.
    const bool pwm = request.kind == OutputRequest::Kind::Pwm || request.kind == OutputRequest::Kind::Pwm_Off;
    if (pwm && QLatin1String(chip.name) != QLatin1String("FLZ720"))
        throw CtlError(
            ExitCode::USAGE,
            QStringLiteral("PWM is the FLZ720's, but the board has an %1").arg(RegisterNames::chip_text(chip)));
}

int run_output(const GlobalOptions& options, const OutputRequest& request)
{
    ConnectedBoard board(options);
    // Checked before the try: a refused request has sent nothing, so there is nothing to switch
    // off.
    check_output_on_chip(request, board.chip());
    try {
        return run_output_on(board, options, request);
    } catch (...) {
        // A line left on by a failed or stopped command goes off before the port closes.
        switch_outputs_off(board);
        // The original error or stop leaves run_output, not one raised while switching off.
        throw;
    }
}

int run_output_on(ConnectedBoard& board, const GlobalOptions& options, const OutputRequest& request)
{
    BoardSession& session = board.session();
    RegisterClass& model = session.model();
    // Each kind makes one exchange, except a pulse, which makes two, and prints its line only
    // after the exchange has returned.
    switch (request.kind) {
    case OutputRequest::Kind::Line:
        switch_line(board, static_cast<Line>(request.line), request.on);
        Output::line(QStringLiteral("%1 %2").arg(line_name(request.line), on_off_text(request.on)));
        break;
    case OutputRequest::Kind::Pulse:
        fire_pulse(board, options, request.ms);
        Output::line(QStringLiteral("strobe pulse %1 ms").arg(request.ms));
        break;
    case OutputRequest::Kind::Pwm: {
        const auto line = static_cast<PwmLine>(request.line);
        session.exchange(
            QStringLiteral("PWM %1 at %2 Hz, %3 %").arg(pwm_name(request.line)).arg(request.hz).arg(request.duty),
            [&] { OutputSwitches::pwm_on(model, line, request.hz, request.duty); });
        // The duty code OutputSwitches derives from the percentage is printed beside it.
        Output::line(QStringLiteral("PWM %1 %2 Hz %3 % (duty code %4)")
                         .arg(pwm_name(request.line))
                         .arg(request.hz)
                         .arg(request.duty)
                         .arg(OutputSwitches::duty_code(request.duty)));
        break;
    }
    case OutputRequest::Kind::Pwm_Off:
        session.exchange(QStringLiteral("PWM off"), [&] { OutputSwitches::pwm_off(model); });
        Output::line(QStringLiteral("PWM off"));
        break;
    case OutputRequest::Kind::Led:
        session.exchange(QStringLiteral("%1 LED %2").arg(request.led.toLower(), on_off_text(request.on)),
                         [&] { model.FLZ7XX_System.system_module().SYS_MOD_Toggle_LED(request.led, request.on); });
        Output::line(QStringLiteral("%1 LED %2").arg(request.led.toLower(), on_off_text(request.on)));
        break;
    }
    return ExitCode::OK;
}

void fire_pulse(ConnectedBoard& board, const GlobalOptions& options, int ms)
{
    BoardSession& session = board.session();
    // The window's timing: the pulse's time runs from the start of the strobe-on send.
    const auto started = std::chrono::steady_clock::now();
    switch_line(board, Line::Strobe, true);
    // What is left of the pulse after the strobe-on send, rounded up to whole milliseconds: a 20
    // ms pulse whose send took 3.4 ms waits 17 ms more, and a send longer than the pulse leaves
    // nothing to wait.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(started + std::chrono::milliseconds(ms) -
                                                                   std::chrono::steady_clock::now());
    bool stopped = false;
    if (left.count() > 0) {
        // wait_for returns true when the stop signal ended the wait; without a stop signal the
        // sleep runs its full length.
        if (options.stop)
            stopped = options.stop->wait_for(left);
        else
            std::this_thread::sleep_for(left);
    }
    // The strobe goes off whatever ended the wait.
    session.set_stoppable(false);
    switch_line(board, Line::Strobe, false);
    session.set_stoppable(true);
    // The stop is reported only once the strobe is off, as StopRequested.
    if (stopped)
        throw StopRequested{};
}

void switch_outputs_off(ConnectedBoard& board)
{
    BoardSession& session = board.session();
    RegisterClass& model = session.model();
    // The whole switch-off runs with the session not stoppable, as the strobe-off in fire_pulse
    // does.
    session.set_stoppable(false);
    try {
        // Only lines the model shows as on are switched, so a command that failed before changing
        // anything sends nothing more here.
        for (const Line line : OutputSwitches::LINES)
            if (OutputSwitches::is_on(model, line))
                switch_line(board, line, false);
        // PWM counts as on when either the model's pwm_flag is set or FLZ720_PWM_EN reads ON.
        if (model.pwm_flag || model.FLZ720_PWM_EN == OutputSwitches::ON)
            session.exchange(QStringLiteral("PWM off"), [&] { OutputSwitches::pwm_off(model); });
    } catch (const CtlError&) {
        // The board is gone or refuses: the first error is the one reported.
    }
    session.set_stoppable(true);
}
