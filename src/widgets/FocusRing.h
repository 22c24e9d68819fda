#pragma once
// The keyboard focus made visible: a 2 px outline around whichever control has the focus, a
// pixel clear of its edge so that it also shows around a pill filled with the same colour. One
// ring follows the focus through every window of the application.
//
// The outline is a widget of its own laid over the control, in the nearest ancestor that does
// not clip it (the window, or the widget a scroll area scrolls), so that it is not cut off where
// a control touches the edge of the row that holds it, and scrolls and slides with the control.

#include <QColor>
#include <QFocusFrame>
#include <QObject>
#include <QPointer>

class FocusRing : public QObject
{
    Q_OBJECT

public:
    // The application's ring, made at the first call; later calls return the same one.
    static FocusRing* install(const QColor& color);
    ~FocusRing() override;

    // The control the ring is drawn around now, if any.
    QWidget* target() const { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A focus frame, so that assistive technology does not list it as a control of its own.
    class Outline : public QFocusFrame
    {
    public:
        Outline(const QColor& color, QWidget* parent);
        bool pill = false;

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        QColor color_;
    };

    explicit FocusRing(const QColor& color, QObject* parent);
    void follow(QWidget* focus);
    void place();
    void unwatch();

    QColor color_;
    QPointer<QWidget> target_;
    QPointer<Outline> outline_;
    // The target and its ancestors below the outline's parent: a move of any moves the control.
    QList<QPointer<QWidget>> watched_;
};
