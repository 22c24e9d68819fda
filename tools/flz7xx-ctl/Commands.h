#pragma once
// The subcommands. Each returns its exit code or throws a CtlError; main prints the message.

#include "BoardSession.h"
#include "FrameTrace.h"
#include "OrderedJson.h"

#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class StopSignal;

struct GlobalOptions {
    std::optional<QString> port;
    std::chrono::milliseconds settle{2000};
    std::chrono::milliseconds timeout{500};
    QString trace;  // a file, "-" for standard error, empty for none
    bool json = false;
    StopSignal* stop = nullptr;  // where Ctrl-C is the normal end: it ends any wait at once
};

// A board opened and identified, with the trace it writes to.
class ConnectedBoard {
public:
    explicit ConnectedBoard(const GlobalOptions& options);

    BoardSession& session() { return *session_; }
    const ChipMap& chip() const { return *chip_; }
    // Milliseconds since the port was open and settled.
    qint64 elapsed_ms() const;

private:
    FrameTrace trace_;  // outlives the session, which notes its close
    std::unique_ptr<BoardSession> session_;
    const ChipMap* chip_ = nullptr;
    std::chrono::steady_clock::time_point opened_at_;
};

namespace Output {
void line(const QString& text);  // standard output
void json(const QJsonDocument& document);
void json(const OrderedJson& document);
void json_line(const OrderedJson& document);  // on one line, for a stream of events
}  // namespace Output

struct Write_Request {
    QString reg;
    QStringList assignments;    // FIELD=VALUE
    std::optional<QString> from;  // start from this snapshot's byte
    bool defaults = false;        // start from the chip defaults
    bool verify = true;           // read the register back after the write
};
// The register's whole byte when the request names one in place of its fields ("write outmod
// 0x1b"): sent as given, with no read before it.
std::optional<int> whole_byte(const Write_Request& request);

// Decimal, 0x hexadecimal or 0b binary; nothing for anything else or a negative number.
std::optional<int> parse_register_value(const QString& text);

// Lines, pulse, PWM and the board's LEDs, as typed after the program name: "line torch on",
// "pulse --ms 20", "pwm strobe --hz 100 --duty 50", "pwm off", "led green on".
struct OutputRequest {
    enum class Kind { Line, Pulse, Pwm, Pwm_Off, Led } kind = Kind::Line;
    int line = 0;  // OutputSwitches::Line, or PwmLine for a PWM
    bool on = false;
    int ms = 0;
    int hz = 0;
    int duty = 0;
    QString led;  // "Green" or "Yellow", the system module's names
};
// Names and ranges checked; a mistake is a usage error, nothing sent.
OutputRequest parse_output(const QStringList& words);
// What only the chip decides: PWM is the FLZ720's.
void check_output_on_chip(const OutputRequest& request, const ChipMap& chip);

// The subcommands on a board already open, for scripts: one opening, one settle, one
// identification. check_* refuse what the names alone refuse, check_*_on_chip what the chip does.
void check_read(const QStringList& registers);
void check_read_on_chip(const QStringList& registers, const ChipMap& chip);
void check_write(const Write_Request& request);
void check_write_on_chip(const Write_Request& request, const ChipMap& chip);
int run_identify_on(ConnectedBoard& board, const GlobalOptions& options);
int run_read_on(ConnectedBoard& board, const GlobalOptions& options, const QStringList& registers);
int run_write_on(ConnectedBoard& board, const GlobalOptions& options, const Write_Request& request);
int run_output_on(ConnectedBoard& board, const GlobalOptions& options, const OutputRequest& request);
// A strobe pulse of `ms`; the strobe goes off at the end, also on Ctrl-C.
void fire_pulse(ConnectedBoard& board, const GlobalOptions& options, int ms);
// Puts back what a stopped or failed command left on: every line on, the PWM.
void switch_outputs_off(ConnectedBoard& board);

int run_ports(const GlobalOptions& options);
int run_identify(const GlobalOptions& options);
int run_info(const GlobalOptions& options);
int run_read(const GlobalOptions& options, const QStringList& registers);
int run_write(const GlobalOptions& options, const Write_Request& request);
int run_dump(const GlobalOptions& options);
int run_apply(const GlobalOptions& options, const QString& path);
int run_diff(const GlobalOptions& options, const QString& a, const QString& b, bool all);
int run_watch(const GlobalOptions& options, std::chrono::milliseconds interval, std::optional<int> count);
int run_output(const GlobalOptions& options, const OutputRequest& request);
int run_script(const GlobalOptions& options, const QString& path);
struct SweepRequest {
    QString field;  // REG.FIELD
    QString from, to, step = QStringLiteral("1");
    std::optional<QString> pulse_ms;
    QStringList reads;
    QString csv;  // a file; empty for standard output
};
int run_sweep(const GlobalOptions& options, const SweepRequest& request);
int run_regs(const GlobalOptions& options, const std::optional<QString>& chip, const std::optional<QString>& reg);
