// flz7xx-board-sim: a controller board with an FLZ7XX chip, on a pseudo-terminal.

#include "BoardModel.h"
#include "FrameLog.h"
#include "FrameStreamAligner.h"
#include "Options.h"
#include "PortOpenWatch.h"
#include "PtyEndpoint.h"
#include "TraceReplay.h"
#include "SimulatedBoards.h"
#include "Version.h"

#include <QStringList>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <cstdio>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// Stray byte: not AF or FF, so it can never pass for part of a header or trailer.
constexpr char STRAY_BYTE = 0x55;

int signal_fd()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0)
        return -1;
    return signalfd(-1, &set, SFD_CLOEXEC);
}

// The simulator's own version, "0.1.0", as the major, feature and minor numbers the version
// commands answer; a part that is not a number answers 0.
std::array<int, 3> own_version()
{
    std::array<int, 3> parts{0, 0, 0};
    const QStringList texts = QString::fromLatin1(FLZ_VERSION).split(QLatin1Char('.'));
    for (int i = 0; i < 3 && i < texts.size(); ++i)
        parts[static_cast<std::size_t>(i)] = std::clamp(texts[i].toInt(), 0, 255);
    return parts;
}

int run(const Options& options, PtyEndpoint& pty, FrameLog& log, int signal_events,
        SimPortAnnouncement& announcement, PortOpenWatch& open_watch, TraceReplay* replay)
{
    BoardConfig config = options.board;
    config.software_version = own_version();
    BoardModel board(config);
    FrameStreamAligner stream;
    bool stray_pending = options.stray_after.has_value();
    const auto send_stray_when_due = [&] {
        if (stray_pending && board.answers_sent() == *options.stray_after) {
            stray_pending = false;
            return pty.send(QByteArray(1, STRAY_BYTE));
        }
        return true;
    };
    if (!send_stray_when_due())
        return 1;
    bool drop_pending = options.drop_after.has_value();
    // The answer after the --drop-byte-after count leaves out its D1 byte: the console sees a lost byte.
    const auto drop_byte_when_due = [&](QByteArray& answer) {
        if (drop_pending && board.answers_sent() == *options.drop_after + 1) {
            drop_pending = false;
            answer.remove(5, 1);
        }
    };

    // Answers waiting for their time when the board answers late, oldest first.
    std::deque<std::pair<Clock::time_point, QByteArray>> late;
    const auto deliver = [&](QByteArray answer) {
        drop_byte_when_due(answer);
        log.tx(answer);
        if (options.answer_twice) {
            // Both copies in one write: the second is already there when the first is read.
            log.tx(answer);
            answer += answer;
        }
        return pty.send(answer) && send_stray_when_due();
    };

    // A replay's clock starts when the console first opens the port, as the recorded trace's did.
    const Clock::time_point started = Clock::now();
    std::optional<Clock::time_point> opened_at;
    const auto answer_of = [&](const QByteArray& frame) -> std::optional<QByteArray> {
        auto own = board.answer(frame);  // the board's state follows the requests either way
        if (!replay || frame.size() != Frame::SIZE)
            return own;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - opened_at.value_or(started)).count();
        const int command = static_cast<std::uint8_t>(frame.at(2));
        const TraceReplay::Reply reply = replay->reply(frame, ms, board.is_reading(command));
        switch (reply.kind) {
        case TraceReplay::Kind::Answer: return reply.bytes;
        case TraceReplay::Kind::Silence: return std::nullopt;
        case TraceReplay::Kind::Unseen: break;
        }
        std::cerr << "replay: not in the trace, answered as the simulator does: "
                  << frame.toHex(' ').toUpper().constData() << '\n';
        return own;
    };
    std::optional<Clock::time_point> unplug_at;
    std::optional<Clock::time_point> reset_at;  // the chip's power cycle
    if (options.unplug_after)
        unplug_at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(*options.unplug_after));

    for (;;) {
        while (!late.empty() && late.front().first <= Clock::now()) {
            if (!deliver(late.front().second))
                return 1;
            late.pop_front();
        }
        int timeout_ms = -1;
        const auto wait_until = [&](Clock::time_point at) {
            const auto left = std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now()).count());
            if (timeout_ms < 0 || left < timeout_ms)
                timeout_ms = static_cast<int>(left);
        };
        if (unplug_at) {
            if (*unplug_at <= Clock::now()) {
                announcement.withdraw();  // gone from discovery before the line goes dead
                pty.unplug();
                return 0;
            }
            wait_until(*unplug_at);
        }
        if (reset_at) {
            if (*reset_at <= Clock::now()) {
                board.power_cycle();
                reset_at.reset();
            } else {
                wait_until(*reset_at);
            }
        }
        if (!late.empty())
            wait_until(late.front().first);
        pollfd fds[3] = {{signal_events, POLLIN, 0},
                         {pty.fd(), static_cast<short>(POLLIN | (pty.has_pending() ? POLLOUT : 0)), 0},
                         {open_watch.fd(), POLLIN, 0}};  // ignored by poll while nothing is watched
        const int ready = ::poll(fds, 3, timeout_ms);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            std::perror("poll");
            return 1;
        }
        if (fds[0].revents & POLLIN)
            return 0;
        // ---- --unplug-after-open: the countdown starts at the console's first open ----
        if ((fds[2].revents & POLLIN) && open_watch.take_opened()) {
            opened_at = Clock::now();
            if (options.unplug_after_open) {
                const auto at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(*options.unplug_after_open));
                if (!unplug_at || at < *unplug_at)
                    unplug_at = at;
            }
            if (options.reset_after_open)
                reset_at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(*options.reset_after_open));
            open_watch.stop();  // the first open counts; later ones change nothing
        }
        // ---- end ----
        if (fds[1].revents & (POLLERR | POLLNVAL)) {
            std::cerr << "terminal error\n";
            return 1;
        }
        if ((fds[1].revents & POLLOUT) && !pty.flush())
            return 1;
        if (!(fds[1].revents & (POLLIN | POLLHUP)))
            continue;
        QByteArray bytes;
        if (!pty.receive(bytes)) {
            std::perror("read");
            return 1;
        }
        for (const QByteArray& frame : stream.append(bytes)) {
            log.rx(frame);
            auto answer = answer_of(frame);
            if (!answer)
                continue;
            if (options.answer_late_ms) {
                late.emplace_back(Clock::now() + std::chrono::milliseconds(*options.answer_late_ms), *answer);
                continue;
            }
            if (!deliver(*answer))
                return 1;
        }
    }
}

}  // namespace

// The board as discovery names it: its chip, or the device ID it answers when that is another.
std::string board_text(const BoardConfig& board)
{
    const int own_id = board.chip == 710 ? 0x22 : board.chip == 720 ? 0x18 : 0x21;
    if (board.devid && *board.devid != own_id) {
        char id[8];
        std::snprintf(id, sizeof id, "0x%02x", *board.devid);
        return std::string("device ID ") + id;
    }
    return "FLZ" + std::to_string(board.chip);
}

int main(int argc, char** argv)
{
    std::string error;
    const auto options = parse_options(argc, argv, error);
    if (!options) {
        std::cerr << argv[0] << ": " << error << "\nTry '" << argv[0] << " --help'.\n";
        return 2;
    }
    if (options->help) {
        std::cout << usage(argv[0]);
        return 0;
    }
    if (options->version) {
        std::cout << "flz7xx-board-sim " << FLZ_VERSION_TEXT << '\n';
        return 0;
    }

    Options chosen = *options;
    std::unique_ptr<TraceReplay> replay;
    if (!chosen.replay.empty()) {
        replay = std::make_unique<TraceReplay>();
        QString problem;
        if (!replay->load(QString::fromLocal8Bit(chosen.replay.c_str()), problem)) {
            std::cerr << argv[0] << ": " << problem.toLocal8Bit().constData() << '\n';
            return 1;
        }
        // The recorded chip answers: its register file for what the trace never saw.
        if (replay->chip())
            chosen.board.chip = *replay->chip();
        else if (replay->device_id())
            chosen.board.devid = *replay->device_id();
    }
    const int signal_events = signal_fd();
    if (signal_events < 0) {
        std::perror("signalfd");
        return 1;
    }
    FrameLog log;
    log.stamp_times(options->log_times);
    if (!options->log.empty() && !log.open(options->log, error)) {
        std::cerr << error << '\n';
        return 1;
    }
    PtyEndpoint pty;
    if (!pty.open(error) || (!options->link.empty() && !pty.make_link(options->link, error))) {
        std::cerr << error << '\n';
        return 1;
    }
    // ---- --unplug-after-open: watching starts before the port line, so no open is missed ----
    PortOpenWatch open_watch;
    if ((options->unplug_after_open || options->reset_after_open || replay) && !open_watch.watch(pty.slave_path(), error)) {
        std::cerr << error << '\n';
        return 1;
    }
    // ---- end ----
    // Announced before the port line, so that whoever reads that line finds the board listed.
    SimPortAnnouncement announcement;
    if (options->announce && !announcement.announce(pty.slave_path(), error,
                                                   board_text(chosen.board) +
                                                       (chosen.serial_number.empty() ? std::string()
                                                                                     : " SER=" + chosen.serial_number)))
        std::cerr << argv[0] << ": port not announced to discovery: " << error << '\n';
    std::cout << "PORT " << pty.slave_path() << std::endl;
    const int status = run(chosen, pty, log, signal_events, announcement, open_watch, replay.get());
    ::close(signal_events);
    return status;
}
