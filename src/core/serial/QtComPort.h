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

    std::unique_ptr<QSerialPort> serial_;
    // Error number of a read or resource failure after which the device was closed;
    // 0 when there is none left to report.
    int pendingFault_ = 0;
    int deviceFault_ = 0; // the device failed: every operation raises this until Close
    // errno as it was when Qt last reported an error.
    int lastErrno_ = 0;
};

} // namespace olmar
