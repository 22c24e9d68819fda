#pragma once
// The port dialog: one editable list of the supported boards' ports, Confirm and Cancel.
// A popup: Escape, Cancel or a click outside closes it. Each entry is the port's name, what the
// console opens; what the port is (a board's kind and hardware id, a simulated chip) and the
// program that holds it, if another one does, are shown beside it in the list and under it for
// the entry chosen. While a port opens, a line under the buttons says so with a busy indicator;
// closing the dialog then cancels the connection once the open has ended.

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

    // The item roles that hold an entry's description and the program that holds its port.
    static constexpr int DescriptionRole = Qt::UserRole + 1;
    static constexpr int HolderRole = Qt::UserRole + 2;
    // Fills the list with the ports, each with its description (none for a port without one)
    // and, for a port another program holds, that program ("in use by minicom (PID 1234)").
    void setPorts(const QStringList& ports, const QMap<QString, QString>& descriptions,
                  const QMap<QString, QString>& holders = {});

    // While `port` opens: "Connecting to PORT…" with the busy indicator, Confirm and the list
    // disabled. showIdle ends it.
    void showConnecting(const QString& port);
    void showIdle();
    bool connecting() const { return connecting_; }
    // Whether the user closed the dialog (Cancel, Escape, a click outside) while connecting.
    bool cancelRequested() const { return cancel_requested_; }

    // Closes the dialog; while connecting it only notes that the user wants no connection.
    void reject() override;

    PyLabel* SerialPortLabel = nullptr;
    PyCombobox* SerialPortCBox = nullptr;
    QHBoxLayout* SerialPortLayout = nullptr;
    DividerFrame* SerialPortFrame = nullptr;
    PyTextPushButton* AcceptButton = nullptr;
    PyTextPushButton* CancelButton = nullptr;
    QDialogButtonBox* DialogButton = nullptr;
    QVBoxLayout* DialogLayout = nullptr;
    // What the chosen entry is; empty for a port typed by hand.
    QLabel* PortDescriptionLabel = nullptr;
    // Which program holds the chosen entry's port; hidden while none does.
    QLabel* PortHolderLabel = nullptr;
    // Under the buttons while a port opens.
    QWidget* ConnectingRow = nullptr;
    QWidget* BusyIndicator = nullptr;
    QLabel* ConnectingLabel = nullptr;

private:
    void show_description();

    bool connecting_ = false;
    bool cancel_requested_ = false;
};
