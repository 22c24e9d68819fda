#include "LogBox.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

const QMap<spdlog::level::level_enum, const char*>& levelNames()
{
    static const QMap<spdlog::level::level_enum, const char*> names{
        {spdlog::level::debug, "DEBUG"},  {spdlog::level::info, "INFO"},
        {spdlog::level::warn, "WARNING"}, {spdlog::level::err, "ERROR"},
        {spdlog::level::critical, "CRITICAL"}};
    return names;
}

// %* : the level's upper-case name padded to eight, so every message starts in one column.
class LevelNameFlag : public spdlog::custom_flag_formatter
{
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&,
                spdlog::memory_buf_t& dest) override
    {
        const std::string padded = fmt::format("{:<8}", levelNames().value(msg.level, "NOTSET"));
        dest.append(padded.data(), padded.data() + padded.size());
    }

    std::unique_ptr<custom_flag_formatter> clone() const override
    {
        return std::make_unique<LevelNameFlag>();
    }
};

std::shared_ptr<spdlog::logger> namedLogger()
{
    // Get-or-create under one lock: register_logger throws when the name is already taken.
    static std::mutex creation;
    std::lock_guard<std::mutex> guard(creation);
    if (auto existing = spdlog::get(LogBoxBase::kLoggerName))
        return existing;
    auto created = std::make_shared<spdlog::logger>(LogBoxBase::kLoggerName);
    spdlog::register_logger(created);
    return created;
}

} // namespace

void QtHandler::sink_it_(const spdlog::details::log_msg& msg)
{
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    emit signaller->signal(QString::fromUtf8(formatted.data(), static_cast<int>(formatted.size())),
                           static_cast<int>(msg.level));
}

const QMap<int, QString>& LogBoxBase::COLORS()
{
    static const QMap<int, QString> colors{
        {spdlog::level::debug, QStringLiteral("black")},
        {spdlog::level::info, QStringLiteral("#1A69B3")},
        {spdlog::level::warn, QStringLiteral("orange")},
        {spdlog::level::err, QStringLiteral("red")},
        {spdlog::level::critical, QStringLiteral("purple")}};
    return colors;
}

const QMap<QString, spdlog::level::level_enum>& LogBoxBase::LEVELS()
{
    static const QMap<QString, spdlog::level::level_enum> levels{
        {QStringLiteral("DEBUG"), spdlog::level::debug},
        {QStringLiteral("INFO"), spdlog::level::info},
        {QStringLiteral("WARNING"), spdlog::level::warn},
        {QStringLiteral("ERROR"), spdlog::level::err},
        {QStringLiteral("CRITICAL"), spdlog::level::critical}};
    return levels;
}

LogBoxBase::LogBoxBase(QWidget* parent) : QTextEdit(parent), logger(namedLogger())
{
    logger->set_level(spdlog::level::debug);

    setPlaceholderText(QStringLiteral("Logs empty"));
    setReadOnly(true);
    setMinimumHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("border: none; font: 12px 'Barlow';"));
    // A view has nothing to undo; the history would only grow with every line.
    setUndoRedoEnabled(false);
    // The view paints its own background, so Qt treats it as opaque: new lines scroll the text
    // by copying pixels and repaint only the strip they uncover, instead of repainting every
    // frame of the window behind the whole view once or twice a second while a chip is polled.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The scroll bar changes with every burst too: it gets the same white page under it.
    verticalScrollBar()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LogBoxBase::follow_if_at_bottom);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &LogBoxBase::keep_following);
    // The lines are register texts in a fixed-pitch font: they need no text shaping, which was a
    // fifth of the view's work (Qt still shapes any script that requires it).
    use_plain_text_layout();
    // A burst is shown once the GUI thread has handled everything that was waiting, just before
    // its event loop sleeps: all of a poll's lines are there by then, and showing them costs no
    // wake-up of its own. The single-shot timer, started by a burst's first line, covers loops
    // that never sleep; it is stopped whenever the lines are shown first.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(thread()))
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &LogBoxBase::show_pending_lines);
    showing.setSingleShot(true);
    showing.setInterval(kShowDelay);
    connect(&showing, &QTimer::timeout, this, &LogBoxBase::show_pending_lines);

    handler = std::make_shared<QtHandler>(this, &LogBoxBase::update_status);
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local,
                                                                 std::string());
    formatter->add_flag<LevelNameFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S %* %v");
    handler->set_formatter(std::move(formatter));
    logger->sinks().push_back(handler);
}

LogBoxBase::~LogBoxBase()
{
    // The logger outlives the view: detach so a later view never feeds a destroyed one.
    auto& sinks = logger->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), handler), sinks.end());
}

void LogBoxBase::log(const QString& level, const QString& message)
{
    const auto found = LEVELS().constFind(level);
    if (found == LEVELS().constEnd())
        return;
    const QByteArray utf8 = message.toUtf8();
    logger->log(found.value(), spdlog::string_view_t(utf8.constData(), utf8.size()));
}

void LogBoxBase::update_status(const QString& line, int level)
{
    const QString color = COLORS().value(level, QStringLiteral("black"));
    // Inserted unescaped: the callers' messages are plain register texts. Spaces are kept as
    // typed, and a line wider than the view wraps rather than running out of it.
    pending.append(QStringLiteral("<pre style=\"white-space: pre-wrap\"><font color=\"%1\">%2</font></pre>").arg(color, line));
    pending_levels.append(level);
    // Lines come in bursts: a poll's requests, 10 ms apart, then their answers. The burst is
    // shown together when the event loop goes idle (see the constructor), so the view lays out
    // and repaints once per poll, not once per line.
    if (!showing.isActive())
        showing.start();
}

void LogBoxBase::show_pending_lines()
{
    if (pending.isEmpty())
        return;
    // Shown now: the timer must not wake the thread later for nothing.
    showing.stop();
    QScrollBar* bar = verticalScrollBar();
    // With its white page under it (see eventFilter) the bar is opaque, so its repaint does not
    // reach the frames behind the view. A style sheet's polish clears the mark, so it is set
    // again here (a no-op while it holds), before each change that repaints the bar.
    bar->setAttribute(Qt::WA_OpaquePaintEvent);
    // One edit around the burst and the trim: the document is laid out when the outermost edit
    // ends. The burst goes in as one rich-text insert, each line still its own preformatted
    // paragraph: parsing and inserting it line by line cost a third more.
    QTextCursor edit(document());
    edit.beginEditBlock();
    append(pending.join(QString()));
    // Each line is one block: it keeps its level, and is hidden while below the level shown.
    QTextBlock block = document()->lastBlock();
    for (qsizetype i = pending_levels.size(); i-- > 0 && block.isValid(); block = block.previous()) {
        block.setUserState(pending_levels.at(i));
        block.setVisible(pending_levels.at(i) >= shown_level_);
    }
    pending.clear();
    pending_levels.clear();
    // A console left polling overnight logs half a million lines a day: keep the newest ones.
    // Dropping lines relays out the whole view, so they go kTrimLines at a time, not one by one.
    const int lines = document()->blockCount();
    if (lines > kMaxLines + kTrimLines) {
        QTextCursor oldest(document());
        oldest.movePosition(QTextCursor::Start);
        oldest.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, lines - kMaxLines);
        oldest.removeSelectedText();
    }
    edit.endEditBlock();
    // The range has usually followed already; a layout finished later follows through
    // keep_following.
    if (following)
        keep_following(bar->minimum(), bar->maximum());
}

void LogBoxBase::set_shown_level(int level)
{
    if (level == shown_level_)
        return;
    shown_level_ = level;
    show_pending_lines();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        block.setVisible(block.userState() >= level);
    // Visibility is not an edit: the layout is told that every line may have changed.
    document()->markContentsDirty(0, document()->characterCount());
    QScrollBar* bar = verticalScrollBar();
    if (following)
        keep_following(bar->minimum(), bar->maximum());
    viewport()->update();
}

void LogBoxBase::follow_if_at_bottom(int value)
{
    if (!scrolling_to_bottom)
        following = value >= verticalScrollBar()->maximum();
}

void LogBoxBase::keep_following(int, int maximum)
{
    QScrollBar* bar = verticalScrollBar();
    // A view left at the bottom by the change (an emptied or shortened view) follows from now.
    if (bar->value() >= maximum)
        following = true;
    if (!following || bar->value() == maximum)
        return;
    scrolling_to_bottom = true;
    bar->setValue(maximum);
    scrolling_to_bottom = false;
}

void LogBoxBase::paintEvent(QPaintEvent* event)
{
    {
        // The line colours are fixed, for a white page: the view lies on the window's white
        // container and paints the same white.
        QPainter background(viewport());
        background.fillRect(event->rect(), Qt::white);
    }
    QTextEdit::paintEvent(event);
}

void LogBoxBase::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    // QTextEdit hands a new widget font (a style sheet's included) to the document as it is.
    if (event->type() == QEvent::FontChange)
        use_plain_text_layout();
}

void LogBoxBase::use_plain_text_layout()
{
    QFont plain = document()->defaultFont();
    if (plain.styleStrategy() & QFont::PreferNoShaping)
        return;
    plain.setStyleStrategy(QFont::StyleStrategy(plain.styleStrategy() | QFont::PreferNoShaping));
    document()->setDefaultFont(plain);
}

bool LogBoxBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalScrollBar() && event->type() == QEvent::Paint) {
        // Whatever the style leaves unpainted shows the view's page, as it did before the bar
        // was marked opaque.
        QPainter background(verticalScrollBar());
        background.fillRect(static_cast<QPaintEvent*>(event)->rect(), Qt::white);
    }
    return QTextEdit::eventFilter(watched, event);
}

void LogBoxBase::clear_display()
{
    // Lines logged before the click go too, even those not shown yet.
    pending.clear();
    pending_levels.clear();
    showing.stop();
    clear();
}
