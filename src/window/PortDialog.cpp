#include "PortDialog.h"

#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "ShellWidgets.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

PortDialog::PortDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UartDialog"));
    setWindowTitle(QStringLiteral("FLZ7XX"));
    setWindowFlags(Qt::Dialog | Qt::Popup);
    setWindowModality(Qt::ApplicationModal);

    SerialPortLabel = new PyLabel(QStringLiteral("Serial Port:"), 18);
    SerialPortLabel->setObjectName(QStringLiteral("SerialPortLabel"));
    SerialPortCBox = new PyCombobox;
    SerialPortCBox->setObjectName(QStringLiteral("SerialPortCBox"));
    // A port the list does not offer can be typed by hand.
    SerialPortCBox->setEditable(true);
    SerialPortCBox->setAccessibleName(QStringLiteral("Serial Port"));
    SerialPortLayout = new QHBoxLayout;
    SerialPortLayout->setSpacing(15);
    SerialPortLayout->setContentsMargins(15, 15, 15, 15);
    SerialPortLayout->addWidget(SerialPortLabel);
    SerialPortLayout->addWidget(SerialPortCBox);
    SerialPortFrame = new DividerFrame(QStringLiteral("port_frame"));
    SerialPortFrame->setLayout(SerialPortLayout);

    AcceptButton = new PyTextPushButton(QStringLiteral("Confirm"), 90, 45, QColor("#FFF"), QColor("#1A69B3"));
    AcceptButton->setObjectName(QStringLiteral("AcceptButton"));
    DialogButton = new QDialogButtonBox;
    DialogButton->setObjectName(QStringLiteral("DialogButton"));
    DialogButton->setCenterButtons(true);
    DialogButton->addButton(AcceptButton, QDialogButtonBox::AcceptRole);

    DialogLayout = new QVBoxLayout(this);
    DialogLayout->setSpacing(15);
    DialogLayout->setContentsMargins(10, 10, 10, 30);
    DialogLayout->addWidget(SerialPortFrame);
    DialogLayout->addWidget(DialogButton);
}
