// Re-alignment as the receive thread does it: every piece of the stream goes through the system
// module's own receive step, and the records it queues are what counts.
#include "ArrivingBytes.h"
#include "FrameStreamAligner.h"
#include "SystemTestBase.h"
#include "WireFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QByteArray frame(int cmd, int d1) { return wire_frame(cmd, 0, d1); }

// Cuts a stream into pieces of the given sizes, repeating the last size.
std::vector<QByteArray> cut(const QByteArray& stream, std::vector<int> sizes)
{
    std::vector<QByteArray> pieces;
    std::size_t next = 0;
    for (qsizetype at = 0; at < stream.size();) {
        const int size = sizes[std::min(next++, sizes.size() - 1)];
        pieces.push_back(stream.mid(at, size));
        at += size;
    }
    return pieces;
}

class Realignment : public SystemTestBase {
protected:
    void SetUp() override { close_and_drain(); }

    // Runs the pieces through the receive step, the first as the start of a stream, and returns
    // the records that came out with a matching CRC, and how many came out without one.
    static std::vector<RecordFields> records(const std::vector<QByteArray>& pieces, int* bad_crc = nullptr)
    {
        std::vector<RecordFields> out;
        bool first = true;
        for (const QByteArray& piece : pieces) {
            sys().SYS_MOD_Handle_Chunk(UART_Chunk(piece, first));
            first = false;
            while (sys().SYS_MOD_Is_Data_Available()) {
                const RecordResult r = sys().SYS_MOD_Data_Read();
                const FP_Record& record = std::get<FP_Record>(r);
                if (System_Mod::SYS_MOD_CRC_Matched(record))
                    out.push_back(record.fields);
                else if (bad_crc)
                    ++*bad_crc;
            }
        }
        return out;
    }
};

struct Case {
    const char* name;
    QByteArray stream;
    std::vector<int> piece_sizes;
    std::vector<RecordFields> expected;
};

QByteArray without_byte(QByteArray bytes, int at)
{
    bytes.remove(at, 1);
    return bytes;
}

const QByteArray STRAY(1, char(0x00));

const std::vector<Case> CASES = {
    {"good stream, chunk by chunk",
     frame(6, 0x21) + frame(22, 0) + frame(16, 0x80),
     {10},
     {{6, 2, 0, 0x21}, {22, 2, 0, 0}, {16, 2, 0, 0x80}}},
    {"stray byte costs no frame after it, chunks",
     frame(6, 0x21) + STRAY + frame(22, 1) + frame(24, 2) + frame(26, 3),
     {10, 10, 10, 10, 10, 1},
     {{6, 2, 0, 0x21}, {22, 2, 0, 1}, {24, 2, 0, 2}, {26, 2, 0, 3}}},
    {"stray byte, then the rest handed over as it comes",
     frame(6, 0x21) + STRAY + frame(22, 1) + frame(24, 2),
     {10, 10, 1, 10, 10},
     {{6, 2, 0, 0x21}, {22, 2, 0, 1}, {24, 2, 0, 2}}},
    {"lost byte costs only the frame it touched",
     frame(6, 0x21) + without_byte(frame(22, 1), 4) + frame(24, 2) + frame(26, 3) + frame(28, 4),
     {10, 10, 9, 10, 10, 1},
     {{6, 2, 0, 0x21}, {24, 2, 0, 2}, {26, 2, 0, 3}, {28, 2, 0, 4}}},
    {"garbage before a frame is dropped and the stream re-aligns",
     QByteArray::fromHex("0102030405060708090A") + QByteArray(3, char(0xAF)) + frame(32, 0x5D) + frame(34, 0x2A),
     {10, 10, 3, 10},
     {{32, 2, 0, 0x5D}, {34, 2, 0, 0x2A}}},
    {"frame split in single bytes while re-aligning",
     STRAY + frame(36, 0x11) + frame(38, 0x22),
     {10, 1},
     {{36, 2, 0, 0x11}, {38, 2, 0, 0x22}}},
    {"false header inside garbage",
     QByteArray::fromHex("AFFF000000") + frame(40, 0x33) + frame(42, 0x44),
     {10, 3, 7, 5, 5},
     {{40, 2, 0, 0x33}, {42, 2, 0, 0x44}}},
};

}  // namespace

TEST_F(Realignment, PiecesOfAnySizeGiveEveryUntouchedFrame)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(records(cut(c.stream, c.piece_sizes)), c.expected);
    }
}

TEST_F(Realignment, AStreamStartDropsWhatTheOldStreamHeldBack)
{
    // The old stream slipped and ends nine bytes into a frame; glued to the new stream's first
    // frame those would pass the format check as a frame of their own.
    int bad_crc = 0;
    EXPECT_EQ(records({STRAY + frame(44, 1).left(9)}, &bad_crc), std::vector<RecordFields>{});
    EXPECT_EQ(records({frame(6, 0x22), frame(8, 1)}, &bad_crc), (std::vector<RecordFields>{{6, 2, 0, 0x22}, {8, 2, 0, 1}}));
    EXPECT_EQ(bad_crc, 0);
}

// The link, fed from a byte source, loses a piece to its full queue while the stream re-aligns:
// the head of an answer came before the lost bytes and its tail after them. Joined, they would
// make a record with a right CRC that the board never sent.
TEST_F(Realignment, NoFrameIsMadeAcrossAPieceTheLinkLost)
{
    UART_Class& link = *System_Mod::uart_obj().IF_Class.Controller;
    ArrivingBytes& port = ArrivingBytes::shared();
    port.clear();
    link.UART_Receive_From(port);
    auto& pieces = UART_Class::UART_Queues_class();
    std::vector<RecordFields> out;
    const auto receive_waiting = [&] {
        for (;;) {
            ChunkTake taken = pieces._get_queues_data();
            if (!std::holds_alternative<UART_Chunk>(taken))
                break;
            sys().SYS_MOD_Receive_Piece(std::get<UART_Chunk>(taken));
        }
        while (sys().SYS_MOD_Is_Data_Available())
            out.push_back(std::get<FP_Record>(sys().SYS_MOD_Data_Read()).fields);
    };

    port.arrive(link, QByteArray(10, char(0x01)));
    receive_waiting();  // not a frame: from here on the link hands over bytes as they come
    ASSERT_EQ(out, std::vector<RecordFields>{});

    const QByteArray answer = frame(6, 0x22);
    const int held = UART_Class::CHUNK_QUEUE_BOUND;
    for (int i = 0; i < held - 6; ++i)
        port.arrive(link, QByteArray(1, char(0x00)));
    for (int i = 0; i < 6; ++i)
        port.arrive(link, answer.mid(i, 1));
    port.arrive(link, QByteArray(3, char(0x00)));  // the queue is full: lost
    ASSERT_EQ(pieces._get_queues_size(), held);
    receive_waiting();
    port.arrive(link, answer.mid(6));
    receive_waiting();
    EXPECT_EQ(out, std::vector<RecordFields>{});

    port.arrive(link, frame(26, 0x81) + frame(28, 2));
    receive_waiting();
    EXPECT_EQ(out, (std::vector<RecordFields>{{26, 2, 0, 0x81}, {28, 2, 0, 2}})) << "the stream goes on";
}
