/*
 * Builds the timeline's own top-level window: a row with Follow, Export CSV and Save picture plus
 * a status label, the chart below it, and a hover line at the bottom. The chart holds the follow
 * state; the button both drives it and mirrors the chart's followingChanged. The export and
 * picture buttons first go through ask_for_file, which remembers the last folder in folder_. They
 * then call export_csv or save_picture, and each of these reports its outcome in the status line
 * through report.
 */
#include "TimelineWindow.h"

#include "PyTextPushButton.h"
#include "TimelineChart.h"
#include "TimelineCsv.h"
#include "TimelineModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

const QColor kAccent(0x1A, 0x69, 0xB3);
// Shown in the hover line whenever nothing is under the pointer.
const char* const kHint = "Wheel: zoom   ·   Drag: pan   ·   Shift+drag: zoom to a range   ·   "
                          "Follow: back to the last five minutes";

// Every toolbar button has the same colours, curve and 35 px height; only the text, width,
// checkability and checked text differ.
PyTextPushButton* button(const QString& text, int width, bool checkable = false, const QString& checked = {})
{
    return new PyTextPushButton(text, width, 35, kAccent, QColor("#E3E6F1"), kAccent, QEasingCurve::OutQuint,
                                checkable, checked);
}

QLabel* line_label(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("color: #4D4D4D; font: 11px 'Barlow';"));
    // Selectable, so a reported path or a hover text can be copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

TimelineWindow::TimelineWindow(const TimelineModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model)
{
    setObjectName(QStringLiteral("TimelineWindow"));
    setWindowTitle(QStringLiteral("FLZ7XX Timeline"));
    setStyleSheet(QStringLiteral("#TimelineWindow {background-color: #fff;}"));
    // Dialogs start in Documents, or in the home folder when that is missing or not a folder;
    // ask_for_file later moves this to the last folder used.
    folder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir())
        folder_ = QDir::homePath();

    FollowButton = button(QStringLiteral("Follow"), 100, true, QStringLiteral("Following"));
    FollowButton->setObjectName(QStringLiteral("TimelineFollowBtn"));
    FollowButton->setToolTip(QStringLiteral("Follow the newest data over the last five minutes; click again to pause"));
    ExportButton = button(QStringLiteral("Export CSV…"), 110);
    ExportButton->setObjectName(QStringLiteral("TimelineExportBtn"));
    ExportButton->setToolTip(QStringLiteral("Every sample and event kept, one line each: time, kind, name, value"));
    PictureButton = button(QStringLiteral("Save picture…"), 110);
    PictureButton->setObjectName(QStringLiteral("TimelinePictureBtn"));
    PictureButton->setToolTip(QStringLiteral("The chart as shown, as a PNG picture"));
    StatusLabel = line_label("TimelineStatus");
    HoverLabel = line_label("TimelineHover");
    HoverLabel->setText(QString::fromUtf8(kHint));

    Chart = new TimelineChart(model_, this);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(10);
    bar->addWidget(FollowButton);
    bar->addWidget(ExportButton);
    bar->addWidget(PictureButton);
    bar->addSpacing(10);
    bar->addWidget(StatusLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->addLayout(bar);
    layout->addWidget(Chart, 1);
    layout->addWidget(HoverLabel);

    // The button starts in the chart's current follow state, since the chart owns that state.
    FollowButton->setChecked(Chart->following());
    connect(FollowButton, &QAbstractButton::clicked, this, [this](bool checked) {
        // Unchecking hands the chart its current range as an explicit range, which keeps the view
        // on what is shown now.
        if (checked)
            Chart->follow();
        else
            Chart->set_range(Chart->range_from(), Chart->range_to());
    });
    // The chart stops following on a zoom or a pan: the button shows it, without a click.
    connect(Chart, &TimelineChart::followingChanged, this, [this](bool on) {
        // The chart changed the state itself; blocking keeps the button's own signals quiet while
        // it only mirrors the chart.
        const QSignalBlocker quiet(FollowButton);
        FollowButton->setChecked(on);
    });
    connect(Chart, &TimelineChart::hovered, this, [this](const QString& text) {
        // An empty hover text means nothing is under the pointer, so the hint comes back.
        HoverLabel->setText(text.isEmpty() ? QString::fromUtf8(kHint) : text);
    });
    connect(ExportButton, &QAbstractButton::clicked, this, &TimelineWindow::choose_csv_file);
    connect(PictureButton, &QAbstractButton::clicked, this, &TimelineWindow::choose_picture_file);
    resize(1180, 760);
}

void TimelineWindow::report(const QString& text, bool failed)
{
    // The whole style sheet is replaced, so the font is restated in both; red marks a failure.
    StatusLabel->setStyleSheet(failed ? QStringLiteral("color: #C0392B; font: 11px 'Barlow';")
                                      : QStringLiteral("color: #4D4D4D; font: 11px 'Barlow';"));
    StatusLabel->setText(text);
}

bool TimelineWindow::export_csv(const QString& path)
{
    QString error;
    // save_csv fills error with the reason on failure, and the status line shows it next to the
    // path in native form.
    if (!timeline::save_csv(model_, path, error)) {
        report(QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), error), true);
        return false;
    }
    report(QStringLiteral("Exported %1").arg(QDir::toNativeSeparators(path)), false);
    return true;
}

bool TimelineWindow::save_picture(const QString& path)
{
    // grab renders the chart as drawn now, at its present range and size. A null pixmap and a
    // failed save give the same message, without a reason.
    const QPixmap picture = Chart->grab();
    if (picture.isNull() || !picture.save(path, "PNG")) {
        report(QStringLiteral("Could not write %1").arg(QDir::toNativeSeparators(path)), true);
        return false;
    }
    report(QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path)), false);
    return true;
}

QString TimelineWindow::ask_for_file(const QString& title, const QString& suffix, const QString& filter)
{
    // The proposed name is stamped with the current local time as yyyyMMdd-HHmmss, so successive
    // exports are offered different names.
    const QString name = QStringLiteral("flz7xx-timeline-%1.%2")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")), suffix);
    QFileDialog dialog(this, title, QDir(folder_).filePath(name), filter);
    dialog.setObjectName(QStringLiteral("TimelineFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the suffix added.
    dialog.setDefaultSuffix(suffix);
    // Cancelling, or accepting without a file, returns an empty path, and both callers then do
    // nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString path = dialog.selectedFiles().constFirst();
    // Both dialogs share the remembered folder for as long as the window lives.
    folder_ = QFileInfo(path).absolutePath();
    return path;
}

void TimelineWindow::choose_csv_file()
{
    const QString path = ask_for_file(QStringLiteral("Export CSV"), QStringLiteral("csv"),
                                      QStringLiteral("CSV files (*.csv)"));
    if (!path.isEmpty())
        export_csv(path);
}

void TimelineWindow::choose_picture_file()
{
    const QString path = ask_for_file(QStringLiteral("Save picture"), QStringLiteral("png"),
                                      QStringLiteral("PNG pictures (*.png)"));
    if (!path.isEmpty())
        save_picture(path);
}
