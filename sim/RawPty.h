#pragma once
// A pseudo-terminal set up as a serial line: raw (no echo, no line editing, no CR/LF
// translation), both sides open and not blocking. The far side (master) is the line's other
// end; the near side (slave, at `name`) is held open, so the far side never sees a hang-up
// when the program using the device closes it.

#include <QByteArray>

namespace olmar::sim {

struct RawPty {
    int master = -1;
    int slave = -1;
    QByteArray name;
    const char *failure = nullptr; // what could not be done; null when the line is ready
};

RawPty openRawPty();
// Closes both sides.
void closeRawPty(RawPty &pty);

} // namespace olmar::sim
