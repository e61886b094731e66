#pragma once
// Windows-1251, the single-byte code page of "Log.txt" and of configuration files written on
// Windows, through the system's converter (iconv).

#include <QByteArray>
#include <QString>

#include <optional>

namespace olmar {

// The text in Windows-1251; characters it cannot represent become '?'.
QByteArray toWindows1251(const QString &text);

// The text in Windows-1251, or nothing when a character has no byte there. A character
// U+0098 gives the byte 0x98, which has no character of its own (see fromWindows1251).
std::optional<QByteArray> toWindows1251Exact(const QString &text);

// The text of Windows-1251 bytes. The one byte without a character, 0x98, becomes U+0098,
// so that bytes read and written again stay as they were.
QString fromWindows1251(const QByteArray &bytes);

} // namespace olmar
