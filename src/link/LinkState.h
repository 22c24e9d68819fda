#pragma once
// Everything the serial link keeps for the whole process, in one owner: the shared port, the
// UART channel's receive state, its class-level wrapper, queue and IO-control table, discovery,
// and the peripheral stubs' parts.
//
// The owner is made on first use and never destroyed, so that no thread still running while
// the process exits (a port thread, a reader) can meet a destroyed mutex or queue. Parts whose
// making has effects (the port host, the wrappers, which apply start values) are made on first
// use as well, in the order the link asks for them.
//
// Members keep the names they had: the accessor that handed them out (settle_mutex(),
// UART_Serial_class()), else the static's own name, without the `g_` of the former globals
// (settle_ms, routine_added; host, still handed out by SerialPortHost::instance(); Class_Setup's
// once-flag as class_setup_done). Each line says what the member is, which threads touch it and
// what guards it.

#include "Queues_Class.h"
#include "SerialPortHost.h"
#include "Serial_Class.h"
#include "UART_Class.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

// A part made on first use and never destroyed; any thread may ask for it, the first one makes it.
template <typename T>
class LinkPart {
public:
    LinkPart() = default;
    LinkPart(const LinkPart&) = delete;
    LinkPart& operator=(const LinkPart&) = delete;

    T& get()
    {
        return get([] { return new T; });
    }

    // `make` returns the part from new; a throw leaves it unmade for the next caller to retry.
    template <typename Make>
    T& get(Make make)
    {
        if (T* part = part_.load(std::memory_order_acquire))
            return *part;
        std::lock_guard<std::mutex> guard(making_);
        if (!part_.load(std::memory_order_relaxed))
            part_.store(make(), std::memory_order_release);
        return *part_.load(std::memory_order_relaxed);
    }

private:
    std::mutex making_;
    std::atomic<T*> part_{nullptr};
};

struct LinkState {
    // The shared port (SerialPortHost.cpp).
    // The process's one port, SerialPortHost::instance(): its thread owns the QSerialPort, any thread calls it.
    LinkPart<SerialPortHost> host;
    // Guards running_hosts and routine_added.
    std::mutex running_hosts_mutex;
    // Hosts whose port thread runs; touched by whoever starts or stops one; running_hosts_mutex.
    std::set<SerialPortHost*> running_hosts;
    // The application's exit already stops running hosts; running_hosts_mutex.
    bool routine_added = false;

    // Discovery (Serial_Class.cpp).
    // Guards com_port_list.
    std::mutex list_mutex;
    // The USB boards' ports found so far, never forgotten; any thread; list_mutex.
    QStringList com_port_list;
    // Guards enumerator.
    std::mutex enumerator_mutex;
    // Where discovery lists the platform's ports; tests substitute a list; any thread; enumerator_mutex.
    Serial_Class::PortEnumerator enumerator = &Serial_Class::platform_ports;

    // The UART channel's class-level parts (UART_Class.cpp).
    // Held while Class_Setup makes the wrappers; guards class_setup_done.
    std::mutex class_setup_mutex;
    // The wrappers are made, all before any channel applies its settings; class_setup_mutex.
    bool class_setup_done = false;
    // The channel's wrapper of the shared port; any thread; the host guards the settings behind it.
    LinkPart<Serial_Class> UART_Serial_class;
    // Received pieces: stored on the receive side, taken by the consumer; its own mutex.
    Queues_Class<UART_Chunk> UART_Queues_class;
    // The IO-control keys and what they do; read-only once made, any thread.
    LinkPart<const UART_Class::IoCtrlTables> UART_IO_CTRL_Dict;

    // The UART channel's receive state (UART_Class.cpp).
    // Settle time after an open in ms; set by tests and flz7xx-ctl, read by the opening thread; atomic.
    std::atomic<long long> settle_ms{UART_Class::OPEN_SETTLE_TIME.count()};
    // The port as a byte source; holds nothing, any thread.
    LinkPart<UART_Byte_Source> port_source;
    // The channel whose receive side is active; receive side only (the port thread or a source's owner).
    UART_Class* receiver = nullptr;
    // What the receive side reads; written there, also read by the consumer; atomic.
    std::atomic<UART_Byte_Source*> source{nullptr};
    // The next piece queued is the first of a new stream; receive side only.
    bool stream_starts = false;
    // Hand over fewer bytes than a chunk; set by the consumer, read on the receive side; atomic.
    std::atomic<bool> odd_bytes{false};
    // Discards of waiting input so far; receive side only.
    std::uint64_t input_generation = 0;
    // With settle_cv: an open waiting out its settle time, and the port thread reporting a loss.
    std::mutex settle_mutex;
    // Wakes that open when the port is lost meanwhile; settle_mutex.
    std::condition_variable settle_cv;
    // Guards lost_cause.
    std::mutex lost_cause_mutex;
    // What the port said when it was lost; written on the port thread, read by the window; lost_cause_mutex.
    QString lost_cause;

    // Peripheral stubs (PeripheralStubs.cpp, Controller_Class.cpp).
    // Only completes the peripheral tables: the I2C stub's wrapper of the shared port.
    LinkPart<Serial_Class> I2C_Serial_class;
    // Only completes the peripheral tables: the I2C stub's queue, never filled.
    Queues_Class<QByteArray> I2C_Queues_class;
    // What consumers of a kind that never receives sleep on, never filled; its own mutex.
    Queues_Class<QByteArray> never_filled;
};

// The link's one owner, made on first use and never destroyed.
LinkState& link_state();
