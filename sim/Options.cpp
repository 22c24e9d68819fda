/*
 * Turns the simulator's command line into an Options value, or an error message, and builds the
 * help text. parse_options walks argv once: bare flags set a field and move on, value options take
 * the next argument and check it with the local parsers, and the first unknown option, missing
 * value or bad value stops the walk with `error` filled and no Options returned. A repeated option
 * replaces its earlier value, except --fail-cmd and --stuck-bit, which accumulate. usage only
 * builds text; nothing here prints or exits.
 */
#include "Options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Decimal, or hexadecimal with a 0x prefix; the whole text must be the number.
std::optional<long> parse_integer(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    // The prefix only counts when something follows it: "0x" alone, of size 2, goes to base 10,
    // where strtol stops at the 'x' and the trailing-text check refuses it. "0x17" is read in base
    // 16 from "17", giving 23.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.c_str() + (hex ? 2 : 0);
    // strtol would itself skip leading spaces and accept a sign, so both are refused here; this
    // also keeps "0x-5" from reading as -5, and no negative number ever parses.
    if (*begin == '-' || *begin == '+' || std::isspace(static_cast<unsigned char>(*begin)))
        return std::nullopt;
    char* end = nullptr;
    // errno is cleared first because strtol only sets it on failure; ERANGE after a number too
    // large for a long is what the check below catches.
    errno = 0;
    const long value = std::strtol(begin, &end, hex ? 16 : 10);
    // end == begin means no digit was read; *end != '\0' means text follows the number, as in
    // "12abc" or "5 ".
    if (errno != 0 || end == begin || *end != '\0')
        return std::nullopt;
    return value;
}

// Both bounds are inclusive; every caller passes bounds that fit in int, so the narrowing cast
// keeps the value.
std::optional<int> parse_in_range(const std::string& text, long low, long high)
{
    const auto value = parse_integer(text);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return static_cast<int>(*value);
}

// Decimal seconds, "0.3" or "2"; the whole text must be the number and lie in [0, high].
std::optional<double> parse_seconds(const std::string& text, double high)
{
    // Requiring a digit or '.' first refuses a sign, a leading space and the words strtod would
    // accept, such as "inf" or "nan". A lone "." gets past this, but strtod reads nothing from it
    // and leaves end on the '.', which the trailing check refuses.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // errno catches a number out of a double's range; isfinite is a second guard before the range
    // test. With high at 86400, "0.3" and "86400" pass, "86400.5" does not.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0 || value > high)
        return std::nullopt;
    return value;
}

// The limits the count, delay and seconds options are checked against; the integer ones fit in
// int, which parse_in_range relies on.
constexpr long MAX_COUNT = 1000000;
constexpr double MAX_UNPLUG_SECONDS = 86400;  // a day
constexpr long MAX_LATE_MS = 600000;          // ten minutes

// CMD:BIT:VALUE, as 23:3:0 or 0x17:3:0.
std::optional<StuckBit> parse_stuck_bit(const std::string& text)
{
    // The text must hold at least two colons; with none, or only one, `second` ends up npos and
    // the text is refused. A third colon stays in the value part, which then fails to parse.
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    // Each part follows the same integer rules, so "0x17:3:0" gives command 23, bit 3, value 0.
    // The command is only range-checked, not matched against any register.
    const auto command = parse_in_range(text.substr(0, first), 0, 255);
    const auto bit = parse_in_range(text.substr(first + 1, second - first - 1), 0, 7);
    const auto value = parse_in_range(text.substr(second + 1), 0, 1);
    if (!command || !bit || !value)
        return std::nullopt;
    return StuckBit{*command, *bit, *value};
}

}  // namespace

std::optional<Options> parse_options(int argc, char** argv, std::string& error)
{
    Options options;
    // Index 0 is the program name. Names are matched whole, so "--chip=710" is reported as an
    // unknown option.
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const auto flag = [&](const char* option) { return name == option; };
        // --help and --version only set a flag; parsing goes on, so a bad option after them still
        // returns an error.
        if (flag("--help") || flag("-h")) {
            options.help = true;
            continue;
        }
        if (flag("--version")) {
            options.version = true;
            continue;
        }
        if (flag("--fault-sticky")) {
            options.board.fault_sticky = true;
            continue;
        }
        if (flag("--silent")) {
            options.board.silent = true;
            continue;
        }
        if (flag("--no-announce")) {
            options.announce = false;
            continue;
        }
        if (flag("--answer-twice")) {
            options.answer_twice = true;
            continue;
        }
        if (flag("--log-times")) {
            options.log_times = true;
            continue;
        }
        if (flag("--ignore-version")) {
            options.board.ignore_version = true;
            continue;
        }
        if (flag("--adc-drift")) {
            options.board.adc_drift = true;
            continue;
        }
        // Every option below needs the next argument. A name missing from this list is reported as
        // unknown; a listed name with no branch below falls through to the last branch and is
        // stored as the log path.
        const bool takes_value = flag("--chip") || flag("--devid") || flag("--fault") || flag("--fail-cmd") ||
                                 flag("--fault-on-strobe") ||
                                 flag("--bad-crc-every") || flag("--stray-byte-after") || flag("--drop-byte-after") ||
                                 flag("--unplug-after") || flag("--link") || flag("--log") || flag("--stuck-bit") ||
                                 flag("--answer-late") || flag("--unplug-after-open") || flag("--replay") ||
                                 flag("--reset-after-open") || flag("--serial-number");
        if (!takes_value) {
            error = "unknown option: " + name;
            return std::nullopt;
        }
        // A value option given as the last argument has nothing to take.
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return std::nullopt;
        }
        // The value is consumed here, so the loop's increment steps past it; an argument that
        // looks like an option, such as "--silent", is still taken as this option's value.
        const std::string value = argv[++i];
        // Returns an empty optional, so `return bad(...)` ends the whole parse with a message
        // naming the option, the value and what was expected.
        const auto bad = [&](const char* what) {
            error = "bad value for " + name + ": '" + value + "' (" + what + ")";
            return std::nullopt;
        };
        if (flag("--chip")) {
            // Any integer spelling is accepted, "0x2C6" included, which is 710; the number is kept
            // only when chip_devid knows it, so the choice stays with 710, 715 and 720.
            const auto chip = parse_integer(value);
            if (!chip || !BoardModel::chip_devid(static_cast<int>(*chip)))
                return bad("710, 715 or 720");
            options.board.chip = static_cast<int>(*chip);
        } else if (flag("--fault-on-strobe")) {
            // A fault of no bits would report nothing: refused rather than silently ignored.
            const auto byte = parse_in_range(value, 1, 255);
            if (!byte)
                return bad("a fault byte from 0x01 to 0xFF, decimal or 0x hex");
            options.board.fault_on_strobe = *byte;
        } else if (flag("--devid") || flag("--fault") || flag("--fail-cmd")) {
            const auto byte = parse_in_range(value, 0, 255);
            if (!byte)
                return bad("a byte from 0 to 255, decimal or 0x hex");
            // One byte range serves all three; --devid and --fault keep the last value given,
            // while each --fail-cmd adds one more command to the set.
            if (flag("--devid"))
                options.board.devid = *byte;
            else if (flag("--fault"))
                options.board.fault = *byte;
            else
                options.board.fail_cmds.insert(*byte);
        } else if (flag("--bad-crc-every")) {
            // Zero is excluded here: a bad_crc_every of 0 is the board's never setting, which
            // leaving the option out already gives.
            const auto every = parse_in_range(value, 1, MAX_COUNT);
            if (!every)
                return bad("a count from 1 to 1000000");
            options.board.bad_crc_every = *every;
        } else if (flag("--stray-byte-after") || flag("--drop-byte-after")) {
            // Zero is allowed and, as the usage text below says, means at the start, before the
            // first answer; one value slot is shared by the two options' code but each writes its
            // own field.
            const auto after = parse_in_range(value, 0, MAX_COUNT);
            if (!after)
                return bad("a count of answers from 0 to 1000000");
            (flag("--stray-byte-after") ? options.stray_after : options.drop_after) = *after;
        } else if (flag("--stuck-bit")) {
            // Each use adds an entry; two for the same register and bit both stay, and the board
            // applies them in order, so the later one decides the bit.
            const auto stuck = parse_stuck_bit(value);
            if (!stuck)
                return bad("CMD:BIT:VALUE, a register command, a bit 0..7 and 0 or 1");
            options.board.stuck_bits.push_back(*stuck);
        } else if (flag("--answer-late")) {
            const auto ms = parse_in_range(value, 1, MAX_LATE_MS);
            if (!ms)
                return bad("milliseconds from 1 to 600000");
            options.answer_late_ms = *ms;
        } else if (flag("--unplug-after-open")) {
            // ---- unplug timed from the console's opening ----
            const auto seconds = parse_seconds(value, MAX_UNPLUG_SECONDS);
            if (!seconds)
                return bad("seconds from 0 to 86400");
            options.unplug_after_open = *seconds;
            // ---- end ----
        } else if (flag("--reset-after-open")) {
            // The same seconds rule and limit as --unplug-after-open; by the usage text, the time
            // counts from the console's first opening of the port.
            const auto seconds = parse_seconds(value, MAX_UNPLUG_SECONDS);
            if (!seconds)
                return bad("seconds from 0 to 86400");
            options.reset_after_open = *seconds;
        } else if (flag("--unplug-after")) {
            // Differs from --unplug-after-open only in when the time starts, as the usage text
            // below tells.
            const auto seconds = parse_seconds(value, MAX_UNPLUG_SECONDS);
            if (!seconds)
                return bad("seconds from 0 to 86400");
            options.unplug_after = *seconds;
        } else if (value.empty()) {
            return bad("a path");
        } else if (flag("--link")) {
            options.link = value;
        } else if (flag("--replay")) {
            options.replay = value;
        } else if (flag("--serial-number")) {
            // One word: discovery shows it as "SER=..." beside the board.
            const bool word = value.size() <= 32 && std::all_of(value.begin(), value.end(), [](char c) {
                // Only letters, digits, '-' and '_' pass, at most 32 of them, so no space or other
                // punctuation gets into the one word.
                return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
            });
            if (!word)
                return bad("letters, digits, '-' and '_', at most 32");
            options.serial_number = value;
        } else {
            // The only option left at this point is --log.
            options.log = value;
        }
    }
    // With no arguments, the defaults of Options and its BoardConfig come back unchanged.
    return options;
}

// Builds the help text with the program name in its first line; the ranges it states match the
// limits checked in parse_options, so a change to one needs the same change in the other.
std::string usage(const char* program)
{
    std::ostringstream out;
    out << "Usage: " << program << " [options]\n"
        << "Simulated FLZ7XX controller board on a pseudo-terminal; prints 'PORT <path>' on standard\n"
        << "output and nothing else there. The port is announced to the console's discovery while the\n"
        << "board runs.\n"
        << "The chip keeps what is written to its settings, answers its device ID, and clears its fault\n"
        << "flags when they are read. It ends a flash by itself, as the console's window assumes: when a\n"
        << "strobe pulse ends (the strobe line set low after high), and in software-strobe mode a flash\n"
        << "time after an LED enable was switched on, the FLZ710's output enable or the FLZ720's LED\n"
        << "enables clear and Flash mode returns to Standby (the FLZ720's independent-trigger modes time\n"
        << "their flash themselves and keep their registers at a pulse's end).\n"
        << "  --chip 710|715|720      chip on the board: device ID and register file (default 715)\n"
        << "  --devid N               answer device ID N instead of the chip's own (decimal or 0x hex)\n"
        << "  --fault 0xNN            the fault register reads 0xNN at the next read, then clears\n"
        << "  --fault-sticky          keep reporting the --fault byte at every read\n"
        << "  --fault-on-strobe 0xNN  every strobe pulse (the strobe line set high) latches fault 0xNN\n"
        << "                          (0x01 to 0xFF): the next fault read reports it, then it clears\n"
        << "                          (with --fault-sticky: every read from then on)\n"
        << "  --fail-cmd N            answer command N with D0 = 1 (may be repeated)\n"
        << "  --bad-crc-every N       corrupt the CRC of every Nth answer\n"
        << "  --stray-byte-after N    send one extra byte after the Nth answer (0: at start), once\n"
        << "  --drop-byte-after N     leave one byte out of the answer after the Nth (0: the first), once\n"
        << "  --silent                read requests but never answer\n"
        << "  --answer-twice          send every answer twice, back to back\n"
        << "  --answer-late MS        send every answer MS milliseconds (1 to 600000) after its request\n"
        << "  --adc-drift             the FLZ710's ADC result moves by one step at every read\n"
        << "  --ignore-version        never answer the three version commands (80, 82, 84), as a board\n"
        << "                          software without them (otherwise they answer the simulator's version)\n"
        << "  --stuck-bit CMD:BIT:V   bit BIT of register CMD always reads V (0 or 1) (may be repeated)\n"
        << "  --unplug-after SECONDS  hang up the terminal after SECONDS (0 to 86400), as an unplugged\n"
        << "                          board, and exit\n"
        << "  --unplug-after-open S   the same, S seconds (0 to 86400) after the console first opens\n"
        << "                          the port, however long the board ran before\n"
        << "  --reset-after-open S    the chip's power cycles S seconds (0 to 86400) after the console first\n"
        << "                          opens the port: every register back at its power-on value, the\n"
        << "                          board and its terminal staying\n"
        << "  --replay TRACE          play the board of a recorded frame trace (flz7xx-ctl --trace, the\n"
        << "                          window's Record trace): its chip, its answers in the recorded order,\n"
        << "                          its readings (faults, ADC, read-backs) at their recorded times since\n"
        << "                          the port was opened; a request the trace never saw gets the usual\n"
        << "                          answer and a line on standard error\n"
        << "  --link PATH             make PATH a symbolic link to the terminal (removed on exit)\n"
        << "  --serial-number S       the board's USB serial number, shown by discovery as SER=S, as a\n"
        << "                          real board's that keeps it on whichever port it comes back\n"
        << "  --no-announce           keep the board private: do not list it in the console's port\n"
        << "                          discovery ($XDG_RUNTIME_DIR/flz7xx-sim, else $TMPDIR or /tmp/flz7xx-sim-UID)\n"
        << "  --log FILE              append one 'RX'/'TX' line per frame to FILE\n"
        << "  --log-times             end each log line with its wall-clock time, seconds since 1970\n"
        << "                          with milliseconds ('RX AF FF ... 82 00 1767312245.006')\n"
        << "  --help                  show this help and exit\n"
        << "  --version               show the version and exit\n";
    return out.str();
}
