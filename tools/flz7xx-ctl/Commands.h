#pragma once
// The subcommands. Each returns its exit code or throws a Ctl_Error; main prints the message.

#include "BoardSession.h"
#include "FrameTrace.h"
#include "OrderedJson.h"

#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class Stop_Signal;

struct Global_Options {
    std::optional<QString> port;
    std::chrono::milliseconds settle{2000};
    std::chrono::milliseconds timeout{500};
    QString trace;  // a file, "-" for standard error, empty for none
    bool json = false;
    Stop_Signal* stop = nullptr;  // where Ctrl-C is the normal end: it ends any wait at once
};

// A board opened and identified, with the trace it writes to.
class Connected_Board {
public:
    explicit Connected_Board(const Global_Options& options);

    Board_Session& session() { return *session_; }
    const Chip_Map& chip() const { return *chip_; }
    // Milliseconds since the port was open and settled.
    qint64 elapsed_ms() const;

private:
    Frame_Trace trace_;  // outlives the session, which notes its close
    std::unique_ptr<Board_Session> session_;
    const Chip_Map* chip_ = nullptr;
    std::chrono::steady_clock::time_point opened_at_;
};

namespace Output {
void line(const QString& text);  // standard output
void json(const QJsonDocument& document);
void json(const Ordered_Json& document);
void json_line(const Ordered_Json& document);  // on one line, for a stream of events
}  // namespace Output

struct Write_Request {
    QString reg;
    QStringList assignments;    // FIELD=VALUE
    std::optional<QString> from;  // start from this snapshot's byte
    bool defaults = false;        // start from the chip defaults
};

int run_ports(const Global_Options& options);
int run_identify(const Global_Options& options);
int run_info(const Global_Options& options);
int run_read(const Global_Options& options, const QStringList& registers);
int run_write(const Global_Options& options, const Write_Request& request);
int run_dump(const Global_Options& options);
int run_apply(const Global_Options& options, const QString& path);
int run_diff(const Global_Options& options, const QString& a, const QString& b, bool all);
int run_watch(const Global_Options& options, std::chrono::milliseconds interval, std::optional<int> count);
int run_regs(const Global_Options& options, const std::optional<QString>& chip, const std::optional<QString>& reg);
