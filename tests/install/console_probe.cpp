// Loaded into the installed console with LD_PRELOAD by install_test.sh: once the window is up,
// it checks from inside that the console found its data files (both Barlow families registered
// and used without fallback, every image loaded, the version as the log view's first line),
// prints one line per check and ends the console with 0 when all held, 1 otherwise.

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

int failures = 0;

void check(bool ok, const QString& what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", qPrintable(what));
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

QMainWindow* consoleWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible())
            return main;
    return nullptr;
}

QStringList applicationFamilies()
{
    QStringList families;
    for (int id = 0; id < 16; ++id)
        families += QFontDatabase::applicationFontFamilies(id);
    return families;
}

void inspect(QMainWindow* window)
{
    const QStringList registered = applicationFamilies();
    // The families the console asks for: push buttons, labels and lists, the log view.
    for (const char* family : {"Barlow SemiBold", "Barlow Semi Condensed SemiBold", "Barlow"}) {
        const QString name = QString::fromLatin1(family);
        check(registered.contains(name, Qt::CaseInsensitive), QStringLiteral("font registered: ") + name);
        const QFontInfo used{QFont(name)};
        check(used.family().compare(name, Qt::CaseInsensitive) == 0,
              QStringLiteral("font used without fallback: %1 (got %2)").arg(name, used.family()));
    }

    check(!window->windowIcon().availableSizes().isEmpty(), QStringLiteral("window icon"));
    const QStringList logos{QStringLiteral("FLZ_Logo"), QStringLiteral("Corvane_Logo")};
    int images = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        const bool image_label = QLatin1String(label->metaObject()->className()) == QLatin1String("Image_Label");
        if (!image_label && !logos.contains(label->objectName()))
            continue;
        ++images;
        check(!label->pixmap().isNull(), QStringLiteral("image shown: ") + label->objectName() + QLatin1Char(' ') +
                                            QLatin1String(label->metaObject()->className()));
    }
    check(images >= 4, QStringLiteral("image labels found: %1").arg(images));

    // The list arrows are style-sheet images: each must load from where the sheet points.
    const QRegularExpression url(QStringLiteral("url\\(\"?([^\")]+)\"?\\)"));
    QStringList arrows;
    for (QComboBox* list : window->findChildren<QComboBox*>())
        for (auto it = url.globalMatch(list->styleSheet()); it.hasNext();)
            arrows.append(it.next().captured(1));
    arrows.removeDuplicates();
    check(arrows.size() == 2, QStringLiteral("list arrow images named: %1").arg(arrows.size()));
    for (const QString& path : arrows)
        check(!QImage(path).isNull(), QStringLiteral("list arrow loads: ") + path);

    const QString version = qEnvironmentVariable("FLZ_PROBE_VERSION");
    auto* logs = window->findChild<QTextEdit*>(QStringLiteral("Main_Logs"));
    check(logs != nullptr, QStringLiteral("log view found"));
    if (logs) {
        const QString first = logs->toPlainText().section(QLatin1Char('\n'), 0, 0);
        check(!version.isEmpty() && first.contains(QStringLiteral("FLZ7XX evaluation console ") + version),
              QStringLiteral("first log line: ") + first);
    }
}

void watch()
{
    // Waits for the shown window and its first log line, then inspects once.
    auto* poll = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(30000);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, deadline] {
        QMainWindow* window = consoleWindow();
        auto* logs = window ? window->findChild<QTextEdit*>(QStringLiteral("Main_Logs")) : nullptr;
        const bool ready = logs && !logs->toPlainText().isEmpty();
        if (!ready && !deadline->hasExpired())
            return;
        poll->stop();
        if (window)
            inspect(window);
        else
            check(false, QStringLiteral("console window shown"));
        QCoreApplication::exit(failures == 0 ? 0 : 1);
    });
    poll->start(50);
}

// Runs inside the application's constructor: the watching starts once its event loop runs.
void start() { QTimer::singleShot(0, qApp, &watch); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
