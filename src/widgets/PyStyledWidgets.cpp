/*
 * Builds the kit's plain widgets, each styled once in its constructor from a style sheet, a
 * pixel-sized font and a fixed or minimum size. The style sheets are templates filled with
 * QString::arg. PySlider adds positionChosen, which is raised on sliderReleased, on keyboard and
 * page-click actions, and from choose. Listeners can therefore act once per settled position
 * instead of on every valueChanged.
 */
#include "PyStyledWidgets.h"

#include "DataFiles.h"

#include <QFont>

#include <algorithm>

namespace {

// Sizes are set in pixels, matching the px units the style sheets use.
QFont kitFont(int pixel_size)
{
    QFont font(kKitFontFamily);
    font.setPixelSize(pixel_size);
    return font;
}

// %1 is the text colour and the list's selection colour, %2 the drop-down list's background (the
// closed box keeps its own translucent white), %3 the arrow width, %4 and %5 the enabled and
// disabled arrow images.
const char* const kComboboxStyle = R"(
QComboBox {
    background: rgba(255, 255, 255, 10);
    border: none;
    border-radius: 3px;
    font-family: 'Barlow Semi Condensed SemiBold';
    font-size: 18px;
    color: %1;
    padding-left: 1px;
}
QComboBox QAbstractItemView {
    border: none;
    background: %2;
    selection-background-color: %1;
    color: #000;
}
QComboBox:drop-down:button {
    border: none;
    width: %3px;
}
QComboBox:down-arrow {
    image: url("%4");
    width: %3px;
}
QComboBox:down-arrow:disabled {
    image: url("%5");
    width: %3px;
}
QComboBox:disabled {
    color: gray;
}
QComboBox QFrame {
    border-radius: 0px;
}
)";

// One orientation's eight rules; %1 is the orientation, %2 the groove's sized dimension.
const char* const kSliderOrientationStyle = R"(
QSlider {
    margin: %13px;
}
QSlider::groove:%1 {
    border-radius: %3px;
    %2: %4px;
    margin: 0px;
    background-color: %5;
}
QSlider::groove:%1:disabled {
    border-radius: %3px;
    %2: %4px;
    margin: 0px;
    background-color: rgba(128, 128, 128, 128);
}
QSlider::groove:%1:hover {
    background-color: %6;
}
QSlider::handle:%1 {
    border: none;
    height: %7px;
    width: %7px;
    margin: %8px;
    border-radius: %9px;
    background-color: %10;
}
QSlider::handle:%1:disabled {
    border: none;
    height: %7px;
    width: %7px;
    margin: %8px;
    border-radius: %9px;
    background-color: #ffffff;
}
QSlider::handle:%1:hover {
    background-color: %11;
}
QSlider::handle:%1:pressed {
    background-color: %12;
}
)";

} // namespace

PyLabel::PyLabel(const QString& text, int text_size, const QString& color, QWidget* parent)
    : QLabel(parent)
{
    // The colour is pasted into the sheet as written, so any style-sheet colour form works; a
    // disabled label turns gray.
    setStyleSheet(QStringLiteral("QLabel { color: ") + color
                  + QStringLiteral("}QLabel:disabled { color: gray}"));
    setEnabled(true);
    setText(text);
    setFont(kitFont(text_size));
    setMinimumWidth(50);
}

PyTextEdit::PyTextEdit(const QString& text, int text_size, const QString& color, QWidget* parent)
    : QTextEdit(parent)
{
    setStyleSheet(QStringLiteral("color: ") + color);
    setText(text);
    setFont(kitFont(text_size));
}

PyGroupBox::PyGroupBox(const QString& title, int title_size, int min_width, int min_height,
                       const QString& bg_color, QWidget* parent)
    : QGroupBox(parent)
{
    setMinimumSize(min_width, min_height);
    setTitle(title);
    // margin-top leaves room above the frame for the title, which sits in that margin at the top
    // centre.
    setStyleSheet(QStringLiteral("QGroupBox { background-color: ") + bg_color
                  + QStringLiteral("; border: none; border-radius: 40px; color: white; margin-top: 6ex;}"
                                   "QGroupBox:title {subcontrol-origin: margin; subcontrol-position: top center}"));
    setAlignment(Qt::AlignCenter);
    setFont(kitFont(title_size));
}

PyCombobox::PyCombobox(int width, int height, const QString& bg_color, const QString& font_color,
                       QWidget* parent)
    : QComboBox(parent)
{
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
    setEditable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The arrow scales with the list height; the text size does not.
    const QString arrow_width = QString::number(0.6 * height, 'f', 1);
    // Example: a height of 40 gives the arrow width "24.0", used for both the drop-down button and
    // the arrow image.
    setStyleSheet(QString::fromLatin1(kComboboxStyle)
                      .arg(font_color, bg_color, arrow_width,
                           data_file(QStringLiteral("GUI_Images/ComboBox_DownArrow_Blue.png")),
                           data_file(QStringLiteral("GUI_Images/ComboBox_DownArrow_Gray.png"))));
}

PySlider::PySlider(QWidget* parent, int margin, int groove_size, int groove_radius,
                   const QString& groove_color, const QString& groove_color_hover, int handle_margin,
                   int handle_size, int handle_radius, const QString& handle_color,
                   const QString& handle_color_hover, const QString& handle_color_pressed)
    : QSlider(parent)
{
    // QString::arg with several strings fills only the lowest placeholders still left: the first
    // call fills %1 to %9, and the second fills %10 to %13 in order.
    const auto rules = [&](const QString& orientation, const QString& groove_dimension) {
        return QString::fromLatin1(kSliderOrientationStyle)
            .arg(orientation, groove_dimension, QString::number(groove_radius),
                 QString::number(groove_size), groove_color, groove_color_hover,
                 QString::number(handle_size), QString::number(handle_margin),
                 QString::number(handle_radius))
            .arg(handle_color, handle_color_hover, handle_color_pressed,
                 QString::number(margin));
    };
    // Both orientations' rules are added, and the :horizontal or :vertical selector picks the
    // matching one, so a later setOrientation needs no new sheet.
    setStyleSheet(rules(QStringLiteral("horizontal"), QStringLiteral("height"))
                  + rules(QStringLiteral("vertical"), QStringLiteral("width")));
    // Qt's own slider thickness (15 px) would clip the groove and let the handle fill it; the
    // bound on both sides fits either orientation, which the caller picks later.
    const int thickness = std::max(groove_size, handle_size + 2 * handle_margin) + 2 * margin;
    // With the defaults: max(20, 16 + 2 × 2) + 2 × 0 = 20 px.
    setMinimumSize(thickness, thickness);
    // Ten steps on Page Up and Down, whatever the range.
    setPageStep(10);

    connect(this, &QAbstractSlider::sliderReleased, this, [this] { emit positionChosen(value()); });
    // A step (key, or a click beside the handle) announces its new position before the value
    // follows it; the value is taken here so that positionChosen comes after valueChanged.
    // Drags and the wheel move by SliderMove and are left out.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // A step that cannot move, such as Up at the maximum, leaves sliderPosition equal to
        // value, so nothing is raised.
        if (action == SliderNoAction || action == SliderMove || sliderPosition() == value())
            return;
        // This emits valueChanged; when Qt then applies the same position itself, the value is
        // already equal, so no second valueChanged follows.
        setValue(sliderPosition());
        emit positionChosen(value());
    });
}

void PySlider::choose(int value)
{
    // setValue clamps to the range and emits valueChanged only on a change, but positionChosen
    // always follows with the clamped value. With a range of 0 to 100, choose(150) raises
    // positionChosen(100), and choosing the current value still raises it.
    setValue(value);
    emit positionChosen(this->value());
}
