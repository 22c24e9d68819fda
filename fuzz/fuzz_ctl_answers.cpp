// libFuzzer target: flz7xx-ctl's matching of answers to requests. A session sends a sequence of
// register reads and writes to a board that answers through a byte source in place of the port,
// so that the link, the system module and the session's own wait run as with a real port.
//
// Before each request, earlier input (late answers, repeats, foreign frames, pieces of frames,
// stray bytes) waits at the port, in the link's queue, in the system module (records and bytes
// held back) or in the receive thread's hands. When the request goes out, the board sends up to
// seven whole frames: the answer (right, with a failing status or with a broken CRC), repeats of
// it, and frames of other response codes, in any order.
//
// Input, per request: the register (byte 0, bit 7 a write), what waits before it (byte 1: bits
// 0-2 how many items, bits 3-4 where; one byte per item, a second for a frame's value) and what
// the board sends (byte 2: bits 0-2 how many frames; two bytes per frame, kind and value).
//
// The run fails when a request's outcome is not the one its answers decide: the first frame
// after the request with the awaited response code gives the value, or the CRC or refusal
// error; none gives "no answer". Nothing received before the request counts. The board's frames
// are all in the system module before the send returns, so however short the timeout, a session
// that gives "no answer" where an answer waits has failed to take it.

#include "ArrivingBytes.h"
#include "BoardSession.h"
#include "CtlError.h"
#include "FLZ7XXSystem.h"
#include "FrameTrace.h"
#include "RegisterClass.h"
#include "RegisterNames.h"
#include "UART_Class.h"
#include "WireFrames.h"

#include <QByteArray>
#include <QCoreApplication>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "flz7xx-ctl answer property broken: %s\n", what);
    std::abort();
}

// A frame as the board sends it; with `right_crc` false, one bit of its CRC is wrong.
QByteArray frame(int code, int len, int d0, int d1, bool right_crc = true)
{
    QByteArray f = wire_frame({code, len, d0, d1});
    if (!right_crc)
        f[8] = static_cast<char>(f[8] ^ 0x01);
    return f;
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// What decides a request's outcome.
enum class Outcome { Value, Bad_CRC, Refused, No_Answer };

struct Expected {
    Outcome outcome = Outcome::No_Answer;
    int value = 0;
};

struct CtlPath {
    int argc = 1;
    char name[18] = "fuzz_ctl_answers";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    FrameTrace trace;  // traces nothing
    ArrivingBytes port;
    std::vector<QByteArray> board_sends;  // what the board sends at the next request
    std::optional<UART_Chunk> in_hand;    // taken by the receive thread before a request
    SessionOptions options = [this] {
        SessionOptions o;
        o.port = QStringLiteral("fuzz");
        // Short, so that a request without an answer costs little; see the property above.
        o.timeout = std::chrono::milliseconds(1);
        o.send = [this](int, int, int, int) {
            board_answers();
            return true;
        };
        return o;
    }();
    BoardSession session{options, trace};
    System_Mod& sys = session.model().FLZ7XX_System.system_module();
    UART_Class& channel = *System_Mod::uart_obj().IF_Class.Controller;
    std::vector<NamedRegister> registers;

    CtlPath()
    {
        for (const ChipMap& chip : RegisterMaps::chips())
            for (const NamedRegister& reg : RegisterNames::registers_of(chip))
                registers.push_back(reg);
        end_module_receive_thread();
    }

    // The system module's own receive thread would take pieces once the port is open; with the
    // port closed it ends at the first piece it is told of. Let it end now, so that this thread
    // alone takes the link's pieces.
    void end_module_receive_thread()
    {
        UART_Class::UART_Queues_class()._set_queues_data(UART_Chunk(QByteArray(10, '\0')));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sys.SYS_MOD_Read_Thread_Running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (sys.SYS_MOD_Read_Thread_Running())
            fail("the system module's receive thread did not end");
        UART_Class::UART_Queues_class()._get_queues_data();
    }

    // The receive thread's part: every piece the link queued, through the system module.
    void take_pieces()
    {
        for (;;) {
            ChunkTake taken = UART_Class::UART_Queues_class()._get_queues_data();
            const UART_Chunk* piece = std::get_if<UART_Chunk>(&taken);
            if (!piece)
                return;
            sys.SYS_MOD_Receive_Piece(*piece);
        }
    }

    // The request is out: a piece the receive thread held since before it is handled only now,
    // then the board's frames arrive and become records.
    void board_answers()
    {
        if (in_hand) {
            sys.SYS_MOD_Receive_Piece(*in_hand);
            in_hand.reset();
        }
        for (const QByteArray& f : board_sends) {
            port.arrive(f);
            channel.UART_Receive_Chunks();
            take_pieces();
        }
    }

    // Earlier input, left where `where` says when the next request goes out.
    void leave_waiting(const QByteArray& bytes, unsigned where)
    {
        port.arrive(bytes);
        if (where == 0)
            return;  // still at the port
        channel.UART_Receive_Chunks();
        if (where == 1)
            return;  // in the link's queue
        if (where == 2) {
            take_pieces();  // records, and bytes held back while re-aligning
            return;
        }
        ChunkTake taken = UART_Class::UART_Queues_class()._get_queues_data();
        if (UART_Chunk* piece = std::get_if<UART_Chunk>(&taken))
            in_hand = std::move(*piece);
    }

    // Every run starts as after an open, with nothing left from the run before.
    void start_afresh()
    {
        in_hand.reset();
        port.clear();
        while (!UART_Class::UART_Queues_class()._get_queues_status_if_empty())
            UART_Class::UART_Queues_class()._get_queues_data();
        drop_untaken();
        channel.UART_Receive_From(port);
    }

    // Drops what the session left untaken.
    void drop_untaken()
    {
        while (sys.SYS_MOD_Is_Data_Available())
            sys.SYS_MOD_Data_Read();
    }
};

CtlPath& ctl_path()
{
    // Never destroyed: the system module's shared parts outlive every object that uses them.
    static CtlPath& path = *new CtlPath;
    return path;
}

// Earlier input: one item per byte; frames take a second byte for their value.
QByteArray earlier_input(Input& in, unsigned items)
{
    QByteArray bytes;
    for (unsigned i = 0; i < items; ++i) {
        const std::uint8_t item = in.next();
        const int code = item & 0x7F;
        switch (item >> 6) {
        case 0:  // a whole answer of some code: late, repeated or foreign
        case 1:
            bytes += frame(code, 2, 0, in.next());
            break;
        case 2:  // the first bytes of one
            bytes += frame(code, 2, 0, in.next()).left(1 + code % 9);
            break;
        default:  // a stray byte
            bytes += static_cast<char>(item);
            break;
        }
    }
    return bytes;
}

// The board's frames for a request with `awaited`, and the outcome they decide.
Expected board_frames(Input& in, int awaited, std::vector<QByteArray>& sends)
{
    Expected expected;
    bool decided = false;
    const unsigned count = in.next() & 7;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t kind = in.next();
        const int value = in.next();
        Outcome outcome = Outcome::Value;
        switch (kind & 3) {
        case 0:
            sends.push_back(frame(awaited, 2, 0, value));
            break;
        case 1:  // the board refused: a failing status, or a length other than two
            sends.push_back(kind & 4 ? frame(awaited, 2, 1 + (kind >> 3), value) : frame(awaited, 3, 0, value));
            outcome = Outcome::Refused;
            break;
        case 2:
            sends.push_back(frame(awaited, 2, 0, value, false));
            outcome = Outcome::Bad_CRC;
            break;
        default: {  // another response code: a late answer to another request, or a stranger
            int code = kind >> 2;
            if (code == awaited)
                code ^= 0x20;
            sends.push_back(frame(code, 2, 0, value));
            continue;
        }
        }
        if (!decided) {
            expected = {outcome, value};
            decided = true;
        }
    }
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ctl_path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CtlPath& path = ctl_path();
    path.start_afresh();
    Input in(data, size);
    // At most a handful of requests: each without an answer waits out the timeout.
    for (int request = 0; request < 8 && !in.empty(); ++request) {
        const std::uint8_t which = in.next();
        const NamedRegister& reg = path.registers[(which & 0x7F) % path.registers.size()];
        const bool write = which & 0x80;
        const std::uint8_t before = in.next();
        path.leave_waiting(earlier_input(in, before & 7), (before >> 3) & 3);

        const int awaited = reg.command() + 1;
        path.board_sends.clear();
        const Expected expected = board_frames(in, awaited, path.board_sends);

        Outcome outcome = Outcome::Value;
        int value = 0;
        try {
            if (write)
                path.session.write(reg, 0x5A);
            else
                value = path.session.read(reg);
        } catch (const CtlError& error) {
            const QString text = error.message();
            if (error.exit_code() == ExitCode::NO_ANSWER)
                outcome = Outcome::No_Answer;
            else if (text.contains(QLatin1String("CRC")))
                outcome = Outcome::Bad_CRC;
            else if (text.contains(QLatin1String("refused")))
                outcome = Outcome::Refused;
            else
                fail("an error that no answer explains");
        }

        if (outcome != expected.outcome)
            fail("the outcome of a request is not the one the answers after it decide");
        if (outcome == Outcome::Value && !write && value != expected.value)
            fail("a value that is not the one the first answer after the request carried");
    }
    return 0;
}
