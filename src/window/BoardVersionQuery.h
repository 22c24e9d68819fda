#pragma once
// Asks the controller board for its own software version with the three version commands, one
// after the other, each waiting for its answer; a board that leaves one unanswered within the
// answer timeout, or refuses it, has an unknown version. Nothing asks unless the user does.

#include "BoardVersion.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstddef>

class RegisterClass;

class BoardVersionQuery : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds ANSWER_TIMEOUT{1000};

    explicit BoardVersionQuery(RegisterClass& registers, QObject* parent = nullptr);

    // False, and nothing sent, while a question is still open.
    bool ask();
    // Ends an open question without an answer; nothing is told.
    void cancel();
    bool busy() const { return asking_; }

signals:
    // The version as shown: "1.2.0", or "unknown".
    void answered(const QString& version);

private:
    void ask_next();
    void on_answer(int response, int status, int value);
    void finish(bool known);

    RegisterClass& registers_;
    QTimer timeout_;
    BoardVersion::Parts parts_{};
    std::size_t next_ = 0;
    bool asking_ = false;
};
