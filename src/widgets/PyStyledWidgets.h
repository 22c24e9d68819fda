#pragma once
// The plain members of the kit: each fixes its look once, in its constructor.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QString>
#include <QTextEdit>

// Family registered at start-up from fonts/BarlowSemiCondensed-SemiBold.ttf.
inline const QString kKitFontFamily = QStringLiteral("Barlow Semi Condensed SemiBold");

class PyLabel : public QLabel
{
    Q_OBJECT
public:
    explicit PyLabel(const QString& text = QStringLiteral("---"), int text_size = 23,
                     const QString& color = QStringLiteral("black"), QWidget* parent = nullptr);
};

class PyTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit PyTextEdit(const QString& text = QStringLiteral("---"), int text_size = 10,
                        const QString& color = QStringLiteral("white"), QWidget* parent = nullptr);
};

class PyGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit PyGroupBox(const QString& title = QString(), int title_size = 23, int min_width = 100,
                        int min_height = 100, const QString& bg_color = QStringLiteral("#EEF8FD"),
                        QWidget* parent = nullptr);
};

class PyCombobox : public QComboBox
{
    Q_OBJECT
public:
    explicit PyCombobox(int width = 120, int height = 40,
                        const QString& bg_color = QStringLiteral("#EEF8FD"),
                        const QString& font_color = QStringLiteral("#1A69B3"),
                        QWidget* parent = nullptr);
};

class PySlider : public QSlider
{
    Q_OBJECT
public:
    explicit PySlider(QWidget* parent = nullptr, int margin = 0, int groove_size = 20,
                      int groove_radius = 10, const QString& groove_color = QStringLiteral("#F0EFFF"),
                      const QString& groove_color_hover = QStringLiteral("#E6E4FF"),
                      int handle_margin = 2, int handle_size = 16, int handle_radius = 8,
                      const QString& handle_color = QStringLiteral("#1A69B3"),
                      const QString& handle_color_hover = QStringLiteral("#74AAFF"),
                      const QString& handle_color_pressed = QStringLiteral("#fff"));

    // Moves the slider to `value` as the user's own choice: valueChanged, then positionChosen.
    void choose(int value);

signals:
    // The user has settled on a position: let go of the handle, stepped with a key (one step on
    // an arrow, ten on Page Up or Down), clicked beside the handle, or typed a value. Not raised
    // while the handle is dragged or the wheel turns, nor when the position is set in code.
    void positionChosen(int value);
};
