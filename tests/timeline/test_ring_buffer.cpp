// The ring buffer under the timeline: its bound, which items it drops, and finding an item
// again by the number it was pushed with.
#include "RingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

namespace {

// The name becomes the test's name; the ints 0 to pushes-1 are pushed into a ring of this
// capacity.
struct RingCase {
    const char* name;
    std::size_t capacity;
    int pushes;
};

class RingBufferCases : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingBufferCases, KeepsTheNewestInOrderWithinItsBound)
{
    const RingCase& c = GetParam();
    RingBuffer<int> ring(c.capacity);
    for (int i = 0; i < c.pushes; ++i) {
        // push returns the item's sequence number, counting from 0 for each push whether or not
        // older items were dropped.
        EXPECT_EQ(ring.push(i), static_cast<std::uint64_t>(i));
        // Never more storage than the capacity, however it grew.
        EXPECT_LE(ring.memory_bytes(), c.capacity * sizeof(int));
    }
    // For capacity 5 and 23 pushes, 5 are kept: the values 18 to 22, with first_seq 18 and end_seq
    // 23.
    const std::size_t kept = std::min<std::size_t>(c.capacity, static_cast<std::size_t>(c.pushes));
    ASSERT_EQ(ring.size(), kept);
    EXPECT_EQ(ring.end_seq(), static_cast<std::uint64_t>(c.pushes));
    EXPECT_EQ(ring.first_seq(), static_cast<std::uint64_t>(c.pushes) - kept);
    for (std::size_t i = 0; i < kept; ++i) {
        // ring[0] is the oldest kept item; since each pushed value equals its sequence number,
        // expected is both.
        const int expected = c.pushes - static_cast<int>(kept) + static_cast<int>(i);
        ASSERT_EQ(ring[i], expected) << "age " << i;
        EXPECT_TRUE(ring.holds_seq(static_cast<std::uint64_t>(expected)));
        EXPECT_EQ(ring.at_seq(static_cast<std::uint64_t>(expected)), expected);
    }
    if (c.pushes > static_cast<int>(kept)) {
        // The number just before the oldest kept one exists only once something was dropped.
        EXPECT_FALSE(ring.holds_seq(ring.first_seq() - 1));
    }
    // end_seq is the number the next push will get, so it is not held yet.
    EXPECT_FALSE(ring.holds_seq(ring.end_seq()));
    // Sorted content: the first item not below a value.
    if (kept > 0) {
        const int middle = ring[kept / 2];
        // Items ascend, so the first not below the middle value is at kept/2: for 18 to 22,
        // ring[2] is 20 and the answer is 2.
        EXPECT_EQ(ring.partition_point([&](int v) { return v < middle; }), kept / 2);
        EXPECT_EQ(ring.partition_point([](int) { return true; }), kept);
        EXPECT_EQ(ring.partition_point([](int) { return false; }), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, RingBufferCases,
    ::testing::Values(RingCase{"empty", 4, 0}, RingCase{"below capacity", 100, 37}, RingCase{"exactly full", 64, 64},
                      RingCase{"one over", 64, 65}, RingCase{"wrapped many times", 5, 23},
                      RingCase{"capacity one", 1, 3}, RingCase{"odd capacity grown by doubling", 1000, 2500}),
    [](const ::testing::TestParamInfo<RingCase>& info) {
        // gtest names allow only letters, digits and underscores: "one over" becomes one_over.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(RingBuffer, AnItemFoundByItsNumberCanBeChangedUntilItIsDropped)
{
    RingBuffer<int> ring(3);
    const auto seq = ring.push(10);
    ring.push(11);
    // at_seq returns a writable reference to the held item.
    ring.at_seq(seq) = 99;
    EXPECT_EQ(ring[0], 99);
    ring.push(12);
    // The full ring holds 99, 11, 12; pushing 13 drops the oldest.
    ring.push(13);  // drops the changed item
    EXPECT_FALSE(ring.holds_seq(seq));
    EXPECT_EQ(ring[0], 11);
    EXPECT_EQ(ring.back(), 13);
}

TEST(RingBuffer, ACapacityOfNothingIsAProgrammingError)
{
    EXPECT_THROW(RingBuffer<int>(0), std::invalid_argument);
}

}  // namespace
