#include "Eventually.h"
#include "PtyPair.h"
#include "SerialPortHost.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

TEST(SerialPortHost, ShutdownWhileOthersCallInNeverWakesAReusedDescriptor)
{
    int late_wake_ups = 0;
    for (int cycle = 0; cycle < 300; ++cycle) {
        auto host = std::make_unique<SerialPortHost>();
        host->call([] {});
        std::atomic<int> calls{0};
        std::vector<std::thread> callers;
        for (int t = 0; t < 3; ++t) {
            callers.emplace_back([&] {
                for (;;) {
                    try {
                        host->call([] {});
                    } catch (const SerialPortError&) {
                        return;  // shut down: every later call is refused
                    }
                    calls.fetch_add(1);
                }
            });
        }
        ASSERT_TRUE(eventually([&] { return calls.load() >= 6; }));
        host->shutdown();
        // The wake-up descriptor is closed now; the next one opened takes its number, and a
        // wake-up written late would land there.
        const int reused = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        ASSERT_GE(reused, 0);
        for (std::thread& t : callers)
            t.join();
        std::uint64_t count = 0;
        if (::read(reused, &count, sizeof count) > 0)
            ++late_wake_ups;
        ::close(reused);
    }
    EXPECT_EQ(late_wake_ups, 0);
}

TEST(SerialPortHost, CallsAfterShutdownAreRefused)
{
    SerialPortHost host;
    EXPECT_EQ(host.call([] { return 7; }), 7);
    host.shutdown();
    EXPECT_FALSE(host.isRunning());
    EXPECT_THROW(host.call([] {}), SerialPortError);
    EXPECT_THROW(host.open(), SerialPortError);
}

TEST(SerialPortHost, ACloseWhileAnotherThreadWritesNeverWritesToAReusedDescriptor)
{
    // Frames are handed to the port's descriptor by the writing thread itself; the port thread
    // closes it meanwhile, and the next file opened takes its number.
    int stray_writes = 0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        PtyPair board;
        ASSERT_TRUE(board.ok());
        SerialPortHost host;
        host.updateSettings([&](PortSettings& s) {
            s.port = board.slavePath();
            s.baudrate = 115200;
        });
        host.open();
        std::atomic<int> writes{0};
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            const QByteArray frame(10, 'f');
            while (!stop) {
                try {
                    host.write(frame);
                } catch (const SerialPortError&) {
                    // closed, or the board's side is full: refused, never written elsewhere
                }
                writes.fetch_add(1);
            }
        });
        ASSERT_TRUE(eventually([&] { return writes.load() >= 3; }));
        host.close();
        const int reused = ::memfd_create("reused", MFD_CLOEXEC);
        ASSERT_GE(reused, 0);
        const int after_close = writes.load();
        ASSERT_TRUE(eventually([&] { return writes.load() >= after_close + 3; }));
        stop = true;
        writer.join();
        struct stat written {};
        ASSERT_EQ(::fstat(reused, &written), 0);
        if (written.st_size > 0)
            ++stray_writes;
        ::close(reused);
    }
    EXPECT_EQ(stray_writes, 0);
}
