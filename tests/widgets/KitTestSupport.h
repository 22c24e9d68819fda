#pragma once
// Small helpers for the kit's tests: condition waits with deadlines and pixel sampling.

#include "RunUntil.h"

#include <QAbstractAnimation>
#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace kit_test {

// The kit asks for the Barlow families by name; painting tests measure text in them. These are
// exactly the two files the console registers at start-up, from the working directory.
inline ::testing::AssertionResult kitFontsRegistered()
{
    static const QStringList missing = [] {
        QStringList files;
        for (const char* file : {"fonts/Barlow-SemiBold.ttf", "fonts/BarlowSemiCondensed-SemiBold.ttf"}) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0)
                files << QString::fromLatin1(file);
        }
        return files;
    }();
    if (missing.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << missing.join(QStringLiteral(", ")).toStdString() << " not found under "
           << QDir::currentPath().toStdString()
           << ": run scripts/install.sh, which fetches the Barlow fonts into fonts/";
}

// Runs the event loop until the condition holds; deadlines are generous for loaded machines.
inline bool waitFor(const std::function<bool()>& condition, int timeout_ms = 10000)
{
    return runUntil(condition, timeout_ms);
}

// Delivers queued calls without waiting for anything else.
inline void drainPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

template <typename Animation>
Animation* onlyAnimation(QObject& owner)
{
    return owner.findChild<Animation*>(QString(), Qt::FindDirectChildrenOnly);
}

inline bool isRunning(const QAbstractAnimation* animation)
{
    return animation && animation->state() == QAbstractAnimation::Running;
}

// What a translucent colour looks like over the opaque background grab() paints first.
inline QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    const auto mix = [a](int t, int b) { return static_cast<int>(t * a + b * (1.0 - a) + 0.5); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()));
}

inline QColor expectedOnScreen(const QColor& painted, const QWidget& widget)
{
    return over(painted, widget.palette().color(QPalette::Window));
}

inline int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
           + std::abs(a.blue() - b.blue());
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return distance(a, b) <= tolerance;
}

// Pixels in `area` that differ clearly from `background`: the caption's ink.
struct Ink
{
    int left = -1;
    int right = -1;
    QColor strongest;
    int width() const { return left < 0 ? 0 : right - left + 1; }
};

inline Ink findInk(const QImage& image, const QRect& area, const QColor& background)
{
    Ink ink;
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int d = distance(c, background);
            if (d < 90)
                continue;
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            if (d > best) {
                best = d;
                ink.strongest = c;
            }
        }
    return ink;
}

// The contrast ratio of two colours as WCAG defines it (1 to 21).
inline double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast against `page` among the pixels of `area`.
inline double strongestContrast(const QImage& image, const QRect& area, const QColor& page)
{
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), page));
    return best;
}

} // namespace kit_test
