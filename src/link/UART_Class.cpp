#include "UART_Class.h"

#include "LinkState.h"
#include "PeripheralStubs.h"
#include "SerialPortHost.h"

#include <QMetaType>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// The port as a byte source; its receive side runs on the port's own thread.
class PortSource : public UART_Byte_Source {
public:
    bool is_open() override { return SerialPortHost::instance().isOpen(); }
    qint64 bytes_available() override { return SerialPortHost::instance().bytesAvailable(); }
    QByteArray read(qint64 max_size) override { return SerialPortHost::instance().read(max_size); }
    void run_receive(const std::function<void()>& receive) override { SerialPortHost::instance().call(receive); }
};

UART_Byte_Source& port_source()
{
    return link_state().port_source.get([] { return new PortSource; });
}

bool is_text(const QVariant& v) { return v.typeId() == QMetaType::QString; }

int to_int(const QVariant& v)
{
    bool ok = false;
    const int value = v.toInt(&ok);
    if (!ok)
        throw std::invalid_argument("not a whole number: " + v.toString().toStdString());
    return value;
}

double to_double(const QVariant& v)
{
    bool ok = false;
    const double value = v.toDouble(&ok);
    if (!ok)
        throw std::invalid_argument("not a number: " + v.toString().toStdString());
    return value;
}

bool to_bool(const QVariant& v)
{
    if (!v.canConvert<bool>())
        throw std::invalid_argument("not a boolean");
    return v.toBool();
}

}  // namespace

// Class-level parts live in the link's owner until the process ends, so that nothing torn down
// at exit can reach a destroyed queue or wrapper.
Serial_Class& UART_Class::UART_Serial_class() { return link_state().UART_Serial_class.get(); }

Queues_Class<UART_Chunk>& UART_Class::UART_Queues_class() { return link_state().UART_Queues_class; }

const UART_Class::IoCtrlTables& UART_Class::UART_IO_CTRL_Dict()
{
    // Never destroyed: a worker may still ask for the disconnected flag while the process exits.
    return link_state().UART_IO_CTRL_Dict.get([] {
        auto tables = std::make_unique<IoCtrlTables>();
        IoCtrlTables& t = *tables;
        t.SET = {
            {"PORT", [](Serial_Class& s, const QVariant& v) { s._set_serial_port(v.toString()); }},
            {"BAUD",
             [](Serial_Class& s, const QVariant& v) {
                 if (is_text(v))
                     s._set_serial_baudrate(v.toString());
                 else
                     s._set_serial_baudrate(to_int(v));
             }},
            {"BYTESIZE", [](Serial_Class& s, const QVariant& v) { s._set_serial_bytesize(to_int(v)); }},
            {"PARITY", [](Serial_Class& s, const QVariant& v) { s._set_serial_parity(v.toString()); }},
            {"STOPBITS", [](Serial_Class& s, const QVariant& v) { s._set_serial_stopbits(to_double(v)); }},
            {"TIMEOUT", [](Serial_Class& s, const QVariant& v) { s._set_serial_timeout(to_double(v)); }},
            {"XONXOFF", [](Serial_Class& s, const QVariant& v) { s._set_serial_xonxoff(to_bool(v)); }},
            {"RTSCTS", [](Serial_Class& s, const QVariant& v) { s._set_serial_rtscts(to_bool(v)); }},
            {"DSRDTR", [](Serial_Class& s, const QVariant& v) { s._set_serial_dsrdtr(to_bool(v)); }},
            {"WRITE TIMEOUT",
             [](Serial_Class& s, const QVariant& v) { s._set_serial_write_timeout(to_double(v)); }},
            {"INTERBYTE TIMEOUT",
             [](Serial_Class& s, const QVariant& v) { s._set_serial_inter_byte_timeout(to_double(v)); }},
            {"EXCLUSIVE",
             [](Serial_Class& s, const QVariant& v) {
                 s._set_serial_exclusive(v.isNull() ? std::nullopt : std::optional<bool>(to_bool(v)));
             }},
            {"DC_FLAG", [](Serial_Class& s, const QVariant& v) { s._set_port_disconnected(to_bool(v)); }},
            {"COM_PORTS", [](Serial_Class& s, const QVariant& v) { s._set_comport_list(v.toString()); }},
        };
        t.GET = {
            {"PORT", [](Serial_Class& s) { return QVariant(s._get_serial_port()); }},
            {"BAUD", [](Serial_Class& s) { return QVariant(s._get_serial_baudrate()); }},
            {"BYTESIZE", [](Serial_Class& s) { return QVariant(s._get_serial_bytesize()); }},
            {"PARITY", [](Serial_Class& s) { return QVariant(s._get_serial_parity()); }},
            {"STOPBITS", [](Serial_Class& s) { return QVariant(s._get_serial_stopbits()); }},
            {"TIMEOUT", [](Serial_Class& s) { return QVariant(s._get_serial_timeout()); }},
            {"XONXOFF", [](Serial_Class& s) { return QVariant(s._get_serial_xonxoff()); }},
            {"RTSCTS", [](Serial_Class& s) { return QVariant(s._get_serial_rtscts()); }},
            {"DSRDTR", [](Serial_Class& s) { return QVariant(s._get_serial_dsrdtr()); }},
            {"WRITE TIMEOUT", [](Serial_Class& s) { return QVariant(s._get_serial_write_timeout()); }},
            {"INTERBYTE TIMEOUT", [](Serial_Class& s) { return QVariant(s._get_serial_inter_byte_timeout()); }},
            {"EXCLUSIVE",
             [](Serial_Class& s) {
                 const std::optional<bool> exclusive = s._get_serial_exclusive();
                 return exclusive ? QVariant(*exclusive) : QVariant();
             }},
            {"DC_FLAG", [](Serial_Class& s) { return QVariant(s._get_port_disconnected()); }},
            // The USB boards' list as found so far, then the simulated boards alive right now.
            {"COM_PORTS",
             [](Serial_Class& s) {
                 QStringList ports = s._get_comport_list();
                 for (const QString& sim : Serial_Class::simulated_board_ports()) {
                     if (!ports.contains(sim))
                         ports << sim;
                 }
                 return QVariant(ports);
             }},
        };
        return tables.release();
    });
}

void UART_Class::Class_Setup()
{
    // Each class-level wrapper applies the start values once, when it is created; all of them
    // come first, as at program start, so that no later stub resets the port name or speed.
    LinkState& state = link_state();
    std::lock_guard<std::mutex> guard(state.class_setup_mutex);
    if (state.class_setup_done)
        return;
    UART_Serial_class();
    I2C_Class::I2C_Serial_class();
    state.class_setup_done = true;
}

UART_Class::UART_Class() : Serial_Class(NoStartValues{})
{
    Class_Setup();
    apply_channel_settings(UART_Serial_class(), 1000000);
    UART_Queues_class()._set_queues_maxsize(CHUNK_QUEUE_BOUND);
}

void UART_Class::apply_channel_settings(Serial_Class& serial, qint32 baudrate)
{
    // 8N1, no flow control, reads that return at once.
    serial._set_serial_baudrate(baudrate);
    serial._set_serial_bytesize(8);
    serial._set_serial_parity(QStringLiteral("N"));
    serial._set_serial_stopbits(1.0);
    serial._set_serial_timeout(0.0);
    serial._set_serial_xonxoff(false);
    serial._set_serial_rtscts(false);
    serial._set_serial_dsrdtr(false);
    serial._set_serial_write_timeout(0.0);
    serial._set_serial_inter_byte_timeout(0.0);
    serial._set_serial_exclusive(std::nullopt);
}

UART_Class::UART_Class(NoStartValues) : Serial_Class(NoStartValues{}) { Class_Setup(); }

UART_Class::~UART_Class()
{
    UART_Read_loop_flg.store(false);
    const auto forget = [this] {
        LinkState& state = link_state();
        if (state.receiver == this)
            state.receiver = nullptr;
    };
    try {
        SerialPortHost& host = SerialPortHost::instance();
        // Without a port thread the receive side can only have run from a byte source, on the
        // caller's thread.
        if (host.isRunning())
            host.call(forget);
        else
            forget();
    } catch (...) {
        // The port thread is already gone at process exit; nothing can call back into us.
    }
}

void UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds settle) { Set_Open_Settle_Time(settle); }

void UART_Class::Set_Open_Settle_Time(std::chrono::milliseconds settle)
{
    link_state().settle_ms.store(settle.count());
}

std::chrono::milliseconds UART_Class::Open_Settle_Time()
{
    return std::chrono::milliseconds(link_state().settle_ms.load());
}

QVariant UART_Class::UART_IO_Control(const IO_Frame& frame)
{
    if (frame.size() < 2)
        throw std::invalid_argument("IO-control frame needs an operation and a key");
    const QString operation = frame.at(0).toString();
    const QString key = frame.at(1).toString();
    const IoCtrlTables& tables = UART_IO_CTRL_Dict();
    Serial_Class& serial = UART_Serial_class();
    if (operation == QLatin1String("SET")) {
        const auto entry = tables.SET.find(key);
        if (entry == tables.SET.end())
            throw std::invalid_argument("unknown IO-control key: " + key.toStdString());
        if (frame.size() < 3)
            throw std::invalid_argument("SET " + key.toStdString() + " needs a value");
        entry->second(serial, frame.at(2));
        return QVariant(true);
    }
    if (operation == QLatin1String("GET")) {
        const auto entry = tables.GET.find(key);
        if (entry == tables.GET.end())
            throw std::invalid_argument("unknown IO-control key: " + key.toStdString());
        return entry->second(serial);
    }
    throw std::invalid_argument("unknown IO-control operation: " + operation.toStdString());
}

void UART_Class::install_port_handlers()
{
    SerialPortHost& host = SerialPortHost::instance();
    host.call([this, &host] {
        LinkState& state = link_state();
        state.receiver = this;
        state.source.store(&port_source());
        host.setReadyReadHandler([&state] {
            if (state.receiver)
                state.receiver->UART_Receive_Chunks();
        });
        host.setErrorHandler([&state](QSerialPort::SerialPortError, const QString& why) {
            if (state.receiver)
                state.receiver->UART_Port_Lost(why);
        });
    });
}

bool UART_Class::UART_Open()
{
    LinkState& state = link_state();
    Serial_Class& serial = UART_Serial_class();
    serial._set_port_disconnected(false);
    {
        std::lock_guard<std::mutex> guard(state.lost_cause_mutex);
        state.lost_cause.clear();
    }
    if (serial._get_isConnected())
        return false;
    try {
        install_port_handlers();
        serial._open();
    } catch (...) {
        return false;
    }
    // Boards such as the Arduino reset when the port opens and need this long to listen again.
    // A port lost meanwhile ends the wait; the open still succeeded, and the disconnected flag
    // tells the window, as for any later loss.
    {
        std::unique_lock<std::mutex> guard(state.settle_mutex);
        state.settle_cv.wait_for(guard, std::chrono::milliseconds(state.settle_ms.load()),
                                 [&] { return serial._get_port_disconnected(); });
    }
    if (serial._get_isConnected())
        Start_UART_Read_Thread_Function();
    return true;
}

void UART_Class::Start_UART_Read_Thread_Function()
{
    // Bytes that arrived while settling are cut now; later ones as they come. Chunks are
    // counted from here, the start of a new stream.
    try {
        SerialPortHost::instance().call([this] {
            UART_Begin_Stream();
            UART_Receive_Chunks();
        });
    } catch (...) {
    }
}

void UART_Class::UART_Begin_Stream()
{
    LinkState& state = link_state();
    state.stream_starts = true;
    state.odd_bytes.store(false);
    UART_Read_loop_flg.store(true);
}

void UART_Class::UART_Receive_From(UART_Byte_Source& source)
{
    LinkState& state = link_state();
    state.receiver = this;
    state.source.store(&source);
    UART_Begin_Stream();
    UART_Receive_Chunks();
}

void UART_Class::UART_Receive_Chunks()
{
    LinkState& state = link_state();
    UART_Byte_Source* source = state.source.load();
    if (!source)
        return;
    try {
        while (UART_Read_loop_flg.load() && source->is_open()) {
            const qint64 waiting = source->bytes_available();
            qint64 take = 0;
            if (waiting >= CHUNK_SIZE)
                take = CHUNK_SIZE;
            else if (waiting > 0 && state.odd_bytes.load())
                take = waiting;
            if (take == 0)
                return;
            // A piece that finds the queue full is lost: the board must not outrun the console.
            // The next one stored starts the stream anew, so that the consumer drops what it
            // held back instead of joining bytes from both sides of the gap into a frame.
            state.stream_starts =
                state.UART_Queues_class._set_queues_data(
                    UART_Chunk(source->read(take), state.stream_starts, state.input_generation)) !=
                Queues_Class<UART_Chunk>::STORED;
        }
    } catch (...) {
        // The port went away under us; the error handler reports it.
    }
}

void UART_Class::UART_Hand_Over_Odd_Bytes(bool on)
{
    LinkState& state = link_state();
    state.odd_bytes.store(on);
    if (!on)
        return;
    UART_Byte_Source* source = state.source.load();
    if (!source)
        return;
    // Bytes that are already waiting would otherwise stay until more arrive.
    try {
        source->run_receive([&state] {
            if (state.receiver)
                state.receiver->UART_Receive_Chunks();
        });
    } catch (...) {
        // The port thread is gone at exit; nothing is waiting for these bytes any more.
    }
}

void UART_Class::UART_Port_Lost(const QString& why)
{
    LinkState& state = link_state();
    {
        std::lock_guard<std::mutex> guard(state.lost_cause_mutex);
        state.lost_cause = why;
    }
    UART_Read_loop_flg.store(false);
    UART_Serial_class()._set_port_disconnected(true);
    try {
        SerialPortHost::instance().close();
    } catch (...) {
    }
    {
        // Taken so that an open waiting out its settle time cannot miss the news.
        std::lock_guard<std::mutex> guard(state.settle_mutex);
    }
    state.settle_cv.notify_all();
    UART_Wake_Readers();
}

bool UART_Class::UART_Close()
{
    Serial_Class& serial = UART_Serial_class();
    if (!serial._get_isConnected())
        return false;
    try {
        serial._flush();
        // Receiving runs on the port thread, so once the close has run there nothing more is cut.
        UART_Read_loop_flg.store(false);
        serial._close();
    } catch (...) {
        return false;
    }
    return true;
}

void UART_Class::UART_Write(const QByteArray& Data)
{
    if (!UART_Serial_class()._get_isConnected())
        return;
    try {
        UART_Serial_class()._write(Data);
    } catch (...) {
    }
}

bool UART_Class::UART_Writeline(const QByteArray& Data, int /*size*/)
{
    if (!UART_Serial_class()._get_isConnected())
        return false;
    try {
        if (SerialPortHost::instance().write(Data) != Data.size())
            return false;
    } catch (...) {
        return false;
    }
    // Frames leave at least this far apart; the board handles one frame at a time.
    std::this_thread::sleep_for(WRITE_PAUSE);
    return true;
}

ChunkResult UART_Class::UART_Read()
{
    ChunkTake taken = UART_Read_Chunk();
    if (UART_Chunk* chunk = std::get_if<UART_Chunk>(&taken))
        return ChunkResult(std::in_place_index<0>, std::move(chunk->bytes));
    return ChunkResult(std::in_place_index<1>, std::get<int>(taken));
}

ChunkTake UART_Class::UART_Read_Chunk()
{
    try {
        if (!UART_Serial_class()._get_isConnected())
            return ChunkTake(std::in_place_index<1>, 0);
        return UART_Queues_class()._get_queues_data();
    } catch (...) {
        return ChunkTake(std::in_place_index<1>, 0);
    }
}

ChunkResult UART_Class::UART_Readline() { return UART_Read(); }

bool UART_Class::UART_Is_Data_Available() const { return !UART_Queues_class()._get_queues_status_if_empty(); }

void UART_Class::UART_Flush() { UART_Serial_class()._flush(); }

UART_Discarded UART_Class::UART_Discard_Input()
{
    LinkState& state = link_state();
    UART_Discarded dropped;
    UART_Byte_Source* source = state.source.load();
    const auto discard = [&dropped, &state, source] {
        dropped.generation = ++state.input_generation;
        for (;;) {
            ChunkTake taken = UART_Queues_class()._get_queues_data();
            UART_Chunk* chunk = std::get_if<UART_Chunk>(&taken);
            if (!chunk)
                break;
            dropped.bytes += chunk->bytes;
        }
        // Only what the port has handed over: bytes the system still holds could race the
        // port's own read of them, which would then report a lost port.
        if (source && source->is_open())
            dropped.bytes += source->read(source->bytes_available());
        // What comes next starts afresh: no byte before it can complete one of its frames.
        state.stream_starts = true;
    };
    try {
        // On the receive side, so that no piece is cut while the queue is emptied.
        if (source)
            source->run_receive(discard);
        else
            SerialPortHost::instance().call(discard);
    } catch (...) {
        // The port thread is gone at exit; nothing is left to drop.
    }
    return dropped;
}

std::optional<PortOpenError> UART_Class::UART_Last_Open_Error() const
{
    return UART_Serial_class()._get_last_open_error();
}

QString UART_Class::UART_Lost_Cause() const
{
    LinkState& state = link_state();
    std::lock_guard<std::mutex> guard(state.lost_cause_mutex);
    return state.lost_cause;
}

bool UART_Class::UART_Wait_For_Data(std::chrono::milliseconds timeout) const
{
    return UART_Queues_class().wait_for_data(timeout);
}

bool UART_Class::UART_Wait_For_Data(std::chrono::milliseconds timeout, const std::atomic<bool>& stop) const
{
    return UART_Queues_class().wait_for_data(timeout, stop);
}

void UART_Class::UART_Wake_Readers() { UART_Queues_class().wake_waiters(); }
