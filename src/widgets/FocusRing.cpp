#include "FocusRing.h"

#include "PyTextPushButton.h"
#include "PyToggle.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPen>

namespace {

// Gap between the control and the outline, and the outline's width.
constexpr int kGap = 1;
constexpr int kWidth = 2;
constexpr int kMargin = kGap + kWidth;

bool isViewport(const QWidget* widget)
{
    const auto* area = widget ? qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

// Where the outline is drawn: the nearest ancestor whose edges are the visible edges, the window
// or a scroll area's view (or the widget it scrolls).
QWidget* host(QWidget* target)
{
    for (QWidget* p = target->parentWidget(); p; p = p->parentWidget()) {
        if (p->isWindow() || isViewport(p) || isViewport(p->parentWidget()))
            return p;
    }
    return nullptr;
}

// The control a user sees as focused: an editable list's or a spin box's line edit stands for it.
QWidget* control(QWidget* focus)
{
    QWidget* parent = focus ? focus->parentWidget() : nullptr;
    if (parent && (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)))
        return parent;
    return focus;
}

}  // namespace

FocusRing::Outline::Outline(const QColor& color, QWidget* parent) : QFocusFrame(parent), color_(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("qt_focus_ring"));
}

void FocusRing::Outline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color_, kWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen's middle runs a pixel inside the edge, so the 2 px fill the outermost two pixels.
    const QRectF line = QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0);
    const qreal radius = pill ? line.height() / 2.0 : 4.0;
    painter.drawRoundedRect(line, radius, radius);
}

FocusRing::FocusRing(const QColor& color, QObject* parent) : QObject(parent), color_(color)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    follow(QApplication::focusWidget());
}

FocusRing* FocusRing::install(const QColor& color)
{
    static QPointer<FocusRing> ring;
    if (!ring)
        ring = new FocusRing(color, qApp);
    return ring;
}

FocusRing::~FocusRing()
{
    unwatch();
    delete outline_.data();
}

void FocusRing::unwatch()
{
    for (const QPointer<QWidget>& w : std::as_const(watched_)) {
        if (w)
            w->removeEventFilter(this);
    }
    watched_.clear();
}

void FocusRing::follow(QWidget* focus)
{
    unwatch();
    target_ = control(focus);
    // A pop-up's list (an open selector) is not a place of its own: its selector keeps the ring.
    if (!target_ || target_->isWindow() || target_->window()->windowType() == Qt::Popup) {
        target_ = nullptr;
        if (outline_)
            outline_->hide();
        return;
    }
    QWidget* parent = host(target_);
    if (!outline_)
        outline_ = new Outline(color_, parent);
    else if (outline_->parentWidget() != parent)
        outline_->setParent(parent);
    outline_->pill = qobject_cast<PyToggle*>(target_) || qobject_cast<PyTextPushButton*>(target_);
    for (QWidget* w = target_; w && w != parent; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_.append(w);
    }
    place();
}

void FocusRing::place()
{
    if (!outline_ || !target_)
        return;
    QWidget* parent = outline_->parentWidget();
    if (!parent || !target_->isVisibleTo(parent)) {
        outline_->hide();
        return;
    }
    const QRect box(target_->mapTo(parent, QPoint(0, 0)), target_->size());
    outline_->setGeometry(box.adjusted(-kMargin, -kMargin, kMargin, kMargin));
    outline_->raise();
    outline_->show();
    outline_->update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        place();
        break;
    case QEvent::ParentChange:
        // Moved elsewhere: start again from its new place.
        if (watched == target_)
            follow(target_);
        else
            place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
