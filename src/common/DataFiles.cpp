/*
 * find_data_file does the lookup for any given pair of folders, so it does not depend on the
 * process. data_file passes in this process's current directory and its application folder.
 */
#include "DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString installed_data_dir(const QString& executable_dir)
{
    return QDir::cleanPath(executable_dir + QStringLiteral("/../share/flz7xx"));
}

QString find_data_file(const QString& relative, const QString& working_dir, const QString& executable_dir)
{
    if (QFileInfo::exists(QDir(working_dir).filePath(relative)))
        return relative;
    const QString installed = QDir(installed_data_dir(executable_dir)).filePath(relative);
    // Without a known executable folder the installed lookup is skipped.
    if (!executable_dir.isEmpty() && QFileInfo::exists(installed))
        return installed;
    return relative;
}

QString data_file(const QString& relative)
{
    // Without an application object there is no executable folder to ask for.
    const QString executable_dir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return find_data_file(relative, QDir::currentPath(), executable_dir);
}
