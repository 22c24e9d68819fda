#pragma once
// Command-line options of the simulated board.

#include "BoardModel.h"

#include <optional>
#include <string>

struct Options {
    BoardConfig board;
    std::string link;              // symbolic link to the terminal; empty for none
    std::string log;               // frame log appended to; empty for none
    bool log_times = false;        // each log line ends with its wall-clock time
    std::optional<int> stray_after;  // answers after which one stray byte is sent
    std::optional<int> drop_after;   // answers after which the next answer loses one byte
    std::optional<double> unplug_after;  // seconds until the board is unplugged
    bool answer_twice = false;            // every answer goes out twice, back to back
    std::optional<int> answer_late_ms;    // every answer leaves this long after its request
    bool announce = true;  // announce the port to discovery (--no-announce: a private board)
    // ---- unplug timed from the console's opening ----
    std::optional<double> unplug_after_open;  // seconds from the first open of the port until the unplug
    // ---- end ----
    std::optional<double> reset_after_open;  // seconds from the first open until the chip resets
    std::string serial_number;  // the USB serial number discovery shows; empty for none
    std::string replay;  // a recorded frame trace whose board is played; empty for none
    bool help = false;
    bool version = false;
};

// Parses argv; on failure returns nothing and sets `error`.
std::optional<Options> parse_options(int argc, char** argv, std::string& error);

// One line per option, for --help.
std::string usage(const char* program);
