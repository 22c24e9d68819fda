#include "PyLedIndicator.h"

#include <QPainter>
#include <QPen>
#include <QPropertyAnimation>

PyLedIndicator::PyLedIndicator(QWidget* parent, const QString& label, int width, int height,
                               const QColor& color)
    : QWidget(parent),
      _label(label),
      _width(width),
      _height(height),
      _no_color("#F0EFFF"),
      _color(color),
      _circle_position(0.2 * height / 2),
      _circle_color(_no_color),
      animation(new QPropertyAnimation(this, "circle_color", this))
{
    setFixedSize(width, height);
    setToolTip(label);
    // Screen readers name the lamp by its caption and hear whether it is lit.
    setAccessibleName(label);
    setAccessibleDescription(QStringLiteral("off"));
    animation->setEasingCurve(QEasingCurve::InOutQuint);
    animation->setDuration(250);
}

void PyLedIndicator::setCircleColor(const QColor& color)
{
    _circle_color = color;
    update();
}

void PyLedIndicator::_toggle_led(int value)
{
    // Announced only when it changes: the lamps are switched after every fault read, and a
    // screen reader would otherwise hear eight "description changed" events every second.
    const QString state = value ? QStringLiteral("on") : QStringLiteral("off");
    if (accessibleDescription() != state)
        setAccessibleDescription(state);
    const QColor target = value ? _color : _no_color;
    // The lamps are switched after every fault read: a fade to the colour already shown would
    // change nothing visible and only cost repaints.
    if (animation->state() != QAbstractAnimation::Running && _circle_color == target)
        return;
    animation->stop();
    // No start value: a fade interrupted mid-way continues from the colour on screen.
    animation->setEndValue(target);
    animation->start();
}

void PyLedIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The off colour all but vanishes on the white page (1.14 : 1): a ring at 4 : 1 shows where
    // each lamp is, lit or not.
    painter.setPen(QPen(outlineColor(), 1.5));
    painter.setBrush(isEnabled() ? _circle_color : QColor(128, 128, 128, 128));
    const qreal diameter = 0.8 * height();
    painter.drawEllipse(QRectF(_circle_position, _circle_position, diameter, diameter));
}

QColor PyLedIndicator::outlineColor() { return QColor(QStringLiteral("#7D7C99")); }
