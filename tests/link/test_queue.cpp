/*
 * Checks the bounded queue that holds byte chunks: a store returns 0, or -1 at once when the queue
 * is full; a take returns a variant holding either the oldest chunk or an int; chunks leave in the
 * order stored. It also checks that lowering the bound removes nothing, and that wait_for_data
 * ends on a store, on wake_waiters or on a stop flag. In the threaded cases the threads share one
 * queue by reference, and eventually() is used to retry until a condition holds.
 */
#include "Eventually.h"
#include "Queues_Class.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <thread>


TEST(QueuesClass, NewQueueIsEmptyWithBoundTwelve)
{
    Queues_Class<QByteArray> q;
    EXPECT_EQ(q._get_queues_maxsize(), 12);
    EXPECT_EQ(q._get_queues_size(), 0);
    EXPECT_TRUE(q._get_queues_status_if_empty());
    // An empty queue answers a take with the int alternative (index 1), here 0, not with an empty
    // chunk.
    auto r = q._get_queues_data();
    ASSERT_EQ(r.index(), 1u);
    EXPECT_EQ(std::get<1>(r), 0);
}

TEST(QueuesClass, BoundRefusesWithoutWaitingAndKeepsOrder)
{
    Queues_Class<QByteArray> q;
    q._set_queues_maxsize(10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(q._set_queues_data(QByteArray(1, char(i))), 0);
    EXPECT_TRUE(q._get_queues_status_if_full());
    // The eleventh store is refused with -1 straight away rather than waiting for room, and the
    // size stays at 10.
    EXPECT_EQ(q._set_queues_data(QByteArray(1, char(99))), -1);
    EXPECT_EQ(q._get_queues_size(), 10);
    for (int i = 0; i < 10; ++i) {
        auto r = q._get_queues_data();
        // Index 0 is the chunk alternative, and the chunks come back as 0, 1, …, 9 in the order
        // they were stored.
        ASSERT_EQ(r.index(), 0u);
        EXPECT_EQ(std::get<0>(r), QByteArray(1, char(i)));
    }
    EXPECT_TRUE(q._get_queues_status_if_empty());
}

TEST(QueuesClass, LoweringTheBoundRemovesNothing)
{
    Queues_Class<QByteArray> q;
    for (int i = 0; i < 6; ++i)
        q._set_queues_data(QByteArray(1, 'a'));
    // The bound is checked only on the next store: the six chunks stay, so the size is 6 while the
    // bound is 3.
    q._set_queues_maxsize(3);
    EXPECT_EQ(q._get_queues_size(), 6);
    EXPECT_EQ(q._set_queues_data("x"), -1);
    for (int i = 0; i < 4; ++i)
        q._get_queues_data();
    // After four takes the size is 2, below the bound of 3, so the store is accepted again.
    EXPECT_EQ(q._set_queues_data("x"), 0);
}

TEST(QueuesClass, HundredChunksWaitAndTheNextIsRefused)
{
    Queues_Class<QByteArray> q;
    q._set_queues_maxsize(100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(q._set_queues_data(QByteArray(10, 'c')), 0);
    EXPECT_EQ(q._set_queues_data(QByteArray(10, 'c')), -1);
}

TEST(QueuesClass, WaitForDataWakesOnStoreAndOnWake)
{
    Queues_Class<QByteArray> q;
    // The producer may store before or after the wait begins; either way the wait must return
    // true, so data already present counts.
    std::thread producer([&] { q._set_queues_data("chunk"); });
    EXPECT_TRUE(q.wait_for_data(std::chrono::seconds(30)));
    producer.join();

    // A wake that comes before the wait starts is not kept, so the waker keeps waking until the
    // wait has ended; with no data the answer is false.
    Queues_Class<QByteArray> empty;
    std::atomic<bool> returned{false};
    bool woken = false;
    std::thread waker([&] {
        // The waker repeats wake_waiters until the main thread reports that the wait returned;
        // woken records whether that happened before eventually gave up.
        woken = eventually([&] {
            empty.wake_waiters();
            return returned.load();
        });
    });
    EXPECT_FALSE(empty.wait_for_data(std::chrono::seconds(60)));
    returned.store(true);
    waker.join();
    EXPECT_TRUE(woken) << "the wait ran to its deadline: wake_waiters did not end it";
}

TEST(QueuesClass, AStopRequestIsNeverMissedByAWaitingConsumer)
{
    // The request may come before the consumer starts to wait or while it waits; either way the
    // wait ends at once, not at its timeout.
    for (const bool before_the_wait : {true, false}) {
        SCOPED_TRACE(before_the_wait);
        Queues_Class<QByteArray> q;
        std::atomic<bool> stop{false};
        // The flag is set before the wake, so a consumer woken by it finds stop already true.
        const auto request_stop = [&] {
            stop.store(true);
            q.wake_waiters();
        };
        if (before_the_wait)
            request_stop();
        std::atomic<bool> returned{false};
        std::thread consumer([&] {
            // This overload also watches the stop flag, and the wait is expected to return false
            // without any data.
            EXPECT_FALSE(q.wait_for_data(std::chrono::hours(1), stop));
            returned.store(true);
        });
        if (!before_the_wait)
            request_stop();
        EXPECT_TRUE(eventually([&] { return returned.load(); }));
        // If the stop was missed, storing a chunk releases the consumer, so the join does not hang
        // for the hour-long timeout.
        if (!returned.load())
            q._set_queues_data("let the consumer go");
        consumer.join();
    }
}
