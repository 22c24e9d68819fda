#pragma once
// The port dialog: one editable list of the supported boards' ports and a Confirm button.
// A popup: Escape or a click outside closes it.

#include <QDialog>

class DividerFrame;
class PyCombobox;
class PyLabel;
class PyTextPushButton;
class QDialogButtonBox;
class QHBoxLayout;
class QVBoxLayout;

class PortDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PortDialog(QWidget* parent = nullptr);

    PyLabel* SerialPortLabel = nullptr;
    PyCombobox* SerialPortCBox = nullptr;
    QHBoxLayout* SerialPortLayout = nullptr;
    DividerFrame* SerialPortFrame = nullptr;
    PyTextPushButton* AcceptButton = nullptr;
    QDialogButtonBox* DialogButton = nullptr;
    QVBoxLayout* DialogLayout = nullptr;
};
