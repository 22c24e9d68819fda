/*
 * Moves the window's frame so its centre meets the centre of the primary screen's free area
 * (skipped when there is no screen), then pauses and shows it.
 */
#include "StartUp.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include <chrono>
#include <thread>

void centre_and_show(QMainWindow& window)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window.show();
}
