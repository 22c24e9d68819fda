// libFuzzer target: an arbitrary received byte stream through the whole receive path, from the
// link's cutting on. The bytes arrive at the UART channel from a byte source in place of the
// port, in bursts; the channel cuts them into 10-byte chunks, or hands over odd bytes while the
// system module re-aligns, exactly as from the port; each piece goes through the system module's
// receive step, and every record that comes out is decoded by the register model as the window
// would. Two well-formed answers follow every stream.
//
// Input: one control byte, then the stream. The control byte says
//   bit 0     whether the stream's frames carry the CRCs a board would send (else the bytes as
//             they are);
//   bits 1-4  how the bytes arrive: in bursts of 1, 2, 3, 5, 9, 10, 11, 19, 20, 21, 64, 128 or
//             256 bytes, or of 1 to 16, 1 to 64 or 1 to 256 as each burst's first byte says;
//   bits 5-6  after how many bursts the system module's receive thread takes the waiting pieces
//             (1, 3, 16 or 128): a thread that lags lets the link's chunk queue fill up;
//   bit 7     whether the window's reading worker takes the records after every piece or only
//             after eleven: one that lags lets the record queue fill up.
// Everything waiting is taken at the end of the stream and again after the two answers.
//
// Besides crashes, the run fails when one of these does not hold:
//   - records are handed on in stream order, each from its own ten bytes of the stream with the
//     header and trailer, none twice, none overlapping another;
//   - the decoder acts on a record exactly when the record's CRC is right;
//   - of the two answers that follow any stream, the second is decoded, and the first too unless
//     the stream's last bytes began a frame that took in its first bytes.

#include "ArrivingBytes.h"
#include "FLZ7XXSystem.h"
#include "Frame.h"
#include "RegisterClass.h"
#include "UART_Class.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLatin1String>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <variant>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "receive-path property broken: %s\n", what);
    std::abort();
}

// CRC-16/MCRF4XX by table, written apart from the product's bitwise one so that it can judge it.
std::uint16_t oracle_crc(const std::uint8_t* bytes, std::size_t count)
{
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (unsigned n = 0; n < 256; ++n) {
            std::uint16_t c = static_cast<std::uint16_t>(n);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0x8408) : static_cast<std::uint16_t>(c >> 1);
            t[n] = c;
        }
        return t;
    }();
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}

bool frame_at(const Bytes& s, std::size_t i)
{
    return i + Frame::SIZE <= s.size() && s[i] == 0xAF && s[i + 1] == 0xFF && s[i + 6] == 0xFF && s[i + 7] == 0xAF;
}

void set_crc(std::uint8_t* frame)
{
    const std::uint16_t crc = oracle_crc(frame, 8);
    frame[8] = static_cast<std::uint8_t>(crc >> 8);
    frame[9] = static_cast<std::uint8_t>(crc & 0xFF);
}

using FrameBytes = std::array<std::uint8_t, Frame::SIZE>;

FrameBytes fault_answer(std::uint8_t faults)
{
    FrameBytes f{0xAF, 0xFF, 26, 2, 0, faults, 0xFF, 0xAF, 0, 0};
    set_crc(f.data());
    return f;
}

// The two answers after every stream: FLZ710 fault reads, decoded without a log line of their own.
const FrameBytes FIRST_ANSWER = fault_answer(0x00);
const FrameBytes SECOND_ANSWER = fault_answer(0x81);

// Held-back bytes (fewer than ten) and the first answer cannot together hold the second answer
// anywhere but where it stands: then losing it is a fault whatever the stream was.
bool second_answer_found_only_where_it_stands()
{
    for (std::size_t k = 1; k < Frame::SIZE; ++k) {
        // Starting in held-back bytes, ending inside the first answer.
        if (std::memcmp(SECOND_ANSWER.data() + k, FIRST_ANSWER.data(), Frame::SIZE - k) == 0)
            return false;
        // Starting inside the first answer, ending inside the second.
        if (std::memcmp(FIRST_ANSWER.data() + k, SECOND_ANSWER.data(), Frame::SIZE - k) == 0 &&
            std::memcmp(SECOND_ANSWER.data(), SECOND_ANSWER.data() + Frame::SIZE - k, k) == 0)
            return false;
    }
    return true;
}

// The record as the ten bytes it was parsed from.
FrameBytes frame_of(const FP_Record& record)
{
    if (record.fields.size() != 4 || !record.crc)
        fail("a record without four fields and its CRC");
    FrameBytes f{0xAF, 0xFF, 0, 0, 0, 0, 0xFF, 0xAF, 0, 0};
    for (int i = 0; i < 4; ++i)
        f[2 + i] = static_cast<std::uint8_t>(record.fields[static_cast<std::size_t>(i)]);
    f[8] = static_cast<std::uint8_t>((*record.crc)[0]);
    f[9] = static_cast<std::uint8_t>((*record.crc)[1]);
    return f;
}

// What the decoder said about the record it was given, from its log line.
enum class Verdict { None, Incomplete, Bad_CRC, Acted };

struct ReceivePath {
    int argc = 1;
    char name[18] = "fuzz_receive_path";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    FLZ7XXSystem system;  // never opened
    RegisterClass registers{system};
    UART_Class& channel = *System_Mod::uart_obj().IF_Class.Controller;
    ArrivingBytes port;
    std::size_t arrived = 0;  // of the stream, at the port so far
    Verdict verdict = Verdict::None;

    ReceivePath()
    {
        QObject::connect(&registers, &RegisterClass::updateLogs, [this](const QString&, const QString& text) {
            if (text == QLatin1String("DATA INCOMPLETE"))
                verdict = Verdict::Incomplete;
            else if (text == QLatin1String("CRC Mismatched"))
                verdict = Verdict::Bad_CRC;
            else if (text.startsWith(QLatin1String("RESPONSE: ")))
                verdict = Verdict::Acted;
        });
        end_module_receive_thread();
        if (!second_answer_found_only_where_it_stands())
            fail("the two answers after a stream are not told apart by position");
    }

    // The system module starts its own receive thread, which would take pieces once the port
    // is open; with the port closed it ends at the first piece it is told of. Let it end now, so
    // that this thread alone takes the link's pieces.
    void end_module_receive_thread()
    {
        System_Mod& sys = system.system_module();
        UART_Class::UART_Queues_class()._set_queues_data(UART_Chunk(QByteArray(Frame::SIZE, '\0')));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sys.SYS_MOD_Read_Thread_Running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (sys.SYS_MOD_Read_Thread_Running())
            fail("the system module's receive thread did not end");
        UART_Class::UART_Queues_class()._get_queues_data();
    }
};

ReceivePath& receive_path()
{
    // Never destroyed: the system module's shared parts outlive every object that uses them.
    static ReceivePath& path = *new ReceivePath;
    return path;
}

// One input's run through the path, with what the properties need.
struct Run {
    Run(ReceivePath& p, const Bytes& s, std::uint8_t c) : path(p), stream(s), control(c) {}

    ReceivePath& path;
    const Bytes& stream;
    std::uint8_t control;
    std::size_t matched_to = 0;  // stream offset after the last record handed on
    bool keep = false;           // keep the records handed on, for the check after the answers
    std::vector<FrameBytes> kept;
    AnswerKind last_kind = AnswerKind::None;
    unsigned pieces_since_decode = 0;

    // A record handed on must be the next frame of the stream that it can be.
    void check_from_stream(const FrameBytes& f)
    {
        for (std::size_t p = matched_to; p + Frame::SIZE <= stream.size(); ++p) {
            if (frame_at(stream, p) && std::memcmp(stream.data() + p, f.data(), Frame::SIZE) == 0) {
                matched_to = p + Frame::SIZE;
                return;
            }
        }
        fail("a record handed on that is not the next frame of the stream (made up, twice, out of "
             "order or overlapping)");
    }

    // Each waiting record taken and decoded, as the window's reading worker and GUI thread would.
    void decode_waiting()
    {
        pieces_since_decode = 0;
        System_Mod& sys = path.system.system_module();
        while (sys.SYS_MOD_Is_Data_Available()) {
            const RecordResult taken = sys.SYS_MOD_Data_Read();
            const FP_Record* record = std::get_if<FP_Record>(&taken);
            if (!record)
                fail("a record announced but not handed out");
            const FrameBytes f = frame_of(*record);
            check_from_stream(f);
            if (keep)
                kept.push_back(f);

            path.verdict = Verdict::None;
            path.registers.set_Response_Byte(*record);
            last_kind = path.registers.UpdateRegisterTable();
            const bool crc_right = oracle_crc(f.data(), 8) == ((f[8] << 8) | f[9]);
            if (path.verdict == Verdict::Incomplete || path.verdict == Verdict::None)
                fail("the decoder neither refused nor decoded a record of four fields");
            if (crc_right != (path.verdict == Verdict::Acted))
                fail(crc_right ? "the decoder refused a record whose CRC is right"
                               : "the decoder acted on a record whose CRC is wrong");
        }
    }

    // Pieces the channel queued, through the system module's receive step, one by one.
    void take_pieces(bool all)
    {
        System_Mod& sys = path.system.system_module();
        const unsigned decode_every = (control & 0x80) ? 11 : 1;
        for (;;) {
            ChunkTake taken = UART_Class::UART_Queues_class()._get_queues_data();
            const UART_Chunk* piece = std::get_if<UART_Chunk>(&taken);
            if (!piece)
                break;
            sys.SYS_MOD_Receive_Piece(*piece);
            if (++pieces_since_decode >= decode_every)
                decode_waiting();
        }
        if (all)
            decode_waiting();
    }

    std::size_t burst_size(std::size_t at) const
    {
        static constexpr std::size_t FIXED[13] = {1, 2, 3, 5, 9, 10, 11, 19, 20, 21, 64, 128, 256};
        static constexpr std::size_t VARIED[3] = {16, 64, 256};
        const unsigned pattern = (control >> 1) & 15;
        if (pattern < 13)
            return FIXED[pattern];
        return 1 + stream[at] % VARIED[pattern - 13];
    }

    // Bytes arrive until `end`, in bursts; after each the channel cuts what waits, as on ready-read.
    void arrive_until(std::size_t end)
    {
        static constexpr unsigned TAKE_EVERY[4] = {1, 3, 16, 128};
        const unsigned take_every = TAKE_EVERY[(control >> 5) & 3];
        unsigned bursts = 0;
        while (path.arrived < end) {
            const std::size_t burst = std::min(burst_size(path.arrived), end - path.arrived);
            path.port.arrive(QByteArray(reinterpret_cast<const char*>(stream.data() + path.arrived),
                                        static_cast<qsizetype>(burst)));
            path.arrived += burst;
            path.channel.UART_Receive_Chunks();
            if (++bursts % take_every == 0)
                take_pieces(false);
        }
        take_pieces(true);
    }
};

Bytes& stream_buffer()
{
    static Bytes& s = *new Bytes;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    receive_path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    ReceivePath& path = receive_path();
    const std::uint8_t control = data[0];

    Bytes& stream = stream_buffer();
    stream.assign(data + 1, data + size);
    // Without this nearly every mutation of a frame fails the CRC test, and the decoder behind
    // that test is never reached.
    if (control & 1) {
        for (std::size_t i = 0; i + Frame::SIZE <= stream.size(); ++i)
            if (frame_at(stream, i))
                set_crc(stream.data() + i);
    }
    const std::size_t first_answer_at = stream.size();
    stream.insert(stream.end(), FIRST_ANSWER.begin(), FIRST_ANSWER.end());
    stream.insert(stream.end(), SECOND_ANSWER.begin(), SECOND_ANSWER.end());

    // A new stream, as after an open: what the stream before held back is dropped.
    path.port.clear();
    path.arrived = 0;
    path.channel.UART_Receive_From(path.port);
    Run run{path, stream, control};
    run.arrive_until(first_answer_at);
    run.keep = true;
    run.arrive_until(stream.size());

    // The stream's last bytes may hold back at most nine; they can take in only the first answer.
    const std::vector<FrameBytes>& answers = run.kept;
    if (answers.size() != 2 || answers[1] != SECOND_ANSWER)
        fail("the second of two well-formed answers after a stream was not handed on, or more came");
    if (run.last_kind != AnswerKind::Faults || path.registers.FLZ710_FLT_INF != SECOND_ANSWER[5])
        fail("the second answer after a stream was not decoded");
    if (answers[0] != FIRST_ANSWER) {
        bool began_in_stream = false;
        for (std::size_t p = first_answer_at >= 9 ? first_answer_at - 9 : 0; p < first_answer_at; ++p)
            began_in_stream = began_in_stream || std::memcmp(stream.data() + p, answers[0].data(), Frame::SIZE) == 0;
        if (!began_in_stream)
            fail("the first answer after a stream was lost, and no frame that began before it took it in");
    }
    if (!UART_Class::UART_Queues_class()._get_queues_status_if_empty() ||
        path.system.system_module().SYS_MOD_Is_Data_Available())
        fail("pieces or records left over after the stream");
    return 0;
}
