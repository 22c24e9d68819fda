/*
 * Paints pill buttons itself: a rounded rectangle filled by enabled and checked state, with a
 * caption sized to the height. A click starts a colour animation on the color property, which
 * writes _bg_color. The group variant changes only its fixed colours, its fade length and the two
 * caption hooks.
 */
#include "PyTextPushButton.h"

#include "KitAccessible.h"

#include <QFont>
#include <QPainter>
#include <QPropertyAnimation>

PyTextPushButton::PyTextPushButton(const QString& text, int width, int height,
                                   const QColor& text_color, const QColor& inactive_color,
                                   const QColor& active_color, const QEasingCurve& animation_curve,
                                   bool checkable, const QString& checked_text, QWidget* parent)
    : QPushButton(text, parent),
      _text(text),
      _checked_text(checked_text),
      _text_color(text_color),
      _inactive_color(inactive_color),
      _active_color(active_color),
      _bg_color(inactive_color),
      animation(new QPropertyAnimation(this, "color", this))
{
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
    setCheckable(checkable);
    animation->setDuration(150);
    animation->setEasingCurve(animation_curve);
    // clicked carries the state after the click. A plain button always gets false, so it flashes
    // from the active to the inactive colour.
    connect(this, &QPushButton::clicked, this, &PyTextPushButton::start_transition);
    KitButtonAccessible::adopt(this);
}

void PyTextPushButton::setColor(const QColor& color)
{
    _bg_color = color;
    update();
}

void PyTextPushButton::setActiveColor(const QColor& color)
{
    _active_color = color;
    update();
}

void PyTextPushButton::setTextColor(const QColor& color)
{
    _text_color = color;
    update();
}

// For checkable buttons paintEvent fills by isChecked and ignores _bg_color, so this fade shows
// only on plain buttons.
void PyTextPushButton::start_transition(bool value)
{
    animation->stop();
    animation->setStartValue(value ? _inactive_color : _active_color);
    animation->setEndValue(value ? _active_color : _inactive_color);
    animation->start();
}

bool PyTextPushButton::hitButton(const QPoint& pos) const
{
    // The whole widget counts, including the corners outside the pill.
    return contentsRect().contains(pos);
}

QString PyTextPushButton::caption() const
{
    return isCheckable() && isChecked() ? _checked_text : _text;
}

QColor PyTextPushButton::captionColor() const
{
    return isChecked() ? QColor("#FFF") : _text_color;
}

void PyTextPushButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect rect(0, 0, width(), height());

    QColor brush;
    if (!isEnabled())
        brush = QColor(128, 128, 128, 50);
    else if (!isCheckable())
        brush = _bg_color;
    else
        brush = isChecked() ? _active_color : _inactive_color;
    painter.setBrush(brush);
    // A radius of half the height rounds both ends fully.
    painter.drawRoundedRect(rect, height() / 2.0, height() / 2.0);

    QFont font(QStringLiteral("Barlow SemiBold"));
    // Example: a height of 50 gives a 15 px caption.
    font.setPixelSize(static_cast<int>(0.3 * height()));
    painter.setFont(font);
    painter.setPen(isEnabled() ? captionColor() : QColor("gray"));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, caption());
}

// Passes its own fixed colours to the base, so _active_color also colours the unchecked caption.
PyTextPushGroupButton::PyTextPushGroupButton(const QString& text, int width, int height,
                                             const QColor& text_color, const QColor&,
                                             const QColor&, const QEasingCurve& animation_curve,
                                             bool checkable, const QString& checked_text,
                                             QWidget* parent)
    : PyTextPushButton(text, width, height, text_color, QColor(211, 211, 211, 32),
                       QColor("#1A69B3"), animation_curve, checkable, checked_text, parent)
{
    // Overrides the base's 150 ms.
    animation->setDuration(250);
}

QString PyTextPushGroupButton::caption() const
{
    // checked_text is never shown; the caption is the same in both states.
    return _text;
}

QColor PyTextPushGroupButton::captionColor() const
{
    return isChecked() ? QColor(Qt::white) : _active_color;
}
