/*
 * Builds a popup, application-modal dialog for choosing a serial port. setPorts fills an editable
 * combo box with each port's name and stores its description and holding program in item-data
 * roles. PortEntryDelegate draws those roles after the name, and the list is widened to fit them.
 * show_description mirrors the current entry in two labels below the box. showConnecting and
 * showIdle switch between a busy row with a spinner and the idle controls. While connecting,
 * reject only records a cancel request and does not close the dialog.
 */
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
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Used for the spinner's dots and for the Cancel button's text and border.
const QColor kAccentColour(0x1A, 0x69, 0xB3);
// What marks a port another program holds.
const QColor kHeldColor(0xC0, 0x39, 0x2B);

// Draws an entry as its port name followed, in grey, by what the port is and, in red, by the
// program that holds it.
class PortEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A copy filled by initStyleOption holds the entry's display text, the port name. It is
        // used only to measure where the name ends, while painting uses the untouched option.
        QStyleOptionViewItem name_only = option;
        initStyleOption(&name_only, index);
        QStyledItemDelegate::paint(painter, option, index);
        const QFontMetrics metrics(option.font);
        // The extra parts start after the name. For example, with the row starting at 0 and a name
        // 40 wide, left is 46. The description is drawn at 62 (46+16), and a description 100 wide
        // puts the holder at 178 (162+16).
        int left = option.rect.left() + 6 + metrics.horizontalAdvance(name_only.text);
        const bool selected = option.state & QStyle::State_Selected;
        const struct {
            int role;
            QColor color;
        } parts[] = {{PortDialog::DescriptionRole, QColor(QStringLiteral("#6E6D8A"))},
                     {PortDialog::HolderRole, kHeldColor}};
        for (const auto& part : parts) {
            const QString text = index.data(part.role).toString();
            // An empty part adds no gap, so a port with only a holder shows it straight after the
            // name.
            if (text.isEmpty())
                continue;
            left += 16;
            QRect rest = option.rect;
            rest.setLeft(left);
            painter->save();
            // In the font the entry's width was measured in (sizeHint).
            painter->setFont(option.font);
            // On the selected row both parts take the highlight text colour instead of grey or
            // red.
            painter->setPen(selected ? option.palette.highlightedText().color() : part.color);
            painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft, text);
            painter->restore();
            left += metrics.horizontalAdvance(text);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        bool extra = false;
        for (int role : {PortDialog::DescriptionRole, PortDialog::HolderRole}) {
            const QString text = index.data(role).toString();
            if (text.isEmpty())
                continue;
            // Each non-empty part adds the same 16-pixel gap and text width that paint uses.
            size.rwidth() += 16 + QFontMetrics(option.font).horizontalAdvance(text);
            extra = true;
        }
        // A single margin of 12 is added once any part is present. A description 100 wide and a
        // holder 60 wide make the entry base + 16 + 100 + 16 + 60 + 12, which is base + 204.
        if (extra)
            size.rwidth() += 12;
        return size;
    }
};

// Dots going round while a port opens: the dialog is waiting, not stuck.
class BusySpinner : public QWidget
{
public:
    explicit BusySpinner(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(20, 20);
        setAccessibleName(QStringLiteral("Busy"));
        // Each 80 ms tick moves the lead one of the 10 dots on, so one full round takes 800 ms.
        turning_.setInterval(80);
        connect(&turning_, &QTimer::timeout, this, [this] {
            lead_ = (lead_ + 1) % kDots;
            update();
        });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // The timer runs only while the spinner is shown and stops in hideEvent.
        turning_.start();
    }
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        turning_.stop();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.translate(QRectF(rect()).center());
        for (int dot = 0; dot < kDots; ++dot) {
            // The lead dot is solid; the ones behind it fade.
            const int behind = (lead_ - dot + kDots) % kDots;
            QColor color = kAccentColour;
            color.setAlphaF(1.0 - 0.8 * behind / (kDots - 1));
            painter.setBrush(color);
            const double angle = kFullTurn * dot / kDots;
            // Dots sit on a circle of radius 7 around the centre. Dot 0 is at the top, because y
            // grows downward and the angle is taken from −cos, and the dots go clockwise from
            // there.
            painter.drawEllipse(QPointF(7 * std::sin(angle), -7 * std::cos(angle)), 1.9, 1.9);
        }
    }

private:
    static constexpr int kDots = 10;
    static constexpr double kFullTurn = 6.283185307179586;
    QTimer turning_;
    int lead_ = 0;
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
    CancelButton = new PyTextPushButton(QStringLiteral("Cancel"), 90, 45, kAccentColour, QColor("#E3E6F1"), kAccentColour);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    DialogButton = new QDialogButtonBox;
    DialogButton->setObjectName(QStringLiteral("DialogButton"));
    DialogButton->setCenterButtons(true);
    DialogButton->addButton(AcceptButton, QDialogButtonBox::AcceptRole);
    DialogButton->addButton(CancelButton, QDialogButtonBox::RejectRole);
    // Both the Cancel button and Escape reach the overridden reject below, so each goes through
    // the connecting check.
    connect(DialogButton, &QDialogButtonBox::rejected, this, &PortDialog::reject);

    PortDescriptionLabel = new QLabel;
    PortDescriptionLabel->setObjectName(QStringLiteral("PortDescriptionLabel"));
    PortDescriptionLabel->setStyleSheet(QStringLiteral("color: #4D4D4D; font: 13px 'Barlow Semi Condensed SemiBold';"));
    PortDescriptionLabel->setAlignment(Qt::AlignCenter);
    PortHolderLabel = new QLabel;
    PortHolderLabel->setObjectName(QStringLiteral("PortHolderLabel"));
    PortHolderLabel->setStyleSheet(QStringLiteral("color: #C0392B; font: 13px 'Barlow Semi Condensed SemiBold';"));
    PortHolderLabel->setAlignment(Qt::AlignCenter);
    // Stays hidden until show_description finds a holder for the current entry.
    PortHolderLabel->hide();

    ConnectingRow = new QWidget;
    ConnectingRow->setObjectName(QStringLiteral("ConnectingRow"));
    BusyIndicator = new BusySpinner;
    BusyIndicator->setObjectName(QStringLiteral("BusyIndicator"));
    ConnectingLabel = new QLabel;
    ConnectingLabel->setObjectName(QStringLiteral("ConnectingLabel"));
    ConnectingLabel->setStyleSheet(QStringLiteral("color: #1A69B3; font: 14px 'Barlow Semi Condensed SemiBold';"));
    auto* connecting = new QHBoxLayout(ConnectingRow);
    connecting->setContentsMargins(0, 0, 0, 0);
    connecting->setSpacing(8);
    connecting->addStretch();
    connecting->addWidget(BusyIndicator);
    connecting->addWidget(ConnectingLabel);
    connecting->addStretch();
    // Its room is kept while it is hidden: the popup does not change its height at Confirm.
    QSizePolicy keeps_its_room = ConnectingRow->sizePolicy();
    keeps_its_room.setRetainSizeWhenHidden(true);
    ConnectingRow->setSizePolicy(keeps_its_room);
    // Hidden until showConnecting shows it.
    ConnectingRow->hide();
    SerialPortCBox->setItemDelegate(new PortEntryDelegate(SerialPortCBox));
    // Both signals are connected, so the labels follow a choice from the list as well as typed
    // text.
    connect(SerialPortCBox, &QComboBox::currentIndexChanged, this, &PortDialog::show_description);
    connect(SerialPortCBox, &QComboBox::editTextChanged, this, &PortDialog::show_description);

    DialogLayout = new QVBoxLayout(this);
    DialogLayout->setSpacing(15);
    DialogLayout->setContentsMargins(10, 10, 10, 30);
    DialogLayout->addWidget(SerialPortFrame);
    DialogLayout->addWidget(PortDescriptionLabel);
    DialogLayout->addWidget(PortHolderLabel);
    DialogLayout->addWidget(DialogButton);
    DialogLayout->addWidget(ConnectingRow);
}

void PortDialog::setPorts(const QStringList& ports, const QMap<QString, QString>& descriptions,
                          const QMap<QString, QString>& holders)
{
    // Clearing and adding items can change the current index and run show_description midway
    // through. The call at the end leaves the labels matching the finished list.
    SerialPortCBox->clear();
    int widest = 0;
    for (const QString& port : ports) {
        SerialPortCBox->addItem(port);
        // value() gives an empty string for a port missing from a map, and that port then shows
        // only its name.
        const QString description = descriptions.value(port);
        const QString holder = holders.value(port);
        const int row = SerialPortCBox->count() - 1;
        SerialPortCBox->setItemData(row, description, DescriptionRole);
        SerialPortCBox->setItemData(row, holder, HolderRole);
        QStringList tip{port};
        for (const QString& part : {description, holder}) {
            if (!part.isEmpty())
                tip.append(part);
        }
        // The tooltip is the bare name when nothing else is known. Otherwise it is the name, a
        // colon and the present parts joined by commas, for example "COM3: USB serial".
        SerialPortCBox->setItemData(row, tip.size() == 1 ? port : port + QStringLiteral(": ") + tip.mid(1).join(QStringLiteral(", ")),
                                    Qt::ToolTipRole);
        QStyleOptionViewItem option;
        option.initFrom(SerialPortCBox->view());
        // Measured in the font the entries are drawn in: the list's own, from its style sheet,
        // which the pop-up takes only when it first opens.
        SerialPortCBox->ensurePolished();
        option.font = SerialPortCBox->font();
        // Keeps the widest entry width the delegate reports across all rows.
        widest = std::max(widest, SerialPortCBox->itemDelegate()
                                      ->sizeHint(option, SerialPortCBox->model()->index(row, 0))
                                      .width());
    }
    // The list opens wide enough for every entry's description, whatever the box's own width.
    SerialPortCBox->view()->setMinimumWidth(widest + 20);
    // Refreshes the labels for whichever entry the filled box now has current.
    show_description();
}

void PortDialog::show_description()
{
    const int row = SerialPortCBox->currentIndex();
    // Typed text that is not the chosen entry's name has no description.
    const bool chosen = row >= 0 && SerialPortCBox->itemText(row) == SerialPortCBox->currentText();
    PortDescriptionLabel->setText(chosen ? SerialPortCBox->itemData(row, DescriptionRole).toString() : QString());
    PortHolderLabel->setText(chosen ? SerialPortCBox->itemData(row, HolderRole).toString() : QString());
    // The holder label takes up room only when it has text. The description label is always laid
    // out, even when empty.
    PortHolderLabel->setVisible(!PortHolderLabel->text().isEmpty());
}

void PortDialog::showConnecting(const QString& port)
{
    connecting_ = true;
    // Cleared at each start so a cancel from an earlier open does not carry over.
    cancel_requested_ = false;
    ConnectingLabel->setText(QStringLiteral("Connecting to %1…").arg(port));
    ConnectingRow->show();
    // The port cannot be changed while an open runs, but Cancel stays enabled so it can be
    // requested.
    AcceptButton->setEnabled(false);
    SerialPortCBox->setEnabled(false);
}

void PortDialog::showIdle()
{
    connecting_ = false;
    ConnectingRow->hide();
    ConnectingLabel->clear();
    AcceptButton->setEnabled(true);
    // Re-enabled because a cancel request during the open disabled it.
    CancelButton->setEnabled(true);
    SerialPortCBox->setEnabled(true);
}

void PortDialog::reject()
{
    // The open runs on: the window closes the port again once it has ended, and then the dialog.
    if (connecting_) {
        cancel_requested_ = true;
        // The button is greyed after the first request, and the dialog stays open because
        // QDialog::reject is not called.
        CancelButton->setEnabled(false);
        return;
    }
    // When no open is running, the dialog closes normally with the Rejected result.
    QDialog::reject();
}
