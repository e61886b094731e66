#pragma once
// The real serial port: ComPort over Qt SerialPort, polled from the user-interface thread.

#include "core/serial/ComPort.h"

#include <QSerialPort>

#include <memory>

namespace olmar {

class QtComPort final : public ComPort {
public:
    QtComPort();
    ~QtComPort() override;

    QtComPort(const QtComPort &) = delete;
    QtComPort &operator=(const QtComPort &) = delete;

    void Open() override;
    void Close() override;
    // True from a successful Open until Close. A port whose device failed while the
    // program was processing events still answers true until the next operation has
    // reported that failure, so the failure is not lost.
    bool Connected() const override;
    int WriteStr(const QString &str) override;
    int Read(QByteArray &buffer, int count) override;
    void ClearBuffer(bool input, bool output) override;

    // The most the port keeps of what arrived while an exchange waits: far above the
    // longest answer of the unit (a few KB), so no answer is ever cut, yet a line that
    // sends without pause cannot fill the memory. While no exchange waits, the port keeps
    // no more than its input queue size.
    static constexpr qint64 ReadBufferLimit = 1024 * 1024;
    // Bytes received and not yet read.
    qint64 bufferedBytes() const;

    // The device that Open uses for a port name: a name without a path is a device
    // in /dev ("ttyS0" is /dev/ttyS0); a path is taken as given. Links are followed,
    // so a link and the device it leads to share one lock and cannot both be opened.
    // A device that does not exist keeps its unresolved path.
    static QString deviceLocation(const QString &portName);

private:
    // Raises the device failure noticed while events were processed, if any, or
    // "Port Not Open" when the port is closed.
    void checkOpen(EComPort::Code code, const QString &message);
    [[noreturn]] void raiseFault(EComPort::Code code, const QString &message);
    void onError(QSerialPort::SerialPortError error);
    // Drops the oldest received bytes beyond what the port keeps (ReadBufferLimit while an
    // exchange waits, the input queue size while none does).
    void boundInput();

    std::unique_ptr<QSerialPort> serial_;
    // Error number of a read or resource failure after which the device was closed;
    // 0 when there is none left to report.
    int pendingFault_ = 0;
    int deviceFault_ = 0; // the device failed: every operation raises this until Close
    // errno as it was when Qt last reported an error.
    int lastErrno_ = 0;
};

} // namespace olmar
