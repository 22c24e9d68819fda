#pragma once
// Finds frames again after the byte stream lost or gained a byte.
//
// While the stream is aligned the link's 10-byte chunks are frames and pass straight through.
// When a chunk fails the format check, the following bytes are searched for a header (AF FF)
// with a trailer (FF AF) six bytes further on, and frames are cut from there; bytes before it
// are dropped.

#include <QByteArray>

#include <vector>

class FrameStreamAligner {
public:
    // True while no bytes are held back, i.e. the link's chunks are the frames.
    bool aligned() const { return pending_.isEmpty(); }

    // Takes a chunk that could not be used as it stands (a rejected chunk while aligned, or any
    // chunk while re-aligning) and returns the frames that can now be cut, in stream order.
    std::vector<QByteArray> push(const QByteArray& chunk);

    // Takes raw bytes in any amount, for a reader that is not bound to 10-byte chunks (the
    // simulated board), and returns the frames now complete, in stream order.
    std::vector<QByteArray> append(const QByteArray& bytes);

    void reset() { pending_.clear(); }
    qsizetype pending_bytes() const { return pending_.size(); }
    // The bytes held back, oldest first.
    const QByteArray& held() const { return pending_; }

private:
    QByteArray pending_;
};
