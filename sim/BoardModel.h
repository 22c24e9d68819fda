#pragma once
// The controller board's behaviour: one request frame in, one answer frame out, with the
// chip's register file behind it and the failures a test may ask for. The chip keeps what is
// written, clears its fault flags when they are read, and ends a flash by itself: at the end of
// a strobe pulse, or a software-strobe flash's time after it began, the LED enables clear and
// Flash mode returns to Standby, as the console's window assumes.

#include "FLZ7XX_Mod.h"
#include "Frame.h"

#include <QByteArray>

#include <array>
#include <chrono>
#include <functional>

#include <map>
#include <optional>
#include <set>
#include <vector>

// A register bit that reads the same whatever is written, as on a damaged chip.
struct StuckBit {
    int command;
    int bit;    // 0..7
    int value;  // 0 or 1
};

struct BoardConfig {
    int chip = 715;                 // 710, 715 or 720: picks the register file and device ID
    std::optional<int> devid;       // answered to command 5 instead of the chip's own ID
    std::optional<int> fault;       // fault byte reported at the next fault-register read
    bool fault_sticky = false;      // keep reporting it instead of clearing on read
    std::optional<int> fault_on_strobe;  // fault byte latched whenever a strobe pulse starts
    std::set<int> fail_cmds;        // commands answered with D0 = 1
    int bad_crc_every = 0;          // every Nth answer carries a corrupted CRC; 0 never
    bool silent = false;            // never answer
    bool adc_drift = false;         // the ADC result moves at every read, as a real measurement does
    std::vector<StuckBit> stuck_bits;
    // The board software's version (major, feature, minor), answered to the three version commands.
    std::array<int, 3> software_version{1, 2, 0};
    bool ignore_version = false;  // a board software without the version commands: never answers them
};

class BoardModel {
public:
    static constexpr int OK = 0;
    static constexpr int FAILED = 1;
    static constexpr int READ = 1;
    static constexpr int WRITE = 2;

    using Clock = std::chrono::steady_clock;

    // `now` tells the time a software-strobe flash is measured by; the steady clock when empty.
    explicit BoardModel(const BoardConfig& config, std::function<Clock::time_point()> now = {});

    // Device ID of a chip number (710, 715, 720); nothing for another number.
    static std::optional<int> chip_devid(int chip);

    // The answer to one 10-byte request frame, or nothing when the board stays silent.
    std::optional<QByteArray> answer(const QByteArray& request);

    int answers_sent() const { return answers_; }
    // The chip's power cycled while the board stays connected: every register at its power-on value.
    void power_cycle();
    // The command reads a register whose value the chip changes by itself: faults, ADC, read-backs.
    bool is_reading(int command) const;

    enum class Kind {
        Stored,    // written bytes are kept and read back
        Constant,  // fixed value, writes refused
        Fault,     // flags that clear on read; writes accepted only when `writable`
        Adc,       // source bits 1:0 kept, ADC result in bits 5:2
        Readback,  // the low six bits of another register, writes refused
    };
    struct Register {
        int command;
        int reset;
        Kind kind;
        bool writable;
        int source;  // Readback: command of the register read back
    };

private:
    struct Answer {
        int d0;
        int d1;
    };

    Answer handle(int command, int d0, int d1);
    Answer handle_register(const Register& reg, int d0, int d1);
    int take_fault();
    // The chip's own end of a flash; `strobe_pulse` when a strobe pulse ended it.
    void end_flash(bool strobe_pulse);
    // A write that may start a software-strobe flash.
    void watch_flash_start(int command, int before);
    int adc_result(int source);
    QByteArray build(int command, const Answer& answer);

    BoardConfig config_;
    const std::map<int, Register>* registers_;
    std::map<int, int> values_;  // current byte per register command
    std::optional<int> pending_fault_;
    int answers_ = 0;
    int adc_reads_ = 0;
    std::function<Clock::time_point()> now_;
    bool strobe_high_ = false;
    std::optional<Clock::time_point> flash_ends_;  // a software-strobe flash's end
    FLZ7XX_Mod builder_{FLZ7XX_Mod::Quiet{}};
};
