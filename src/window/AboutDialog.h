#pragma once
// The About box: the console's version, the Qt it was built with and runs on, and the licences
// of the console and of its fonts.

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class PyLabel;
class QDialogButtonBox;
class QLabel;
class QPushButton;

// "FLZ7XX evaluation console 0.1.0 (git 1a2b3c4), Qt 6.4.2": the log view's first line.
QString console_version_line();

class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    void set_shortcuts(const QList<QPair<QString, QString>>& keys);

    QLabel* IconLabel = nullptr;
    PyLabel* TitleLabel = nullptr;
    PyLabel* VersionLabel = nullptr;
    PyLabel* QtVersionLabel = nullptr;
    // The connected board's chip and software version, asked only when the user clicks.
    PyLabel* BoardLabel = nullptr;
    QPushButton* AskBoardButton = nullptr;
    QLabel* LicenceLabel = nullptr;
    QLabel* FontLicenceLabel = nullptr;
    // The keyboard's shortcuts, one row each: keys, then what they do.
    QLabel* ShortcutsLabel = nullptr;
    QPushButton* AboutQtButton = nullptr;
    QDialogButtonBox* ButtonBox = nullptr;
};

// Makes a plain widget (a logo) act as a button: a left click runs `action`.
class ClickToOpen : public QObject
{
    Q_OBJECT
public:
    ClickToOpen(QWidget* target, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> action_;
};
