#pragma once
// The serial link's working channel: default settings, the IO-control table, open/close in
// order, frame writes with their pause, and the receive side that cuts incoming bytes into
// 10-byte chunks.
//
// Receiving is event driven: the port's owning thread reacts to ready-read and queues every
// complete chunk at once, so no thread polls.

#include "Queues_Class.h"
#include "Serial_Class.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <variant>

// ["SET", key, value] or ["GET", key].
using IO_Frame = QVariantList;
// A 10-byte chunk, or a result code in its place: 0 when none waits (or the port is closed),
// -2 when the take failed.
using ChunkResult = std::variant<QByteArray, int>;

// A piece of the received byte stream as the link queues it: a 10-byte chunk, or fewer bytes
// while the consumer asked for odd bytes (UART_Hand_Over_Odd_Bytes). `stream_start` marks the
// first piece received after an open, and the first stored after pieces were lost to a full
// queue, so that the consumer can drop what it held back from the stream before.
//
// `generation` counts the discards of waiting input (UART_Discard_Input) before the piece was
// cut: a consumer that holds a piece of an older generation knows it was meant to be dropped.
struct UART_Chunk {
    UART_Chunk() = default;
    UART_Chunk(QByteArray chunk, bool starts_stream = false, std::uint64_t input_generation = 0)
        : bytes(std::move(chunk)), stream_start(starts_stream), generation(input_generation)
    {
    }
    QByteArray bytes;
    bool stream_start = false;
    std::uint64_t generation = 0;
};

// What UART_Discard_Input dropped, and the generation of what comes after it.
struct UART_Discarded {
    QByteArray bytes;
    std::uint64_t generation = 0;
};
using ChunkTake = std::variant<UART_Chunk, int>;

// Where the receive side reads the received bytes from: the port, or bytes in memory when the
// receive path is driven without a port (the fuzzer).
class UART_Byte_Source {
public:
    virtual ~UART_Byte_Source() = default;
    virtual bool is_open() = 0;
    virtual qint64 bytes_available() = 0;
    virtual QByteArray read(qint64 max_size) = 0;
    // Runs `receive` where this source may be read: the port's own thread for the port.
    virtual void run_receive(const std::function<void()>& receive) = 0;
};

class UART_Class : public Serial_Class {
public:
    static constexpr int CHUNK_SIZE = 10;
    static constexpr int CHUNK_QUEUE_BOUND = 100;
    static constexpr std::chrono::milliseconds WRITE_PAUSE{10};
    static constexpr std::chrono::milliseconds OPEN_SETTLE_TIME{2000};

    UART_Class();
    ~UART_Class() override;

    // Throws std::invalid_argument for an unknown key or operation, a SET without a value or a
    // value of the wrong kind, and SerialPortError for a value the platform refuses.
    QVariant UART_IO_Control(const IO_Frame& IO_Frame);

    bool UART_Open();
    bool UART_Close();
    void UART_Write(const QByteArray& Data);
    bool UART_Writeline(const QByteArray& Data, int size);
    ChunkResult UART_Read();
    ChunkResult UART_Readline();
    // As UART_Read, with the piece's stream-start mark.
    ChunkTake UART_Read_Chunk();
    // While on, received bytes are handed over as they come, also fewer than a chunk, and those
    // already waiting go at once: a consumer that lost the frame boundaries needs every byte of
    // an answer as soon as it has arrived. Every open starts with it off.
    void UART_Hand_Over_Odd_Bytes(bool on);
    bool UART_Is_Data_Available() const;
    void UART_Flush();
    // Drops every received byte nobody has taken yet: the queued chunks and what the port holds.
    // Pieces cut before the drop carry an older generation than the one returned.
    UART_Discarded UART_Discard_Input();
    // Why the last open failed, from what the system said at the open.
    std::optional<PortOpenError> UART_Last_Open_Error() const;
    // What the port said when it was lost ("Input/output error"); empty until a loss, and
    // again after the next open.
    QString UART_Lost_Cause() const;

    // For consumers of the chunk queue: sleep until a chunk waits, the timeout passes or
    // UART_Wake_Readers() is called. True when a chunk waits.
    bool UART_Wait_For_Data(std::chrono::milliseconds timeout) const;
    // The same, and also returns once `stop` is true; set it, then call UART_Wake_Readers().
    bool UART_Wait_For_Data(std::chrono::milliseconds timeout, const std::atomic<bool>& stop) const;
    void UART_Wake_Readers();

    bool UART_Is_Receiving() const { return UART_Read_loop_flg.load(); }

    // Receives from `source` in place of the port, from a new stream on as after an open, until
    // the next open; the same cutting and hand-over run on its bytes. For driving the receive
    // side without a port; the caller must not have the port open.
    void UART_Receive_From(UART_Byte_Source& source);
    // Cuts what waits in the source into pieces and queues them: the port's ready-read, and what
    // another source's owner calls when bytes have arrived. On the receive side only.
    void UART_Receive_Chunks();

    // Creates the class-level parts of the channel and of its stubs, once per process.
    static void Class_Setup();
    static Serial_Class& UART_Serial_class();
    static Queues_Class<UART_Chunk>& UART_Queues_class();

    struct IoCtrlTables {
        std::map<QString, std::function<void(Serial_Class&, const QVariant&)>> SET;
        std::map<QString, std::function<QVariant(Serial_Class&)>> GET;
    };
    static const IoCtrlTables& UART_IO_CTRL_Dict();

    // Shortens the settle time after opening. Only tests and benchmarks call this; the console
    // always waits the full OPEN_SETTLE_TIME, which boards that reset on open need.
    static void Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds settle);
    // The settle time for the command-line tool, which a user may shorten for a board that does
    // not reset when its port opens.
    static void Set_Open_Settle_Time(std::chrono::milliseconds settle);
    static std::chrono::milliseconds Open_Settle_Time();

protected:
    // For the stubs that derive from the channel but apply none of its settings.
    explicit UART_Class(NoStartValues);
    // The channel's line settings at the given speed, applied through `serial`.
    static void apply_channel_settings(Serial_Class& serial, qint32 baudrate);

private:
    void Start_UART_Read_Thread_Function();
    void UART_Begin_Stream();  // receive side
    void UART_Port_Lost(const QString& why);  // port thread
    void install_port_handlers();

    std::atomic<bool> UART_Read_loop_flg{false};
};
