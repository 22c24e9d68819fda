#include "KitTestSupport.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"

#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

using namespace kit_test;

namespace {

TEST(StyledWidgets, ComboboxArrowWidthFollowsHeightWithOneDecimal)
{
    struct Case
    {
        int height;
        const char* width;
    };
    for (const Case& c : {Case{30, "18.0"}, Case{40, "24.0"}, Case{35, "21.0"}, Case{25, "15.0"}}) {
        SCOPED_TRACE(c.height);
        PyCombobox box(120, c.height);
        const QString sheet = box.styleSheet();
        EXPECT_EQ(sheet.count(QStringLiteral("width: %1px;").arg(QLatin1String(c.width))), 3);
        EXPECT_EQ(sheet.count(QStringLiteral("width:")), 3);
        EXPECT_TRUE(sheet.contains(QStringLiteral("font-size: 18px;")));
        EXPECT_EQ(box.size(), QSize(120, c.height));
        EXPECT_FALSE(box.isEditable());
    }
}

TEST(StyledWidgets, SliderHasEightRulesPerOrientationFilledFromItsParameters)
{
    PySlider slider(nullptr, 1, 20, 10, "#F0EFFF", "#E6E4FF", 2, 16, 8, "#1A69B3", "#74AAFF", "#fff");
    const QString sheet = slider.styleSheet();
    EXPECT_EQ(sheet.count(QStringLiteral("QSlider::")), 14);
    EXPECT_EQ(sheet.count(QRegularExpression(QStringLiteral("QSlider \\{\\s*margin: 1px;\\s*\\}"))), 2);

    const auto rule = [&](const QString& selector) {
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

TEST(StyledWidgets, LabelInsideDisabledFrameDrawsGrey)
{
    registerKitFonts();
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
        const Ink ink = findInk(image, image.rect(), label->palette().color(QPalette::Window));
        ASSERT_GT(ink.width(), 0);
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
        EXPECT_TRUE(meta->property(index).isWritable());
        EXPECT_TRUE(c.object->setProperty(c.property, c.value));
        EXPECT_EQ(c.object->property(c.property), c.value);
    }
}

} // namespace
