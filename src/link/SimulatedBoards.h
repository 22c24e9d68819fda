#pragma once
// Simulated boards announce their pseudo-terminals to discovery in a folder that only the user
// who runs them can write:
//   $XDG_RUNTIME_DIR/flz7xx-sim          when XDG_RUNTIME_DIR is this user's private folder,
//   ${TMPDIR:-/tmp}/flz7xx-sim-<uid>     otherwise,
// owned by the user, mode 0700. A folder that is a symbolic link, belongs to someone else or can
// be written by group or others is refused. Each simulator keeps one entry, "<pid>.port", holding
// the path of its terminal and, on a second line, the board it plays ("FLZ720"), and holds a lock
// on it while it lives: an entry without that lock was left by a simulator that died, and is
// ignored.
//
// Plain POSIX, no Qt: the simulator links it as well as the link.

#include <string>
#include <vector>

class SimulatedBoards {
public:
    struct Port {
        std::string path;   // the terminal the simulator serves, e.g. /dev/pts/4
        long pid = 0;       // the simulator's process
        std::string board;  // the chip it plays, "FLZ720"; empty when its entry names none
    };

    // The announcement folder of this user. Empty when refused, with the reason in `problem`;
    // also empty, without a problem, when it does not exist and `create` is false.
    static std::string folder(bool create, std::string& problem);

    // The terminals of the simulators alive now, oldest announcement first. Entries are checked
    // before use: the simulator still holds its lock and lives, and the path names a character
    // device.
    static std::vector<Port> live_ports();

    // The hardware-id text discovery shows for a simulated board.
    static std::string hardware_id_text(long pid);
    // What the port list says a simulated board is: "simulated FLZ720 board (pid 4242)".
    static std::string description(const Port& port);
};

// The simulator's side: one entry for its own terminal, withdrawn on destruction.
class SimPortAnnouncement {
public:
    SimPortAnnouncement() = default;
    ~SimPortAnnouncement() { withdraw(); }
    SimPortAnnouncement(const SimPortAnnouncement&) = delete;
    SimPortAnnouncement& operator=(const SimPortAnnouncement&) = delete;

    // Announces `port`, played as `board` ("FLZ720"; printable, one line, may be empty); false
    // with the reason in `problem` when the folder is refused or the entry cannot be written.
    // Clears entries that dead simulators left behind.
    bool announce(const std::string& port, std::string& problem, const std::string& board = {});
    void withdraw();
    bool announced() const { return entry_fd_ >= 0; }
    const std::string& entry_path() const { return entry_path_; }

private:
    int entry_fd_ = -1;  // open, and locked, for as long as the entry stands
    std::string entry_path_;
};
