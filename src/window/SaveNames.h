#pragma once
// Where the window proposes to save a file, and under which name: the user's documents folder
// (else home), and the chip and the moment in the name, so that a day's files neither overwrite
// nor mix up.

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

inline QString documents_folder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// "flz720-session-2026-12-18-004512.txt" for ("FLZ720", "session", "txt").
inline QString dated_file_name(const char* chip_name, const QString& kind, const QString& suffix)
{
    return QStringLiteral("%1-%2-%3.%4")
        .arg(QString::fromLatin1(chip_name).toLower(), kind,
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")), suffix);
}
