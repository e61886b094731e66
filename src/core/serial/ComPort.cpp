/*
 * Maps baud rate choices to bit rates, builds the text of port errors, and converts between line
 * bytes and text one character per byte, which lets ReadStr wrap Read.
 */
#include "core/serial/ComPort.h"

namespace olmar {

int baudRateValue(BaudRate rate)
{
    switch (rate) {
    case BaudRate::br1200: return 1200;
    case BaudRate::br2400: return 2400;
    case BaudRate::br4800: return 4800;
    case BaudRate::br9600: return 9600;
    case BaudRate::br19200: return 19200;
    }
    // An enum value outside the five cases falls back to 9600, the ComPortSettings default.
    return 9600;
}

EComPort::EComPort(Code code, const QString &message, int systemError)
    : std::runtime_error(QStringLiteral("%1 (Error: %2)").arg(message).arg(systemError).toStdString()),
      code_(code), systemError_(systemError)
{
}

EComPort::EComPort(Code code, const QString &message)
    : std::runtime_error(message.toStdString()), code_(code), systemError_(0)
{
}

int ComPort::ReadStr(QString &str, int count)
{
    QByteArray bytes;
    const int n = Read(bytes, count);
    str = bytesToText(bytes);
    return n;
}

QString bytesToText(const QByteArray &bytes)
{
    QString text;
    text.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(static_cast<unsigned char>(bytes[i]));
    return text;
}

QByteArray textToBytes(const QString &text)
{
    QByteArray bytes;
    bytes.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(text[i].unicode() & 0xFF);
    return bytes;
}

} // namespace olmar
