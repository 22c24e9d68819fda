#pragma once
// One connection to a board through the console's own system module: the port opened with its
// settle, one frame per request, and the wait for the answer with the matching response code.

#include "FrameTrace.h"
#include "RegisterNames.h"

#include <QString>

#include <chrono>
#include <memory>

class FLZ7XXSystem;
class RegisterClass;

struct Session_Options {
    QString port;
    std::chrono::milliseconds settle{2000};
    std::chrono::milliseconds timeout{500};  // per answer
};

class Board_Session {
public:
    Board_Session(const Session_Options& options, Frame_Trace& trace);
    ~Board_Session();  // closes the port
    Board_Session(const Board_Session&) = delete;
    Board_Session& operator=(const Board_Session&) = delete;

    // Throws a board error when the port does not open.
    void open();
    // Reads the device ID; an ID of no known chip is a chip error.
    const Chip_Map& identify();
    int read(const Named_Register& reg);
    void write(const Named_Register& reg, int byte);

    // A register model with the chip defaults, for packing on top of them.
    RegisterClass& model();
    const QString& port() const { return options_.port; }

private:
    // Sends one request and returns the D1 of its answer; failures throw, naming `request`.
    int transact(int command, int d0, int d1, const QString& request);
    [[noreturn]] void port_lost(const QString& request);

    Session_Options options_;
    Frame_Trace& trace_;
    std::unique_ptr<FLZ7XXSystem> system_;
    std::unique_ptr<RegisterClass> model_;
    bool open_ = false;
};
