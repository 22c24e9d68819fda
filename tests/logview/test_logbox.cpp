#include "LogBox.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>
#include <functional>
#include <thread>

namespace {

// The lines logged so far, once the view has shown them.
QStringList lines(LogBoxBase& box)
{
    box.show_pending_lines();
    return box.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QColor lastLineColour(LogBoxBase& box)
{
    box.show_pending_lines();
    const QTextBlock block = box.document()->lastBlock();
    return block.begin().fragment().charFormat().foreground().color();
}

TEST(LogBox, IsBuiltEmptyAndReadOnly)
{
    LogBoxBase box;
    EXPECT_TRUE(box.document()->isEmpty());
    EXPECT_EQ(box.placeholderText(), QStringLiteral("Logs empty"));
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_EQ(box.minimumHeight(), 50);
    EXPECT_EQ(box.styleSheet(), QStringLiteral("border: none; font: 12px 'Barlow';"));
    EXPECT_EQ(box.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(box.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST(LogBox, LineFormatAndColourPerLevel)
{
    // A zone far from UTC, so a stamp in UTC time cannot pass for local time.
    const QByteArray saved_tz = qgetenv("TZ");
    qputenv("TZ", "FLZ-5:30");
    tzset();

    struct Case
    {
        const char* level;
        const char* colour;
    };
    const Case cases[] = {{"DEBUG", "black"},  {"INFO", "#1A69B3"},     {"WARNING", "orange"},
                          {"ERROR", "red"},    {"CRITICAL", "purple"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LogBoxBase box;
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        box.log(c.level, QStringLiteral("RESPONSE: Success"));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        const QStringList shown = lines(box);
        ASSERT_EQ(shown.size(), 1);
        const QString level = QString::fromLatin1(c.level).leftJustified(8);
        const QRegularExpression format(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}) )")
                                        + QRegularExpression::escape(level)
                                        + QStringLiteral(" RESPONSE: Success$"));
        const auto match = format.match(shown.first());
        ASSERT_TRUE(match.hasMatch()) << shown.first().toStdString();

        // Local time, whole seconds.
        const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
        EXPECT_LE(stamp, after);
        EXPECT_EQ(lastLineColour(box), QColor(c.colour));
    }

    if (saved_tz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved_tz);
    tzset();
}

TEST(LogBox, UnknownLevelAppendsNothing)
{
    LogBoxBase box;
    box.log("INFO", "kept");
    for (const char* level : {"NOTICE", "info", "", "WARN", "FATAL"}) {
        SCOPED_TRACE(level);
        box.log(level, "dropped");
        EXPECT_EQ(lines(box).size(), 1);
    }
    EXPECT_TRUE(lines(box).first().endsWith("kept"));
}

TEST(LogBox, UnknownRecordLevelIsShownInBlack)
{
    LogBoxBase box;
    box.update_status(QStringLiteral("2024-01-01 00:00:00 TRACE    odd"), 42);
    EXPECT_EQ(lastLineColour(box), QColor("black"));
}

TEST(LogBox, SeveralSpacesAreKept)
{
    LogBoxBase box;
    box.log("DEBUG", "WRITE  CURSET    0x1F");
    ASSERT_EQ(lines(box).size(), 1);
    EXPECT_TRUE(lines(box).first().endsWith("DEBUG    WRITE  CURSET    0x1F"));
}

// A line wider than the view (a port that did not open, with its explanation) wraps onto
// further lines instead of running out of the view; its spaces are kept.
TEST(LogBox, ALineWiderThanTheViewWrapsInsteadOfBeingCut)
{
    LogBoxBase box;
    box.resize(420, 200);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QString words = QStringLiteral("Cannot open port /dev/ttyACM0: permission denied (root:dialout, crw-rw----). "
                                         "Serial ports belong to the dialout group:  add yourself and log in again.");
    box.log("ERROR", words);
    box.show_pending_lines();
    QTest::qWait(0);
    const QTextBlock line = box.document()->lastBlock();
    ASSERT_TRUE(line.text().endsWith(words)) << line.text().toStdString();
    EXPECT_GT(line.layout()->lineCount(), 1);
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(box.document()->idealWidth(), box.viewport()->width());
}

TEST(LogBox, ClearingBringsThePlaceholderBack)
{
    LogBoxBase box;
    box.log("INFO", "first");
    box.log("ERROR", "second");
    ASSERT_EQ(lines(box).size(), 2);

    box.clear_display();
    EXPECT_TRUE(box.document()->isEmpty());
    EXPECT_EQ(box.placeholderText(), QStringLiteral("Logs empty"));

    box.log("INFO", "after clearing");
    box.show_pending_lines();
    EXPECT_EQ(box.document()->blockCount(), 1);
    EXPECT_TRUE(lines(box).first().endsWith("after clearing"));
}

TEST(LogBox, LineFromWorkerThreadAppearsOnceOnGuiThread)
{
    LogBoxBase box;
    QThread* writer = nullptr;
    QObject::connect(box.document(), &QTextDocument::contentsChanged, [&] { writer = QThread::currentThread(); });

    std::thread worker([&] { box.log("WARNING", "from worker"); });
    worker.join();
    EXPECT_TRUE(box.document()->isEmpty()) << "the worker must not touch the widget";

    QSignalSpy changed(box.document(), &QTextDocument::contentsChanged);
    ASSERT_TRUE(changed.wait(10000));
    QCoreApplication::processEvents();

    EXPECT_EQ(writer, QCoreApplication::instance()->thread());
    EXPECT_EQ(box.toPlainText().count("from worker"), 1);
    EXPECT_EQ(lastLineColour(box), QColor("orange"));
}

TEST(LogBox, SecondViewAfterFirstIsDestroyedShowsEachLineOnce)
{
    { LogBoxBase first; first.log("INFO", "gone"); }
    LogBoxBase second;
    second.log("INFO", "once");
    EXPECT_EQ(lines(second).size(), 1);
}

} // namespace

TEST(LogBox, KeepsTheNewestLinesWhenFull)
{
    LogBoxBase box;
    EXPECT_FALSE(box.isUndoRedoEnabled());
    const int total = LogBoxBase::kMaxLines + LogBoxBase::kTrimLines + 1;
    for (int i = 0; i < total; ++i) {
        box.log("DEBUG", QStringLiteral("line %1").arg(i));
        box.show_pending_lines();
        ASSERT_LE(box.document()->blockCount(), LogBoxBase::kMaxLines + LogBoxBase::kTrimLines) << i;
    }
    // The oldest lines went, at once; the newest is still last.
    EXPECT_EQ(box.document()->blockCount(), LogBoxBase::kMaxLines);
    const QStringList shown = lines(box);
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("line %1").arg(total - LogBoxBase::kMaxLines)));
    EXPECT_TRUE(shown.last().endsWith(QStringLiteral("line %1").arg(total - 1)));
    box.log("INFO", "one more");
    box.show_pending_lines();
    EXPECT_EQ(box.document()->blockCount(), LogBoxBase::kMaxLines + 1);
}

TEST(LogBox, ABurstOfLinesIsShownInOneEdit)
{
    // A poll logs its requests and then its answers within a few tens of milliseconds; the view
    // lays them out once, not once per line.
    LogBoxBase box;
    QSignalSpy changed(box.document(), &QTextDocument::contentsChanged);
    for (int i = 0; i < 6; ++i)
        box.log("DEBUG", QStringLiteral("burst %1").arg(i));
    EXPECT_TRUE(box.document()->isEmpty());
    ASSERT_TRUE(changed.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    const QStringList shown = lines(box);
    ASSERT_EQ(shown.size(), 6);
    EXPECT_TRUE(shown.first().endsWith("burst 0"));
    EXPECT_TRUE(shown.last().endsWith("burst 5"));
}

TEST(LogBox, ABurstIsShownBeforeTheEventLoopSleeps)
{
    // Lines logged while the GUI thread works are on screen before its event loop waits for
    // anything again: an idle console is not woken a moment later only to show them.
    LogBoxBase box;
    for (int i = 0; i < 6; ++i)
        box.log("DEBUG", QStringLiteral("burst %1").arg(i));
    QEventLoop loop;
    int shown_when_idle = -1;
    // Connected after the view's own connection, so this runs after the view has had its turn.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        if (shown_when_idle < 0)
            shown_when_idle = box.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(shown_when_idle, 6);
}

TEST(LogBox, ClearingDropsLinesNotShownYet)
{
    LogBoxBase box;
    box.log("INFO", "shown");
    box.show_pending_lines();
    box.log("INFO", "logged before the click");
    box.clear_display();
    QCoreApplication::processEvents();
    box.show_pending_lines();
    EXPECT_TRUE(box.document()->isEmpty());
}

namespace {

// Collects what a widget is asked to repaint.
class PaintedRegion : public QObject
{
public:
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

}  // namespace

TEST(LogBox, NewLinesRepaintTheViewAloneOnItsOwnWhitePage)
{
    // While a chip is polled, lines come once or twice a second: the frames behind the view are
    // not repainted, neither under the text nor under the scroll bar, for each of them. A style
    // sheet that styles the bar, as the window's does, is what clears the bar's opaque mark.
    QFrame frame;
    frame.setStyleSheet(QStringLiteral("QFrame {border: 1px solid rgba(211, 211, 211, 100); border-radius: 20px;}"
                                       "QScrollBar:vertical {background: rgb(230, 230, 230); width: 15px; border: 0px;}"
                                       "QScrollBar::handle:vertical {min-height: 10px; border-radius: 4px;"
                                       " background-color: rgb(170, 170, 170);}"));
    auto* layout = new QVBoxLayout(&frame);
    auto* box = new LogBoxBase;
    layout->addWidget(box);
    frame.resize(600, 200);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    for (int i = 0; i < 40; ++i)
        box->log("DEBUG", QStringLiteral("filling %1").arg(i));
    box->show_pending_lines();
    ASSERT_GT(box->verticalScrollBar()->maximum(), 0);
    QCoreApplication::processEvents();

    PaintedRegion behind;
    PaintedRegion view;
    frame.installEventFilter(&behind);
    box->viewport()->installEventFilter(&view);
    for (int i = 0; i < 6; ++i)
        box->log("INFO", QStringLiteral("polled %1").arg(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.region.isEmpty(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
    const QRect text_area(box->viewport()->mapTo(&frame, QPoint(0, 0)), box->viewport()->size());
    EXPECT_FALSE(behind.region.intersects(text_area)) << "the frame was repainted under the text";
    EXPECT_TRUE(behind.region.isEmpty()) << "the frame was repainted behind the view";

    // The page stays white where there is no text.
    const QImage shown = box->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(Qt::white));
}

// As a terminal does: the view follows new lines while its scroll bar is at the bottom, whatever
// happened to the view in between, and stays where the user put it while they read further up.
TEST(LogBox, FollowsNewLinesWhileAtTheBottomAndStaysWhereTheUserScrolled)
{
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    auto* box = new LogBoxBase;
    layout->addWidget(box);
    frame.resize(420, 220);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QScrollBar* bar = box->verticalScrollBar();
    int logged = 0;
    // A poll's six lines, long enough to need a horizontal scroll bar in a narrow view.
    const auto poll = [&] {
        for (int i = 0; i < 6; ++i, ++logged)
            box->log(i % 2 ? "INFO" : "DEBUG",
                     QStringLiteral("Flash Current Register: 0x%1 written, line %2 of a long session")
                         .arg(i, 2, 16, QLatin1Char('0'))
                         .arg(logged));
        // Shown, laid out and scrolled as the event loop would do it.
        box->show_pending_lines();
        for (int k = 0; k < 5; ++k)
            QTest::qWait(20);
    };
    const auto at_bottom = [&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); };

    const struct {
        const char* what;
        std::function<void()> act;
    } between[] = {
        {"nothing", [] {}},
        {"the view grows narrower", [&] { frame.resize(220, 220); }},
        {"the view grows wider again", [&] { frame.resize(420, 220); }},
        {"the view grows lower", [&] { frame.resize(420, 150); }},
        {"the view is hidden and shown", [&] {
             box->hide();
             QTest::qWait(20);
             box->show();
         }},
        {"Clear Logs", [&] { box->clear(); }},
        {"the oldest lines are dropped", [&] {
             // Fills the view up to the drop in large bursts; the polls that follow drop lines.
             while (box->document()->blockCount() < LogBoxBase::kMaxLines + LogBoxBase::kTrimLines - 3) {
                 for (int i = 0; i < 500; ++i)
                     box->log("DEBUG", QStringLiteral("filling %1").arg(i));
                 box->show_pending_lines();
             }
         }},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& step : between) {
            SCOPED_TRACE(step.what);
            poll();
            step.act();
            poll();
            poll();
            EXPECT_TRUE(at_bottom()) << bar->value() << " of " << bar->maximum();
        }
    }

    // Scrolled up to read: new lines come below, the view stays put.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int reading = bar->value();
    ASSERT_LT(reading, bar->maximum());
    poll();
    frame.resize(300, 220);
    poll();
    EXPECT_EQ(bar->value(), reading);
    // Back at the bottom, it follows again.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    poll();
    poll();
    EXPECT_TRUE(at_bottom()) << bar->value() << " of " << bar->maximum();
}

// Lines below the level shown are hidden, not lost: the text (what Save log… writes) keeps every
// line, lines logged later are hidden as they come, and the view keeps following new lines.
TEST(LogBox, LinesBelowTheShownLevelAreHiddenAndKept)
{
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    auto* box = new LogBoxBase;
    layout->addWidget(box);
    frame.resize(420, 220);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const auto shown_levels = [&] {
        box->show_pending_lines();
        QStringList levels;
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
            if (block.isVisible() && !block.text().isEmpty())
                levels << block.text().section(QLatin1Char(' '), 2, 2);
        return levels;
    };
    const auto at_bottom = [&] {
        QScrollBar* bar = box->verticalScrollBar();
        for (int k = 0; k < 5; ++k)
            QTest::qWait(20);
        return bar->value() == bar->maximum();
    };
    for (int i = 0; i < 30; ++i)
        box->log(i % 3 ? "DEBUG" : "INFO", QStringLiteral("Reading Fault Information Register, poll %1").arg(i));
    box->log("WARNING", "FLZ710 fault set: OVERVOLTAGE");
    box->log("ERROR", "Board on /dev/ttyACM0 lost: Input/output error");

    box->set_shown_level(spdlog::level::warn);
    EXPECT_EQ(shown_levels(), (QStringList{"WARNING", "ERROR"}));
    EXPECT_EQ(lines(*box).size(), 32);
    box->log("DEBUG", "later, hidden");
    box->log("CRITICAL", "later, shown");
    EXPECT_EQ(shown_levels(), (QStringList{"WARNING", "ERROR", "CRITICAL"}));
    EXPECT_EQ(lines(*box).size(), 34);

    box->set_shown_level(spdlog::level::info);
    EXPECT_EQ(shown_levels().size(), 10 + 3);
    EXPECT_TRUE(at_bottom());
    for (int i = 0; i < 30; ++i)
        box->log("INFO", QStringLiteral("RESPONSE: Success %1").arg(i));
    box->show_pending_lines();
    EXPECT_TRUE(at_bottom());

    box->set_shown_level(spdlog::level::trace);
    EXPECT_EQ(shown_levels().size(), 64);
    EXPECT_TRUE(at_bottom());
}

