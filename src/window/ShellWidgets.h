#pragma once
// Small frame classes of the window shell: the scaled image label and the rounded body frame.

#include <QFrame>
#include <QLabel>
#include <QScrollArea>

#include <functional>
#include <QString>

// A label of fixed height showing an image scaled, aspect kept, into a box as wide as the
// label was when it was made (a parentless widget starts 640 px wide) and as high as `height`.
// A horizontal divider then stretches to the width its layout gives it.
class Image_Label : public QLabel
{
    Q_OBJECT
public:
    Image_Label(const QString& image_path, int height, QWidget* parent = nullptr);

    // Loads `path` scaled like an Image_Label into `label`, whose height is already fixed.
    // `path` is looked up like every data file (DataFiles.h); a missing file leaves the label empty.
    static void showScaledImage(QLabel* label, const QString& path, int box_width, int box_height);
};

// The rounded, thinly bordered frame around every body frame and the port dialog's frame.
class DividerFrame : public QFrame
{
    Q_OBJECT
public:
    explicit DividerFrame(const QString& object_name, QWidget* parent = nullptr);

    static QString dividerStyle(const QString& object_name);
};

// Room the window leaves on the screen for a desktop's title bar and frame before it is shown
// and they are known.
constexpr int kTitleBarAllowance = 40;

// The frame around the body's grid. It reports no height-for-width, whichever page is shown:
// a page with wrapped text (the Registers page) would otherwise keep the scroll area from
// letting the room around the grid give way on a short screen, and the switch bar would move
// when that page is chosen.
class BodyFrame : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;
    bool hasHeightForWidth() const override { return false; }
};

// The window's body in a scroll area: its natural size is the body's own, so the window opens as
// large as its layouts ask when the screen allows, and it may be made smaller than that on a
// small screen, where the body then scrolls instead of being cut off.
class BodyScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit BodyScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Told after every change of the area's size.
    std::function<void()> resized;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The body's natural size changes with the chip configured: the window learns it from here.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
