#include "Frame_Protocol_Parser.h"
#include "Frame_Stream_Aligner.h"
#include "WireFrames.h"

#include <gtest/gtest.h>

namespace {

QByteArray frame(int cmd, int d1) { return wire_frame(cmd, 0, d1); }

// Cuts the stream into the link's 10-byte chunks and runs each through the same steps as the
// receive thread: a chunk that is a frame while aligned passes, the rest goes to the aligner.
std::vector<QByteArray> frames_found(const QByteArray& stream)
{
    Frame_Stream_Aligner aligner;
    std::vector<QByteArray> out;
    for (qsizetype at = 0; at + 10 <= stream.size(); at += 10) {
        const QByteArray chunk = stream.mid(at, 10);
        if (aligner.aligned() && Frame_Protocol_Parser::looks_like_frame(chunk, 0)) {
            out.push_back(chunk);
            continue;
        }
        for (const QByteArray& f : aligner.push(chunk))
            out.push_back(f);
    }
    return out;
}

}  // namespace

TEST(Aligner, GoodStreamPassesChunkByChunk)
{
    const QByteArray stream = frame(6, 0x21) + frame(22, 0) + frame(16, 0x80);
    EXPECT_EQ(frames_found(stream), (std::vector<QByteArray>{frame(6, 0x21), frame(22, 0), frame(16, 0x80)}));
}

TEST(Aligner, AStrayByteCostsNoFrameAfterIt)
{
    const QByteArray stream = frame(6, 0x21) + QByteArray(1, 0x00) + frame(22, 1) + frame(24, 2) + frame(26, 3);
    EXPECT_EQ(frames_found(stream + QByteArray(9, 0)),
              (std::vector<QByteArray>{frame(6, 0x21), frame(22, 1), frame(24, 2), frame(26, 3)}));
}

TEST(Aligner, ALostByteCostsOnlyTheFrameItTouched)
{
    QByteArray damaged = frame(22, 1);
    damaged.remove(4, 1);
    const QByteArray stream = frame(6, 0x21) + damaged + frame(24, 2) + frame(26, 3) + frame(28, 4);
    EXPECT_EQ(frames_found(stream + QByteArray(1, 0)),
              (std::vector<QByteArray>{frame(6, 0x21), frame(24, 2), frame(26, 3), frame(28, 4)}));
}

TEST(Aligner, GarbageBeforeAFrameIsDroppedAndTheStreamRealigns)
{
    Frame_Stream_Aligner aligner;
    EXPECT_TRUE(aligner.push(QByteArray::fromHex("0102030405060708090A")).empty());
    EXPECT_LE(aligner.pending_bytes(), 7) << "bytes that cannot start a frame are not kept";
    const QByteArray stream = QByteArray(3, char(0xAF)) + frame(32, 0x5D) + frame(34, 0x2A) + QByteArray(7, 0);
    std::vector<QByteArray> found;
    for (qsizetype at = 0; at + 10 <= stream.size(); at += 10)
        for (const QByteArray& f : aligner.push(stream.mid(at, 10)))
            found.push_back(f);
    EXPECT_EQ(found, (std::vector<QByteArray>{frame(32, 0x5D), frame(34, 0x2A)}));
}
