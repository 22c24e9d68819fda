#pragma once
// The board protocol's single entry point: ports, settings, open/close, one frame per register
// transaction, and a receive thread that turns the link's chunks into queued records.

#include "FLZ7XX_Mod.h"
#include "Frame.h"
#include "FrameObserver.h"
#include "Frame_Protocol_Parser.h"
#include "FrameStreamAligner.h"
#include "IF_Physical.h"
#include "Queues_Class.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

// A record, or a result code in its place: 0 when none waits, -2 when the take failed.
using RecordResult = std::variant<FP_Record, int>;

// What SYS_MOD_Discard_Input dropped: the records waiting, then the received bytes not yet
// made into records, oldest first.
struct DiscardedInput {
    std::vector<FP_Record> records;
    QByteArray bytes;
};

class System_Mod {
public:
    static constexpr int RECORD_QUEUE_BOUND = 10;
    static constexpr const char* ARDUINO_HWID = Serial_Class::ARDUINO_HWID;
    static constexpr const char* MAKER_BOARD_HWID = Serial_Class::MAKER_BOARD_HWID;

    System_Mod();  // prints "Initialize System Mod" and starts the receive thread
    ~System_Mod();
    System_Mod(const System_Mod&) = delete;
    System_Mod& operator=(const System_Mod&) = delete;

    // Makes sure exactly one receive thread runs; the window calls it after every open.
    void Start_SYS_MOD_Read_Thread_Function();
    bool SYS_MOD_Read_Thread_Running() const;

    // Sends one frame [AF FF Command Length Value1 Value2 FF AF CRC]. Throws std::out_of_range
    // (and writes nothing) when an argument is not a byte. False when the port is not open or
    // the write failed.
    bool SYS_MOD_Register(int Command, int Length, int Value1, int Value2);
    // Board LED "Green" or "Yellow"; any other name throws std::invalid_argument.
    bool SYS_MOD_Toggle_LED(const QString& Led, bool b_enable);
    // [port name, baud rate]; the baud rate may be decimal text such as "115200".
    void SYS_MOD_Settings(const QVariantList& Settings_array);
    QVariant SYS_MOD_Get_Settings(const IO_Frame& IO_send_data);
    // The supported boards' ports found since start-up (never removed), then the ports of the
    // simulated boards alive right now.
    QStringList SYS_MOD_COM_Ports();
    // What each supported board found now is, by port name ("simulated FLZ720 board (pid 42)",
    // "Arduino board, USB VID:PID=2341:0043 SER=..."), for the port list to show beside the name.
    static QMap<QString, QString> SYS_MOD_COM_Port_Descriptions();
    // Which of `ports` another program holds now, by port name ("in use by minicom (PID 1234)").
    static QMap<QString, QString> SYS_MOD_COM_Port_Holders(const QStringList& ports);
    bool SYS_MOD_Open();
    bool SYS_MOD_Close();
    // Why the last SYS_MOD_Open failed, told apart from what the system said at the open
    // (describePortOpenError words it); nothing once an open succeeded.
    std::optional<PortOpenError> SYS_MOD_Last_Open_Error();
    // What the port said when it was lost ("Input/output error"); empty before a loss and after
    // the next open.
    QString SYS_MOD_Lost_Cause();
    // Drops everything received that nobody has taken yet: records, chunks, bytes held back
    // while re-aligning. A request sent after it is answered only by what arrives after it.
    DiscardedInput SYS_MOD_Discard_Input();

    bool SYS_MOD_Is_Data_Available();
    RecordResult SYS_MOD_Data_Read();
    // For the window's reading worker: sleeps until a record waits or the timeout passes.
    bool SYS_MOD_Wait_For_Data(std::chrono::milliseconds timeout);
    // The same, and also returns as soon as `stop` is true. To stop a waiting consumer, set
    // `stop`, then call SYS_MOD_Wake_Readers(); the request is never missed.
    bool SYS_MOD_Wait_For_Data(std::chrono::milliseconds timeout, const std::atomic<bool>& stop);
    void SYS_MOD_Wake_Readers();
    RecordFields SYS_MOD_Parse_Data();
    bool SYS_MOD_Disconnected_flg();
    // The last accepted record against the CRC bytes of the most recent chunk.
    bool SYS_MOD_CRC_Matched();
    // A record against the CRC bytes that came in its own frame; false when it carries none.
    static bool SYS_MOD_CRC_Matched(const FP_Record& record);

    // The one observer of every frame sent and record accepted, or none (nullptr). While none is
    // set a frame costs one atomic load; once this returns, a removed observer is not called.
    static void SYS_MOD_Set_Frame_Observer(FrameObserver* observer);
    // When the port last opened (the start of the open, before its settle); nothing while closed.
    static std::optional<std::chrono::steady_clock::time_point> SYS_MOD_Opened_At();

    // Shared parts, one per process.
    static IF_Physical& uart_obj();
    static Frame_Protocol_Parser& FP_Parser();
    static FLZ7XX_Mod& FLZ7XX_MOD();
    static Queues_Class<FP_Record>& SYS_MOD_Queues();

    // The receive thread's work on one piece of the stream (a chunk, or fewer bytes while
    // re-aligning): check, re-align if needed, queue records. A piece that starts a new stream
    // first drops what the old one held back. Public so that the receive path can be driven
    // without a port (tests, fuzzing, benchmarks).
    void SYS_MOD_Handle_Chunk(const UART_Chunk& piece);
    // The receive thread's whole turn on a piece taken from the link: handled as above, then
    // the link told whether to hand over odd bytes. Receive thread, or whoever stands in for it
    // while the link reads from a byte source of its own (UART_Class::UART_Receive_From).
    void SYS_MOD_Receive_Piece(const UART_Chunk& piece);

private:
    void receive_thread();
    void receive_loop();
    void accept_current_chunk();  // with parse_mutex_ held
    void handle_chunk_locked(const UART_Chunk& piece);  // with parse_mutex_ held
    void ask_link_for_odd_bytes(IF_Physical& link);  // receive thread
    void stop_receive_thread();

    static std::mutex& parse_mutex();  // the parser's fields and the last accepted record
    static RecordFields& Parsed_Data();
    static std::uint64_t& input_generation();  // of the link's pieces still wanted; parse_mutex()
    static FrameStreamAligner& aligner();
    // Calls the observer, if one is set, with `call(observer)`.
    template <class Call>
    static void notify_observer(const Call& call);

    std::atomic<bool> SYS_MOD_Read_loop_flg{true};
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> thread_running_{false};
    std::mutex thread_mutex_;
    bool restart_requested_ = false;  // guarded by thread_mutex_
    std::thread SYS_MOD_Read_thread;
    QByteArray SYS_MOD_Read_Data;  // receive thread only
    std::optional<bool> odd_bytes_asked_;  // guarded by parse_mutex(); unknown after an open
};
