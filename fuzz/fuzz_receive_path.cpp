// libFuzzer target: an arbitrary received byte stream through the receive path as the port
// delivers it. The stream is cut into 10-byte chunks, each chunk goes through the system
// module's receive step (format check, re-alignment, record queue), and every record that comes
// out is decoded by the register model. Each input is received twice: as it is, and with the
// CRC of every frame in it made right.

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

// One received stream, chunk by chunk, each record decoded as soon as it is queued.
void receive(Receive_Path& path, const QByteArray& stream)
{
    System_Mod& sys = path.system.system_module();
    // A trailing partial chunk would wait in the link for bytes that never come.
    for (qsizetype at = 0; at + Frame::SIZE <= stream.size(); at += Frame::SIZE) {
        sys.SYS_MOD_Handle_Chunk(stream.mid(at, Frame::SIZE));
        decode_waiting(path);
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
    receive(path, stream);
    receive(path, with_board_crcs(stream));
    return 0;
}
