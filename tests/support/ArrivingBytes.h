#pragma once
// A byte source in place of the port: bytes "arrive" when the test says, and the channel's
// receive side reads them exactly as it reads the port, on the test's own thread.

#include "UART_Class.h"

#include <QByteArray>

class ArrivingBytes : public UART_Byte_Source {
public:
    // Bytes arrive and wait at the port until the channel reads them.
    void arrive(const QByteArray& bytes) { waiting_.append(bytes); }
    // Bytes arrive; the channel cuts what now waits, as on the port's ready-read.
    void arrive(UART_Class& channel, const QByteArray& bytes)
    {
        arrive(bytes);
        channel.UART_Receive_Chunks();
    }

    bool is_open() override { return true; }
    qint64 bytes_available() override { return waiting_.size(); }
    QByteArray read(qint64 max_size) override
    {
        const QByteArray out = waiting_.left(max_size);
        waiting_.remove(0, out.size());
        return out;
    }
    void run_receive(const std::function<void()>& receive) override { receive(); }

    // The channel keeps using a source until the next open: one that lives as long as the test
    // program, so that no test leaves it pointing at a destroyed one.
    static ArrivingBytes& shared()
    {
        static ArrivingBytes& source = *new ArrivingBytes;
        return source;
    }
    void clear() { waiting_.clear(); }

private:
    QByteArray waiting_;
};
