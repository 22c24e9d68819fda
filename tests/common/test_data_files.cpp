// Where the console finds fonts/ and GUI_Images/: the working directory first, then the installed
// data folder beside its executable, and a missing file left as it was asked for.
#include "DataFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

}  // namespace

TEST(DataFiles, WorkingDirectoryFirstThenTheInstalledFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString work = tmp.filePath(QStringLiteral("work"));
    const QString bin = tmp.filePath(QStringLiteral("prefix/bin"));
    const QString installed = tmp.filePath(QStringLiteral("prefix/share/flz7xx"));
    QDir().mkpath(work);
    QDir().mkpath(bin);
    touch(work + QStringLiteral("/fonts/both.ttf"));
    touch(installed + QStringLiteral("/fonts/both.ttf"));
    touch(work + QStringLiteral("/GUI_Images/here.png"));
    touch(installed + QStringLiteral("/GUI_Images/installed.png"));

    struct Case {
        const char* relative;
        QString expected;
    };
    const Case cases[] = {
        {"fonts/both.ttf", QStringLiteral("fonts/both.ttf")},  // the working directory wins
        {"GUI_Images/here.png", QStringLiteral("GUI_Images/here.png")},
        {"GUI_Images/installed.png", installed + QStringLiteral("/GUI_Images/installed.png")},
        {"GUI_Images/nowhere.png", QStringLiteral("GUI_Images/nowhere.png")},  // not reported, left as asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(find_data_file(QString::fromLatin1(c.relative), work, bin), c.expected);
    }
    EXPECT_EQ(installed_data_dir(bin), QDir::cleanPath(installed));
    // Without an executable folder only the working directory counts.
    EXPECT_EQ(find_data_file(QStringLiteral("GUI_Images/installed.png"), work, QString()),
              QStringLiteral("GUI_Images/installed.png"));
}
