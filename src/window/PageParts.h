#pragma once
// The control kinds of the section pages, built with their look and object name.

#include <QString>
#include <Qt>

class Image_Label;
class PyCombobox;
class PyLabel;
class PySlider;
class PyTextPushGroupButton;
class PyToggle;
class QWidget;

namespace PageParts {

// A row's caption: 13 px, grey, greyed out when disabled.
PyLabel* caption(const char* name, const QString& text);
// A value shown next to a slider or read back from the chip: 15 px, accent colour.
PyLabel* value(const char* name, const QString& text);
// A switch with the console's colours; it paints `on` while checked and `off` while not.
PyToggle* toggle(const char* name, int width, int height, const QString& on = QStringLiteral("ON"),
                 const QString& off = QStringLiteral("OFF"));
// A list whose pop-up is white; never editable.
PyCombobox* selector(const char* name, int width, int height);
PySlider* slider(const char* name, Qt::Orientation orientation, int minimum = 0, int maximum = 99);
PyTextPushGroupButton* modeButton(const char* name, const QString& text, int width, int height);
Image_Label* horizontalDivider(int height = 2);
Image_Label* verticalDivider(int height);
// A plain widget holding a slider and its value label side by side.
QWidget* sliderRow(const char* name, PySlider* slider, PyLabel* value);

}  // namespace PageParts
