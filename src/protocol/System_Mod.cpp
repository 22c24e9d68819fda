#include "System_Mod.h"

#include "Serial_Class.h"
#include "UART_Class.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {
// How long the receive thread sleeps at most before it looks at its flags again; a new chunk,
// a stop request or a lost port wakes it at once, so this only bounds a wake-up that never came.
// Every wake-up of an idle console costs, so it is not short.
constexpr std::chrono::milliseconds RECEIVE_WAIT{2000};

// The frame observer: a flag read without a lock on every frame, and the observer itself called
// under a mutex, so that removing it waits for a call in progress.
struct ObserverSlot {
    std::atomic<bool> set{false};
    std::mutex mutex;
    FrameObserver* observer = nullptr;
};

ObserverSlot& observer_slot()
{
    static ObserverSlot& slot = *new ObserverSlot;
    return slot;
}

// Steady-clock ticks at the start of the last open; 0 while the port is closed.
std::atomic<std::chrono::steady_clock::rep>& opened_at_ticks()
{
    static std::atomic<std::chrono::steady_clock::rep>& ticks = *new std::atomic<std::chrono::steady_clock::rep>(0);
    return ticks;
}

void console_line(const char* text)
{
    std::puts(text);
    std::fflush(stdout);
}
}  // namespace

// The shared parts live until the process ends: a system module destroyed at exit still
// reaches them while it stops its receive thread.
IF_Physical& System_Mod::uart_obj()
{
    static IF_Physical& facade = *new IF_Physical(DEV_PERIPH_UART);
    return facade;
}

Frame_Protocol_Parser& System_Mod::FP_Parser()
{
    static Frame_Protocol_Parser& parser = *new Frame_Protocol_Parser;
    return parser;
}

FLZ7XX_Mod& System_Mod::FLZ7XX_MOD()
{
    static FLZ7XX_Mod& builder = *new FLZ7XX_Mod;
    return builder;
}

Queues_Class<FP_Record>& System_Mod::SYS_MOD_Queues()
{
    static Queues_Class<FP_Record>& queue = *new Queues_Class<FP_Record>;
    return queue;
}

std::mutex& System_Mod::parse_mutex()
{
    static std::mutex& m = *new std::mutex;
    return m;
}

RecordFields& System_Mod::Parsed_Data()
{
    static RecordFields& last = *new RecordFields{0, 0, 0, 0};
    return last;
}

std::uint64_t& System_Mod::input_generation()
{
    static std::uint64_t& generation = *new std::uint64_t(0);
    return generation;
}

FrameStreamAligner& System_Mod::aligner()
{
    static FrameStreamAligner& a = *new FrameStreamAligner;
    return a;
}

System_Mod::System_Mod()
{
    // The shared parts come first, in the order the board protocol is layered.
    uart_obj();
    FP_Parser();
    FLZ7XX_MOD();
    SYS_MOD_Queues();
    console_line("Initialize System Mod");
    Start_SYS_MOD_Read_Thread_Function();
    SYS_MOD_Read_loop_flg.store(true);
    SYS_MOD_Queues()._set_queues_maxsize(RECORD_QUEUE_BOUND);
}

System_Mod::~System_Mod() { stop_receive_thread(); }

void System_Mod::stop_receive_thread()
{
    std::thread finishing;
    {
        std::lock_guard<std::mutex> guard(thread_mutex_);
        stop_requested_.store(true);
        finishing = std::move(SYS_MOD_Read_thread);
    }
    uart_obj().IF_Wake_Readers();
    if (finishing.joinable())
        finishing.join();
}

void System_Mod::Start_SYS_MOD_Read_Thread_Function()
{
    std::lock_guard<std::mutex> guard(thread_mutex_);
    SYS_MOD_Read_loop_flg.store(true);
    // A running thread stays, so that one thread consumes chunks; if it is just about to end,
    // it is told to go on instead.
    if (thread_running_.load()) {
        restart_requested_ = true;
        return;
    }
    if (SYS_MOD_Read_thread.joinable())
        SYS_MOD_Read_thread.join();  // it has ended: it cleared thread_running_ last
    stop_requested_.store(false);
    restart_requested_ = false;
    thread_running_.store(true);
    SYS_MOD_Read_thread = std::thread([this] { receive_thread(); });
}

bool System_Mod::SYS_MOD_Read_Thread_Running() const { return thread_running_.load(); }

void System_Mod::receive_thread()
{
    for (;;) {
        receive_loop();
        std::lock_guard<std::mutex> guard(thread_mutex_);
        if (restart_requested_ && !stop_requested_.load()) {
            restart_requested_ = false;
            continue;
        }
        thread_running_.store(false);
        return;
    }
}

void System_Mod::receive_loop()
{
    try {
        IF_Physical& link = uart_obj();
        while (SYS_MOD_Read_loop_flg.load() && !stop_requested_.load()) {
            if (!link.IF_Is_Data_Available()) {
                if (!link.IF_Wait_For_Data(RECEIVE_WAIT, stop_requested_) && SYS_MOD_Disconnected_flg()) {
                    // The link wakes this thread when the port is lost; whoever waits for records
                    // hears of it at once too, rather than at the end of its own wait.
                    SYS_MOD_Wake_Readers();
                }
                continue;
            }
            {
                // Taken and handled under one lock: a discard never finds a piece in this
                // thread's hands, so what it drops is everything that came before it.
                std::lock_guard<std::mutex> guard(parse_mutex());
                ChunkTake taken = link.IF_Read_Chunk();
                // A chunk announced but not handed out: the port closed meanwhile. The chunks
                // stay with the link, and the next open starts a new thread that takes them.
                UART_Chunk* chunk = std::get_if<UART_Chunk>(&taken);
                if (!chunk)
                    return;
                SYS_MOD_Read_Data = chunk->bytes;
                handle_chunk_locked(*chunk);
            }
            ask_link_for_odd_bytes(link);
        }
    } catch (...) {
        // Ends quietly; the next open starts a new thread.
    }
}

void System_Mod::SYS_MOD_Receive_Piece(const UART_Chunk& piece)
{
    SYS_MOD_Read_Data = piece.bytes;
    SYS_MOD_Handle_Chunk(piece);
    ask_link_for_odd_bytes(uart_obj());
}

void System_Mod::ask_link_for_odd_bytes(IF_Physical& link)
{
    bool want = false;
    {
        std::lock_guard<std::mutex> guard(parse_mutex());
        want = !aligner().aligned();
        if (odd_bytes_asked_ == want)
            return;
        odd_bytes_asked_ = want;
    }
    // Re-aligning: the rest of a frame must come up as soon as it arrives, not with the next one.
    link.IF_Hand_Over_Odd_Bytes(want);
}

void System_Mod::SYS_MOD_Handle_Chunk(const UART_Chunk& piece)
{
    std::lock_guard<std::mutex> guard(parse_mutex());
    handle_chunk_locked(piece);
}

void System_Mod::handle_chunk_locked(const UART_Chunk& piece)
{
    const QByteArray& chunk = piece.bytes;
    // Cut before a discard, taken off the queue just before it emptied: dropped with the rest.
    if (piece.generation < input_generation())
        return;
    FrameStreamAligner& align = aligner();
    if (piece.stream_start) {
        // Bytes held back from the stream before the open can never complete a frame of this one.
        align.reset();
        odd_bytes_asked_.reset();  // every open starts the link without odd bytes
    }
    std::vector<QByteArray> frames;
    if (align.aligned() && chunk.size() == Frame::SIZE) {
        FP_Parser().FP_Set_Elements(chunk);
        if (FP_Parser().FP_Check_Format()) {
            accept_current_chunk();
            return;
        }
        // A byte was lost or gained somewhere: find the frames again in the byte stream.
        frames = align.push(chunk);
    } else {
        // Re-aligning, or fewer bytes than a frame handed over while re-aligning.
        frames = align.append(chunk);
    }
    for (const QByteArray& frame : frames) {
        FP_Parser().FP_Set_Elements(frame);
        if (FP_Parser().FP_Check_Format())
            accept_current_chunk();
    }
}

template <class Call>
void System_Mod::notify_observer(const Call& call)
{
    ObserverSlot& slot = observer_slot();
    if (!slot.set.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(slot.mutex);
    if (slot.observer)
        call(*slot.observer);
}

void System_Mod::SYS_MOD_Set_Frame_Observer(FrameObserver* observer)
{
    ObserverSlot& slot = observer_slot();
    std::lock_guard<std::mutex> guard(slot.mutex);
    slot.observer = observer;
    slot.set.store(observer != nullptr, std::memory_order_release);
}

std::optional<std::chrono::steady_clock::time_point> System_Mod::SYS_MOD_Opened_At()
{
    const auto ticks = opened_at_ticks().load();
    if (ticks == 0)
        return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks));
}

void System_Mod::accept_current_chunk()
{
    FP_Record record = FP_Parser().FP_Get_Record();
    Parsed_Data() = record.fields;
    notify_observer([&](FrameObserver& o) { o.frame_received(record, std::chrono::steady_clock::now()); });
    // A record that finds ten waiting is dropped: the window drains the queue every turn.
    SYS_MOD_Queues()._set_queues_data(std::move(record));
}

bool System_Mod::SYS_MOD_Register(int Command, int Length, int Value1, int Value2)
{
    const RecordFields fields{Command, Length, Value1, Value2};
    for (int v : fields) {
        if (v < 0 || v > 255)
            throw std::out_of_range("frame value outside 0..255: " + std::to_string(v));
    }
    FLZ7XX_Mod& builder = FLZ7XX_MOD();
    builder.FLZ7XX_Set_FP_Formatted_Values(
        fields, Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(fields)));
    const QByteArray bytes = builder.FLZ7XX_Get_Frame_Bytes();
    // The link pauses after the write, and the answer may come meanwhile: the frame is
    // announced before it leaves.
    notify_observer([&](FrameObserver& o) { o.frame_sending(bytes, std::chrono::steady_clock::now()); });
    const bool written = uart_obj().IF_Writeline(bytes, static_cast<int>(bytes.size()));
    notify_observer([&](FrameObserver& o) { o.frame_sent(written); });
    return written;
}

bool System_Mod::SYS_MOD_Toggle_LED(const QString& Led, bool b_enable)
{
    int led = 0;
    if (Led == QLatin1String("Green"))
        led = 1;
    else if (Led == QLatin1String("Yellow"))
        led = 2;
    else
        throw std::invalid_argument("no board LED named " + Led.toStdString());
    return SYS_MOD_Register(1, 2, led, b_enable ? 1 : 0);
}

void System_Mod::SYS_MOD_Settings(const QVariantList& Settings_array)
{
    if (Settings_array.size() < 2)
        return;
    IF_Physical& link = uart_obj();
    link.IF_Update_Device_Settings({QStringLiteral("SET"), QStringLiteral("PORT"), Settings_array.at(0)});
    link.IF_Update_Device_Settings({QStringLiteral("SET"), QStringLiteral("BAUD"), Settings_array.at(1)});
}

QVariant System_Mod::SYS_MOD_Get_Settings(const IO_Frame& IO_send_data)
{
    return uart_obj().IF_Update_Device_Settings(IO_send_data);
}

QStringList System_Mod::SYS_MOD_COM_Ports()
{
    IF_Physical& link = uart_obj();
    link.IF_Update_Device_Settings({QStringLiteral("SET"), QStringLiteral("COM_PORTS"), QString::fromLatin1(ARDUINO_HWID)});
    link.IF_Update_Device_Settings(
        {QStringLiteral("SET"), QStringLiteral("COM_PORTS"), QString::fromLatin1(MAKER_BOARD_HWID)});
    return link.IF_Update_Device_Settings({QStringLiteral("GET"), QStringLiteral("COM_PORTS")}).toStringList();
}

QMap<QString, QString> System_Mod::SYS_MOD_COM_Port_Descriptions()
{
    QMap<QString, QString> descriptions;
    for (const HardwarePort& port : Serial_Class::supported_boards())
        descriptions.insert(port.name, port.description);
    return descriptions;
}

QMap<QString, QString> System_Mod::SYS_MOD_COM_Port_Holders(const QStringList& ports)
{
    QMap<QString, QString> holders;
    for (const QString& port : ports) {
        if (const std::optional<PortLockOwner> holder = Serial_Class::_get_port_holder(port))
            holders.insert(port, describePortHolder(*holder));
    }
    return holders;
}

// The link marks the first piece of the new stream; the receive thread starts afresh there.
bool System_Mod::SYS_MOD_Open()
{
    const auto at = std::chrono::steady_clock::now();
    const bool opened = uart_obj().IF_Open();
    if (opened) {
        opened_at_ticks().store(at.time_since_epoch().count());
        const QString port = SYS_MOD_Get_Settings({QStringLiteral("GET"), QStringLiteral("PORT")}).toString();
        const std::chrono::milliseconds settle = UART_Class::Open_Settle_Time();
        notify_observer([&](FrameObserver& o) { o.port_opened(port, at, settle); });
    }
    return opened;
}

bool System_Mod::SYS_MOD_Close()
{
    opened_at_ticks().store(0);
    return uart_obj().IF_Close();
}

std::optional<PortOpenError> System_Mod::SYS_MOD_Last_Open_Error() { return uart_obj().IF_Last_Open_Error(); }

QString System_Mod::SYS_MOD_Lost_Cause() { return uart_obj().IF_Lost_Cause(); }

DiscardedInput System_Mod::SYS_MOD_Discard_Input()
{
    DiscardedInput dropped;
    // Held throughout, so that the receive thread handles no piece between the link's drop and
    // the new generation: a piece it holds now is judged by the generation it was cut in.
    std::lock_guard<std::mutex> guard(parse_mutex());
    const UART_Discarded link = uart_obj().IF_Discard_Input();
    input_generation() = link.generation;
    dropped.bytes = aligner().held() + link.bytes;
    aligner().reset();
    for (;;) {
        RecordResult taken = SYS_MOD_Queues()._get_queues_data();
        FP_Record* record = std::get_if<FP_Record>(&taken);
        if (!record)
            break;
        dropped.records.push_back(std::move(*record));
    }
    return dropped;
}

bool System_Mod::SYS_MOD_Is_Data_Available()
{
    const Queues_Class<FP_Record>& queue = SYS_MOD_Queues();
    return !queue._get_queues_status_if_empty() && queue._get_queues_size() > 0;
}

RecordResult System_Mod::SYS_MOD_Data_Read() { return SYS_MOD_Queues()._get_queues_data(); }

bool System_Mod::SYS_MOD_Wait_For_Data(std::chrono::milliseconds timeout)
{
    return SYS_MOD_Queues().wait_for_data(timeout);
}

bool System_Mod::SYS_MOD_Wait_For_Data(std::chrono::milliseconds timeout, const std::atomic<bool>& stop)
{
    return SYS_MOD_Queues().wait_for_data(timeout, stop);
}

void System_Mod::SYS_MOD_Wake_Readers() { SYS_MOD_Queues().wake_waiters(); }

RecordFields System_Mod::SYS_MOD_Parse_Data()
{
    std::lock_guard<std::mutex> guard(parse_mutex());
    return Parsed_Data();
}

bool System_Mod::SYS_MOD_Disconnected_flg()
{
    return uart_obj().IF_Update_Device_Settings({QStringLiteral("GET"), QStringLiteral("DC_FLAG")}).toBool();
}

bool System_Mod::SYS_MOD_CRC_Matched()
{
    std::lock_guard<std::mutex> guard(parse_mutex());
    const CrcPair expected =
        Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(Parsed_Data()));
    return expected[0] == FP_Parser().get_fp_crc1() && expected[1] == FP_Parser().get_fp_crc2();
}

bool System_Mod::SYS_MOD_CRC_Matched(const FP_Record& record)
{
    if (!record.crc || record.fields.size() != 4)
        return false;
    return Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(record.fields)) ==
           *record.crc;
}
