// flz7xx-gui: the FLZ7XX evaluation console. It reads fonts/ and GUI_Images/ from the working
// directory and takes no options of its own; its arguments go to Qt.

#include "MainWindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>

#include <chrono>
#include <thread>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A missing font file leaves its family to Qt's fallback; nothing is reported.
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/Barlow-SemiBold.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/BarlowSemiCondensed-SemiBold.ttf"));

    MainWindow window;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window.show();
    return QApplication::exec();
}
