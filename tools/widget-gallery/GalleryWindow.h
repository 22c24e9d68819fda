#pragma once
// One window showing every kit widget in each state, once enabled and once disabled.

#include <QWidget>

class QFrame;
class LogBoxBase;

class GalleryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit GalleryWindow(QWidget* parent = nullptr);

    // True once no animation in the window is running, so a grab shows the final states.
    bool settled() const;

private:
    QFrame* buildPanel(const QString& title, bool enabled);
    LogBoxBase* buildLog();
};
