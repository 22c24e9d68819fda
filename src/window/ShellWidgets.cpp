#include "ShellWidgets.h"

#include "DataFiles.h"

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
