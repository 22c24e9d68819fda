#pragma once
// Whether a toggle's state text shows whole: drawn beside the knob, not under it, and inside the
// pill, clear of its rounded ends. Judged from pictures of the toggle alone, so it holds for any
// way of placing the text.

#include "PyToggle.h"

#include <QImage>
#include <QPainter>
#include <QSignalBlocker>

#include <string>

namespace toggle_text {

inline QImage picture(PyToggle& toggle)
{
    QImage image(toggle.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    toggle.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Empty when the text of `checked` shows whole with the knob at rest at its end; otherwise what
// is wrong. Leaves the toggle as it found it.
inline std::string problem(PyToggle& toggle, bool checked)
{
    const QSignalBlocker quiet(&toggle);
    const bool was_checked = toggle.isChecked();
    const qreal was_at = toggle.circlePosition();
    const QColor knob = toggle.circleColor();
    const QString on = toggle.textActive();
    const QString off = toggle.textInactive();
    const int h = toggle.height();
    // Without its texts a toggle may shrink to its construction width: the pictures keep this one.
    const QSize size = toggle.size();

    toggle.setChecked(checked);
    // Same size and the knob at rest at its end for every picture.
    const auto picture_at_rest = [&] {
        toggle.setFixedSize(size);
        toggle.setCirclePosition(checked ? size.width() - h + 4 : 0.2 * h / 2);
        return picture(toggle);
    };
    toggle.setTextActive(QString());
    toggle.setTextInactive(QString());
    const QImage with_knob_no_text = picture_at_rest();
    toggle.setCircleColor(Qt::transparent);
    const QImage track = picture_at_rest();
    toggle.setTextActive(on);
    toggle.setTextInactive(off);
    const QImage text_over_track = picture_at_rest();

    toggle.setCircleColor(knob);
    toggle.setChecked(was_checked);
    toggle.setCirclePosition(was_at);

    const QRgb page = QColor(Qt::white).rgb();
    const auto inside_pill = [&](int x, int y) {
        return x >= 0 && x < track.width() && track.pixel(x, y) != page;
    };
    int ink = 0;
    for (int y = 0; y < track.height(); ++y) {
        for (int x = 0; x < track.width(); ++x) {
            if (text_over_track.pixel(x, y) == track.pixel(x, y))
                continue;
            ++ink;
            if (with_knob_no_text.pixel(x, y) != track.pixel(x, y))
                return "the text runs under the knob at x=" + std::to_string(x);
            // Two pixels of pill on either side: clear of the rounded ends.
            if (!inside_pill(x - 2, y) || !inside_pill(x + 2, y))
                return "the text runs into the pill's end at x=" + std::to_string(x);
        }
    }
    if (ink == 0)
        return "no text drawn";
    return {};
}

}  // namespace toggle_text
