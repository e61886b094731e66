#include "core/serial/QtComPort.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMetaObject>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/file.h>
#endif

namespace olmar {

namespace {

// The system error number reported with a failure. Qt keeps only its own error kind, so
// the number is the errno seen when Qt reported the failure, as long as it fits that
// kind. Otherwise the errno is left over from an earlier call (Qt reports a refused lock
// file without one, and the end of file of a hung-up device as a read error with a stale
// errno), and the number is the one that names the kind.
int systemErrorNumber(QSerialPort::SerialPortError error, int seenErrno)
{
    auto oneOf = [seenErrno](std::initializer_list<int> numbers, int fallback) {
        for (int n : numbers)
            if (n == seenErrno)
                return n;
        return fallback;
    };
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return oneOf({ENOENT, ENODEV, ENXIO}, ENOENT);
    case QSerialPort::PermissionError:
        // Also a lock file held by another program: the device is busy.
        return oneOf({EACCES, EPERM, EBUSY}, EBUSY);
    case QSerialPort::OpenError:
        return EBUSY;
    case QSerialPort::UnsupportedOperationError:
        return oneOf({EINVAL, ENOTTY}, EINVAL);
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        return oneOf({EIO, EBADF, ENXIO, ENODEV, EPIPE, ENOSPC, EINVAL}, EIO);
    default:
        return seenErrno > 0 && seenErrno != EINTR && seenErrno != EAGAIN ? seenErrno : EIO;
    }
}

} // namespace

QtComPort::QtComPort() : serial_(std::make_unique<QSerialPort>())
{
    QObject::connect(serial_.get(), &QSerialPort::errorOccurred, serial_.get(),
                     [this](QSerialPort::SerialPortError error) { onError(error); });
    // Qt reads whatever the device has into its buffer whenever the event loop runs, or a
    // read polls, and then reports it here: the one place where that buffer is bounded.
    QObject::connect(serial_.get(), &QSerialPort::readyRead, serial_.get(), [this] { boundInput(); });
}

void QtComPort::boundInput()
{
    const qint64 keep = answerAwaited() ? ReadBufferLimit : qMax(0, settings().inputSize);
    const qint64 excess = serial_->bytesAvailable() - keep;
    if (excess > 0)
        serial_->skip(excess);
}

qint64 QtComPort::bufferedBytes() const
{
    return serial_->isOpen() ? serial_->bytesAvailable() : 0;
}

QtComPort::~QtComPort()
{
    Close();
}

QString QtComPort::deviceLocation(const QString &portName)
{
    const bool isPath = portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./"))
        || portName.startsWith(QLatin1String("../"));
    const QString path = isPath ? portName : QStringLiteral("/dev/") + portName;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

void QtComPort::Open()
{
    if (serial_->isOpen())
        return;
    pendingFault_ = 0;
    lastErrno_ = 0;
    serial_->clearError();

    // The line settings are applied by Qt as it opens the device: raw bytes, speed,
    // 8 data bits, no parity, one stop bit, no flow control. A path passed to Qt is
    // opened as given and its lock file is named after it.
    const QString location = deviceLocation(settings().port);
    serial_->setPortName(location);
    serial_->setBaudRate(baudRateValue(settings().baudRate));
    serial_->setDataBits(QSerialPort::Data8);
    serial_->setParity(QSerialPort::NoParity);
    serial_->setStopBits(QSerialPort::OneStop);
    serial_->setFlowControl(QSerialPort::NoFlowControl);
    // Qt's own receive buffer is left without a limit of Qt's, which would stop reading
    // the device once full and leave a flooding line's bytes waiting in the system;
    // boundInput drops the oldest bytes beyond the limit instead, so the line is always
    // drained and the buffer stays small.
    serial_->setReadBufferSize(0);

    // A missing device fails before Qt takes the lock file for it, so that trying a
    // missing name cannot make it look busy to another program trying it too.
    if (!QFileInfo::exists(location))
        throw EComPort(EComPort::OpenFailed, QStringLiteral("Unable to open com port"), ENOENT);
    if (!serial_->open(QIODevice::ReadWrite))
        throw EComPort(EComPort::OpenFailed, QStringLiteral("Unable to open com port"),
                       systemErrorNumber(serial_->error(), lastErrno_));
#ifdef Q_OS_UNIX
    // Other serial programs on this system (terminal programs, scripts that open the port
    // exclusively) hold an advisory lock on the device; a port locked elsewhere is busy,
    // whoever runs this program, root included.
    if (::flock(int(serial_->handle()), LOCK_EX | LOCK_NB) != 0) {
        const int number = errno == EWOULDBLOCK ? EBUSY : errno;
        serial_->close();
        throw EComPort(EComPort::OpenFailed, QStringLiteral("Unable to open com port"), number);
    }
#endif

    // DTR and RTS are held as configured (the system raises both on open). A device
    // without modem-control lines, such as a pseudo-terminal, refuses the request:
    // it simply has no lines to hold.
    auto holdLine = [this](bool ok) {
        if (ok || serial_->error() == QSerialPort::UnsupportedOperationError) {
            serial_->clearError();
            return;
        }
        const int number = systemErrorNumber(serial_->error(), lastErrno_);
        serial_->close();
        throw EComPort(EComPort::SetCommStateFailed, QStringLiteral("SetCommState function failed"), number);
    };
    holdLine(serial_->setDataTerminalReady(settings().controlDtr));
    holdLine(serial_->setRequestToSend(settings().controlRts));

    // A freshly opened port starts empty: drop whatever arrived before it was opened.
    if (!serial_->clear(QSerialPort::AllDirections)) {
        const int number = systemErrorNumber(serial_->error(), lastErrno_);
        serial_->close();
        throw EComPort(EComPort::PurgeFailed, QStringLiteral("PurgeComm function failed"), number);
    }
}

void QtComPort::Close()
{
    pendingFault_ = 0;
    deviceFault_ = 0;
    if (serial_->isOpen())
        serial_->close();
}

bool QtComPort::Connected() const
{
    // A port whose device failed stays a port until it is closed: the device is released,
    // but every read and write raises the failure, so the program takes its error paths.
    return serial_->isOpen() || pendingFault_ != 0 || deviceFault_ != 0;
}

void QtComPort::onError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    lastErrno_ = errno;
    if ((error != QSerialPort::ReadError && error != QSerialPort::ResourceError) || !serial_->isOpen()
        || pendingFault_ != 0)
        return;
    // The device failed (pulled adapter, closed pseudo-terminal). Qt may keep reporting
    // it or stall, so the port is closed; the next operation reports the failure once.
    // The close waits for the event loop because this may run inside Qt's own handler
    // of the device's notifier; an operation that comes first closes it itself.
    pendingFault_ = systemErrorNumber(error, lastErrno_);
    QMetaObject::invokeMethod(
        serial_.get(),
        [this] {
            if (pendingFault_ != 0 && serial_->isOpen())
                serial_->close();
        },
        Qt::QueuedConnection);
}

void QtComPort::raiseFault(EComPort::Code code, const QString &message)
{
    deviceFault_ = pendingFault_ != 0 ? pendingFault_ : deviceFault_;
    pendingFault_ = 0;
    if (serial_->isOpen())
        serial_->close();
    throw EComPort(code, message, deviceFault_);
}

void QtComPort::checkOpen(EComPort::Code code, const QString &message)
{
    if (pendingFault_ != 0 || deviceFault_ != 0)
        raiseFault(code, message);
    if (!serial_->isOpen())
        throw EComPort(EComPort::PortNotOpen, QStringLiteral("Port Not Open"));
    serial_->clearError();
}

int QtComPort::WriteStr(const QString &str)
{
    const QString message = QStringLiteral("WriteFile function failed");
    checkOpen(EComPort::WriteFailed, message);
    if (str.isEmpty())
        return 0;

    const QByteArray bytes = textToBytes(str);
    // A lost device closes the port; any other refused write leaves it open.
    auto fail = [&] {
        if (pendingFault_ != 0)
            raiseFault(EComPort::WriteFailed, message);
        throw EComPort(EComPort::WriteFailed, message, systemErrorNumber(serial_->error(), lastErrno_));
    };
    if (serial_->write(bytes) != bytes.size())
        fail();

    // write() only fills Qt's buffer; hand the bytes to the device within the write
    // time-out of the settings.
    const qint64 budgetMs =
        qint64(settings().writeTotalMultiplier) * bytes.size() + settings().writeTotalConstant;
    const QDeadlineTimer deadline(budgetMs);
    while (serial_->bytesToWrite() > 0 && pendingFault_ == 0) {
        if (serial_->waitForBytesWritten(int(deadline.remainingTime())))
            continue;
        if (serial_->error() == QSerialPort::TimeoutError || deadline.hasExpired())
            break;
        if (serial_->error() != QSerialPort::NoError)
            fail();
    }
    if (pendingFault_ != 0)
        raiseFault(EComPort::WriteFailed, message);

    const qint64 unsent = serial_->bytesToWrite();
    if (unsent > 0) {
        // The time-out ran out: the write is over, and what was not sent is dropped
        // rather than trickling out in the middle of the next exchange.
        serial_->clear(QSerialPort::Output);
    }
    serial_->clearError();
    return int(bytes.size() - unsent);
}

int QtComPort::Read(QByteArray &buffer, int count)
{
    buffer.clear();
    const QString message = QStringLiteral("ReadFile function failed");
    checkOpen(EComPort::ReadFailed, message);
    if (count <= 0)
        return 0;

    // Take in what the device has without waiting; with nothing there Qt reports a
    // time-out, which only means that nothing has arrived.
    if (!serial_->waitForReadyRead(0)) {
        if (pendingFault_ != 0)
            raiseFault(EComPort::ReadFailed, message);
        const QSerialPort::SerialPortError error = serial_->error();
        if (error != QSerialPort::TimeoutError && error != QSerialPort::NoError)
            throw EComPort(EComPort::ReadFailed, message, systemErrorNumber(error, lastErrno_));
#ifdef Q_OS_UNIX
        // A hung-up device (the far end of a pseudo-terminal closed) reads as end of
        // file. Qt 6.4 reports that as a read error; Qt versions that take it quietly
        // would leave the port polling a dead device, so its hang-up is checked here.
        pollfd pfd{int(serial_->handle()), POLLIN, 0};
        if (error == QSerialPort::NoError && ::poll(&pfd, 1, 0) > 0
            && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            pendingFault_ = EIO;
            raiseFault(EComPort::ReadFailed, message);
        }
#endif
    }
    buffer = serial_->read(count);
    serial_->clearError();
    return int(buffer.size());
}

void QtComPort::ClearBuffer(bool input, bool output)
{
    const QString message = QStringLiteral("PurgeComm function failed");
    checkOpen(EComPort::PurgeFailed, message);
    QSerialPort::Directions directions;
    if (input)
        directions |= QSerialPort::Input;
    if (output)
        directions |= QSerialPort::Output;
    if (!directions)
        return;
    if (!serial_->clear(directions))
        throw EComPort(EComPort::PurgeFailed, message, systemErrorNumber(serial_->error(), lastErrno_));
}

} // namespace olmar
