#include "FrameStreamAligner.h"

#include "Frame.h"
#include "Frame_Protocol_Parser.h"

#include <algorithm>

std::vector<QByteArray> FrameStreamAligner::push(const QByteArray& chunk)
{
    // While aligned the chunk failed where it stands, so no frame starts at its first byte.
    return append(pending_.isEmpty() ? chunk.mid(1) : chunk);
}

std::vector<QByteArray> FrameStreamAligner::append(const QByteArray& bytes)
{
    pending_.append(bytes);
    std::vector<QByteArray> frames;
    // Bytes before `used` are done with; they go in one cut at the end, in place, so that a
    // stream re-aligning a few bytes at a time does not allocate for every piece.
    qsizetype used = 0;
    for (;;) {
        qsizetype start = -1;
        for (qsizetype i = used; i + 8 <= pending_.size(); ++i) {
            if (Frame_Protocol_Parser::looks_like_frame(pending_, i)) {
                start = i;
                break;
            }
        }
        if (start < 0) {
            // Only the last seven bytes can still be the start of a frame.
            used = std::max(used, pending_.size() - 7);
            break;
        }
        used = start;
        if (pending_.size() - used < Frame::SIZE)
            break;
        frames.push_back(pending_.mid(used, Frame::SIZE));
        used += Frame::SIZE;
    }
    pending_.remove(0, used);
    return frames;
}
