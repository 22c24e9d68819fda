#pragma once
// Watches every frame the system module sends and every record it accepts, for a trace
// recorder. Called on the sending thread and on the receive thread: an observer hands the frame
// on and returns at once, waiting on nothing another thread of the console holds.

#include "Frame.h"

#include <QByteArray>
#include <QString>

#include <chrono>

class FrameObserver {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~FrameObserver() = default;
    // `at` is when the open of `port` began: the port's clock starts there, its settle included;
    // `settle` is how long the open waited for the board before the link started receiving.
    virtual void port_opened(const QString& port, Clock::time_point at, std::chrono::milliseconds settle) = 0;
    // Before the frame is written: its answer may arrive before the write returns.
    virtual void frame_sending(const QByteArray& frame, Clock::time_point at) = 0;
    // After the write of the frame last announced: whether it reached the port.
    virtual void frame_sent(bool written) = 0;
    virtual void frame_received(const FP_Record& record, Clock::time_point at) = 0;
};
