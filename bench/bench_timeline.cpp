// Timeline benchmarks. Prints tab-separated rows (name, measured, target), as bench_window does.
//
//   bench_timeline    what one FLZ710 poll costs the timeline with its window hidden and shown
//                     (following, five minutes of records on screen), a whole day redrawn at
//                     once, and the memory a simulated day of polling takes

#include "BenchRows.h"

#include "PlainEventLoop.h"
#include "TimelineChart.h"
#include "TimelineModel.h"
#include "TimelineWindow.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QTest>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace timeline;

namespace {

using bench::row;
using bench::fmt;
using bench::thread_cpu_ms;
using bench::median;
using bench::rss_mb;

// What one FLZ710 poll brings: the fault register, the ADC value and the low-battery current.
void poll(TimelineModel& model, Millis t, int n)
{
    model.add_fault_read(t, 0, 0xFF);
    model.add_sample(t + 11, Reading::Flz710Adc, 8 + n % 3);
    model.add_sample(t + 22, Reading::Flz710LowBattery, 800);
}

// Five minutes of polling and a few pulses, ending now.
void prefill(TimelineModel& model, Millis now)
{
    for (int s = 300; s > 0; --s) {
        const Millis t = now - s * 1000;
        poll(model, t, s);
        if (s % 30 == 0) {
            model.add_event(t + 100, Lane::Strobe, Edge::On, 200);
            model.add_event(t + 300, Lane::Strobe, Edge::Off);
            model.add_event(t + 400, Lane::Writes, Edge::Mark, 21, 0x7B, 1);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    prefer_plain_event_loop();
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/Barlow-SemiBold.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/BarlowSemiCondensed-SemiBold.ttf"));

    {
        // Hidden: a window that was never opened costs only the appends.
        TimelineModel model;
        TimelineWindow window(model);
        const Millis now = TimelineModel::now();
        prefill(model, now);
        std::vector<double> costs;
        for (int n = 0; n < 5000; ++n) {
            const double start = thread_cpu_ms();
            poll(model, now + n * 1000, n);
            QCoreApplication::processEvents();
            costs.push_back(thread_cpu_ms() - start);
        }
        row("timeline: cost per FLZ710 poll (3 records), window hidden, median of 5000", fmt("%.4f ms", median(costs)),
            "< 0.05 ms");
    }
    {
        // Shown and following: each poll ends in one redraw of the five minutes and its repaint.
        TimelineModel model;
        TimelineWindow window(model);
        window.resize(1180, 760);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        const Millis now = TimelineModel::now();
        prefill(model, now);
        TimelineChart& chart = *window.Chart;
        chart.refresh();
        QCoreApplication::processEvents();
        std::vector<double> costs;
        for (int n = 0; n < 60; ++n) {
            const double start = thread_cpu_ms();
            poll(model, TimelineModel::now(), n);
            // What the redraw timer does once the poll's records are in, and what that leaves to
            // the event loop: the chart's layout and the one repaint.
            chart.refresh();
            QCoreApplication::processEvents();
            costs.push_back(thread_cpu_ms() - start);
        }
        row("timeline: cost per FLZ710 poll, window shown and following 5 min (redraw, layout and repaint), median of 60",
            fmt("%.2f ms", median(costs)), "< 10 ms");
        row("timeline: the same as a share of the 1 s poll period", fmt("%.2f %%", median(costs) / 10.0), "< 1 %");

        // A day at once: thinned to a few points a pixel column.
        for (int s = 0; s < 24 * 3600; ++s)
            poll(model, now + s * 1000, s);
        std::vector<double> day;
        for (int n = 0; n < 5; ++n) {
            const double start = thread_cpu_ms();
            chart.set_range(now - n * 1000, now + 24 * 3600 * 1000LL - n * 1000);
            QCoreApplication::processEvents();
            day.push_back(thread_cpu_ms() - start);
        }
        row("timeline: a whole day of FLZ710 polling redrawn at once (thinned), median of 5", fmt("%.1f ms", median(day)),
            "< 250 ms");
    }
    {
        // Memory: a day of polling into a model of its own.
        const double rss_before = rss_mb();
        TimelineModel model;
        const Millis start = TimelineModel::now();
        for (int s = 0; s < 24 * 3600; ++s) {
            poll(model, start + s * 1000, s);
            if (s % 60 == 0) {
                model.add_event(start + s * 1000 + 100, Lane::Strobe, Edge::On, 200);
                model.add_event(start + s * 1000 + 300, Lane::Strobe, Edge::Off);
                model.add_event(start + s * 1000 + 400, Lane::Writes, Edge::Mark, 21, 0x7B, 1);
            }
        }
        row("timeline: records kept after a simulated day of FLZ710 polling",
            std::to_string(model.samples().size()) + " samples, " + std::to_string(model.events().size()) + " events",
            "-");
        row("timeline: memory of its buffers after a simulated day of FLZ710 polling",
            fmt("%.2f MB", double(model.memory_bytes()) / (1024.0 * 1024.0)), "< 8 MB");
        row("timeline: resident memory grown by that day", fmt("%.1f MB", rss_mb() - rss_before), "< 8 MB");
        row("timeline: the buffers' bound, full (36 h of FLZ710 polling)",
            fmt("%.2f MB", double(TimelineModel::memory_bound()) / (1024.0 * 1024.0)), "< 8 MB");
    }
    return 0;
}
