// libFuzzer target: an arbitrary received byte stream through the receive path as the port
// delivers it. Each piece goes through the system module's receive step (format check,
// re-alignment, record queue), and every record that comes out is decoded by the register
// model. Each input is received twice: as it is, cut into 10-byte chunks, and with the CRC of
// every frame in it made right, cut into pieces of 1 to 10 bytes as while re-aligning.

#include "FLZ7XXSystem.h"
#include "Frame.h"
#include "Frame_Protocol_Parser.h"
#include "RegisterClass.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <variant>

namespace {

// The device-ID answer of an FLZ710; it contains no header or trailer other than its own.
const char SYNC_FRAME[Frame::SIZE] = {'\xAF', '\xFF', '\x06', '\x02', '\x00', '\x22', '\xFF', '\xAF', '\x24', '\x45'};
const Record_Fields SYNC_RECORD{6, 2, 0, 0x22};

struct Receive_Path {
    int argc = 1;
    char name[18] = "fuzz_receive_path";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    FLZ7XXSystem system;  // never opened: its receive thread sleeps on the empty link queue
    RegisterClass registers{system};
};

Receive_Path& receive_path()
{
    // Never destroyed: the system module's shared parts outlive every object that uses them.
    static Receive_Path& path = *new Receive_Path;
    return path;
}

// Decodes every waiting record, as the window's reading worker and GUI thread would.
// Returns whether the sync frame's record was among them.
bool decode_waiting(Receive_Path& path)
{
    System_Mod& sys = path.system.system_module();
    bool saw_sync = false;
    while (sys.SYS_MOD_Is_Data_Available()) {
        const Record_Result taken = sys.SYS_MOD_Data_Read();
        const FP_Record* record = std::get_if<FP_Record>(&taken);
        if (!record)
            continue;
        saw_sync = saw_sync || record->fields == SYNC_RECORD;
        path.registers.set_Response_Byte(*record);
        path.registers.UpdateRegisterTable();
    }
    return saw_sync;
}

// The same bytes as a board that gets every CRC right would send them. Without this nearly every
// mutation of a frame fails the CRC test, and the decoder behind that test is never reached.
QByteArray with_board_crcs(QByteArray bytes)
{
    const auto byte = [&](qsizetype i) { return static_cast<int>(static_cast<std::uint8_t>(bytes.at(i))); };
    for (qsizetype i = 0; i + Frame::SIZE <= bytes.size(); ++i) {
        if (!Frame_Protocol_Parser::looks_like_frame(bytes, i))
            continue;
        const CRC_Pair crc = Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(
            Frame_Protocol_Parser::crc16_mcrf4xx_gen({byte(i + 2), byte(i + 3), byte(i + 4), byte(i + 5)}));
        bytes[i + 8] = static_cast<char>(crc[0]);
        bytes[i + 9] = static_cast<char>(crc[1]);
    }
    return bytes;
}

// How the link cuts the stream: 10-byte chunks, or, as while re-aligning, pieces of whatever
// size arrived (here 1 to 10 bytes, the size taken from the piece's first byte).
enum class Cut { Chunks, Pieces };

// One received stream as a new stream after an open, piece by piece, each record decoded as
// soon as it is queued.
void receive(Receive_Path& path, const QByteArray& stream, Cut cut)
{
    System_Mod& sys = path.system.system_module();
    bool first = true;
    for (qsizetype at = 0; at < stream.size();) {
        qsizetype size = Frame::SIZE;
        if (cut == Cut::Pieces)
            size = 1 + static_cast<std::uint8_t>(stream.at(at)) % Frame::SIZE;
        // A trailing partial chunk would wait in the link for bytes that never come.
        else if (at + size > stream.size())
            break;
        sys.SYS_MOD_Handle_Chunk(UART_Chunk(stream.mid(at, size), first));
        first = false;
        decode_waiting(path);
        at += size;
    }
    // Two well-formed frames must bring any stream back into step; that also gives every
    // stream the same starting state.
    const QByteArray sync(SYNC_FRAME, Frame::SIZE);
    sys.SYS_MOD_Handle_Chunk(sync);
    decode_waiting(path);
    sys.SYS_MOD_Handle_Chunk(sync);
    if (!decode_waiting(path)) {
        std::fputs("re-alignment lost a well-formed frame that followed another\n", stderr);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    receive_path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Receive_Path& path = receive_path();
    const QByteArray stream(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    receive(path, stream, Cut::Chunks);
    receive(path, with_board_crcs(stream), Cut::Pieces);
    return 0;
}
