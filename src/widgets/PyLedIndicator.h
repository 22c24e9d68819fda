#pragma once
// Round fault lamp that fades between its off colour and its fill colour.

#include <QColor>
#include <QString>
#include <QWidget>

class QPropertyAnimation;

class PyLedIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor circle_color READ circleColor WRITE setCircleColor)

public:
    explicit PyLedIndicator(QWidget* parent = nullptr, const QString& label = QStringLiteral("LED"),
                            int width = 30, int height = 30,
                            const QColor& color = QColor("#1A69B3"));

    // The ring drawn around the disc, lit or not.
    static QColor outlineColor();

    QColor circleColor() const { return _circle_color; }
    void setCircleColor(const QColor& color);

public slots:
    void _toggle_led(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _label;
    int _width;
    int _height;
    QColor _no_color;
    QColor _color;
    qreal _circle_position;
    QColor _circle_color;
    QPropertyAnimation* animation;
};
