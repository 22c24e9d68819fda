/*
 * Changes pages by animating the old and new pages' positions in parallel, and sets the current
 * index only when both moves end. m_active blocks new slides until then, and the indices and the
 * old page's position are kept for animationDoneSlot.
 */
#include "SlidingStackedWidget.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

SlidingStackedWidget::SlidingStackedWidget(QWidget* parent) : QStackedWidget(parent) {}

void SlidingStackedWidget::slideInPrev()
{
    const int now = currentIndex();
    if (m_wrap || now > 0)
        slideInIdx(now - 1);
}

void SlidingStackedWidget::slideInNext()
{
    const int now = currentIndex();
    if (m_wrap || now < count() - 1)
        slideInIdx(now + 1);
}

void SlidingStackedWidget::slideInIdx(int idx)
{
    const int n = count();
    if (n == 0)
        return;
    // Wrap both ways; C++ % keeps the sign of the dividend, so fold negatives back.
    idx = ((idx % n) + n) % n;
    // Example: with four pages, idx -1 gives ((-1 % 4) + 4) % 4 = 3.
    slideInWgt(widget(idx));
}

void SlidingStackedWidget::slideInWgt(QWidget* newwidget)
{
    if (m_active)
        return;
    const int now = currentIndex();
    const int next = indexOf(newwidget);
    // A widget not in the stack, or the current page, starts nothing.
    if (next < 0 || now == next)
        return;
    m_active = true;

    const int w = frameRect().width();
    const int h = frameRect().height();
    QWidget* current = widget(now);
    newwidget->setGeometry(frameRect());

    QPoint offset;
    // Going forward, the old page leaves to the left and the new one enters from the right; a wrap
    // from the last page to the first runs backward.
    if (m_direction == Qt::Horizontal)
        offset = now < next ? QPoint(-w, 0) : QPoint(w, 0);
    else
        offset = now < next ? QPoint(0, -h) : QPoint(0, h);

    const QPoint pnext = newwidget->pos();
    const QPoint pnow = current->pos();
    m_pnow = pnow;

    newwidget->move(pnext - offset);
    newwidget->show();
    newwidget->raise();

    auto* group = new QParallelAnimationGroup(this);
    connect(group, &QParallelAnimationGroup::finished, this,
            &SlidingStackedWidget::animationDoneSlot);
    const auto addMove = [&](QWidget* page, const QPoint& from, const QPoint& to) {
        auto* move = new QPropertyAnimation(page, "pos", group);
        move->setDuration(m_speed);
        move->setEasingCurve(m_animationtype);
        move->setStartValue(from);
        move->setEndValue(to);
        group->addAnimation(move);
    };
    addMove(current, pnow, pnow + offset);
    addMove(newwidget, pnext - offset, pnext);

    m_next = next;
    m_now = now;
    // The group deletes itself, and its two child animations with it, once it stops.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlidingStackedWidget::animationDoneSlot()
{
    setCurrentIndex(m_next);
    QWidget* old = widget(m_now);
    old->hide();
    // Moving the old page back puts it where the next slide expects to find it.
    old->move(m_pnow);
    m_active = false;
}
