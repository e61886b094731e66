#pragma once
// The serial port object the main window holds as ComPort1: its settings and the operations
// the rest of the program calls. The real port is QtComPort; tests put an in-memory port
// wired to the simulated unit in its place.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace olmar {

enum class BaudRate { br1200, br2400, br4800, br9600, br19200 };

int baudRateValue(BaudRate rate);

// Settings of a port object; the defaults are those of a newly created one.
struct ComPortSettings {
    QString port = QStringLiteral("COM1");
    BaudRate baudRate = BaudRate::br9600;
    // dbEight, sbOneStopBit and prNone are the only line settings the program uses.
    bool controlDtr = false; // dtrEnable when true
    bool controlRts = false; // rtsEnable when true
    int inputSize = 1024;
    int outputSize = 1024;
    int writeTotalMultiplier = 100; // ms per byte
    int writeTotalConstant = 1000;  // ms
};

// Error raised by a failing port operation. what() is the text the user sees:
// the message of the failing step and " (Error: %d)" with the system's error number,
// or "Port Not Open" alone.
class EComPort : public std::runtime_error {
public:
    enum Code { OpenFailed, SetupCommFailed, SetCommStateFailed, SetCommTimeoutsFailed,
                WriteFailed, ReadFailed, ClearCommErrorFailed, PurgeFailed, PortNotOpen };
    EComPort(Code code, const QString &message, int systemError);
    EComPort(Code code, const QString &message); // without the error number
    Code code() const { return code_; }
    int systemError() const { return systemError_; }

private:
    Code code_;
    int systemError_;
};

class ComPort {
public:
    virtual ~ComPort() = default;

    ComPortSettings &settings() { return settings_; }
    const ComPortSettings &settings() const { return settings_; }

    // Opens the device named by settings().port with exclusive access and applies the
    // settings. Does nothing if already open. Raises EComPort on failure.
    virtual void Open() = 0;
    // Does nothing if not open.
    virtual void Close() = 0;
    virtual bool Connected() const = 0;
    // Sends the low 8 bits of each UTF-16 code unit; returns the number of bytes written.
    virtual int WriteStr(const QString &str) = 0;
    // Takes up to count bytes that have already arrived, oldest first; never waits.
    virtual int Read(QByteArray &buffer, int count) = 0;
    // As Read, each byte becoming the character with the same code.
    int ReadStr(QString &str, int count);
    virtual void ClearBuffer(bool input, bool output) = 0;

    // Tells the port how to learn whether an exchange waits for an answer. While none
    // does, what arrives answers nothing: a port that buffers input itself keeps no more
    // of it than its input queue (settings().inputSize), the newest bytes, as a driver
    // queue would. Without it every byte is taken to be awaited.
    void setAnswerAwaited(std::function<bool()> awaited) { answerAwaited_ = std::move(awaited); }

protected:
    bool answerAwaited() const { return !answerAwaited_ || answerAwaited_(); }

private:
    ComPortSettings settings_;
    std::function<bool()> answerAwaited_;
};

// Makes a new port object with the defaults; the main window calls it for every connect.
using ComPortFactory = std::function<std::unique_ptr<ComPort>()>;

// Bytes on the line are characters 0..255 of the program's text.
QString bytesToText(const QByteArray &bytes);
QByteArray textToBytes(const QString &text);

} // namespace olmar
