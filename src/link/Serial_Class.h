#pragma once
// Wrapper around the process's one serial port: settings, open/close, I/O, the disconnected
// flag and the discovery of supported boards' ports by their USB hardware-id text.

#include "PortOpenError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QSerialPortInfo;

// A port as the platform lists it: device name and hardware-id text
// ("USB VID:PID=2341:0043 SER=..." for USB devices).
struct HardwarePort {
    QString name;
    QString hwid;
    // What the port list shows beside the name: the board's kind and its hardware-id text, or
    // the chip a simulated board plays.
    QString description = {};
};

class Serial_Class {
public:
    // Hardware-id prefixes of the supported controller boards: an Arduino board and the maker's.
    static constexpr const char* ARDUINO_HWID = "USB VID:PID=2341:0043";
    static constexpr const char* MAKER_BOARD_HWID = "USB VID:PID=0D28:0204";

    Serial_Class();
    virtual ~Serial_Class();
    Serial_Class(const Serial_Class&) = delete;
    Serial_Class& operator=(const Serial_Class&) = delete;

    QString _get_serial_port() const;
    void _set_serial_port(const QString& port);
    qint32 _get_serial_baudrate() const;
    void _set_serial_baudrate(qint32 baudrate);
    void _set_serial_baudrate(const QString& decimal_text);  // "115200"
    int _get_serial_bytesize() const;
    void _set_serial_bytesize(int bytesize);
    QString _get_serial_parity() const;  // "N", "E", "O", "M" or "S"
    void _set_serial_parity(const QString& parity);
    double _get_serial_timeout() const;  // seconds
    void _set_serial_timeout(double seconds);
    double _get_serial_stopbits() const;  // 1, 1.5 or 2
    void _set_serial_stopbits(double stopbits);
    bool _get_serial_xonxoff() const;
    void _set_serial_xonxoff(bool on);
    bool _get_serial_rtscts() const;
    void _set_serial_rtscts(bool on);
    bool _get_serial_dsrdtr() const;
    void _set_serial_dsrdtr(bool on);
    double _get_serial_write_timeout() const;
    void _set_serial_write_timeout(double seconds);
    double _get_serial_inter_byte_timeout() const;
    void _set_serial_inter_byte_timeout(double seconds);
    std::optional<bool> _get_serial_exclusive() const;
    void _set_serial_exclusive(std::optional<bool> exclusive);

    bool _get_isConnected() const;
    qint64 _get_in_waiting();
    qint64 _get_out_waiting();
    bool _get_ri();
    bool _get_port_disconnected() const;
    void _set_port_disconnected(bool port_conn_intr_flg);
    QStringList _get_comport_list() const;
    void _set_comport_list(const QString& id_str);

    // Why the last open failed, from what the system said; nothing once an open succeeded.
    std::optional<PortOpenError> _get_last_open_error() const;

    // These throw SerialPortError when the platform refuses.
    void _open();
    void _close();
    void _write(const QByteArray& args);
    QByteArray _read(qint64 size);
    void _writeline(const QList<QByteArray>& args);
    QByteArray _readline(qint64 args);
    void _flush();

    // The program that holds `port` now, by its lock file, when it is one still running other
    // than this process; nothing for a free port.
    static std::optional<PortLockOwner> _get_port_holder(const QString& port);

    // Every supported board found right now, with its hardware-id text: the USB boards (Arduino
    // boards first), then the simulated boards alive now ("FLZ7XX simulated board (pid N)").
    static std::vector<HardwarePort> supported_boards();
    // The terminals of the simulated boards alive now, oldest first. Never part of the port list:
    // a dead simulator's terminal number is soon reused by other programs.
    static QStringList simulated_board_ports();

    // Where discovery gets the platform's port list from; tests substitute a fixed list.
    using PortEnumerator = std::function<std::vector<HardwarePort>()>;
    static void _set_port_enumerator(PortEnumerator enumerator);
    static std::vector<HardwarePort> platform_ports();
    static QString hardware_id_text(const QSerialPortInfo& info);
    // "USB VID:PID=2341:0043 SER=..." from the USB identifiers (upper-case, four digits each) and
    // the serial number, which is left out when empty; "n/a" for a port without USB identifiers.
    static QString hardware_id_text(std::optional<quint16> vendor_id, std::optional<quint16> product_id,
                                    const QString& serial_number);
    // Appends each port whose hardware id starts with id_str and is not listed yet.
    static void append_matching_ports(QStringList& list, const std::vector<HardwarePort>& ports,
                                      const QString& id_str);

protected:
    struct NoStartValues {};
    // For derived channels that apply settings of their own instead of the start values.
    explicit Serial_Class(NoStartValues);
    static void apply_start_values();

private:
    std::atomic<bool> port_conn_intr_flg{false};
    // Channels built on the wrapper apply their own values and leave the port alone at teardown.
    bool owns_start_values = true;
};
