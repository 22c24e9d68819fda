/*
 * Parses the command line with CLI11 into one GlobalOptions and the arguments of exactly one
 * subcommand, calls that subcommand's run_ function, and returns its result as the process exit
 * code. Numbers arrive as text and are checked by NumberOptions after parsing, and the port and
 * settle fall back to environment variables. A StopSignal is created only for pulse, run, sweep
 * and watch, where Ctrl-C is an expected end. Every CtlError, StopRequested or other standard
 * exception thrown below ends as one line on standard error with a matching exit code.
 */
#include "CommandLine.h"

#include "Commands.h"
#include "CtlError.h"
#include "NumberOptions.h"
#include "StopSignal.h"
#include "Version.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// Shown under --help, it is the user's list of what each exit code means and of the two
// environment variables read below.
constexpr const char* FOOTER =
    "Exit codes:\n"
    "  0  success (also watch ended by Ctrl-C)\n"
    "  1  diff: the snapshots differ; write, apply, sweep: a setting did not read back as written;\n"
    "     run: an expect line read another value\n"
    "  2  usage: bad option, register, field, value or snapshot, several boards and no --port (nothing sent)\n"
    "  3  board or chip: no board, port missing, busy, not permitted or lost, unknown or other chip,\n"
    "     failing answer (D0 not 0, bad CRC)\n"
    "  4  no answer within --timeout-ms\n"
    "  130  pulse, run or sweep stopped by Ctrl-C (the lines off, a sweep's field put back)\n"
    "\n"
    "Environment:\n"
    "  FLZ7XX_PORT       the port when --port is not given\n"
    "  FLZ7XX_SETTLE_MS  the settle when --settle-ms is not given\n"
    "\n"
    "Registers and fields go by the register model's names, case-insensitive, the chip prefix\n"
    "optional: `flz7xx-ctl write outmod il_peak=2 led_mod=3`. Values: decimal, 0x hex or 0b binary.\n"
    "`flz7xx-ctl regs --chip 710 curset` lists a register's fields with their allowed values.";

QStringList to_qt(const std::vector<std::string>& list)
{
    QStringList out;
    for (const std::string& s : list)
        out << QString::fromStdString(s);
    return out;
}

std::optional<QString> optional_text(const CLI::Option* option, const std::string& value)
{
    // count() tells a given option apart from its default, so an option given as an empty string
    // still yields a value and an absent one yields nothing.
    return option->count() ? std::optional<QString>(QString::fromStdString(value)) : std::nullopt;
}

// The option when given, else the environment variable when set; the source names it in errors.
std::optional<std::pair<QString, QString>> option_or_environment(const CLI::Option* option, const std::string& value,
                                                                  const char* variable)
{
    // An option given on the command line wins even when empty; the first element is the option's
    // name or the variable's name, which NumberOptions uses to say where a bad value came from.
    if (option->count())
        return std::make_pair(QString::fromLatin1(option->get_name().c_str()), QString::fromStdString(value));
    // qEnvironmentVariableIsSet is true even for a variable set to an empty string, so an empty
    // FLZ7XX_PORT reaches the caller, which ignores it.
    if (qEnvironmentVariableIsSet(variable))
        return std::make_pair(QString::fromLatin1(variable), qEnvironmentVariable(variable));
    return std::nullopt;
}

}  // namespace

int run_command_line(int argc, char** argv)
{
    CLI::App app{"Talks to an FLZ7XX evaluation board: identifies the chip, reads and writes registers by name,\n"
                 "takes and applies register snapshots, watches the fault register, traces every frame.",
                 "flz7xx-ctl"};
    app.footer(FOOTER);
    // FLZ_VERSION_TEXT is joined to the program name as adjacent string literals at compile time.
    app.set_version_flag("--version", "flz7xx-ctl " FLZ_VERSION_TEXT);
    // Exactly one subcommand is required: none, or two, is a parse error and gets the usage exit
    // code below.
    app.require_subcommand(1, 1);
    app.fallthrough();  // global options may also follow the subcommand

    // Numbers are taken as text and checked here, so that a refusal says the range in words.
    std::string port, trace, settle, timeout;
    GlobalOptions options;
    // The port is kept as text here; an empty value is dealt with after parsing.
    auto* port_option = app.add_option("--port", port, "serial port of the board (default: $FLZ7XX_PORT, else the only "
                                                        "board found)")
                            ->type_name("PATH");
    auto* settle_option = app.add_option("--settle-ms", settle,
                                         "wait after opening, for boards that reset on open (default: $FLZ7XX_SETTLE_MS, "
                                         "else 2000; 0 for boards that do not; 0 to 86400000)")
                              ->type_name("MS");
    auto* timeout_option =
        app.add_option("--timeout-ms", timeout, "wait at most this long for each answer (default 500; 1 to 86400000)")
            ->type_name("MS");
    app.add_option("--trace", trace, "write every frame sent and received to FILE, '-' for standard error")
        ->type_name("FILE");
    app.add_flag("--json", options.json, "JSON output (dump: a snapshot)");

    app.add_subcommand("ports", "list the controller boards found, with their hardware-id text");
    app.add_subcommand("identify", "open the port, read the device ID and print the chip");
    app.add_subcommand("info", "the chip and the board's own software version (\"unknown\" when the board does "
                               "not answer the version commands)");
    std::vector<std::string> read_names;
    auto* read = app.add_subcommand("read", "read registers and show their fields");
    read->add_option("REG", read_names, "register names, e.g. OUTMOD FLT_INF")->required();

    Write_Request write_request;
    std::string write_name, from;
    std::vector<std::string> assignments;
    auto* write = app.add_subcommand(
        "write", "read the register, change the named fields, write it and read it back (the other fields keep "
                 "the chip's values)");
    write->add_option("REG", write_name, "register name")->required();
    write->add_option("FIELD=VALUE", assignments,
                      "fields to set; at least one, unless --defaults; or the register's whole byte (0x1b), sent "
                      "as given with no read before it");
    // Stored inverted into write_request.verify, and only once the write subcommand is known to
    // have been parsed.
    bool no_verify = false;
    write->add_flag("--no-verify", no_verify, "send the write alone, without reading the register back");
    auto* from_option =
        write->add_option("--from", from, "start from this snapshot's value instead of the chip's")->type_name("SNAPSHOT");
    write->add_flag("--defaults", write_request.defaults,
                    "start from the chip defaults instead of the chip's value; alone, writes the defaults");

    app.add_subcommand("dump", "read every register of the chip; --json writes a snapshot");
    std::string apply_path;
    auto* apply = app.add_subcommand("apply", "write a snapshot's settings, read each back, report bits that did not "
                                              "stick (readings are neither written nor checked)");
    apply->add_option("SNAPSHOT", apply_path, "snapshot file from dump --json")->required();
    std::string diff_a, diff_b;
    bool diff_all = false;
    auto* diff = app.add_subcommand("diff", "compare two snapshots' settings field by field (offline); exit 1 when "
                                            "they differ");
    diff->add_option("A", diff_a, "first snapshot")->required();
    diff->add_option("B", diff_b, "second snapshot")->required();
    diff->add_flag("--all", diff_all, "also compare the readings: faults, ADC results, read-backs");
    // Defaults are given as text, so they pass through the same checks as values the user types.
    std::string interval = "1", count;
    auto* watch = app.add_subcommand("watch", "poll the fault register (FLZ710: also ADC and low battery), "
                                              "print each change; Ctrl-C ends");
    watch->add_option("--interval", interval, "seconds between polls (default 1; 0.01 to 86400)")->type_name("S");
    auto* count_option = watch->add_option("--count", count, "stop after N polls (1 to 1000000)")->type_name("N");
    std::vector<std::string> line_words, pwm_words, led_words;
    auto* line = app.add_subcommand("line", "drive the torch, strobe or TxMask line: line torch|strobe|txmask on|off");
    line->add_option("LINE STATE", line_words, "torch, strobe or txmask, then on or off")->required();
    std::string pulse_ms;
    auto* pulse = app.add_subcommand("pulse", "fire a strobe pulse; the strobe goes off at the end, also on Ctrl-C");
    auto* pulse_ms_option = pulse->add_option("--ms", pulse_ms, "its length (default 1600; 1 to 1600)")->type_name("N");
    std::string pwm_hz, pwm_duty;
    auto* pwm = app.add_subcommand("pwm", "FLZ720: PWM on the strobe or GPIO2 line, or off on both: "
                                          "pwm strobe|gpio2 --hz N --duty P, pwm off");
    pwm->add_option("LINE", pwm_words, "strobe, gpio2 or off")->required();
    auto* pwm_hz_option = pwm->add_option("--hz", pwm_hz, "frequency (31 to 255)")->type_name("N");
    auto* pwm_duty_option = pwm->add_option("--duty", pwm_duty, "duty cycle in percent (1 to 99)")->type_name("P");
    auto* led = app.add_subcommand("led", "switch an LED of the controller board: led green|yellow on|off");
    led->add_option("LED STATE", led_words, "green or yellow, then on or off")->required();
    std::string script_path;
    auto* script = app.add_subcommand("run", "run a script over one connection: a subcommand per line as typed after "
                                             "the program name, plus sleep SECONDS, expect REG.FIELD=VALUE and # "
                                             "comments; every line is checked before anything is sent");
    script->add_option("FILE", script_path, "the script, '-' for standard input")->required();
    SweepRequest sweep_request;
    std::string sweep_field, sweep_from, sweep_to, sweep_step = "1", sweep_pulse, sweep_csv;
    std::vector<std::string> sweep_reads;
    auto* sweep = app.add_subcommand("sweep", "step a field over a range: write and verify each value, optionally "
                                              "pulse, read registers, one CSV row per step; the field is put back "
                                              "at the end, also on Ctrl-C");
    sweep->add_option("REG.FIELD", sweep_field, "the field to step, e.g. led1_fl.i_fl1")->required();
    sweep->add_option("FROM", sweep_from, "first value")->required();
    sweep->add_option("TO", sweep_to, "last value")->required();
    sweep->add_option("--step", sweep_step, "step between values (default 1)")->type_name("N");
    auto* sweep_pulse_option = sweep->add_option("--pulse-ms", sweep_pulse, "fire a strobe pulse of N ms at each step")
                                   ->type_name("N");
    sweep->add_option("--read", sweep_reads, "registers to read at each step")->type_name("REG");
    sweep->add_option("--csv", sweep_csv, "write the CSV to FILE instead of standard output")->type_name("FILE");
    std::string regs_chip, regs_reg;
    auto* regs = app.add_subcommand("regs", "list the registers, or one register's fields with their bits, default, "
                                            "allowed values and meaning (no board needed)");
    auto* regs_chip_option = regs->add_option("--chip", regs_chip, "710, 715 or 720 (default: every chip)")->type_name("CHIP");
    auto* regs_reg_option = regs->add_option("REG", regs_reg, "a register name");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 raises --help and --version as a ParseError with exit code 0, which app.exit
        // prints and returns; every real parse error prints a hint and exits with the usage code.
        if (error.get_exit_code() == 0)
            return app.exit(error);
        std::cerr << "flz7xx-ctl: " << error.what() << "\nRun 'flz7xx-ctl --help' for the options.\n";
        return ExitCode::USAGE;
    }

    // Signals are taken by a thread of their own only where Ctrl-C is the normal end.
    std::unique_ptr<StopSignal> stop;
    // The unique_ptr is declared outside the try, so the signal outlives the run_ function that
    // uses it and is destroyed only when this function returns.
    try {
        // An empty --port or FLZ7XX_PORT counts as not given and leaves options.port as it was, so
        // the board is then chosen from those found.
        if (const auto given = option_or_environment(port_option, port, "FLZ7XX_PORT"); given && !given->second.isEmpty())
            options.port = given->second;
        // The settle may be 0 for boards that do not reset on open, while the timeout must be at
        // least 1 ms; these are the lower bounds the help text states.
        if (const auto given = option_or_environment(settle_option, settle, "FLZ7XX_SETTLE_MS"))
            options.settle = NumberOptions::milliseconds(given->first, given->second, 0);
        if (timeout_option->count())
            options.timeout = NumberOptions::milliseconds(QStringLiteral("--timeout-ms"), QString::fromStdString(timeout), 1);
        // Empty when --trace was not given.
        options.trace = QString::fromStdString(trace);

        // Subcommands with no arguments of their own are tested by name and the others by
        // parsed(); both work because exactly one subcommand was parsed.
        if (app.got_subcommand("ports"))
            return run_ports(options);
        if (app.got_subcommand("identify"))
            return run_identify(options);
        if (app.got_subcommand("info"))
            return run_info(options);
        if (read->parsed())
            return run_read(options, to_qt(read_names));
        // The write request is filled only here, from the raw values CLI11 bound, after the parse
        // has succeeded.
        if (write->parsed()) {
            write_request.reg = QString::fromStdString(write_name);
            write_request.assignments = to_qt(assignments);
            write_request.from = optional_text(from_option, from);
            write_request.verify = !no_verify;
            return run_write(options, write_request);
        }
        if (app.got_subcommand("dump"))
            return run_dump(options);
        if (apply->parsed())
            return run_apply(options, QString::fromStdString(apply_path));
        if (diff->parsed())
            return run_diff(options, QString::fromStdString(diff_a), QString::fromStdString(diff_b), diff_all);
        if (regs->parsed())
            return run_regs(options, optional_text(regs_chip_option, regs_chip), optional_text(regs_reg_option, regs_reg));
        // These four are rebuilt into the words a user would type so that parse_output turns them
        // into an OutputRequest; for example, pulse --ms 200 becomes the words pulse, --ms and
        // 200.
        if (line->parsed() || pulse->parsed() || pwm->parsed() || led->parsed()) {
            QStringList words;
            if (line->parsed())
                words = QStringList{QStringLiteral("line")} + to_qt(line_words);
            if (pulse->parsed()) {
                words = QStringList{QStringLiteral("pulse")};
                if (pulse_ms_option->count())
                    words << QStringLiteral("--ms") << QString::fromStdString(pulse_ms);
            }
            if (pwm->parsed()) {
                words = QStringList{QStringLiteral("pwm")} + to_qt(pwm_words);
                if (pwm_hz_option->count())
                    words << QStringLiteral("--hz") << QString::fromStdString(pwm_hz);
                if (pwm_duty_option->count())
                    words << QStringLiteral("--duty") << QString::fromStdString(pwm_duty);
            }
            if (led->parsed())
                words = QStringList{QStringLiteral("led")} + to_qt(led_words);
            const OutputRequest request = parse_output(words);
            // A pulse is the only one of the four given a stop signal, so Ctrl-C can end it early;
            // line, pwm and led get none and cannot be stopped that way.
            if (request.kind == OutputRequest::Kind::Pulse) {
                stop = std::make_unique<StopSignal>();
                options.stop = stop.get();
            }
            return run_output(options, request);
        }
        if (script->parsed()) {
            stop = std::make_unique<StopSignal>();
            options.stop = stop.get();
            return run_script(options, QString::fromStdString(script_path));
        }
        if (sweep->parsed()) {
            sweep_request.field = QString::fromStdString(sweep_field);
            sweep_request.from = QString::fromStdString(sweep_from);
            sweep_request.to = QString::fromStdString(sweep_to);
            sweep_request.step = QString::fromStdString(sweep_step);
            sweep_request.pulse_ms = optional_text(sweep_pulse_option, sweep_pulse);
            sweep_request.reads = to_qt(sweep_reads);
            sweep_request.csv = QString::fromStdString(sweep_csv);
            stop = std::make_unique<StopSignal>();
            options.stop = stop.get();
            return run_sweep(options, sweep_request);
        }
        if (watch->parsed()) {
            // The interval and count are checked only now, so a bad value travels as a CtlError to
            // the handler below; with --count absent, polls is empty and the footer says Ctrl-C
            // then ends watch with success.
            const auto period = NumberOptions::seconds(QStringLiteral("--interval"), QString::fromStdString(interval));
            const std::optional<int> polls =
                count_option->count()
                    ? std::optional<int>(NumberOptions::count(QStringLiteral("--count"), QString::fromStdString(count)))
                    : std::nullopt;
            stop = std::make_unique<StopSignal>();
            options.stop = stop.get();
            return run_watch(options, period, polls);
        }
    } catch (const CtlError& error) {
        // Each CtlError keeps its own exit code, a stop becomes ExitCode::STOPPED, and any other
        // standard exception is reported as a board failure.
        std::cerr << "flz7xx-ctl: " << error.what() << '\n';
        return error.exit_code();
    } catch (const StopRequested&) {
        std::cerr << "flz7xx-ctl: stopped\n";
        return ExitCode::STOPPED;
    } catch (const std::exception& error) {
        std::cerr << "flz7xx-ctl: unexpected failure: " << error.what() << '\n';
        return ExitCode::BOARD;
    }
    // Reached only when no branch above took the parsed subcommand.
    return ExitCode::USAGE;
}
