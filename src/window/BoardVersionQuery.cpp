/*
 * Runs the version question as a short chain of register reads. ask resets the stored parts and
 * sends the first command. Each matching registerRead answer stores a part and sends the next
 * command, and finish emits answered once, with all parts or as unknown. A single-shot timer is
 * restarted for each command and ends the question as unknown if an answer is late. The asking_
 * flag guards every step, so late answers and a second finish after cancel are ignored.
 */
#include "BoardVersionQuery.h"

#include "RegisterClass.h"

#include <optional>

BoardVersionQuery::BoardVersionQuery(RegisterClass& registers, QObject* parent)
    : QObject(parent), registers_(registers)
{
    // Answers are decoded under the window's lock: the next request goes out after it.
    connect(&registers_, &RegisterClass::registerRead, this, &BoardVersionQuery::on_answer, Qt::QueuedConnection);
    timeout_.setSingleShot(true);
    timeout_.setInterval(ANSWER_TIMEOUT);
    connect(&timeout_, &QTimer::timeout, this, [this] { finish(false); });
}

bool BoardVersionQuery::ask()
{
    if (asking_)
        return false;
    asking_ = true;
    next_ = 0;
    parts_ = {};
    ask_next();
    return true;
}

void BoardVersionQuery::cancel()
{
    asking_ = false;
    timeout_.stop();
}

void BoardVersionQuery::ask_next()
{
    // Once every part has its answer, the question ends as known.
    if (next_ >= parts_.size()) {
        finish(true);
        return;
    }
    timeout_.start();
    const int command = BoardVersion::commands()[next_];
    const QString name = CommandTable::code_name(command);
    registers_.read_register(command, name + QStringLiteral(" is Read"),
                             QStringLiteral("Reading ") + name + QStringLiteral(" failed.."));
}

void BoardVersionQuery::on_answer(int response, int status, int value)
{
    // Only the answer to the command now awaited counts, recognised by its response code, which is
    // that command plus one; other reads pass by.
    if (!asking_ || response != BoardVersion::commands()[next_] + 1)
        return;
    timeout_.stop();
    // A nonzero status is a refusal, which makes the whole version unknown.
    if (status != 0) {
        finish(false);
        return;
    }
    parts_[next_++] = value;
    ask_next();
}

void BoardVersionQuery::finish(bool known)
{
    // A second call, such as a timeout racing an answer, or a call after cancel, emits nothing.
    if (!asking_)
        return;
    asking_ = false;
    timeout_.stop();
    emit answered(BoardVersion::text(known ? std::optional<BoardVersion::Parts>(parts_) : std::nullopt));
}
