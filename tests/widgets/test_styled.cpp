/*
 * Checks the styled widgets: the fonts the kit registers, the style sheets the combobox and slider
 * build from their parameters, how the slider draws its track and handle, when the slider
 * announces a chosen position, label greying in a disabled frame, and that named properties are
 * real writable Qt properties. Style sheets are checked as text by counting or extracting rules;
 * drawing is checked by grabbing widgets and counting pixels near a colour.
 */
#include "KitTestSupport.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <memory>

using namespace kit_test;

namespace {

TEST(KitFonts, TheConsolesTwoFilesServeEveryFamilyTheKitAsksFor)
{
    ASSERT_TRUE(kitFontsRegistered());
    // Reports the family and style Qt actually resolves for a 20 px font, which shows what a
    // requested family falls back to.
    const auto face = [](const QString& family) {
        QFont font(family);
        font.setPixelSize(20);
        const QFontInfo info(font);
        return info.family().toStdString() + " / " + info.styleName().toStdString();
    };
    const auto width = [](const QString& family) {
        QFont font(family);
        font.setPixelSize(20);
        return QFontMetrics(font).horizontalAdvance(QStringLiteral("Connect 1.5MHz"));
    };
    EXPECT_EQ(face("Barlow SemiBold"), "Barlow SemiBold / SemiBold");
    // No regular face is registered: "Barlow" (toggle captions, log view) is the semi-bold face.
    EXPECT_EQ(face("Barlow"), "Barlow / SemiBold");
    // Equal advances on the same string confirm both names reach one face.
    EXPECT_EQ(width("Barlow"), width("Barlow SemiBold"));
    EXPECT_EQ(face(kKitFontFamily), "Barlow Semi Condensed SemiBold / SemiBold");
    EXPECT_LT(width(kKitFontFamily), width("Barlow SemiBold")) << "the condensed face is narrower";
}

TEST(StyledWidgets, ComboboxArrowWidthFollowsHeightWithOneDecimal)
{
    struct Case
    {
        int height;
        const char* width;
    };
    // The expected arrow width is 0.6 of the height, kept to one decimal: 30 gives 18.0, 35 gives
    // 21.0.
    for (const Case& c : {Case{30, "18.0"}, Case{40, "24.0"}, Case{35, "21.0"}, Case{25, "15.0"}}) {
        SCOPED_TRACE(c.height);
        PyCombobox box(120, c.height);
        const QString sheet = box.styleSheet();
        EXPECT_EQ(sheet.count(QStringLiteral("width: %1px;").arg(QLatin1String(c.width))), 3);
        // With the count above, this proves there are exactly three width declarations and every
        // one carries that value.
        EXPECT_EQ(sheet.count(QStringLiteral("width:")), 3);
        // The font size stays 18 px whatever the height.
        EXPECT_TRUE(sheet.contains(QStringLiteral("font-size: 18px;")));
        EXPECT_EQ(box.size(), QSize(120, c.height));
        EXPECT_FALSE(box.isEditable());
    }
}

TEST(StyledWidgets, SliderHasEightRulesPerOrientationFilledFromItsParameters)
{
    // Read against the rules below: 20 sets the groove thickness, 10 its radius, 16 the handle
    // size, 8 its radius and 2 its margin.
    PySlider slider(nullptr, 1, 20, 10, "#F0EFFF", "#E6E4FF", 2, 16, 8, "#1A69B3", "#74AAFF", "#fff");
    const QString sheet = slider.styleSheet();
    // Fourteen sub-control rules plus the two plain QSlider blocks make sixteen, eight per
    // orientation.
    EXPECT_EQ(sheet.count(QStringLiteral("QSlider::")), 14);
    EXPECT_EQ(sheet.count(QRegularExpression(QStringLiteral("QSlider \\{\\s*margin: 1px;\\s*\\}"))), 2);

    const auto rule = [&](const QString& selector) {
        // The space and brace after the escaped selector stop a shorter selector from matching a
        // longer one, so groove:vertical does not catch groove:vertical:hover; the first block
        // body is captured and its whitespace collapsed.
        const QRegularExpression re(QRegularExpression::escape(selector) + QStringLiteral(" \\{([^}]*)\\}"));
        return re.match(sheet).captured(1).simplified();
    };
    EXPECT_EQ(rule("QSlider::groove:horizontal"),
              "border-radius: 10px; height: 20px; margin: 0px; background-color: #F0EFFF;");
    EXPECT_EQ(rule("QSlider::groove:vertical"),
              "border-radius: 10px; width: 20px; margin: 0px; background-color: #F0EFFF;");
    EXPECT_EQ(rule("QSlider::groove:vertical:disabled"),
              "border-radius: 10px; width: 20px; margin: 0px; background-color: rgba(128, 128, 128, 128);");
    EXPECT_EQ(rule("QSlider::handle:horizontal"),
              "border: none; height: 16px; width: 16px; margin: 2px; border-radius: 8px; background-color: #1A69B3;");
    EXPECT_EQ(rule("QSlider::handle:vertical:disabled"),
              "border: none; height: 16px; width: 16px; margin: 2px; border-radius: 8px; background-color: #ffffff;");
    EXPECT_EQ(rule("QSlider::groove:vertical:hover"), "background-color: #E6E4FF;");
    EXPECT_EQ(rule("QSlider::handle:horizontal:hover"), "background-color: #74AAFF;");
    EXPECT_EQ(rule("QSlider::handle:vertical:pressed"), "background-color: #fff;");
}

// How many pixels of `colour` a line through the slider crosses, along x (row y) or y (column x).
int run_of(const QImage& image, const QColor& colour, int at, Qt::Orientation along)
{
    // Counts matching pixels anywhere on the line, within 12 of the colour, not only a contiguous
    // run.
    int count = 0;
    const int length = along == Qt::Horizontal ? image.width() : image.height();
    for (int i = 0; i < length; ++i) {
        const QColor c = along == Qt::Horizontal ? image.pixelColor(i, at) : image.pixelColor(at, i);
        count += near(c, colour, 12) ? 1 : 0;
    }
    return count;
}

TEST(StyledWidgets, SliderShowsItsWholeTrackWithTheHandleInsetInIt)
{
    // A 20 px track, the 16 px handle 2 px inside it on both sides, in either orientation, as
    // the window lays it out.
    const QColor track("#F0EFFF");
    const QColor handle("#1A69B3");
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        SCOPED_TRACE(orientation == Qt::Horizontal ? "horizontal" : "vertical");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* slider = new PySlider;
        slider->setOrientation(orientation);
        slider->setValue(50);
        // The window, not the test, sizes the slider, so the track is checked as the layout leaves
        // it.
        layout->addWidget(slider);
        window.resize(240, 240);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        const QImage image = slider->grab().toImage();
        const bool horizontal = orientation == Qt::Horizontal;
        const int thickness = horizontal ? image.height() : image.width();
        ASSERT_GE(thickness, 20);
        // Across the track, away from the handle: the whole track.
        const Qt::Orientation across = horizontal ? Qt::Vertical : Qt::Horizontal;
        const int near_end = 12;
        // At least 18 of the track's 20 px must show across this line.
        EXPECT_GE(run_of(image, track, near_end, across), 18);  // its rounded ends aside
        // Across the handle's middle: 16 px of handle with track on both sides.
        const int middle = (horizontal ? image.width() : image.height()) / 2;
        int handle_at = -1;  // the first line across the track that meets the handle
        // Scans lines across the track from the start until one holds at least 12 handle pixels;
        // that first line is the handle's edge, so adding 8, half of 16, reaches its middle.
        for (int line = 0; line < (horizontal ? image.width() : image.height()) && handle_at < 0; ++line) {
            if (run_of(image, handle, line, across) >= 12)
                handle_at = line;
        }
        ASSERT_GE(handle_at, 0) << "no handle drawn";
        const int handle_middle = handle_at + 8;
        EXPECT_NEAR(handle_middle, middle, 20);
        EXPECT_NEAR(run_of(image, handle, handle_middle, across), 16, 2);
        // Track still showing beside the handle proves the inset on either side.
        EXPECT_GE(run_of(image, track, handle_middle, across), 2) << "the handle fills the track";
    }
}

// What the window's release-driven handlers hear: a position the user settled on, after the
// value has followed it; nothing while the handle is dragged, for the wheel or for code.
TEST(StyledWidgets, SliderAnnouncesAPositionChosenByReleaseKeyOrTyping)
{
    PySlider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(31, 255);
    slider.setValue(31);
    QStringList heard;
    // Both signals append to one log, so the order of value changes and announcements is checked,
    // and each announcement records the value already held.
    QObject::connect(&slider, &QSlider::valueChanged, [&](int v) { heard << QStringLiteral("value %1").arg(v); });
    QObject::connect(&slider, &PySlider::positionChosen, [&](int v) {
        heard << QStringLiteral("chosen %1 at %2").arg(v).arg(slider.value());
    });
    // Cases run in order on one slider and each starts where the last left it: 31 to 32 by arrow,
    // 42 by page up, 32 by page down, 255 at End, where Right changes nothing and so announces
    // nothing.
    const struct {
        const char* what;
        std::function<void()> act;
        QStringList expected;
    } cases[] = {
        {"arrow", [&] { QTest::keyClick(&slider, Qt::Key_Right); }, {"value 32", "chosen 32 at 32"}},
        {"page", [&] { QTest::keyClick(&slider, Qt::Key_PageUp); }, {"value 42", "chosen 42 at 42"}},
        {"page down", [&] { QTest::keyClick(&slider, Qt::Key_PageDown); }, {"value 32", "chosen 32 at 32"}},
        {"end of the range", [&] { QTest::keyClick(&slider, Qt::Key_End); }, {"value 255", "chosen 255 at 255"}},
        {"past the end", [&] { QTest::keyClick(&slider, Qt::Key_Right); }, {}},
        {"drag and release",
         [&] {
             // While held down the value follows each position, and the single announcement comes
             // on release.
             slider.setSliderDown(true);
             slider.setSliderPosition(100);
             slider.setSliderPosition(120);
             slider.setSliderDown(false);
         },
         {"value 100", "value 120", "chosen 120 at 120"}},
        {"in code", [&] { slider.setValue(60); }, {"value 60"}},
        {"typed", [&] { slider.choose(70); }, {"value 70", "chosen 70 at 70"}},
        {"wheel", [&] {
             // One notch of 120 eighths of a degree moves 70 to 73, and the wheel changes the
             // value without announcing it.
             QWheelEvent wheel(QPointF(5, 5), slider.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(&slider, &wheel);
         }, {"value 73"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        c.act();
        EXPECT_EQ(heard.join(", ").toStdString(), c.expected.join(", ").toStdString());
    }
}

TEST(StyledWidgets, LabelInsideDisabledFrameDrawsGrey)
{
    ASSERT_TRUE(kitFontsRegistered());
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        QWidget frame;
        auto* label = new PyLabel("WWW", 40, "red");
        auto* layout = new QVBoxLayout(&frame);
        layout->addWidget(label);
        frame.setEnabled(enabled);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

        const QImage image = label->grab().toImage();
        // The label's window colour is passed to findInk as the background.
        const Ink ink = findInk(image, image.rect(), label->palette().color(QPalette::Window));
        ASSERT_GT(ink.width(), 0);
        // Enabled, the text keeps its red; in a disabled frame it turns grey.
        const QColor expected = enabled ? QColor("red") : QColor("gray");
        EXPECT_TRUE(near(ink.strongest, expected, 40)) << ink.strongest.name().toStdString();
    }
}

// Each named property must be a real, writable Qt property, or no animation can drive it.
TEST(StyledWidgets, NamedPropertiesAreRealQtProperties)
{
    struct Case
    {
        std::shared_ptr<QObject> object;
        const char* property;
        QVariant value;
    };
    // Each widget is built once and shared by its cases through shared_ptr to QObject, so one
    // table holds four widget types.
    const auto button = std::make_shared<PyTextPushButton>();
    const auto group = std::make_shared<PyTextPushGroupButton>();
    const auto toggle = std::make_shared<PyToggle>();
    const auto led = std::make_shared<PyLedIndicator>();
    const Case cases[] = {
        {button, "color", QColor("#123456")},
        {button, "active_color", QColor("#123456")},
        {button, "text_color", QColor("#123456")},
        {button, "inactive_color", QColor("#123456")},
        {group, "color", QColor("#123456")},
        {group, "active_color", QColor("#123456")},
        {toggle, "text_active", QStringLiteral("Edge")},
        {toggle, "text_inactive", QStringLiteral("Level")},
        {toggle, "circle_position", 12.5},
        {toggle, "bg_color", QColor("#123456")},
        {toggle, "active_color", QColor("#123456")},
        {toggle, "circle_color", QColor("#123456")},
        {led, "circle_color", QColor("#123456")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        const QMetaObject* meta = c.object->metaObject();
        const int index = meta->indexOfProperty(c.property);
        ASSERT_GE(index, 0);
        // indexOfProperty finds only declared properties, and setProperty returns false for a
        // dynamic property, so true here confirms a declared, writable one.
        EXPECT_TRUE(meta->property(index).isWritable());
        EXPECT_TRUE(c.object->setProperty(c.property, c.value));
        // Reading the value back shows the setter stores it.
        EXPECT_EQ(c.object->property(c.property), c.value);
    }
}

} // namespace
