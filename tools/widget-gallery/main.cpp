// widget-gallery: every kit widget in each state; --screenshot FILE saves a PNG and exits.
#include "GalleryWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFontDatabase>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("widget-gallery"));

    // The console's two fonts, from the working directory; a missing file is not reported.
    for (const char* file : {"fonts/Barlow-SemiBold.ttf", "fonts/BarlowSemiCondensed-SemiBold.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows every widget of the kit."));
    parser.addHelpOption();
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the window to <file> (PNG) once animations settle, then exit."),
        QStringLiteral("file"));
    parser.addOption(screenshot);
    parser.process(app);

    GalleryWindow window;
    window.show();

    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        auto* poll = new QTimer(&window);
        // Toggles checked in code start sliding only once the loop runs: wait for a few ticks
        // with the window exposed and nothing moving.
        int quiet_ticks = 0;
        QObject::connect(poll, &QTimer::timeout, &window, [&, file] {
            const bool exposed = window.windowHandle() && window.windowHandle()->isExposed();
            quiet_ticks = exposed && window.settled() ? quiet_ticks + 1 : 0;
            if (quiet_ticks < 3)
                return;
            poll->stop();
            const bool saved = window.grab().save(file, "PNG");
            if (!saved)
                std::fprintf(stderr, "widget-gallery: cannot write %s\n", qPrintable(file));
            QApplication::exit(saved ? 0 : 1);
        });
        poll->start(50);
    }
    return QApplication::exec();
}
