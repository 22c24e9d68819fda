#include "PyToggle.h"

#include "KitAccessible.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

PyToggle::PyToggle(int width, int height, const QColor& bg_color, const QColor& circle_color,
                   const QColor& active_color, const QString& text_active,
                   const QString& text_inactive, const QEasingCurve& animation_curve,
                   QWidget* parent)
    : QCheckBox(parent),
      _base_width(width),
      _bg_color(bg_color),
      _active_color(active_color),
      _circle_color(circle_color),
      _text_active(text_active),
      _text_normal(text_inactive),
      _circle_position(0.2 * height / 2),
      animation(new QPropertyAnimation(this, "circle_position", this))
{
    setFixedSize(width, height);
    fit_texts();
    setCursor(Qt::PointingHandCursor);
    animation->setEasingCurve(animation_curve);
    animation->setDuration(500);
    // Queued so that a state set in code before the first show still slides once the loop runs.
    connect(this, &QCheckBox::stateChanged, this, &PyToggle::start_transition,
            Qt::QueuedConnection);
    KitButtonAccessible::adopt(this);
}

void PyToggle::setTextActive(const QString& text)
{
    _text_active = text;
    fit_texts();
}

void PyToggle::setTextInactive(const QString& text)
{
    _text_normal = text;
    fit_texts();
}

QColor PyToggle::outlineColor() { return QColor(QStringLiteral("#7D7C99")); }

QFont PyToggle::text_font() { return QFont(QStringLiteral("Barlow"), 8); }

void PyToggle::fit_texts()
{
    const QFontMetricsF metrics(text_font());
    const qreal h = height();
    // Checked: the text starts at 0.4 h and must end 2 px before the knob, whose left edge rests
    // at width - h + 4. Unchecked: it starts at 1.1 h, right of the knob, and must end a tenth of
    // the height plus a pixel before the pill's rounded end.
    const qreal checked = 0.4 * h + metrics.horizontalAdvance(_text_active) + 2 + h - 4;
    const qreal unchecked = 1.1 * h + metrics.horizontalAdvance(_text_normal) + 0.1 * h + 1;
    const int needed = static_cast<int>(std::ceil(std::max(checked, unchecked)));
    const int width = std::max(_base_width, needed);
    if (width == this->width())
        return;
    setFixedSize(width, height());
    // A knob at rest on the right follows the end it rests at.
    if (isChecked() && animation->state() != QAbstractAnimation::Running)
        _circle_position = width - height() + 4;
    update();
}

void PyToggle::setCirclePosition(qreal position)
{
    _circle_position = position;
    update();
}

void PyToggle::setBgColor(const QColor& color)
{
    _bg_color = color;
    update();
}

void PyToggle::setActiveColor(const QColor& color)
{
    _active_color = color;
    update();
}

void PyToggle::setCircleColor(const QColor& color)
{
    _circle_color = color;
    update();
}

void PyToggle::set_switch_duration(int milliseconds)
{
    animation->setDuration(milliseconds);
}

void PyToggle::start_transition(int state)
{
    animation->stop();
    // No start value: the knob leaves from wherever it is, so a reversal turns back mid-slide.
    animation->setEndValue(state ? qreal(width() - height() + 4) : 0.2 * height() / 2);
    animation->start();
}

bool PyToggle::hitButton(const QPoint& pos) const
{
    return contentsRect().contains(pos);
}

void PyToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int h = height();

    QColor track;
    QColor text_color;
    QPoint text_pos;
    QString text;
    if (!isEnabled()) {
        track = QColor(128, 128, 128, 128);
        text_color = QColor("gray");
        text_pos = QPoint(0, 0);
        text = _text_normal;
    } else if (!isChecked()) {
        track = _bg_color;
        text_color = QColor("#1A69B3");
        text_pos = QPoint(static_cast<int>(1.1 * h), static_cast<int>(0.6 * h));
        text = _text_normal;
    } else {
        track = _active_color;
        text_color = Qt::white;
        text_pos = QPoint(static_cast<int>(0.4 * h), static_cast<int>(0.6 * h));
        text = _text_active;
    }

    painter.setBrush(track);
    painter.drawRoundedRect(QRect(0, 0, width(), h), h / 2.0, h / 2.0);
    if (isEnabled() && !isChecked()) {
        // The unchecked track is nearly the page's white (1.14 : 1): an outline at 4 : 1 shows the
        // switch's shape.
        painter.setPen(QPen(outlineColor(), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1.0, h - 1.0), (h - 1.0) / 2.0, (h - 1.0) / 2.0);
    }

    painter.setPen(text_color);
    painter.setFont(text_font());
    painter.drawText(text_pos, text);

    painter.setPen(Qt::NoPen);
    painter.setBrush(_circle_color);
    painter.drawEllipse(QRectF(_circle_position, 0.2 * h / 2, 0.8 * h, 0.8 * h));
}
