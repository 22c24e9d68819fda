#pragma once
// The decoded frame trace: every frame sent and received, with the time since the port was
// opened, the raw bytes, the command or response name, D0/D1 and the verdict.
//
//   2008.450 ms  TX  AF FF 05 02 01 00 FF AF 82 00  FLZ7XX_MOD_DEVID              D0=01 D1=00  read request
//
// The names come from the register model's command table, handed in as `CodeNamer`, so that
// the format lives here once for flz7xx-ctl and the window alike.

#include "Frame.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdio>

class FrameTrace {
public:
    // The name of a command or response code: "FLZ710_MOD_OUTMOD", "FLZ710_MOD_OUTMOD_RSP".
    using CodeNamer = QString (*)(int code);

    explicit FrameTrace(CodeNamer namer = nullptr) : namer_(namer) {}
    ~FrameTrace();
    FrameTrace(const FrameTrace&) = delete;
    FrameTrace& operator=(const FrameTrace&) = delete;

    // "-" is standard error; an empty path traces nothing. False when the file cannot be opened.
    bool open(const QString& path);
    bool enabled() const { return file_ != nullptr; }

    // The clock starts at the open of the port.
    void start();
    void note(const QString& text);
    // `at` is when the send began: the link pauses after each write before the call returns.
    void sent(const QByteArray& frame, const QString& verdict, std::chrono::steady_clock::time_point at);
    void received(const FP_Record& record, const QString& verdict);

    // The lines themselves, for a recorder that keeps them elsewhere than in a file.
    static QString line_text(double ms, const QString& direction, const QString& rest);
    QString sent_text(const QByteArray& frame, const QString& verdict) const;
    QString received_text(const FP_Record& record, const QString& verdict) const;

    // The verdicts and the open note, worded here once for flz7xx-ctl and the window's recorder.
    // A request: "read request" (D0 1), "write" (any other D0), "NOT SENT" when it missed the port.
    static QString request_verdict(const QByteArray& frame, bool written);
    // An answer: "CRC ok, status ok"; BAD for a CRC that does not match its frame, FAIL for a
    // length other than 2 or a D0 other than 0.
    static QString answer_verdict(const FP_Record& record);
    static bool answer_crc_ok(const FP_Record& record);
    static bool answer_status_ok(const FP_Record& record);
    // "open /dev/pts/3 at 115200 baud, settle 2000 ms".
    static QString open_note(const QString& port, std::chrono::milliseconds settle);

    QString code_name(int code) const;
    static QString hex_bytes(const QByteArray& bytes);
    static QByteArray frame_bytes(const FP_Record& record);

private:
    void line(const QString& direction, const QString& rest,
              std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());

    CodeNamer namer_;
    std::FILE* file_ = nullptr;
    bool owns_file_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
