// flz7xx-gui: the FLZ7XX evaluation console. It reads fonts/ and GUI_Images/ from the working
// directory, else from the installed data folder beside it (../share/flz7xx). Its one option
// is --version; every other argument goes to Qt unchanged.

#include "DataFiles.h"
#include "MainWindow.h"
#include "PlainEventLoop.h"
#include "StartUp.h"
#include "Version.h"

#include <QApplication>
#include <QFontDatabase>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered before Qt starts, so it needs no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("flz7xx-gui %s\n", FLZ_VERSION_TEXT);
            return 0;
        }
    }
    prefer_plain_event_loop();
    QApplication app(argc, argv);
    // The desktop entry's name: desktops match the running window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("flz7xx-gui"));
    // A missing font file leaves its family to Qt's fallback; nothing is reported.
    QFontDatabase::addApplicationFont(data_file(QStringLiteral("fonts/Barlow-SemiBold.ttf")));
    QFontDatabase::addApplicationFont(data_file(QStringLiteral("fonts/BarlowSemiCondensed-SemiBold.ttf")));

    MainWindow window;
    centre_and_show(window);
    return QApplication::exec();
}
