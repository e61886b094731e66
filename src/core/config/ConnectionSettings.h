#pragma once
// The connection settings of the section "GSMSET" of the program's INI file: where the file
// lives, what window creation reads from it, which lines the port asserts, and the save at
// the start of every connect, without any widget.

#include "core/config/IniFile.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace olmar {

inline constexpr QLatin1String kIniFileName("OLMARConfig.ini");

namespace gsmset {
inline constexpr QLatin1String kSection("GSMSET");
inline constexpr QLatin1String kNumbCom("NumbCom");
inline constexpr QLatin1String kSpeed("Speed");
inline constexpr QLatin1String kTypeConnect("TypeConnect");
inline constexpr QLatin1String kPhone("Phone");
inline constexpr QLatin1String kDtr("DTR");
inline constexpr QLatin1String kRts("RTS");

inline constexpr QLatin1String kDefaultNumbCom("COM0");
inline constexpr int kDefaultSpeed = 0;
inline constexpr QLatin1String kDefaultLineControl("0");

// The connection types, item 0 and item 1 of the connection type choice.
inline constexpr QLatin1String kTypeLine("line");
inline constexpr QLatin1String kTypeGsm("gsm");
} // namespace gsmset

// The connection type, stored under "TypeConnect" as "line" or "gsm" and compared exactly:
// any other stored text chooses neither.
enum class ConnectionType { None, Line, Gsm };
ConnectionType connectionTypeFromText(const QString &text);
QString connectionTypeText(ConnectionType type); // "line", "gsm", or empty for None

// The INI file in `directory`, or beside the running executable when `directory` is empty.
// The current working directory plays no part.
QString iniFilePath(const QString &directory = QString());

// The values of "GSMSET" that window creation uses, each with its default.
struct GsmSettings {
    QString numbCom;     // default "COM0"
    int speed = 0;       // default 0
    QString typeConnect; // default empty
    QString phone;       // default empty
};
GsmSettings readGsmSettings(const IniFile &ini);

// The entry of the port list to select for the stored port name: the first entry that,
// trimmed, equals the trimmed name (letter case counts); else the first entry; -1 only for
// an empty list.
int selectPortIndex(const QStringList &ports, const QString &numbCom);

// Entry of the speed list for a stored speed: 1200 * 2^i gives i (0 to 4, 1200 to 19200);
// any other value gives -1 (no speed selected).
int speedIndexFor(int speed);

// "DTR" and "RTS" as read at every connect (default "0"); only the exact text "1" asserts
// the line.
struct LineControl {
    QString dtr;
    QString rts;
    bool dtrOn() const { return dtr == QLatin1String("1"); }
    bool rtsOn() const { return rts == QLatin1String("1"); }
};
LineControl readLineControl(const IniFile &ini);

// What the connect saves: the selected port's text (none when no port is selected), the
// selected speed text (empty when none), the connection type item (0 "line", 1 "gsm",
// -1 none selected) and the phone number as typed.
struct ConnectionChoice {
    std::optional<QString> port;
    QString speedText;
    int typeItem = -1;
    QString phone;
};

// Writes "NumbCom" (trimmed, when a port is selected), "Speed" (when the speed text is a
// whole number), "TypeConnect" (when an item is selected) and "Phone", in that order.
// Returns false when no speed was written; onBadSpeed then runs right after the "Speed"
// step, before the remaining keys are written. Raises EIniWriteError on a refused write.
bool saveConnectionSettings(const IniFile &ini, const ConnectionChoice &choice,
                            const std::function<void()> &onBadSpeed = {});

} // namespace olmar
