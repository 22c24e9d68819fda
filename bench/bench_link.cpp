// Link and protocol benchmarks on pseudo-terminals. Prints one tab-separated row per figure:
//   name <TAB> measured <TAB> target
// Usage: bench_link [chunk-latency|idle-cpu|round-trip|slip|all]

#include "BenchRows.h"

#include "FLZ7XXSystem.h"
#include "PlainEventLoop.h"
#include "PtyPair.h"
#include "UART_Class.h"

#include <QCoreApplication>
#include <QProcess>

#include <time.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

using bench::row;
using bench::cpu_seconds;

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p / 100.0 * double(v.size() - 1) + 0.5));
    return v[i];
}

std::string ms(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f ms", v);
    return buf;
}

// Last byte of a chunk written at the far end -> chunk available to a waiting consumer.
// Runs before any system module exists, so the waiting consumer here is the only one.
void chunk_latency()
{
    PtyPair pty;
    UART_Class uart;
    uart.UART_IO_Control({"SET", "PORT", pty.slavePath()});
    if (!uart.UART_Open())
        return row("chunk latency", "open failed", "");
    std::vector<double> samples;
    const QByteArray chunk(10, char(0x5A));
    auto& queue = UART_Class::UART_Queues_class();
    for (int i = 0; i < 2000; ++i) {
        const auto t0 = steady_clock::now();
        pty.send(chunk);
        if (!queue.wait_for_data(5s))
            break;
        const auto t1 = steady_clock::now();
        queue._get_queues_data();
        samples.push_back(duration<double, std::milli>(t1 - t0).count());
    }
    uart.UART_Close();
    if (samples.empty())
        return row("chunk latency", "no chunk arrived", "");
    row("chunk latency, median (" + std::to_string(samples.size()) + " chunks)", ms(percentile(samples, 50)), "-");
    row("chunk latency, p99", ms(percentile(samples, 99)), "< 1 ms");
}

// CPU used while open and idle: link port thread plus the protocol's receive thread.
void idle_cpu(System_Mod& sys)
{
    PtyPair pty;
    sys.SYS_MOD_Settings({pty.slavePath(), "115200"});
    if (!sys.SYS_MOD_Open())
        return row("idle CPU", "open failed", "");
    sys.Start_SYS_MOD_Read_Thread_Function();
    std::this_thread::sleep_for(200ms);
    const double c0 = cpu_seconds();
    const auto t0 = steady_clock::now();
    std::this_thread::sleep_for(5s);
    const double used = cpu_seconds() - c0;
    const double wall = duration<double>(steady_clock::now() - t0).count();
    sys.SYS_MOD_Close();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f %% of one core", 100.0 * used / wall);
    row("idle CPU of the receive path, port open", buf, "< 0.5 %");
}

// SYS_MOD_Register -> answer record available, against the simulated board.
void round_trip(System_Mod& sys)
{
    QProcess sim;
    sim.setProgram(QStringLiteral(FLZ_BIN_DIR "/flz7xx-board-sim"));
    sim.setArguments({"--chip", "710"});
    sim.start();
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(10000))
        return row("round trip", "simulator did not start", "");
    const QByteArray line = sim.readLine().trimmed();
    const QString port = QString::fromLocal8Bit(line.mid(5));
    sys.SYS_MOD_Settings({port, "115200"});
    if (!sys.SYS_MOD_Open())
        return row("round trip", "open failed", "");
    sys.Start_SYS_MOD_Read_Thread_Function();
    // A consumer thread takes each answer the moment it is queued, as the console's reading
    // worker does, while the sender sits in the 10 ms pause that follows every frame.
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    std::optional<steady_clock::time_point> arrived;
    std::thread consumer([&] {
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(m);
                if (stop)
                    return;
            }
            if (!sys.SYS_MOD_Wait_For_Data(100ms))
                continue;
            sys.SYS_MOD_Data_Read();
            std::lock_guard<std::mutex> guard(m);
            arrived = steady_clock::now();
            cv.notify_all();
        }
    });
    std::vector<double> answers, calls;
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> guard(m);
            arrived.reset();
        }
        const auto t0 = steady_clock::now();
        sys.SYS_MOD_Register(5, 2, 1, 0);
        const auto returned = steady_clock::now();
        std::unique_lock<std::mutex> guard(m);
        if (!cv.wait_for(guard, 5s, [&] { return arrived.has_value(); }))
            break;
        answers.push_back(duration<double, std::milli>(*arrived - t0).count());
        calls.push_back(duration<double, std::milli>(std::max(*arrived, returned) - t0).count());
    }
    {
        std::lock_guard<std::mutex> guard(m);
        stop = true;
    }
    consumer.join();
    sys.SYS_MOD_Close();
    sim.terminate();
    sim.waitForFinished(5000);
    if (answers.empty())
        return row("round trip", "no answer", "");
    row("round trip request -> answer record at a waiting consumer, median (" + std::to_string(answers.size()) + ")",
        ms(percentile(answers, 50)), "-");
    row("round trip request -> answer record at a waiting consumer, p99", ms(percentile(answers, 99)), "< 1 ms");
    row("SYS_MOD_Register call including its 10 ms pause -> answer in hand, median", ms(percentile(calls, 50)), "-");
    row("SYS_MOD_Register call including its 10 ms pause -> answer in hand, p99", ms(percentile(calls, 99)),
        "< 11 ms (10 ms pause + 1 ms)");
}

// The board's answer, its last byte written at the far end -> its record at a waiting consumer,
// on an aligned stream and right after a slip (a stray byte, or a byte lost from the answer
// before), where the rest of the answer is handed over as it arrives.
void slip_latency(System_Mod& sys)
{
    PtyPair pty;
    sys.SYS_MOD_Settings({pty.slavePath(), "115200"});
    if (!sys.SYS_MOD_Open())
        return row("answer to record", "open failed", "");
    sys.Start_SYS_MOD_Read_Thread_Function();
    const auto answer = [](int d1) {
        const RecordFields fields{6, 2, 0, d1};
        const CrcPair crc =
            Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(fields));
        QByteArray bytes;
        for (int v : {0xAF, 0xFF, 6, 2, 0, d1, 0xFF, 0xAF, crc[0], crc[1]})
            bytes.append(static_cast<char>(v));
        return bytes;
    };
    // Each sample sends `before` and then the answer; the answer's record must come.
    const auto measure = [&](const std::function<QByteArray(int)>& before, std::vector<double>& samples) {
        for (int i = 0; i < 500; ++i) {
            const QByteArray lead = before(i);
            if (!lead.isEmpty())
                pty.send(lead);
            const auto t0 = steady_clock::now();
            pty.send(answer(i % 200));
            bool found = false;
            while (!found && sys.SYS_MOD_Wait_For_Data(5s)) {
                const RecordResult r = sys.SYS_MOD_Data_Read();
                found = std::holds_alternative<FP_Record>(r) && std::get<FP_Record>(r).fields.at(3) == i % 200;
            }
            if (!found)
                return false;
            samples.push_back(duration<double, std::milli>(steady_clock::now() - t0).count());
        }
        return true;
    };
    std::vector<double> aligned, slipped;
    const bool ok = measure([](int) { return QByteArray(); }, aligned) &&
                    measure(
                        [&](int i) {
                            // Alternately a stray byte, and an answer that lost its D1 byte.
                            if (i % 2 == 0)
                                return QByteArray(1, char(0x55));
                            QByteArray damaged = answer(201);
                            damaged.remove(5, 1);
                            return damaged;
                        },
                        slipped);
    sys.SYS_MOD_Close();
    if (!ok)
        return row("answer to record after a slip", "an answer got lost", "");
    row("answer's last byte -> its record at a waiting consumer, aligned stream, median (500)",
        ms(percentile(aligned, 50)), "-");
    row("answer's last byte -> its record at a waiting consumer, aligned stream, p99", ms(percentile(aligned, 99)),
        "< 1 ms");
    row("answer's last byte -> its record right after a slip (stray or lost byte), median (500)",
        ms(percentile(slipped, 50)), "-");
    row("answer's last byte -> its record right after a slip (stray or lost byte), p99",
        ms(percentile(slipped, 99)), "< 1 ms");
}

}  // namespace

int main(int argc, char** argv)
{
    prefer_plain_event_loop();
    QCoreApplication app(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "all";
    UART_Class::Set_Open_Settle_Time_For_Tests(0ms);
    std::freopen("/dev/null", "w", stderr);
    if (what == "chunk-latency" || what == "all")
        chunk_latency();
    FLZ7XXSystem system;
    System_Mod& sys = system.system_module();
    if (what == "idle-cpu" || what == "all")
        idle_cpu(sys);
    if (what == "round-trip" || what == "all")
        round_trip(sys);
    if (what == "slip" || what == "all")
        slip_latency(sys);
    return 0;
}
