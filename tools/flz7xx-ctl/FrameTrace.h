#pragma once
// The decoded frame trace: every frame sent and received, with the time since the port was
// opened, the raw bytes, the command or response name, D0/D1 and the verdict.

#include "Frame.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdio>

class Frame_Trace {
public:
    Frame_Trace() = default;
    ~Frame_Trace();
    Frame_Trace(const Frame_Trace&) = delete;
    Frame_Trace& operator=(const Frame_Trace&) = delete;

    // "-" is standard error; an empty path traces nothing. False when the file cannot be opened.
    bool open(const QString& path);
    bool enabled() const { return file_ != nullptr; }

    // The clock starts at the open of the port.
    void start();
    void note(const QString& text);
    // `at` is when the send began: the link pauses after each write before the call returns.
    void sent(const QByteArray& frame, const QString& verdict, std::chrono::steady_clock::time_point at);
    void received(const FP_Record& record, const QString& verdict);

    // "FLZ710_MOD_OUTMOD" for a command code, "FLZ710_MOD_OUTMOD_RSP" for a response code.
    static QString code_name(int code);
    static QString hex_bytes(const QByteArray& bytes);
    static QByteArray frame_bytes(const FP_Record& record);

private:
    void line(const QString& direction, const QString& rest,
              std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());

    std::FILE* file_ = nullptr;
    bool owns_file_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
