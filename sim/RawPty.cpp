/*
 * Builds a RawPty step by step, stopping at the first failing call with failure set and leaving
 * any opened descriptors for closeRawPty.
 */
#include "RawPty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace olmar::sim {

RawPty openRawPty()
{
    RawPty p;
    p.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (p.master < 0 || ::grantpt(p.master) != 0 || ::unlockpt(p.master) != 0) {
        p.failure = "cannot make a pseudo-terminal";
        return p;
    }
    p.name = ::ptsname(p.master);
    // grantpt and unlockpt must succeed before this name can be opened.
    p.slave = ::open(p.name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (p.slave < 0) {
        p.failure = "cannot open the pseudo-terminal's device";
        return p;
    }
    termios t{};
    if (::tcgetattr(p.slave, &t) != 0) {
        p.failure = "cannot read the line settings";
        return p;
    }
    ::cfmakeraw(&t); // bytes pass as they are, nothing is echoed back
    if (::tcsetattr(p.slave, TCSANOW, &t) != 0) {
        p.failure = "cannot set the line raw";
        return p;
    }
    ::fcntl(p.master, F_SETFL, ::fcntl(p.master, F_GETFL) | O_NONBLOCK);
    return p;
}

void closeRawPty(RawPty &pty)
{
    if (pty.slave >= 0)
        ::close(pty.slave);
    if (pty.master >= 0)
        ::close(pty.master);
    // Reset to -1 so that a second call closes nothing.
    pty.slave = pty.master = -1;
}

} // namespace olmar::sim
