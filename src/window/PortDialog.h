#pragma once
// The port dialog: one editable list of the supported boards' ports and a Confirm button.
// A popup: Escape or a click outside closes it. Each entry is the port's name, what the console
// opens; what the port is (a board's kind and hardware id, a simulated chip) is shown beside it
// in the list and under it for the entry chosen.

#include <QDialog>
#include <QMap>
#include <QStringList>

class DividerFrame;
class PyCombobox;
class PyLabel;
class PyTextPushButton;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class PortDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PortDialog(QWidget* parent = nullptr);

    // The item role that holds an entry's description.
    static constexpr int DescriptionRole = Qt::UserRole + 1;
    // Fills the list with the ports, each with its description (none for a port without one).
    void setPorts(const QStringList& ports, const QMap<QString, QString>& descriptions);

    PyLabel* SerialPortLabel = nullptr;
    PyCombobox* SerialPortCBox = nullptr;
    QHBoxLayout* SerialPortLayout = nullptr;
    DividerFrame* SerialPortFrame = nullptr;
    PyTextPushButton* AcceptButton = nullptr;
    QDialogButtonBox* DialogButton = nullptr;
    QVBoxLayout* DialogLayout = nullptr;
    // What the chosen entry is; empty for a port typed by hand.
    QLabel* PortDescriptionLabel = nullptr;

private:
    void show_description();
};
