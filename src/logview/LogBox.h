#pragma once
// The window's log view and the logging bridge behind it: records logged on any thread reach
// the view as formatted lines through a Qt signal, so only the GUI thread touches the widget.
// Lines below a chosen level are kept but not shown: the text, and so Save log…, holds them all.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>

#include <chrono>
#include <memory>
#include <mutex>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

class Signaller : public QObject
{
    Q_OBJECT
signals:
    // A finished line and the level number of its record.
    void signal(const QString& line, int level);
};

// Sink of the named logger; owns the Signaller that carries each formatted line to `slot`.
class QtHandler : public spdlog::sinks::base_sink<std::mutex>
{
public:
    template <typename Receiver, typename Slot>
    QtHandler(Receiver* receiver, Slot slot) : signaller(std::make_unique<Signaller>())
    {
        QObject::connect(signaller.get(), &Signaller::signal, receiver, slot);
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override {}

private:
    std::unique_ptr<Signaller> signaller;
};

class LogBoxBase : public QTextEdit
{
    Q_OBJECT

public:
    // The logger every view attaches to; records are formatted by the view's handler.
    static constexpr const char* kLoggerName = "LogBox";
    // Lines the view keeps at least once that many came (about a quarter of an hour of FLZ710
    // polling); the oldest are dropped kTrimLines at a time, so it never holds more than the sum.
    // Dropping lines lays out every line kept again (some 40 ms for 5000), so it happens rarely:
    // once per 5000 new lines it costs about a seventh of showing them.
    static constexpr int kMaxLines = 5000;
    static constexpr int kTrimLines = 5000;
    // A burst of lines is shown when the GUI thread's event loop has nothing left to do and is
    // about to sleep. Loops that never sleep (a busy thread, or processEvents called by hand)
    // still show it this long after its first line.
    static constexpr std::chrono::milliseconds kShowDelay{50};

    explicit LogBoxBase(QWidget* parent = nullptr);
    ~LogBoxBase() override;

    static const QMap<int, QString>& COLORS();
    static const QMap<QString, spdlog::level::level_enum>& LEVELS();

    // The lowest level shown (a spdlog level number); lines below it stay in the view, hidden.
    int shown_level() const { return shown_level_; }
    void set_shown_level(int level);

public slots:
    void log(const QString& level, const QString& message);
    void update_status(const QString& line, int level);
    void clear_display();
    // Appends the lines that arrived since the last call; runs when the event loop is about to
    // sleep, or kShowDelay after the first of them.
    void show_pending_lines();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void use_plain_text_layout();
    // The view follows new lines while the user leaves its scroll bar at the bottom, as a
    // terminal does; the range alone changes with every line, resize and relayout, so the
    // choice is kept here and renewed only by where the bar is moved to.
    void follow_if_at_bottom(int value);
    void keep_following(int minimum, int maximum);

    bool following = true;
    bool scrolling_to_bottom = false;
    QStringList pending;
    QList<int> pending_levels;  // the level of each pending line
    int shown_level_ = spdlog::level::trace;
    QTimer showing;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<QtHandler> handler;
};
