/*
 * Checks with gtest expectations that each fault row's name appears exactly once among the chart's
 * visible texts, lies inside the viewport, ends at or left of the plot's left edge, is centred
 * within half a row spacing of its row, and overlaps no label of an earlier row. Row positions
 * come from fault_position at the start of the shown range.
 */
#pragma once
// What a user reads beside the timeline's fault rows: each row's name shown once, whole, left of
// the plot, beside its own row, and no two names overlapping.

#include "ShownTexts.h"
#include "TimelineChart.h"
#include "TimelineRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

inline void expectFaultRowsLabelled(const TimelineChart& chart)
{
    using namespace timeline;
    const std::vector<ShownText> shown = shownTexts(chart);
    const QRect view = chart.viewport()->rect();
    const Millis at_time = chart.range_from();
    // Row 0's x at the range start is the plot's left edge.
    const int plot_left = chart.fault_position(0, at_time).x();
    // The row spacing, taken from the last two rows: with rows 20 px apart a label may be centred
    // up to 10 px off its row.
    const int pitch = chart.fault_position(kFaultRows - 1, at_time).y() - chart.fault_position(kFaultRows - 2, at_time).y();
    std::vector<QRect> labels;
    for (int row = 0; row < kFaultRows; ++row) {
        const QString name = QLatin1String(fault_row_name(row));
        SCOPED_TRACE(name.toStdString());
        std::vector<QRect> found;
        for (const ShownText& text : shown) {
            if (text.text == name)
                found.push_back(text.where);
        }
        EXPECT_EQ(found.size(), 1u);
        // A missing or repeated name has already failed above; the position checks need exactly
        // one rectangle.
        if (found.size() != 1)
            continue;
        const QRect at = found.front();
        EXPECT_TRUE(view.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        EXPECT_LE(at.right(), plot_left);
        EXPECT_LE(std::abs(at.center().y() - chart.fault_position(row, at_time).y()), pitch / 2);
        // Only earlier rows are compared, so each pair is checked once.
        for (const QRect& other : labels)
            EXPECT_FALSE(at.intersects(other));
        labels.push_back(at);
    }
}
