/*
 * Builds the About box from an icon, a title, the console's version, the Qt it runs on and was
 * built with, a board line, the licence paragraphs and a shortcuts table. The constructor creates
 * every widget and gives each an object name, so it can be found by that name. It then nests them:
 * the text lines and the board row sit in a column beside the icon, with the paragraphs, shortcuts
 * and buttons below. The shortcuts table stays empty until set_shortcuts fills it, and the board
 * button starts disabled; both are public members that the dialog's owner can change. ClickToOpen
 * makes any widget run an action on a left click by filtering its events.
 */
#include "AboutDialog.h"

#include "Accent.h"
#include "DataFiles.h"
#include "PyStyledWidgets.h"
#include "Version.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Creates the label without a parent; the layout it is added to takes it over. Word wrap at a
// fixed 500-pixel width makes its height follow the text's length. Plain-text format shows
// characters such as "<" as typed. Being selectable lets the user copy the licence text.
QLabel* paragraph(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFixedWidth(500);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font(kKitFontFamily);
    font.setPixelSize(15);
    label->setFont(font);
    return label;
}

}  // namespace

// qVersion() is the Qt the program runs on at this moment, which can differ from the build-time
// QT_VERSION_STR shown in the dialog.
QString console_version_line()
{
    return QStringLiteral("FLZ7XX evaluation console %1, Qt %2")
        .arg(QLatin1String(FLZ_VERSION_TEXT), QLatin1String(qVersion()));
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("About FLZ7XX"));

    IconLabel = new QLabel;
    IconLabel->setObjectName(QStringLiteral("AboutIcon"));
    // If data_file's path names no readable image, the pixmap is null and the label stays empty.
    const QPixmap icon(data_file(QStringLiteral("GUI_Images/Window_Logo.png")));
    // The icon is scaled to fit 72×72 while keeping its aspect ratio, so a 256×128 image becomes
    // 72×36.
    if (!icon.isNull())
        IconLabel->setPixmap(icon.scaled(72, 72, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    TitleLabel = new PyLabel(QStringLiteral("FLZ7XX evaluation console"), 22, kAccent);
    TitleLabel->setObjectName(QStringLiteral("AboutTitle"));
    VersionLabel = new PyLabel(QStringLiteral("Version ") + QLatin1String(FLZ_VERSION_TEXT), 16);
    VersionLabel->setObjectName(QStringLiteral("AboutVersion"));
    VersionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // What it runs on may differ from what it was built with: Qt keeps compatibility within 6.x.
    QtVersionLabel = new PyLabel(QStringLiteral("Qt %1 (built with Qt %2)")
                                     .arg(QLatin1String(qVersion()), QLatin1String(QT_VERSION_STR)),
                                 16);
    QtVersionLabel->setObjectName(QStringLiteral("AboutQtVersion"));

    // The board line starts with no chip and a disabled button; neither is changed anywhere in
    // this file.
    BoardLabel = new PyLabel(QStringLiteral("Board: no chip connected"), 16);
    BoardLabel->setObjectName(QStringLiteral("AboutBoard"));
    BoardLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AskBoardButton = new QPushButton(QStringLiteral("Ask the board"));
    AskBoardButton->setObjectName(QStringLiteral("AboutAskBoard"));
    // In a QDialog, push buttons default to autoDefault, so Enter could press this one; turning
    // that off keeps Enter away from the board query.
    AskBoardButton->setAutoDefault(false);
    AskBoardButton->setEnabled(false);

    LicenceLabel = paragraph(QStringLiteral(
        "The console is free software under the GNU General Public License, version 3 or (at your "
        "option) any later version (GPL-3.0-or-later). It comes with ABSOLUTELY NO WARRANTY."));
    LicenceLabel->setObjectName(QStringLiteral("AboutLicence"));
    QString fonts = QStringLiteral(
        "Fonts: Barlow and Barlow Semi Condensed, Copyright 2017 The Barlow Project Authors, under the "
        "SIL Open Font License, version 1.1 (OFL-1.1).");
    const QString licence_file = data_file(QStringLiteral("fonts/OFL.txt"));
    // The file's absolute path is appended only when the file exists, so the paragraph never
    // points at a missing file.
    if (QFileInfo::exists(licence_file))
        fonts += QStringLiteral(" Its text: ") + QFileInfo(licence_file).absoluteFilePath();
    FontLicenceLabel = paragraph(fonts);
    FontLicenceLabel->setObjectName(QStringLiteral("AboutFontLicence"));

    ShortcutsLabel = new QLabel;
    ShortcutsLabel->setObjectName(QStringLiteral("AboutShortcuts"));
    // Rich text, because set_shortcuts renders the keys as an HTML table.
    ShortcutsLabel->setTextFormat(Qt::RichText);
    ShortcutsLabel->setFixedWidth(500);
    QFont keys_font(kKitFontFamily);
    keys_font.setPixelSize(14);
    ShortcutsLabel->setFont(keys_font);

    ButtonBox = new QDialogButtonBox(QDialogButtonBox::Close);
    ButtonBox->setObjectName(QStringLiteral("AboutButtons"));
    // The help-role button does not close the dialog; its click only opens Qt's own About box.
    AboutQtButton = ButtonBox->addButton(QStringLiteral("About Qt"), QDialogButtonBox::HelpRole);
    AboutQtButton->setObjectName(QStringLiteral("AboutQtButton"));
    // The Close button has the reject role, so pressing it raises rejected and closes the dialog
    // through reject().
    connect(ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(AboutQtButton, &QPushButton::clicked, this, [this] { QApplication::aboutQt(); });

    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(TitleLabel);
    names->addWidget(VersionLabel);
    names->addWidget(QtVersionLabel);
    auto* board = new QHBoxLayout;
    board->setSpacing(12);
    board->addWidget(BoardLabel);
    board->addWidget(AskBoardButton);
    board->addStretch(1);
    names->addLayout(board);
    names->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(IconLabel, 0, Qt::AlignTop);
    top->addLayout(names, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 18);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addWidget(LicenceLabel);
    layout->addWidget(FontLicenceLabel);
    layout->addWidget(ShortcutsLabel);
    layout->addWidget(ButtonBox);
    // As tall as the wrapped paragraphs need at this width, no taller.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Rebuilds the whole table on each call, replacing any earlier text; an empty list leaves the
// heading over an empty table.
void AboutDialog::set_shortcuts(const QList<QPair<QString, QString>>& keys)
{
    QString rows;
    for (const auto& [key, what] : keys) {
        // Both cells are HTML-escaped, so a key such as "Ctrl+<" shows literally and cannot break
        // the table markup.
        rows += QStringLiteral("<tr><td style=\"padding-right: 16px; color: #1A69B3\">%1</td><td>%2</td></tr>")
                    .arg(key.toHtmlEscaped(), what.toHtmlEscaped());
    }
    ShortcutsLabel->setText(QStringLiteral("<p style=\"margin-bottom: 4px\">Keyboard</p><table>%1</table>").arg(rows));
}

// The filter object is the target's child, so it is deleted together with the target.
ClickToOpen::ClickToOpen(QWidget* target, std::function<void()> action)
    : QObject(target), action_(std::move(action))
{
    target->setCursor(Qt::PointingHandCursor);
    target->installEventFilter(this);
}

bool ClickToOpen::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release runs the action; it is then consumed so the target does not also
    // handle it, and every other event passes on unchanged.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        action_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
