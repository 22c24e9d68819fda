#pragma once
// On/off switch: a check box painted as a pill with a sliding knob and a state text.

#include <QCheckBox>
#include <QColor>
#include <QEasingCurve>
#include <QString>

class QPropertyAnimation;

class PyToggle : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString text_active READ textActive WRITE setTextActive)
    Q_PROPERTY(QString text_inactive READ textInactive WRITE setTextInactive)
    Q_PROPERTY(qreal circle_position READ circlePosition WRITE setCirclePosition)
    Q_PROPERTY(QColor bg_color READ bgColor WRITE setBgColor)
    Q_PROPERTY(QColor active_color READ activeColor WRITE setActiveColor)
    Q_PROPERTY(QColor circle_color READ circleColor WRITE setCircleColor)

public:
    explicit PyToggle(int width = 100, int height = 50, const QColor& bg_color = QColor("#4A4D55"),
                      const QColor& circle_color = QColor("#FFF"),
                      const QColor& active_color = QColor("#00BCFF"),
                      const QString& text_active = QStringLiteral("ON"),
                      const QString& text_inactive = QStringLiteral("OFF"),
                      const QEasingCurve& animation_curve = QEasingCurve::OutQuint,
                      QWidget* parent = nullptr);

    QString textActive() const { return _text_active; }
    void setTextActive(const QString& text);
    QString textInactive() const { return _text_normal; }
    void setTextInactive(const QString& text);
    qreal circlePosition() const { return _circle_position; }
    void setCirclePosition(qreal position);
    QColor bgColor() const { return _bg_color; }
    void setBgColor(const QColor& color);
    QColor activeColor() const { return _active_color; }
    void setActiveColor(const QColor& color);
    QColor circleColor() const { return _circle_color; }
    void setCircleColor(const QColor& color);

    void set_switch_duration(int milliseconds);
    // The outline of an enabled, unchecked switch.
    static QColor outlineColor();

public slots:
    void start_transition(int state);

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The pill grows beyond its construction width when a state text would not show whole
    // beside the knob at its place, and goes back when the texts get shorter.
    void fit_texts();
    static QFont text_font();

    int _base_width;
    QColor _bg_color;
    QColor _active_color;
    QColor _circle_color;
    QString _text_active;
    QString _text_normal;
    qreal _circle_position;
    QPropertyAnimation* animation;
};
