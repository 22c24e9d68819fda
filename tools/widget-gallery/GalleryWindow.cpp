/*
 * Builds a window that shows each custom widget in two identical panels, one enabled and one
 * disabled, above a log box fed one line per level. The helper functions each build a fresh set of
 * widgets and return it, because a widget can sit in only one panel. buildPanel adds them as
 * captioned form rows, then disables the whole panel. settled() reports whether any animation
 * below the window is still running.
 */
#include "GalleryWindow.h"

#include "LogBox.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "SlidingStackedWidget.h"

#include <QAbstractAnimation>
#include <QButtonGroup>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The window background, also used as the toggles' first colour.
const QString kMainColor = QStringLiteral("#F0EFFF");
const QString kAccent = QStringLiteral("#1A69B3");

QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    // Zero margins keep a nested row aligned with the form's other fields. The trailing stretch
    // packs the widgets to the left.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return holder;
}

PyToggle* toggle(bool checked, const QString& on = QStringLiteral("ON"),
                 const QString& off = QStringLiteral("OFF"))
{
    // Every toggle here is 70 by 35 pixels. Only the labels and the starting state vary.
    auto* t = new PyToggle(70, 35, QColor(kMainColor), QColor("#FFF"), QColor(kAccent), on, off);
    t->setChecked(checked);
    return t;
}

PyTextPushButton* connectButton(bool checked)
{
    // Both states are built, one unchecked and one checked, so the panel shows each of the two
    // texts.
    auto* b = new PyTextPushButton(QStringLiteral("Connect"), 100, 40, QColor("#000"),
                                   QColor("#E3E6F1"), QColor(kAccent), QEasingCurve::OutQuint, true,
                                   QStringLiteral("Disconnect"));
    b->setChecked(checked);
    return b;
}

PyLedIndicator* lamp(const QString& label, bool on, const QColor& color = QColor(kAccent))
{
    auto* led = new PyLedIndicator(nullptr, label, 30, 30, color);
    // The LED takes an int, 1 lit and 0 dark.
    led->_toggle_led(on ? 1 : 0);
    return led;
}

QWidget* groupButtons()
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Parented to the holder, the group is deleted with it. Being exclusive, it keeps exactly one
    // of the three buttons checked.
    auto* group = new QButtonGroup(holder);
    group->setExclusive(true);
    const QStringList names{QStringLiteral("Outputs"), QStringLiteral("Currents"), QStringLiteral("Timers")};
    for (int i = 0; i < names.size(); ++i) {
        auto* b = new PyTextPushGroupButton(names[i], 90, 35, QColor("#000"), QColor("#E3E6F1"),
                                            QColor("#00BCFF"), QEasingCurve::OutQuint, true);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    // Id 1 is "Currents", preselected so the panel shows a checked group button from the start.
    group->button(1)->setChecked(true);
    layout->addStretch();
    return holder;
}

QWidget* slidingPages()
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new SlidingStackedWidget;
    stack->setFixedSize(150, 40);
    // Wrapping lets prev and next cycle through the three pages without stopping at either end.
    stack->setWrap(true);
    for (int i = 1; i <= 3; ++i)
        stack->addWidget(new PyLabel(QStringLiteral("Page %1").arg(i), 20, kAccent));
    auto* prev = new PyTextPushButton(QStringLiteral("<"), 40, 35);
    auto* next = new PyTextPushButton(QStringLiteral(">"), 40, 35);
    // The buttons drive the stack only through these connections; the stack has no controls of its
    // own.
    QObject::connect(prev, &QPushButton::clicked, stack, &SlidingStackedWidget::slideInPrev);
    QObject::connect(next, &QPushButton::clicked, stack, &SlidingStackedWidget::slideInNext);
    layout->addWidget(prev);
    layout->addWidget(stack);
    layout->addWidget(next);
    layout->addStretch();
    return holder;
}

QWidget* sliders()
{
    auto* horizontal = new PySlider;
    horizontal->setOrientation(Qt::Horizontal);
    horizontal->setFixedWidth(180);
    horizontal->setValue(40);
    auto* vertical = new PySlider;
    vertical->setOrientation(Qt::Vertical);
    vertical->setFixedHeight(90);
    vertical->setValue(70);
    return row({horizontal, vertical});
}

QWidget* lists()
{
    // Two sizes, to show the combobox at each.
    auto* small = new PyCombobox(120, 30);
    small->addItems({QStringLiteral("1.5MHz"), QStringLiteral("3MHz")});
    auto* large = new PyCombobox(150, 40);
    large->addItems({QStringLiteral("Flash mode"), QStringLiteral("Torch mode")});
    return row({small, large});
}

QWidget* groupBox()
{
    auto* box = new PyGroupBox(QStringLiteral("Group box"), 18, 300, 110);
    auto* layout = new QVBoxLayout(box);
    // The group box's own title sits above its content, and these margins keep the text edit
    // inside its frame.
    layout->setContentsMargins(30, 10, 30, 10);
    layout->addWidget(new PyTextEdit(QStringLiteral("Text edit"), 14, kAccent));
    return box;
}

} // namespace

GalleryWindow::GalleryWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Widget gallery"));
    setObjectName(QStringLiteral("gallery"));
    // Both selectors need the object names set on this window and on each QFrame panel, so the
    // white rounded style reaches the panels and not every nested widget.
    setStyleSheet(QStringLiteral("QWidget#gallery { background-color: %1; }"
                                 "QFrame#panel { background-color: white; border-radius: 12px; }")
                      .arg(kMainColor));

    auto* panels = new QHBoxLayout;
    panels->setSpacing(16);
    // Built twice with the same contents, so the enabled and disabled looks of every widget sit
    // side by side.
    panels->addWidget(buildPanel(QStringLiteral("Enabled"), true));
    panels->addWidget(buildPanel(QStringLiteral("Disabled"), false));

    auto* logFrame = new QFrame;
    logFrame->setObjectName(QStringLiteral("panel"));
    auto* logLayout = new QVBoxLayout(logFrame);
    logLayout->addWidget(new PyLabel(QStringLiteral("Log view"), 20, kAccent));
    logLayout->addWidget(buildLog());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addLayout(panels);
    layout->addWidget(logFrame);
}

QFrame* GalleryWindow::buildPanel(const QString& title, bool enabled)
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("panel"));
    auto* form = new QFormLayout(panel);
    form->setContentsMargins(16, 12, 16, 12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    form->addRow(new PyLabel(title, 24, kAccent));
    // Each row gets a 16 px caption naming the widget class beside it.
    const auto add = [form](const char* caption, QWidget* widget) {
        form->addRow(new PyLabel(QString::fromLatin1(caption), 16), widget);
    };
    add("PyLabel", row({new PyLabel(QStringLiteral("Label"), 20),
                        new PyLabel(QStringLiteral("Accent"), 20, kAccent)}));
    add("PyCombobox", lists());
    add("PySlider", sliders());
    add("PyTextPushButton", row({new PyTextPushButton(QStringLiteral("Reset"), 80, 40),
                                 connectButton(false), connectButton(true)}));
    add("PyTextPushGroupButton", groupButtons());
    add("PyToggle", row({toggle(false), toggle(true),
                         toggle(true, QStringLiteral("Edge"), QStringLiteral("Level")),
                         toggle(false, QStringLiteral("3MHz"), QStringLiteral("1.5MHz"))}));
    add("PyLedIndicator", row({lamp(QStringLiteral("Off"), false), lamp(QStringLiteral("On"), true),
                               lamp(QStringLiteral("Fault"), true, QColor("red"))}));
    add("SlidingStackedWidget", slidingPages());
    add("PyGroupBox", groupBox());

    // Set last, on the frame, so every child added above inherits the disabled state.
    panel->setEnabled(enabled);
    return panel;
}

LogBoxBase* GalleryWindow::buildLog()
{
    // One line per level, so each level's styling can be compared.
    auto* log = new LogBoxBase;
    log->setMinimumHeight(130);
    log->log(QStringLiteral("DEBUG"), QStringLiteral("WRITE CURSET: CMD 21 LEN 2 D0 2 D1 0x1F"));
    log->log(QStringLiteral("INFO"), QStringLiteral("RESPONSE: Success"));
    log->log(QStringLiteral("WARNING"), QStringLiteral("Sample warning line"));
    log->log(QStringLiteral("ERROR"), QStringLiteral("Sample error line"));
    log->log(QStringLiteral("CRITICAL"), QStringLiteral("Sample critical line"));
    log->log(QStringLiteral("NOTICE"), QStringLiteral("never shown: not one of the five levels"));
    return log;
}

bool GalleryWindow::settled() const
{
    // findChildren searches all descendants, so animations inside nested widgets count too. With
    // no animations at all, none_of returns true.
    const auto animations = findChildren<QAbstractAnimation*>();
    return std::none_of(animations.begin(), animations.end(), [](const QAbstractAnimation* a) {
        return a->state() == QAbstractAnimation::Running;
    });
}
