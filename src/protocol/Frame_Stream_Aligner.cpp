#include "Frame_Stream_Aligner.h"

#include "Frame.h"
#include "Frame_Protocol_Parser.h"

std::vector<QByteArray> Frame_Stream_Aligner::push(const QByteArray& chunk)
{
    // While aligned the chunk failed where it stands, so no frame starts at its first byte.
    return append(pending_.isEmpty() ? chunk.mid(1) : chunk);
}

std::vector<QByteArray> Frame_Stream_Aligner::append(const QByteArray& bytes)
{
    pending_.append(bytes);
    std::vector<QByteArray> frames;
    for (;;) {
        qsizetype start = -1;
        for (qsizetype i = 0; i + 8 <= pending_.size(); ++i) {
            if (Frame_Protocol_Parser::looks_like_frame(pending_, i)) {
                start = i;
                break;
            }
        }
        if (start < 0) {
            // Only the last seven bytes can still be the start of a frame.
            if (pending_.size() > 7)
                pending_ = pending_.right(7);
            break;
        }
        pending_.remove(0, start);
        if (pending_.size() < Frame::SIZE)
            break;
        frames.push_back(pending_.left(Frame::SIZE));
        pending_.remove(0, Frame::SIZE);
    }
    return frames;
}
