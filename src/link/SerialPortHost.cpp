#include "SerialPortHost.h"

#include "LinkState.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <set>

namespace {

// Every port thread must end before the application object goes away: its event loop and
// notifiers belong to the application's event system.
void shutdownHostsAtAppExit()
{
    LinkState& state = link_state();
    std::set<SerialPortHost*> hosts;
    {
        std::lock_guard<std::mutex> guard(state.running_hosts_mutex);
        hosts = state.running_hosts;
    }
    for (SerialPortHost* host : hosts)
        host->shutdown();
}

void track_running_host(SerialPortHost* host, bool running)
{
    LinkState& state = link_state();
    std::lock_guard<std::mutex> guard(state.running_hosts_mutex);
    if (running && !state.routine_added) {
        qAddPostRoutine(shutdownHostsAtAppExit);
        state.routine_added = true;
    }
    if (running)
        state.running_hosts.insert(host);
    else
        state.running_hosts.erase(host);
}

QSerialPort::Parity toQtParity(const QString& parity)
{
    if (parity == QLatin1String("N"))
        return QSerialPort::NoParity;
    if (parity == QLatin1String("E"))
        return QSerialPort::EvenParity;
    if (parity == QLatin1String("O"))
        return QSerialPort::OddParity;
    if (parity == QLatin1String("M"))
        return QSerialPort::MarkParity;
    if (parity == QLatin1String("S"))
        return QSerialPort::SpaceParity;
    throw SerialPortError("invalid parity: " + parity.toStdString());
}

QSerialPort::StopBits toQtStopBits(double stopbits)
{
    if (stopbits == 1.0)
        return QSerialPort::OneStop;
    if (stopbits == 1.5)
        return QSerialPort::OneAndHalfStop;
    if (stopbits == 2.0)
        return QSerialPort::TwoStop;
    throw SerialPortError("invalid stop bits: " + std::to_string(stopbits));
}

QSerialPort::DataBits toQtDataBits(int bytesize)
{
    switch (bytesize) {
    case 5: return QSerialPort::Data5;
    case 6: return QSerialPort::Data6;
    case 7: return QSerialPort::Data7;
    case 8: return QSerialPort::Data8;
    default: throw SerialPortError("invalid byte size: " + std::to_string(bytesize));
    }
}

QSerialPort::FlowControl toQtFlowControl(const PortSettings& s)
{
    if (s.rtscts)
        return QSerialPort::HardwareControl;
    if (s.xonxoff)
        return QSerialPort::SoftwareControl;
    return QSerialPort::NoFlowControl;
}

}  // namespace

// Never destroyed: the port thread is stopped with the application object instead.
SerialPortHost& SerialPortHost::instance() { return link_state().host.get(); }

// The wake-up descriptor is there before any thread that will post to it, and lives until
// shutdown(); the port thread itself starts with the first call.
SerialPortHost::SerialPortHost() : wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SerialPortHost::~SerialPortHost()
{
    shutdown();
}

PortSettings SerialPortHost::settings() const
{
    std::lock_guard<std::mutex> guard(settings_mutex_);
    return settings_;
}

void SerialPortHost::updateSettings(const std::function<void(PortSettings&)>& change)
{
    PortSettings next = settings();
    change(next);
    // Validate even while closed, so that a refused value never becomes the stored one.
    toQtParity(next.parity);
    toQtStopBits(next.stopbits);
    toQtDataBits(next.bytesize);
    if (next.baudrate <= 0)
        throw SerialPortError("invalid baud rate: " + std::to_string(next.baudrate));
    if (!(next.timeout >= 0) || !(next.write_timeout >= 0) || !(next.inter_byte_timeout >= 0))
        throw SerialPortError("invalid timeout");
    if (isOpen())
        call([&] { applySettings(next); });
    std::lock_guard<std::mutex> guard(settings_mutex_);
    settings_ = next;
}

void SerialPortHost::applySettings(const PortSettings& s)
{
    if (!port_ || !port_->isOpen())
        return;
    if (!port_->setBaudRate(s.baudrate) || !port_->setDataBits(toQtDataBits(s.bytesize)) ||
        !port_->setParity(toQtParity(s.parity)) || !port_->setStopBits(toQtStopBits(s.stopbits)) ||
        !port_->setFlowControl(toQtFlowControl(s))) {
        const QString why = port_->errorString();
        port_->clearError();
        throw SerialPortError("setting refused: " + why.toStdString());
    }
}

void SerialPortHost::ensureThread()
{
    std::unique_lock<std::mutex> guard(start_mutex_);
    if (shut_down_)
        throw SerialPortError("serial port thread has been shut down");
    if (started_)
        return;
    if (!QCoreApplication::instance())
        throw SerialPortError("serial port needs a Qt application object");
    if (wake_fd_ < 0)
        throw SerialPortError("no wake-up descriptor for the serial port thread");
    track_running_host(this, true);
    thread_ = std::thread([this] { threadMain(); });
    // threadMain announces itself through started_ once its event loop objects exist.
    started_cv_.wait(guard, [this] { return started_; });
}

bool SerialPortHost::isRunning()
{
    std::lock_guard<std::mutex> guard(start_mutex_);
    return started_ && !shut_down_;
}

void SerialPortHost::threadMain()
{
    QEventLoop loop;
    QSerialPort port;
    const int wake_fd = wake_fd_;  // stays open until this thread has been joined
    QSocketNotifier notifier(wake_fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [this, wake_fd] {
        // One read takes the whole count and resets it: every task posted so far is drained below.
        std::uint64_t count = 0;
        [[maybe_unused]] const auto taken = ::read(wake_fd, &count, sizeof count);
        drainTasks();
    });
    QObject::connect(&port, &QSerialPort::readyRead, &port, [this] {
        if (ready_read_handler_)
            ready_read_handler_();
    });
    QObject::connect(&port, &QSerialPort::errorOccurred, &port,
                     [this](QSerialPort::SerialPortError error) { handlePortError(error); });
    {
        std::lock_guard<std::mutex> guard(start_mutex_);
        port_ = &port;
        loop_ = &loop;
        thread_id_.store(std::this_thread::get_id());
        started_ = true;
    }
    started_cv_.notify_all();
    // Every task, also one posted before this point, runs from inside the loop: its eventfd
    // write stays pending until the notifier sees it. A quit run before exec() would be lost.
    loop.exec();
    setWriteDescriptor(-1);
    if (port.isOpen())
        port.close();
    open_.store(false, std::memory_order_release);
    {
        std::lock_guard<std::mutex> guard(tasks_mutex_);
        stopping_ = true;
    }
    drainTasks();  // tasks posted before the stop still run, so no caller waits forever
    port_ = nullptr;
    loop_ = nullptr;
}

void SerialPortHost::post(std::function<void()> task)
{
    std::lock_guard<std::mutex> guard(tasks_mutex_);
    if (stopping_ || wake_fd_ < 0)
        throw SerialPortError("serial port thread has been shut down");
    tasks_.push_back(std::move(task));
    // Under the lock: shutdown() closes the descriptor under it, so this never writes to a
    // closed descriptor, or to whatever file took its number meanwhile.
    wake_port_thread();
}

void SerialPortHost::wake_port_thread()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
}

void SerialPortHost::drainTasks()
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> guard(tasks_mutex_);
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void SerialPortHost::shutdown()
{
    std::unique_lock<std::mutex> guard(start_mutex_);
    if (shut_down_)
        return;
    shut_down_ = true;
    const bool started = started_;
    guard.unlock();
    if (started && !isPortThread()) {
        {
            std::lock_guard<std::mutex> tasks(tasks_mutex_);
            tasks_.push_back([this] { loop_->quit(); });
            wake_port_thread();
        }
        if (thread_.joinable())
            thread_.join();
    }
    {
        std::lock_guard<std::mutex> tasks(tasks_mutex_);
        stopping_ = true;
        if (wake_fd_ >= 0)
            ::close(wake_fd_);
        wake_fd_ = -1;
    }
    if (started)
        track_running_host(this, false);
}

void SerialPortHost::handlePortError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::UnknownError:
        break;
    default:
        return;  // open failures are reported by open(); timeouts and the like are not losses
    }
    if (!port_->isOpen())
        return;
    const QString why = port_->errorString();
    port_->clearError();
    if (error_handler_)
        error_handler_(error, why);
}

void SerialPortHost::open()
{
    const PortSettings s = settings();
    call([&] {
        if (port_->isOpen())
            throw SerialPortError("port already open");
        port_->setPortName(s.port);
        if (!port_->open(QIODevice::ReadWrite)) {
            const QString why = port_->errorString();
            port_->clearError();
            // Asked at once, while what made the open fail is most likely still so.
            const PortOpenError cause = classifyPortOpenFailure(s.port, why);
            {
                std::lock_guard<std::mutex> guard(open_error_mutex_);
                last_open_error_ = cause;
            }
            throw SerialPortError(describePortOpenError(cause).toStdString());
        }
        try {
            applySettings(s);
        } catch (...) {
            port_->close();
            throw;
        }
        setWriteDescriptor(static_cast<int>(port_->handle()));
        open_.store(true, std::memory_order_release);
        std::lock_guard<std::mutex> guard(open_error_mutex_);
        last_open_error_.reset();
    });
}

std::optional<PortOpenError> SerialPortHost::lastOpenError() const
{
    std::lock_guard<std::mutex> guard(open_error_mutex_);
    return last_open_error_;
}

void SerialPortHost::close()
{
    call([&] {
        open_.store(false, std::memory_order_release);
        // Before the close: a write on another thread either finished or finds no descriptor.
        setWriteDescriptor(-1);
        if (port_->isOpen())
            port_->close();
        port_->clearError();
    });
}

void SerialPortHost::setWriteDescriptor(int fd)
{
    std::lock_guard<std::mutex> guard(write_fd_mutex_);
    write_fd_ = fd;
}

qint64 SerialPortHost::bytesAvailable()
{
    return call([&] { return port_->isOpen() ? port_->bytesAvailable() : qint64(0); });
}

qint64 SerialPortHost::bytesToWrite()
{
    return call([&] { return port_->isOpen() ? port_->bytesToWrite() : qint64(0); });
}

bool SerialPortHost::ringIndicator()
{
    return call([&] {
        if (!port_->isOpen())
            throw SerialPortError("port not open");
        return (port_->pinoutSignals() & QSerialPort::RingIndicatorSignal) != 0;
    });
}

QByteArray SerialPortHost::read(qint64 maxSize)
{
    return call([&] {
        if (!port_->isOpen())
            throw SerialPortError("port not open");
        return port_->read(maxSize);
    });
}

QByteArray SerialPortHost::readLine(qint64 maxSize)
{
    return call([&] {
        if (!port_->isOpen())
            throw SerialPortError("port not open");
        return port_->readLine(maxSize);
    });
}

qint64 SerialPortHost::write(const QByteArray& data)
{
    // A frame nearly always fits the driver's buffer whole, so the calling thread hands it over
    // itself. Marshalled to the port thread, every frame of a poll would wake that thread and
    // then wake the caller again; through QSerialPort's own buffer, it would also switch the
    // port's write notifier on and off. Nothing is ever left in QSerialPort's buffer between
    // writes, so frames cannot overtake each other.
    if (!data.isEmpty()) {
        std::lock_guard<std::mutex> guard(write_fd_mutex_);
        if (write_fd_ >= 0) {
            qint64 written = 0;
            do {
                written = ::write(write_fd_, data.constData(), static_cast<size_t>(data.size()));
            } while (written < 0 && errno == EINTR);
            if (written == data.size())
                return written;
            // A driver that takes no more now (a board that stopped reading) is not a lost port:
            // the write fails and the port stays open. Nothing of the frame is kept for later.
            if (written >= 0 || errno == EAGAIN || errno == EWOULDBLOCK)
                throw SerialPortError("write failed: the port takes no more bytes now");
        }
    }
    // Closed, or the driver refused the frame: the port thread's buffered way finds out which,
    // and reports a lost port through errorOccurred.
    return call([&] {
        if (!port_->isOpen())
            throw SerialPortError("port not open");
        const qint64 accepted = port_->write(data);
        // QSerialPort only buffers; the bytes count as written once flush() handed all of them to
        // the driver. A failure there also reports the lost port through errorOccurred.
        const bool handed_over = accepted == data.size() && port_->flush() && port_->isOpen() &&
                                 port_->bytesToWrite() == 0;
        if (!handed_over) {
            const QString why = port_->errorString();
            // What is left of the frame must not trickle out later, after the caller heard "failed".
            if (port_->isOpen())
                port_->clear(QSerialPort::Output);
            throw SerialPortError("write failed: " + why.toStdString());
        }
        return accepted;
    });
}

void SerialPortHost::flush()
{
    call([&] {
        if (!port_->isOpen())
            throw SerialPortError("port not open");
        port_->flush();
        if (port_->bytesToWrite() > 0)
            port_->waitForBytesWritten(2000);
    });
}

void SerialPortHost::setReadyReadHandler(std::function<void()> handler)
{
    call([&] { ready_read_handler_ = std::move(handler); });
}

void SerialPortHost::setErrorHandler(
    std::function<void(QSerialPort::SerialPortError, const QString&)> handler)
{
    call([&] { error_handler_ = std::move(handler); });
}
