// flz7xx-gui: the FLZ7XX evaluation console. It reads fonts/ and GUI_Images/ from the working
// directory and takes no options of its own; its arguments go to Qt.

#include "MainWindow.h"
#include "PlainEventLoop.h"
#include "StartUp.h"

#include <QApplication>
#include <QFontDatabase>

int main(int argc, char** argv)
{
    prefer_plain_event_loop();
    QApplication app(argc, argv);
    // A missing font file leaves its family to Qt's fallback; nothing is reported.
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/Barlow-SemiBold.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/BarlowSemiCondensed-SemiBold.ttf"));

    MainWindow window;
    centre_and_show(window);
    return QApplication::exec();
}
