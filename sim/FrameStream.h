#pragma once
// Cuts the bytes the console sends into 10-byte frames, finding the next header and trailer
// again after a stray or lost byte.

#include <QByteArray>

#include <vector>

class FrameStream {
public:
    // Takes newly received bytes and returns the whole frames now complete, in stream order.
    std::vector<QByteArray> push(const QByteArray& bytes);

    // Bytes held back: the start of a frame not yet complete.
    qsizetype pending_bytes() const { return pending_.size(); }

private:
    QByteArray pending_;
};
