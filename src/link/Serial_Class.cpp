/*
 * Exposes the process's one serial port as per-setting getters and setters plus open, close, read
 * and write calls, each forwarded to SerialPortHost::instance(), so every Serial_Class object
 * shares one port and one set of settings. Setters pass through updateSettings, which validates a
 * copy and applies it to an open port before storing it. A refused value throws SerialPortError
 * and leaves the stored settings unchanged. Port discovery copies the enumerator held in
 * link_state() and runs it outside that lock, then filters the result by hardware-id prefix,
 * adding simulated boards and symbolic links to real ports.
 */
#include "Serial_Class.h"

#include "LinkState.h"
#include "SerialPortHost.h"
#include "SimulatedBoards.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <mutex>

namespace {

SerialPortHost& host() { return SerialPortHost::instance(); }

// Each read copies the whole settings under the host's lock and picks one member, so two separate
// reads may see different settings if another thread changes them in between.
template <typename Member>
auto get(Member PortSettings::*member)
{
    return host().settings().*member;
}

// The value is assigned inside updateSettings' copy, and validation throws before anything is
// stored: set(&PortSettings::bytesize, 9) reaches toQtDataBits(9) and throws "invalid byte size:
// 9".
template <typename Member, typename Value>
void set(Member PortSettings::*member, Value&& value)
{
    host().updateSettings([&](PortSettings& s) { s.*member = std::forward<Value>(value); });
}

}  // namespace

// Resets the shared settings for every object built this way; because the settings live in the
// host, constructing a second object overwrites changes made through the first, and an open port
// is reconfigured at once.
Serial_Class::Serial_Class()
{
    apply_start_values();
    port_conn_intr_flg.store(false);
}

// Leaves the shared settings untouched, and owns_start_values false also skips the reset in the
// destructor.
Serial_Class::Serial_Class(NoStartValues) : owns_start_values(false) {}

Serial_Class::~Serial_Class()
{
    if (!owns_start_values)
        return;
    // The try block keeps a throwing updateSettings, such as an open port refusing the baud rate,
    // inside the destructor, where an escaping exception would end the program.
    try {
        apply_start_values();
    } catch (...) {
        // A refused value at teardown changes nothing worth reporting.
    }
}

// A single updateSettings call, so either all these values are kept or none are.
void Serial_Class::apply_start_values()
{
    // Parity and stop bits are deliberately left as they are.
    host().updateSettings([](PortSettings& s) {
        s.port = QStringLiteral("COM7");
        s.baudrate = 9600;
        s.bytesize = 8;
        s.timeout = 0.0;
        s.xonxoff = false;
        s.rtscts = false;
        s.dsrdtr = false;
        s.write_timeout = 0.0;
        s.inter_byte_timeout = 0.0;
        s.exclusive.reset();
    });
}

QString Serial_Class::_get_serial_port() const { return get(&PortSettings::port); }
void Serial_Class::_set_serial_port(const QString& port) { set(&PortSettings::port, port); }
qint32 Serial_Class::_get_serial_baudrate() const { return get(&PortSettings::baudrate); }
void Serial_Class::_set_serial_baudrate(qint32 baudrate) { set(&PortSettings::baudrate, baudrate); }

void Serial_Class::_set_serial_baudrate(const QString& decimal_text)
{
    // Trims spaces and parses base 10: " 115200 " gives 115200, while "9600.0" fails toInt and
    // throws before any setting changes. A parsed value of zero or less is refused later by
    // updateSettings.
    bool ok = false;
    const qint32 baudrate = decimal_text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw SerialPortError("baud rate is not a whole number: " + decimal_text.toStdString());
    _set_serial_baudrate(baudrate);
}

int Serial_Class::_get_serial_bytesize() const { return get(&PortSettings::bytesize); }
void Serial_Class::_set_serial_bytesize(int bytesize) { set(&PortSettings::bytesize, bytesize); }
QString Serial_Class::_get_serial_parity() const { return get(&PortSettings::parity); }
void Serial_Class::_set_serial_parity(const QString& parity) { set(&PortSettings::parity, parity); }
double Serial_Class::_get_serial_timeout() const { return get(&PortSettings::timeout); }
void Serial_Class::_set_serial_timeout(double seconds) { set(&PortSettings::timeout, seconds); }
double Serial_Class::_get_serial_stopbits() const { return get(&PortSettings::stopbits); }
void Serial_Class::_set_serial_stopbits(double stopbits) { set(&PortSettings::stopbits, stopbits); }
bool Serial_Class::_get_serial_xonxoff() const { return get(&PortSettings::xonxoff); }
void Serial_Class::_set_serial_xonxoff(bool on) { set(&PortSettings::xonxoff, on); }
bool Serial_Class::_get_serial_rtscts() const { return get(&PortSettings::rtscts); }
void Serial_Class::_set_serial_rtscts(bool on) { set(&PortSettings::rtscts, on); }
bool Serial_Class::_get_serial_dsrdtr() const { return get(&PortSettings::dsrdtr); }
void Serial_Class::_set_serial_dsrdtr(bool on) { set(&PortSettings::dsrdtr, on); }
double Serial_Class::_get_serial_write_timeout() const { return get(&PortSettings::write_timeout); }
void Serial_Class::_set_serial_write_timeout(double seconds) { set(&PortSettings::write_timeout, seconds); }
double Serial_Class::_get_serial_inter_byte_timeout() const { return get(&PortSettings::inter_byte_timeout); }
void Serial_Class::_set_serial_inter_byte_timeout(double seconds)
{
    set(&PortSettings::inter_byte_timeout, seconds);
}
std::optional<bool> Serial_Class::_get_serial_exclusive() const { return get(&PortSettings::exclusive); }
void Serial_Class::_set_serial_exclusive(std::optional<bool> exclusive)
{
    set(&PortSettings::exclusive, exclusive);
}

bool Serial_Class::_get_isConnected() const { return host().isOpen(); }
qint64 Serial_Class::_get_in_waiting() { return host().bytesAvailable(); }
qint64 Serial_Class::_get_out_waiting() { return host().bytesToWrite(); }
bool Serial_Class::_get_ri() { return host().ringIndicator(); }
bool Serial_Class::_get_port_disconnected() const { return port_conn_intr_flg.load(); }
void Serial_Class::_set_port_disconnected(bool flag) { port_conn_intr_flg.store(flag); }

QStringList Serial_Class::_get_comport_list() const
{
    LinkState& state = link_state();
    // Returns a copy taken under list_mutex, so the caller can use it while other threads append.
    std::lock_guard<std::mutex> guard(state.list_mutex);
    return state.com_port_list;
}

void Serial_Class::_set_comport_list(const QString& id_str)
{
    // The enumerator is copied under its own lock and called with no lock held, so a slow platform
    // query never blocks _set_port_enumerator or readers of the list. Entries are only appended
    // here, so unplugged ports stay listed.
    LinkState& state = link_state();
    PortEnumerator current;
    {
        std::lock_guard<std::mutex> guard(state.enumerator_mutex);
        current = state.enumerator;
    }
    const std::vector<HardwarePort> ports = current();
    std::lock_guard<std::mutex> guard(state.list_mutex);
    append_matching_ports(state.com_port_list, ports, id_str);
}

void Serial_Class::append_matching_ports(QStringList& list, const std::vector<HardwarePort>& ports,
                                         const QString& id_str)
{
    // Keeps the list free of duplicate names and in first-seen order.
    for (const HardwarePort& port : ports) {
        if (port.hwid.startsWith(id_str) && !list.contains(port.name))
            list.append(port.name);
    }
}

std::vector<HardwarePort> Serial_Class::supported_boards()
{
    // Hardware boards come first, in the order of kinds, then simulated boards. add() drops a name
    // already seen, so a path matching both prefixes, or also live as a simulated port, keeps its
    // first description.
    LinkState& state = link_state();
    PortEnumerator current;
    {
        std::lock_guard<std::mutex> guard(state.enumerator_mutex);
        current = state.enumerator;
    }
    const std::vector<HardwarePort> ports = current();
    std::vector<HardwarePort> boards;
    QStringList names;
    const auto add = [&](const HardwarePort& port) {
        if (names.contains(port.name))
            return;
        names << port.name;
        boards.push_back(port);
    };
    const struct {
        const char* prefix;
        const char* kind;
    } kinds[] = {{ARDUINO_HWID, "Arduino board"}, {MAKER_BOARD_HWID, "FLZ7XX controller board"}};
    for (const auto& kind : kinds) {
        for (const HardwarePort& port : ports) {
            if (port.hwid.startsWith(QLatin1String(kind.prefix)))
                add({port.name, port.hwid, QLatin1String(kind.kind) + QStringLiteral(", ") + port.hwid});
        }
    }
    for (const SimulatedBoards::Port& sim : SimulatedBoards::live_ports())
        add({QString::fromStdString(sim.path), QString::fromStdString(SimulatedBoards::hardware_id_text(sim.pid)),
             QString::fromStdString(SimulatedBoards::description(sim))});
    return boards;
}

QStringList Serial_Class::simulated_board_ports()
{
    QStringList ports;
    for (const SimulatedBoards::Port& sim : SimulatedBoards::live_ports())
        ports << QString::fromStdString(sim.path);
    return ports;
}

void Serial_Class::_set_port_enumerator(PortEnumerator e)
{
    LinkState& state = link_state();
    std::lock_guard<std::mutex> guard(state.enumerator_mutex);
    // A null enumerator restores platform_ports, so this setter never leaves the enumerator empty
    // for the callers above.
    state.enumerator = e ? std::move(e) : PortEnumerator(&Serial_Class::platform_ports);
}

QString Serial_Class::hardware_id_text(const QSerialPortInfo& info)
{
    return hardware_id_text(info.hasVendorIdentifier() ? std::optional<quint16>(info.vendorIdentifier()) : std::nullopt,
                            info.hasProductIdentifier() ? std::optional<quint16>(info.productIdentifier()) : std::nullopt,
                            info.serialNumber());
}

QString Serial_Class::hardware_id_text(std::optional<quint16> vendor_id, std::optional<quint16> product_id,
                                       const QString& serial_number)
{
    // Without both ids the text is "n/a". Otherwise each id is four upper-case hex digits: vendor
    // 0x2a3 and product 0x43 give "USB VID:PID=02A3:0043", with " SER=" and the serial number
    // added when one is known.
    if (!vendor_id || !product_id)
        return QStringLiteral("n/a");
    const auto hex4 = [](quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper(); };
    QString text = QStringLiteral("USB VID:PID=") + hex4(*vendor_id) + QLatin1Char(':') + hex4(*product_id);
    if (!serial_number.isEmpty())
        text += QStringLiteral(" SER=") + serial_number;
    return text;
}

std::vector<HardwarePort> Serial_Class::platform_ports()
{
    std::vector<HardwarePort> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos)
        ports.push_back({info.systemLocation(), hardware_id_text(info)});
    // Symbolic links to a listed port (/dev/serial/by-id/..., udev aliases) carry its hardware id.
    const std::vector<HardwarePort> real = ports;
    for (const QString& folder : {QStringLiteral("/dev"), QStringLiteral("/dev/serial/by-id")}) {
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            if (!entry.isSymLink())
                continue;
            const QString target = entry.canonicalFilePath();
            for (const HardwarePort& port : real) {
                if (port.name == target)
                    ports.push_back({entry.absoluteFilePath(), port.hwid});
            }
        }
    }
    return ports;
}

void Serial_Class::_open() { host().open(); }
std::optional<PortOpenError> Serial_Class::_get_last_open_error() const { return host().lastOpenError(); }

std::optional<PortLockOwner> Serial_Class::_get_port_holder(const QString& port)
{
    // Only another running process holding the port counts; no owner, a stopped owner, or this
    // process itself yields nothing.
    std::optional<PortLockOwner> owner = portLockOwner(port);
    if (!owner || !owner->running || owner->pid == QCoreApplication::applicationPid())
        return std::nullopt;
    return owner;
}
void Serial_Class::_close() { host().close(); }
// The byte count is dropped; a partial or refused write reaches the caller as SerialPortError.
void Serial_Class::_write(const QByteArray& args) { host().write(args); }
QByteArray Serial_Class::_read(qint64 size) { return host().read(size); }

// Each buffer is a separate host write, with no separator added. If one throws, the earlier
// buffers have already gone out and the rest are not sent.
void Serial_Class::_writeline(const QList<QByteArray>& args)
{
    for (const QByteArray& buffer : args)
        host().write(buffer);
}

QByteArray Serial_Class::_readline(qint64 args) { return host().readLine(args); }
void Serial_Class::_flush() { host().flush(); }
