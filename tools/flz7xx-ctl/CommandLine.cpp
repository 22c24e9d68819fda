#include "CommandLine.h"

#include "Commands.h"
#include "CtlError.h"
#include "StopSignal.h"
#include "Version.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

constexpr const char* EXIT_CODES =
    "Exit codes:\n"
    "  0  success\n"
    "  1  diff: the snapshots differ; apply: a bit did not read back as written\n"
    "  2  usage: bad option, register, field, value or snapshot, several boards and no --port (nothing sent)\n"
    "  3  board or chip: no board, port missing or lost, unknown or other chip, failing answer (D0 not 0,\n"
    "     bad CRC)\n"
    "  4  no answer within --timeout-ms\n"
    "\n"
    "Registers and fields go by the register model's names, case-insensitive, the chip prefix\n"
    "optional: `flz7xx-ctl write outmod il_peak=2 led_mod=3`. Values: decimal, 0x hex or 0b binary.";

QStringList to_qt(const std::vector<std::string>& list)
{
    QStringList out;
    for (const std::string& s : list)
        out << QString::fromStdString(s);
    return out;
}

}  // namespace

int run_command_line(int argc, char** argv)
{
    CLI::App app{"Talks to an FLZ7XX evaluation board: identifies the chip, reads and writes registers by name,\n"
                 "takes and applies register snapshots, watches the fault register, traces every frame.",
                 "flz7xx-ctl"};
    app.footer(EXIT_CODES);
    app.set_version_flag("--version", "flz7xx-ctl " FLZ_VERSION_TEXT);
    app.require_subcommand(1, 1);
    app.fallthrough();  // global options may also follow the subcommand

    std::string port, trace;
    Global_Options options;
    app.add_option("--port", port, "serial port of the board (default: the only board found)")->type_name("PATH");
    app.add_option("--settle-ms", options.settle_ms,
                   "wait after opening, for boards that reset on open (default 2000; 0 for boards that do not)")
        ->type_name("MS")
        ->check(CLI::Range(0, 60000));
    app.add_option("--timeout-ms", options.timeout_ms, "wait at most this long for each answer (default 500)")
        ->type_name("MS")
        ->check(CLI::Range(1, 600000));
    app.add_option("--trace", trace, "write every frame sent and received to FILE, '-' for standard error")
        ->type_name("FILE");
    app.add_flag("--json", options.json, "JSON output (dump: a snapshot)");

    app.add_subcommand("ports", "list the controller boards found, with their hardware-id text");
    app.add_subcommand("identify", "open the port, read the device ID and print the chip");
    std::vector<std::string> read_names;
    auto* read = app.add_subcommand("read", "read registers and show their fields");
    read->add_option("REG", read_names, "register names, e.g. OUTMOD FLT_INF")->required();
    std::string write_name;
    std::vector<std::string> assignments;
    std::string from;
    auto* write = app.add_subcommand(
        "write", "set fields on top of the chip defaults (or --from SNAPSHOT), pack, write, wait for the answer");
    write->add_option("REG", write_name, "register name")->required();
    write->add_option("FIELD=VALUE", assignments, "fields to set; the others keep their defaults");
    write->add_option("--from", from, "take the other fields from this snapshot instead of the defaults")
        ->type_name("SNAPSHOT");
    app.add_subcommand("dump", "read every register of the chip; --json writes a snapshot");
    std::string apply_path;
    auto* apply = app.add_subcommand("apply", "write a snapshot's registers, read each back, report bits that did not stick");
    apply->add_option("SNAPSHOT", apply_path, "snapshot file from dump --json")->required();
    std::string diff_a, diff_b;
    auto* diff = app.add_subcommand("diff", "compare two snapshots field by field (offline); exit 1 when they differ");
    diff->add_option("A", diff_a, "first snapshot")->required();
    diff->add_option("B", diff_b, "second snapshot")->required();
    double interval = 1.0;
    int count = 0;
    auto* watch = app.add_subcommand("watch", "poll the fault register (FLZ710: also ADC and low battery), "
                                              "print each change; Ctrl-C ends");
    watch->add_option("--interval", interval, "seconds between polls (default 1)")
        ->type_name("S")
        ->check(CLI::PositiveNumber);
    auto* count_option =
        watch->add_option("--count", count, "stop after N polls")->type_name("N")->check(CLI::PositiveNumber);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0)
            return app.exit(error);
        std::cerr << "flz7xx-ctl: " << error.what() << "\nRun 'flz7xx-ctl --help' for the options.\n";
        return Exit_Code::USAGE;
    }
    if (!port.empty())
        options.port = QString::fromStdString(port);
    options.trace = QString::fromStdString(trace);

    // Signals are taken by a thread of their own only where Ctrl-C is the normal end.
    std::unique_ptr<Stop_Signal> stop;
    if (watch->parsed())
        stop = std::make_unique<Stop_Signal>();

    try {
        if (app.got_subcommand("ports"))
            return run_ports(options);
        if (app.got_subcommand("identify"))
            return run_identify(options);
        if (read->parsed())
            return run_read(options, to_qt(read_names));
        if (write->parsed())
            return run_write(options, QString::fromStdString(write_name), to_qt(assignments),
                             from.empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(from)));
        if (app.got_subcommand("dump"))
            return run_dump(options);
        if (apply->parsed())
            return run_apply(options, QString::fromStdString(apply_path));
        if (diff->parsed())
            return run_diff(options, QString::fromStdString(diff_a), QString::fromStdString(diff_b));
        if (watch->parsed())
            return run_watch(options, interval, count_option->count() ? std::optional<int>(count) : std::nullopt,
                             *stop);
    } catch (const Ctl_Error& error) {
        std::cerr << "flz7xx-ctl: " << error.what() << '\n';
        return error.exit_code();
    } catch (const std::exception& error) {
        std::cerr << "flz7xx-ctl: unexpected failure: " << error.what() << '\n';
        return Exit_Code::BOARD;
    }
    return Exit_Code::USAGE;
}
