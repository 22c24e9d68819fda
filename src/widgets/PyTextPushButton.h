/*
 * Declares the kit's text buttons. PyTextPushButton exposes its colours as Qt properties so a
 * QPropertyAnimation can drive them. PyTextPushGroupButton reuses all of its painting and changes
 * only the caption and its colour through two virtual hooks.
 */
#pragma once
// Pill-shaped push buttons whose background fades after a click.

#include <QColor>
#include <QEasingCurve>
#include <QPushButton>
#include <QString>

class QPropertyAnimation;

class PyTextPushButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor active_color READ activeColor WRITE setActiveColor)
    Q_PROPERTY(QColor text_color READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor inactive_color READ inactiveColor WRITE setInactiveColor)

public:
    explicit PyTextPushButton(const QString& text = QStringLiteral("Button"), int width = 100,
                              int height = 50, const QColor& text_color = QColor("#000"),
                              const QColor& inactive_color = QColor("#E3E6F1"),
                              const QColor& active_color = QColor("#00BCFF"),
                              const QEasingCurve& animation_curve = QEasingCurve::OutQuint,
                              bool checkable = false,
                              const QString& checked_text = QStringLiteral("Checked"),
                              QWidget* parent = nullptr);

    // color is the animated property. It reads and writes _bg_color, which only non-checkable
    // buttons paint.
    QColor color() const { return _bg_color; }
    void setColor(const QColor& color);
    QColor activeColor() const { return _active_color; }
    void setActiveColor(const QColor& color);
    QColor textColor() const { return _text_color; }
    void setTextColor(const QColor& color);
    QColor inactiveColor() const { return _inactive_color; }
    void setInactiveColor(const QColor& color) { _inactive_color = color; }

public slots:
    // value is the checked state after a click and picks which way the fade runs.
    void start_transition(bool value);

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

    // What the group variant paints differently: caption and its colour while enabled.
    virtual QString caption() const;
    virtual QColor captionColor() const;

    // The caption while unchecked, and always for non-checkable and group buttons; _checked_text
    // replaces it only while a checkable base button is checked.
    QString _text;
    QString _checked_text;
    // Unchecked caption colour of the base class; the group variant uses _active_color there
    // instead, and a checked base button's caption is white.
    QColor _text_color;
    // Fill of an unchecked checkable button, and where a false click's fade ends.
    QColor _inactive_color;
    // Fill of a checked button, and where a true click's fade ends.
    QColor _active_color;
    QColor _bg_color;
    // Owned by the button as its Qt parent; it targets the color property.
    QPropertyAnimation* animation;
};

// Button of an exclusive group: fixed colours, a slower fade, its own text when checked.
class PyTextPushGroupButton : public PyTextPushButton
{
    Q_OBJECT

public:
    // Same parameters as the base; inactive_color and active_color are accepted but not used.
    explicit PyTextPushGroupButton(const QString& text = QStringLiteral("Button"), int width = 100,
                                   int height = 50, const QColor& text_color = QColor("#000"),
                                   const QColor& inactive_color = QColor("#E3E6F1"),
                                   const QColor& active_color = QColor("#00BCFF"),
                                   const QEasingCurve& animation_curve = QEasingCurve::OutQuint,
                                   bool checkable = false,
                                   const QString& checked_text = QStringLiteral("Checked"),
                                   QWidget* parent = nullptr);

protected:
    QString caption() const override;
    QColor captionColor() const override;
};
