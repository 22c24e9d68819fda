/*
 * Factory helpers that build each control kind used on the section pages, each with a fixed font
 * size, colour set or size bounds, and give it the object name passed in. Every helper returns a
 * new widget with no parent; it gets one when the caller adds it to a layout on a widget.
 * sliderRow is the only helper that combines widgets, placing a slider and its value label in a
 * row with no margins.
 */
#include "PageParts.h"

#include "MainWindow.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "ShellWidgets.h"

#include <QHBoxLayout>

namespace PageParts {

PyLabel* caption(const char* name, const QString& text)
{
    auto* label = new PyLabel(text, 13, QStringLiteral("#4D4D4D"));
    // The name is converted as Latin-1, so callers pass plain literal names; that name is what
    // track_page_controls in Pages.cpp later uses to pick the widget out.
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

PyLabel* value(const char* name, const QString& text)
{
    auto* label = new PyLabel(text, 15, QStringLiteral("#1A69B3"));
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

PyToggle* toggle(const char* name, int width, int height, const QString& on, const QString& off)
{
    auto* t = new PyToggle(width, height, QColor(MAIN_COLOR), QColor("#FFF"), QColor("#1A69B3"), on, off);
    t->setObjectName(QString::fromLatin1(name));
    return t;
}

PyCombobox* selector(const char* name, int width, int height)
{
    auto* list = new PyCombobox(width, height, QStringLiteral("white"));
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

PySlider* slider(const char* name, Qt::Orientation orientation, int minimum, int maximum)
{
    auto* s = new PySlider;
    s->setObjectName(QString::fromLatin1(name));
    s->setOrientation(orientation);
    s->setRange(minimum, maximum);
    s->setSingleStep(1);
    // The slider starts at its minimum: 0 with the defaults, or 1 for a slider built with the
    // range 1 to 1600.
    s->setValue(minimum);
    // Vertical sliders get a height between 200 and 350 px, and horizontal ones only a minimum
    // width of 160 px.
    if (orientation == Qt::Vertical) {
        s->setMaximumHeight(350);
        s->setMinimumHeight(200);
    } else {
        s->setMinimumWidth(160);
    }
    return s;
}

PyTextPushGroupButton* modeButton(const char* name, const QString& text, int width, int height)
{
    auto* button = new PyTextPushGroupButton(text, width, height, QColor("#000"), QColor("#E3E6F1"),
                                             QColor("#00BCFF"), QEasingCurve::OutQuint, true);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

Image_Label* horizontalDivider(int height)
{
    return new Image_Label(QStringLiteral("GUI_Images/divider_horizontal.png"), height);
}

Image_Label* verticalDivider(int height)
{
    return new Image_Label(QStringLiteral("GUI_Images/divider_vertical.png"), height);
}

QWidget* sliderRow(const char* name, PySlider* slider, PyLabel* value)
{
    auto* row = new QWidget;
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(slider);
    layout->addWidget(value);
    return row;
}

}  // namespace PageParts
