#include "ShellWidgets.h"

#include "DataFiles.h"

#include <QEvent>
#include <QPixmap>

Image_Label::Image_Label(const QString& image_path, int height, QWidget* parent) : QLabel(parent)
{
    setFixedHeight(height);
    showScaledImage(this, image_path, width(), height);
    // A horizontal divider is a line: it spans whatever width its frame has and asks for none of
    // its own. Its 640 px picture once set the width of the pages and of the fault frame, which
    // then squeezed its lamps below their size.
    if (!pixmap().isNull() && pixmap().width() > pixmap().height()) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setScaledContents(true);
    }
}

void Image_Label::showScaledImage(QLabel* label, const QString& path, int box_width, int box_height)
{
    const QPixmap image(data_file(path));
    if (image.isNull())
        return;
    label->setPixmap(image.scaled(box_width, box_height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

DividerFrame::DividerFrame(const QString& object_name, QWidget* parent) : QFrame(parent)
{
    setObjectName(object_name);
    setStyleSheet(dividerStyle(object_name));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

QString DividerFrame::dividerStyle(const QString& object_name)
{
    return QStringLiteral("#") + object_name +
           QStringLiteral(" {border : 1px solid rgba(211, 211, 211, 100); border-radius: 20px; padding: 5px 10px}");
}

BodyScrollArea::BodyScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("BodyScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The page behind the body, where a scroll bar leaves room, is the container's white.
    setStyleSheet(QStringLiteral("#BodyScroll, #BodyScroll > QWidget {background: #fff;}"));
}

QSize BodyScrollArea::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    const QMargins frame = contentsMargins();
    return widget()->sizeHint() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

void BodyScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (resized)
        resized();
}

QSize BodyScrollArea::minimumSizeHint() const
{
    // Small enough for any screen the console may meet; the body scrolls below its own minimum.
    return QSize(320, 240);
}

bool BodyScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
