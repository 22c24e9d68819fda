#pragma once
// The one serial port of the process, owned by one thread of its own.
//
// QSerialPort may only be touched from the thread it lives on. Every other thread reaches it
// through call(), which runs a function on the port thread and waits for it. Cross-thread
// hand-over uses a std::mutex-guarded queue and an eventfd wake-up, so that the happens-before
// relations are visible to ThreadSanitizer and no Qt event crosses threads.
//
// One exception keeps a polling console cheap: write() hands a frame to the open port's
// descriptor on the calling thread, under a lock that the port thread holds while it opens and
// closes the port, so the descriptor can never be closed or reused under the write. QSerialPort
// itself is still touched by its own thread only: when the driver refuses a frame with an error,
// the write is retried there, where a lost port is reported through errorOccurred.

#include "PortOpenError.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>

class QEventLoop;

// Settings of the shared port, in the units the link speaks: seconds, bits, "N"/"E"/"O"/"M"/"S".
struct PortSettings {
    QString port = QStringLiteral("COM7");
    qint32 baudrate = 9600;
    int bytesize = 8;
    QString parity = QStringLiteral("N");
    double timeout = 0.0;
    double stopbits = 1.0;
    bool xonxoff = false;
    bool rtscts = false;
    bool dsrdtr = false;
    double write_timeout = 0.0;
    double inter_byte_timeout = 0.0;
    std::optional<bool> exclusive;  // not set: the platform's default
};

// A port operation the platform refused (missing device, busy port, refused setting).
class SerialPortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SerialPortHost {
public:
    // The process's one serial port.
    static SerialPortHost& instance();
    // A port thread of its own; the link always uses instance().
    SerialPortHost();
    SerialPortHost(const SerialPortHost&) = delete;
    SerialPortHost& operator=(const SerialPortHost&) = delete;

    // Settings: read and written from any thread; applied to the open port at once.
    PortSettings settings() const;
    // Runs `change` on a copy of the settings and keeps it only when the open port accepts it.
    void updateSettings(const std::function<void(PortSettings&)>& change);

    bool isOpen() const { return open_.load(std::memory_order_acquire); }
    // True while the port thread exists and accepts calls.
    bool isRunning();

    // These throw SerialPortError when the platform refuses.
    // A failed open keeps why it failed, told apart from what the system says (lastOpenError).
    void open();
    void close();
    qint64 bytesAvailable();
    qint64 bytesToWrite();
    bool ringIndicator();
    QByteArray read(qint64 maxSize);
    QByteArray readLine(qint64 maxSize);
    qint64 write(const QByteArray& data);
    void flush();

    // Why the last open failed; nothing after a successful open or before any.
    std::optional<PortOpenError> lastOpenError() const;

    // Called on the port thread whenever received bytes are waiting.
    void setReadyReadHandler(std::function<void()> handler);
    // Called on the port thread when the open port reports a failure (device gone, I/O error).
    void setErrorHandler(std::function<void(QSerialPort::SerialPortError, const QString&)> handler);

    bool isPortThread() const { return std::this_thread::get_id() == thread_id_.load(); }

    // Runs fn on the port thread and returns its result; exceptions travel back to the caller.
    template <typename F>
    auto call(F&& fn) -> std::invoke_result_t<F&>;

    // Stops the port thread (closing the port); later port operations throw.
    void shutdown();

    ~SerialPortHost();

private:
    void ensureThread();
    void post(std::function<void()> task);
    void wake_port_thread();  // with tasks_mutex_ held
    void threadMain();
    void drainTasks();
    void applySettings(const PortSettings& s);  // port thread only
    void handlePortError(QSerialPort::SerialPortError error);  // port thread only

    mutable std::mutex settings_mutex_;
    PortSettings settings_;

    std::mutex tasks_mutex_;
    std::deque<std::function<void()>> tasks_;
    int wake_fd_ = -1;       // created with the host, closed by shutdown(); guarded by tasks_mutex_
    bool stopping_ = false;  // guarded by tasks_mutex_

    std::mutex start_mutex_;
    std::thread thread_;
    std::atomic<std::thread::id> thread_id_{};
    std::condition_variable started_cv_;
    bool started_ = false;
    bool shut_down_ = false;

    // Port-thread objects.
    QSerialPort* port_ = nullptr;
    QEventLoop* loop_ = nullptr;
    std::function<void()> ready_read_handler_;
    std::function<void(QSerialPort::SerialPortError, const QString&)> error_handler_;

    std::atomic<bool> open_{false};

    mutable std::mutex open_error_mutex_;
    std::optional<PortOpenError> last_open_error_;  // guarded by open_error_mutex_

    // The open port's descriptor for writes from any thread; -1 while closed. The port thread
    // sets it after an open and clears it before a close, both under the mutex.
    std::mutex write_fd_mutex_;
    int write_fd_ = -1;
    void setWriteDescriptor(int fd);
};

template <typename F>
auto SerialPortHost::call(F&& fn) -> std::invoke_result_t<F&>
{
    using R = std::invoke_result_t<F&>;
    if (isPortThread())
        return fn();
    ensureThread();

    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<R>, char, std::optional<R>> value;
    };
    auto shared = std::make_shared<Shared>();
    // The task holds its own copy of the callable, made here before the post: the port thread
    // then reads memory this thread wrote before taking the queue's lock, never this thread's
    // stack, which the race checker cannot always follow across the hand-over.
    post([shared, fn = std::decay_t<F>(std::forward<F>(fn))]() mutable {
        std::exception_ptr error;
        try {
            if constexpr (std::is_void_v<R>)
                fn();
            else
                shared->value.emplace(fn());
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> guard(shared->m);
        shared->error = error;
        shared->done = true;
        shared->cv.notify_all();
    });
    std::unique_lock<std::mutex> guard(shared->m);
    shared->cv.wait(guard, [&] { return shared->done; });
    if (shared->error)
        std::rethrow_exception(shared->error);
    if constexpr (!std::is_void_v<R>)
        return std::move(*shared->value);
}
