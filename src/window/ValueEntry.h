#pragma once
// A slider's value typed in: a double-click on its value label (or F2 or Enter on the slider)
// opens a line edit over the label; Enter applies the value through the slider, as if the user
// had moved it there, so the slider's own handler writes what it always writes; Escape or a click
// elsewhere leaves everything as it was. A value the slider cannot take is refused, naming what
// it can take, and the line edit stays open.

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class PyLabel;
class PySlider;
class QLineEdit;

class ValueEntry : public QObject
{
    Q_OBJECT

public:
    // A slider whose position is the value, shown with its unit ("1600ms", "31Hz", "1%").
    ValueEntry(PyLabel* label, PySlider* slider, const QString& unit);
    // A slider over a value list ("500mA"): the value typed must be one of its entries.
    ValueEntry(PyLabel* label, PySlider* slider, const QStringList* entries);

    QLineEdit* editor() const { return editor_; }
    PySlider* slider() const { return slider_; }

    struct Typed {
        std::optional<int> position;  // the slider position that shows the value
        QString refusal;              // else what the slider can take
    };
    Typed position_of(const QString& typed) const;

    void open();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ValueEntry(PyLabel* label, PySlider* slider, const QString& unit, const QStringList* entries);
    void apply();
    void close();
    QString unit() const;
    // The number a text shows, its unit optional; none when it is not one.
    std::optional<double> number(QString text) const;

    PyLabel* label_;
    PySlider* slider_;
    QString unit_;
    const QStringList* entries_;
    QLineEdit* editor_;
};
