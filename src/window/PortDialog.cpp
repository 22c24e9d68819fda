#include "PortDialog.h"

#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "ShellWidgets.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Draws an entry as its port name followed, in grey, by what the port is.
class PortEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem name_only = option;
        initStyleOption(&name_only, index);
        const QString description = index.data(PortDialog::DescriptionRole).toString();
        QStyledItemDelegate::paint(painter, option, index);
        if (description.isEmpty())
            return;
        const QFontMetrics metrics(option.font);
        const int after_name = option.rect.left() + 6 + metrics.horizontalAdvance(name_only.text) + 16;
        QRect rest = option.rect;
        rest.setLeft(after_name);
        painter->save();
        painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                              : QColor(QStringLiteral("#6E6D8A")));
        painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft, description);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString description = index.data(PortDialog::DescriptionRole).toString();
        if (!description.isEmpty())
            size.rwidth() += 16 + QFontMetrics(option.font).horizontalAdvance(description) + 12;
        return size;
    }
};

}  // namespace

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

    PortDescriptionLabel = new QLabel;
    PortDescriptionLabel->setObjectName(QStringLiteral("PortDescriptionLabel"));
    PortDescriptionLabel->setStyleSheet(QStringLiteral("color: #4D4D4D; font: 13px 'Barlow Semi Condensed SemiBold';"));
    PortDescriptionLabel->setAlignment(Qt::AlignCenter);
    SerialPortCBox->setItemDelegate(new PortEntryDelegate(SerialPortCBox));
    connect(SerialPortCBox, &QComboBox::currentIndexChanged, this, &PortDialog::show_description);
    connect(SerialPortCBox, &QComboBox::editTextChanged, this, &PortDialog::show_description);

    DialogLayout = new QVBoxLayout(this);
    DialogLayout->setSpacing(15);
    DialogLayout->setContentsMargins(10, 10, 10, 30);
    DialogLayout->addWidget(SerialPortFrame);
    DialogLayout->addWidget(PortDescriptionLabel);
    DialogLayout->addWidget(DialogButton);
}

void PortDialog::setPorts(const QStringList& ports, const QMap<QString, QString>& descriptions)
{
    SerialPortCBox->clear();
    int widest = 0;
    for (const QString& port : ports) {
        SerialPortCBox->addItem(port);
        const QString description = descriptions.value(port);
        const int row = SerialPortCBox->count() - 1;
        SerialPortCBox->setItemData(row, description, DescriptionRole);
        SerialPortCBox->setItemData(row, description.isEmpty() ? port : port + QStringLiteral(": ") + description,
                                    Qt::ToolTipRole);
        QStyleOptionViewItem option;
        option.initFrom(SerialPortCBox->view());
        widest = std::max(widest, SerialPortCBox->itemDelegate()
                                      ->sizeHint(option, SerialPortCBox->model()->index(row, 0))
                                      .width());
    }
    // The list opens wide enough for every entry's description, whatever the box's own width.
    SerialPortCBox->view()->setMinimumWidth(widest + 20);
    show_description();
}

void PortDialog::show_description()
{
    const int row = SerialPortCBox->currentIndex();
    // Typed text that is not the chosen entry's name has no description.
    const bool chosen = row >= 0 && SerialPortCBox->itemText(row) == SerialPortCBox->currentText();
    PortDescriptionLabel->setText(chosen ? SerialPortCBox->itemData(row, DescriptionRole).toString() : QString());
}
