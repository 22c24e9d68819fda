#pragma once
// Stacked widget that changes pages by sliding the old one out and the new one in.

#include <QEasingCurve>
#include <QPoint>
#include <QStackedWidget>

class SlidingStackedWidget : public QStackedWidget
{
    Q_OBJECT

public:
    explicit SlidingStackedWidget(QWidget* parent = nullptr);

    void setDirection(Qt::Orientation direction) { m_direction = direction; }
    void setSpeed(int speed) { m_speed = speed; }
    void setAnimation(const QEasingCurve& animationtype) { m_animationtype = animationtype; }
    void setWrap(bool wrap) { m_wrap = wrap; }
    // True while a slide runs; clicks that would start another are ignored until it ends.
    bool isSliding() const { return m_active; }

public slots:
    void slideInPrev();
    void slideInNext();
    void slideInIdx(int idx);
    void slideInWgt(QWidget* newwidget);
    void animationDoneSlot();

private:
    Qt::Orientation m_direction = Qt::Horizontal;
    int m_speed = 250;
    QEasingCurve m_animationtype = QEasingCurve::OutCubic;
    int m_now = 0;
    int m_next = 0;
    bool m_wrap = false;
    QPoint m_pnow = QPoint(0, 0);
    bool m_active = false;
};
