#include "FrameStream.h"

#include "Frame.h"
#include "Frame_Protocol_Parser.h"

std::vector<QByteArray> FrameStream::push(const QByteArray& bytes)
{
    pending_.append(bytes);
    std::vector<QByteArray> frames;
    for (;;) {
        if (pending_.size() < 8)
            break;
        if (!Frame_Protocol_Parser::looks_like_frame(pending_, 0)) {
            qsizetype start = 1;
            while (start + 8 <= pending_.size() && !Frame_Protocol_Parser::looks_like_frame(pending_, start))
                ++start;
            // Only the last seven bytes can still begin a frame whose trailer has not come yet.
            pending_.remove(0, start);
            continue;
        }
        if (pending_.size() < Frame::SIZE)
            break;
        frames.push_back(pending_.left(Frame::SIZE));
        pending_.remove(0, Frame::SIZE);
    }
    return frames;
}
