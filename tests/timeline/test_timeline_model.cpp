// The timeline's records: fault bars from reads and from the latch being let go, lanes from
// their on and off events with what each off reports, time that never goes back, and a day of
// polling within the memory bound.
#include "TimelineModel.h"
#include "TestStart.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

using namespace timeline;

namespace {

struct Bar {
    int row;
    Millis start;
    Millis end;
    FaultEnd how;
    bool operator==(const Bar& o) const { return row == o.row && start == o.start && end == o.end && how == o.how; }
};
std::ostream& operator<<(std::ostream& out, const Bar& b)
{
    return out << "{row " << b.row << ", " << (b.start - T0) << " to "
               << (b.end == kOpen ? std::string("open") : std::to_string(b.end - T0)) << ", how "
               << static_cast<int>(b.how) << "}";
}

std::vector<Bar> bars(const TimelineModel& model)
{
    std::vector<Bar> list;
    for (std::size_t i = 0; i < model.fault_spans().size(); ++i) {
        const FaultSpan& s = model.fault_spans()[i];
        list.push_back({s.row, s.start, s.end, s.how});
    }
    return list;
}

// One step of a fault story: a read (byte, bits reported) or the latch let go.
struct FaultStep {
    Millis at;  // ms after T0
    int byte;
    int reported;         // 0: not a read but clear_faults
    FaultEnd how = FaultEnd::ClearFaults;
};

struct FaultStory {
    const char* name;
    std::vector<FaultStep> steps;
    std::vector<Bar> expected;
};

TEST(TimelineModel, FaultBarsRunFromTheReadThatSetsABitToWhatEndsIt)
{
    const std::vector<FaultStory> stories = {
        {"a latched over-voltage ended by Clear Faults",
         {{1000, 0x00, 0xFF}, {2000, 0x80, 0xFF}, {5000, 0, 0}, {6000, 0x00, 0xFF}},
         {{0, T0 + 2000, T0 + 5000, FaultEnd::ClearFaults}}},
        {"a fault still there after Clear Faults opens a new bar at the next read",
         {{1000, 0x80, 0xFF}, {3000, 0, 0}, {3010, 0x80, 0xFF}},
         {{0, T0 + 1000, T0 + 3000, FaultEnd::ClearFaults}, {0, T0 + 3010, kOpen, FaultEnd::Open}}},
        {"a bit read as 0 ends its bar, the others stay",
         {{1000, 0x81, 0xFF}, {2000, 0x01, 0xFF}},
         {{0, T0 + 1000, T0 + 2000, FaultEnd::Read}, {7, T0 + 1000, kOpen, FaultEnd::Open}}},
        {"a new connection ends every open bar",
         {{1000, 0x30, 0xFF}, {4000, 0, 0, FaultEnd::NewConnection}},
         {{2, T0 + 1000, T0 + 4000, FaultEnd::NewConnection}, {3, T0 + 1000, T0 + 4000, FaultEnd::NewConnection}}},
        // The FLZ715 reports no bit for TXMASK1, TXMASK2 and DC CURRENT LIMIT: like the lamps,
        // those rows keep what they showed.
        {"bits a chip does not report leave their rows alone",
         {{1000, 0x08, 0xFF}, {2000, 0x00, 0xF2}, {3000, 0x0A, 0xF2}},
         {{4, T0 + 1000, kOpen, FaultEnd::Open}, {6, T0 + 3000, kOpen, FaultEnd::Open}}},
        {"a read that repeats a set bit adds nothing", {{1000, 0x40, 0xFF}, {2000, 0x40, 0xFF}}, {{1, T0 + 1000, kOpen, FaultEnd::Open}}},
        {"nothing set, nothing drawn", {{1000, 0, 0xFF}, {2000, 0, 0}}, {}},
    };
    for (const FaultStory& story : stories) {
        SCOPED_TRACE(story.name);
        TimelineModel model;
        for (const FaultStep& step : story.steps) {
            if (step.reported)
                model.add_fault_read(T0 + step.at, step.byte, step.reported);
            else
                model.clear_faults(T0 + step.at, step.how);
        }
        EXPECT_EQ(bars(model), story.expected);
        for (int row = 0; row < kFaultRows; ++row) {
            bool open = false;
            for (const Bar& bar : story.expected)
                open |= bar.row == row && bar.end == kOpen;
            EXPECT_EQ(model.fault_set(row), open) << "row " << row;
        }
    }
}

TEST(TimelineModel, FaultRowsAreTheLampsInTheirOrder)
{
    const char* const names[] = {"OVERVOLTAGE", "SHORT CIRCUIT", "OVER TEMPERATURE", "TIMEOUT",
                                 "TXMASK1", "TXMASK2", "INDUCTOR PEAK LIMIT", "DC CURRENT LIMIT"};
    for (int row = 0; row < kFaultRows; ++row) {
        EXPECT_STREQ(fault_row_name(row), names[row]);
        EXPECT_EQ(fault_row_bit(row), 7 - row);
    }
}

// A disconnect or a lost board ends every lane still on at that moment, claims no Off that
// nobody sent, and is kept as a mark of its own.
TEST(TimelineModel, AConnectionsEndEndsEveryLaneThereAndIsKept)
{
    TimelineModel model;
    model.add_event(T0, Lane::Torch, Edge::On);
    model.add_event(T0 + 10, Lane::PwmStrobe, Edge::On, 100, 127, 50);
    model.add_event(T0 + 20, Lane::Strobe, Edge::On, 1600);
    model.add_event(T0 + 30, Lane::Strobe, Edge::Off);
    const std::size_t events = model.events().size();
    model.end_connection(T0 + 1000, ConnectionEnd::Lost);
    for (Lane lane : {Lane::Torch, Lane::PwmStrobe, Lane::Strobe})
        EXPECT_FALSE(model.lane_on(lane)) << lane_name(lane);
    EXPECT_EQ(model.events().size(), events);
    ASSERT_EQ(model.lane_spans().size(), 3u);
    EXPECT_EQ(model.lane_spans()[0].end, T0 + 1000);  // torch
    EXPECT_EQ(model.lane_spans()[1].end, T0 + 1000);  // strobe PWM
    EXPECT_EQ(model.lane_spans()[2].end, T0 + 30);    // the pulse had ended by itself
    ASSERT_EQ(model.breaks().size(), 1u);
    EXPECT_EQ(model.breaks()[0].time, T0 + 1000);
    EXPECT_EQ(model.breaks()[0].how, ConnectionEnd::Lost);
    // The next connection's lines start lanes anew.
    model.add_event(T0 + 2000, Lane::Torch, Edge::On);
    EXPECT_TRUE(model.lane_on(Lane::Torch));
    EXPECT_EQ(model.lane_spans().size(), 4u);
}

TEST(TimelineModel, AnOffEndsItsLaneAndReportsWhatItsOnDid)
{
    TimelineModel model;
    model.add_event(T0 + 100, Lane::Strobe, Edge::On, 1600);
    EXPECT_TRUE(model.lane_on(Lane::Strobe));
    model.add_event(T0 + 1702, Lane::Strobe, Edge::Off);
    model.add_event(T0 + 2000, Lane::PwmStrobe, Edge::On, 100, 127, 50);
    model.add_event(T0 + 2500, Lane::PwmStrobe, Edge::On, 120, 127, 50);  // new settings while running
    model.add_event(T0 + 3000, Lane::PwmStrobe, Edge::Off);
    model.add_event(T0 + 3500, Lane::PwmGpio2, Edge::Off);  // off without a run: nothing to report
    model.add_event(T0 + 4000, Lane::Strobe, Edge::Off);    // an end without a start
    model.add_event(T0 + 4100, Lane::Writes, Edge::Mark, 21, 0x7B, 1);

    const auto& events = model.events();
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[1].a, 1602) << "the pulse's length, from start to end";
    EXPECT_EQ(events[4].a, 120) << "the off reports the running settings";
    EXPECT_EQ(events[4].b, 127);
    EXPECT_EQ(events[4].c, 50);
    EXPECT_EQ(events[5].a, 0);
    EXPECT_EQ(events[6].a, -1);
    EXPECT_FALSE(model.lane_on(Lane::Strobe));
    EXPECT_FALSE(model.lane_on(Lane::PwmStrobe));

    const auto& spans = model.lane_spans();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].lane, Lane::Strobe);
    EXPECT_EQ(spans[0].start, T0 + 100);
    EXPECT_EQ(spans[0].end, T0 + 1702);
    EXPECT_EQ(spans[1].lane, Lane::PwmStrobe);
    EXPECT_EQ(spans[1].start, T0 + 2000);
    EXPECT_EQ(spans[1].end, T0 + 3000);
}

TEST(TimelineModel, TimeNeverGoesBackSoTheBuffersStaySorted)
{
    TimelineModel model;
    model.add_sample(T0 + 5000, Reading::Flz710Adc, 9);
    // The clock was set back a minute.
    model.add_sample(T0 - 55000, Reading::Flz710Adc, 10);
    model.add_event(T0 - 54000, Lane::Torch, Edge::On);
    model.add_sample(T0 + 6000, Reading::Flz710Adc, 11);
    EXPECT_EQ(model.samples()[1].time, T0 + 5000);
    EXPECT_EQ(model.events()[0].time, T0 + 5000);
    EXPECT_EQ(model.samples()[2].time, T0 + 6000);
    EXPECT_EQ(model.newest(), T0 + 6000);
}

TEST(TimelineModel, EveryRecordTellsItsViews)
{
    TimelineModel model;
    QSignalSpy changed(&model, &TimelineModel::changed);
    model.add_sample(T0, Reading::Flz720Led1, 500);
    model.add_fault_read(T0, 0x80, 0xFF);
    model.clear_faults(T0, FaultEnd::ClearFaults);
    model.add_event(T0, Lane::TxMask, Edge::On);
    EXPECT_EQ(changed.count(), 4);
}

// A day of FLZ710 polling: the fault register, the ADC and the low-battery register each
// second, a fault now and then, some user actions; then two days more.
TEST(TimelineModel, ADayOfPollingIsKeptWholeWithinTheMemoryBound)
{
    TimelineModel model;
    constexpr int kDay = 24 * 3600;
    const auto poll_seconds = [&](int from, int to) {
        for (int s = from; s < to; ++s) {
            const Millis t = T0 + Millis{s} * 1000;
            model.add_fault_read(t, s % 3600 == 0 ? 0x80 : 0, 0xFF);
            if (s % 3600 == 30)
                model.clear_faults(t, FaultEnd::ClearFaults);
            model.add_sample(t + 11, Reading::Flz710Adc, 9 + s % 2);
            model.add_sample(t + 22, Reading::Flz710LowBattery, 800);
            if (s % 60 == 0) {
                model.add_event(t + 30, Lane::Writes, Edge::Mark, 21, s % 256, 1);
                model.add_event(t + 40, Lane::Strobe, Edge::On, 100);
                model.add_event(t + 140, Lane::Strobe, Edge::Off);
            }
        }
    };
    poll_seconds(0, kDay);
    // The whole day is there.
    ASSERT_EQ(model.samples().size(), 2u * kDay);
    EXPECT_EQ(model.samples()[0].time, T0 + 11);
    EXPECT_EQ(model.fault_spans().size(), 24u);
    EXPECT_EQ(model.events().size(), 3u * kDay / 60);
    EXPECT_LE(model.memory_bytes(), TimelineModel::memory_bound());
    // The bound itself: what a console may spend on its timeline.
    EXPECT_LE(TimelineModel::memory_bound(), std::size_t{8} << 20);

    // Two days more fill the buffers: the oldest go, the memory stays.
    poll_seconds(kDay, 3 * kDay);
    EXPECT_EQ(model.samples().size(), TimelineModel::kSampleCapacity);
    EXPECT_EQ(model.samples().back().time, T0 + Millis{3 * kDay - 1} * 1000 + 22);
    EXPECT_LE(model.memory_bytes(), TimelineModel::memory_bound());
    // Bounded, and still more than a day.
    const Millis kept = model.samples().back().time - model.samples()[0].time;
    EXPECT_GT(kept, Millis{kDay} * 1000);
}

}  // namespace
