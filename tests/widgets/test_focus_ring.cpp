// The focus made visible: an accent outline two pixels wide, a pixel clear of the focused
// control, whole even where the control touches the edge of the row that holds it, and moving
// with it.
#include "FocusRing.h"
#include "KitTestSupport.h"
#include "PyStyledWidgets.h"
#include "PyToggle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace kit_test;

namespace {

const QColor kAccent("#1A69B3");

// The outline's colour two and three pixels out from each side's middle, in the window's picture.
QStringList outlineAround(QWidget& window, QWidget* control)
{
    const QImage image = window.grab().toImage();
    const QRect box(control->mapTo(&window, QPoint(0, 0)), control->size());
    const QPoint c = box.center();
    const QPoint points[] = {{box.left() - 2, c.y()},  {box.left() - 3, c.y()},  {box.right() + 2, c.y()},
                             {box.right() + 3, c.y()}, {c.x(), box.top() - 2},   {c.x(), box.top() - 3},
                             {c.x(), box.bottom() + 2}, {c.x(), box.bottom() + 3}};
    QStringList off;
    for (const QPoint& p : points) {
        if (!near(image.pixelColor(p), kAccent, 12))
            off << QStringLiteral("%1,%2 %3").arg(p.x()).arg(p.y()).arg(image.pixelColor(p).name());
    }
    return off;
}

class FocusRingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FocusRing::install(kAccent);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(20, 20, 20, 20);
        // A row without margins: its controls touch its edges.
        auto* row = new QWidget;
        auto* row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(0, 0, 0, 0);
        toggle = new PyToggle(70, 35, QColor("#F0EFFF"), QColor("#FFF"), kAccent);
        toggle->setChecked(true);
        slider = new PySlider;
        slider->setOrientation(Qt::Horizontal);
        row_layout->addWidget(toggle);
        row_layout->addWidget(slider);
        layout->addWidget(row);
        window.resize(300, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; }));
    }

    QWidget window;
    PyToggle* toggle = nullptr;
    PySlider* slider = nullptr;
};

TEST_F(FocusRingTest, TheFocusedControlAloneHasTheOutline)
{
    // A checked switch is filled with the accent colour: the gap keeps the outline apart.
    toggle->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(waitFor([&] { return outlineAround(window, toggle).isEmpty(); }))
        << outlineAround(window, toggle).join("; ").toStdString();
    EXPECT_FALSE(near(window.grab().toImage().pixelColor(toggle->mapTo(&window, QPoint(-1, toggle->height() / 2))),
                      kAccent, 12));
    slider->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(waitFor([&] { return outlineAround(window, slider).isEmpty(); }))
        << outlineAround(window, slider).join("; ").toStdString();
    EXPECT_FALSE(outlineAround(window, toggle).isEmpty());
}

TEST_F(FocusRingTest, TheOutlineFollowsItsControlAndGoesWithTheFocus)
{
    slider->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return outlineAround(window, slider).isEmpty(); }));
    window.layout()->setContentsMargins(40, 30, 20, 20);
    EXPECT_TRUE(waitFor([&] { return outlineAround(window, slider).isEmpty(); }))
        << outlineAround(window, slider).join("; ").toStdString();
    slider->clearFocus();
    EXPECT_TRUE(waitFor([&] { return outlineAround(window, slider).size() == 8; }));
}

}  // namespace
