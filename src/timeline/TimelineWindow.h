#pragma once
// "FLZ7XX Timeline": a window of its own around the timeline chart, with Follow (back to the
// newest five minutes, or pause), "Export CSV…", "Save picture…", a line naming whatever is
// under the pointer and a line for the outcome of the last export.

#include <QString>
#include <QWidget>

class PyTextPushButton;
class QLabel;
class TimelineChart;
class TimelineModel;

class TimelineWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TimelineWindow(const TimelineModel& model, QWidget* parent = nullptr);

    TimelineChart* Chart = nullptr;
    PyTextPushButton* FollowButton = nullptr;
    PyTextPushButton* ExportButton = nullptr;
    PyTextPushButton* PictureButton = nullptr;
    QLabel* HoverLabel = nullptr;
    QLabel* StatusLabel = nullptr;

    // The file operations behind the buttons, without their dialogs; the outcome also shows in
    // the status line.
    bool export_csv(const QString& path);
    bool save_picture(const QString& path);

public slots:
    void choose_csv_file();
    void choose_picture_file();

private:
    QString ask_for_file(const QString& title, const QString& suffix, const QString& filter);
    void report(const QString& text, bool failed);

    const TimelineModel& model_;
    QString folder_;
};
