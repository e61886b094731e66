// olmar7-sim: the simulated ОЛМАР-7 unit, alone or behind a simulated GSM modem, served on a
// pseudo-terminal in real time, so the configurator (or a test) can open it like a COM port.

#include "LineFlood.h"
#include "RawPty.h"
#include "SimLink.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using olmar::sim::Fault;
using olmar::sim::RawPty;
using olmar::sim::SimLink;
using olmar::sim::SimModem;
using olmar::sim::closeRawPty;
using olmar::sim::openRawPty;

namespace {

// Printed unchanged for -h and --help, after which the program exits with status 0; the option
// ranges it names are the ones parse enforces.
const char *const kHelp = R"(Usage: olmar7-sim [options]

Plays an OLMAR-7 unit (with --modem: a GSM modem with the unit behind it) on a
pseudo-terminal. The first line printed is the device to open; the program then
serves it until SIGINT or SIGTERM.

  --link PATH        also make PATH a symbolic link to the device
  --modem            a GSM modem in front of the unit (dial it with ATD)
  --baud N           line speed in baud, 10 bits a byte (default 9600)
  --reply-delay MS   the unit's pause before each answer (default 50)
  --set KEY=VALUE    preset a setting of the unit (repeatable)
  --creg N           registration state the modem reports, 0 to 5 (default 1)
  --creg-mode N      report mode shown in "+CREG: n,stat" (default 0)
  --dial OUTCOME     the dial result: CONNECT (default), CONNECT-NOLF, BUSY,
                     NOANSWER, NOCARRIER or NONE (no result at all)
  --dial-delay MS    time from ATD to the dial result (default 2000)
  --silent           the unit answers nothing
  --garbage          garbage bytes come before every answer
  --split            every answer comes in pieces of 16 bytes, 300 ms apart
  --late KEY         requests with this key are answered 5 s late
  --refuse KEY       requests with this key are answered with ERROR
  --silent-at KEY    requests with this key get no answer and are not carried
                     out
  --hangup-at KEY    the call drops at the request with this key and the modem
                     says NO CARRIER (a direct line just stays silent)
  --vanish-at KEY    the device vanishes at the request with this key: the
                     program closes the pseudo-terminal and ends
  --procedure-step MS
                     pause between the progress lines of CORRECTOR_DETECT and
                     mdmprm (default 1000)
  --detect-line TEXT a line CORRECTOR_DETECT prints before its stop marker
                     (repeatable, in order; "" gives an empty line). The first
                     is the heading, the next three the connectors X10, X15,
                     X11. Without it the unit reports its stored correctors.
  --detect-no-end    CORRECTOR_DETECT never prints its stop marker
  --mdmprm-no-end    mdmprm never prints its stop marker
  --erase-time MS    extra time ERASEARCH takes before its OK (default 0)
  --record FILE      append every byte received to FILE
  --flood            the line sends noise without pause, as a faulty adapter
                     or network serial bridge can (requests are still heard)
  -h, --help         show this text
  --version          show the version

A KEY is the part of a request before "=" (register, DEVNAME=..., exit); "*"
stands for every request.
)";

// Every setting parse can produce, each default matching the help text; main passes them to the
// unit and the modem before the pseudo-terminal is opened.
struct Options {
    QString link;
    bool modem = false;
    int baud = 9600;
    qint64 replyDelayMs = 50;
    QList<std::pair<QString, QString>> presets;
    int creg = 1;
    int cregMode = 0;
    SimModem::Dial dial = SimModem::Dial::Connect;
    qint64 dialDelayMs = 2000;
    // Kept in command-line order. --silent, --garbage and --split add the key "*", and the other
    // fault options add the key given; main hands each pair to failOn in this order.
    QList<std::pair<QString, Fault>> faults;
    qint64 procedureStepMs = 1000;
    // Present only once --detect-line appears, so without it setDetectionResult is never called.
    // This differs from --detect-line "", which gives a list holding one empty line.
    std::optional<QStringList> detectionLines;
    bool detectionEnds = true;
    bool modemParametrizationEnds = true;
    qint64 eraseMs = 0;
    QString record;
    bool flood = false;
};

// Written only by the signal handler and read by the main loop; volatile sig_atomic_t is the type
// a handler may write and the loop see.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

// Exits with status 2 for command-line mistakes, apart from status 1 used by fail for system
// failures; a null arg prints nothing after the message.
[[noreturn]] void usageError(const char *what, const char *arg)
{
    std::fprintf(stderr, "olmar7-sim: %s%s\nTry 'olmar7-sim --help'.\n", what, arg ? arg : "");
    std::exit(2);
}

// Accepts a whole decimal number only if the entire text was consumed and the value lies in [min,
// max]. For example, "9600x" stops at 'x', so *end is not '\0' and the program exits.
qint64 number(const char *text, qint64 min, qint64 max)
{
    char *end = nullptr;
    // strtoll reports overflow only through errno (ERANGE), so errno is cleared first to tell it
    // from a leftover value.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max)
        usageError("bad number: ", text);
    return v;
}

// Matching is exact and case-sensitive, so "connect" is rejected; NONE maps to Dial::Never, the
// outcome with no result line at all.
SimModem::Dial dialOutcome(const char *text)
{
    const QList<std::pair<const char *, SimModem::Dial>> names = {
        {"CONNECT", SimModem::Dial::Connect},     {"CONNECT-NOLF", SimModem::Dial::ConnectNoLf},
        {"BUSY", SimModem::Dial::Busy},           {"NOANSWER", SimModem::Dial::NoAnswer},
        {"NOCARRIER", SimModem::Dial::NoCarrier}, {"NONE", SimModem::Dial::Never}};
    for (const auto &[name, outcome] : names)
        if (std::strcmp(text, name) == 0)
            return outcome;
    // usageError never returns, so no value is needed after the loop.
    usageError("unknown dial outcome: ", text);
}

// Walks argv once. A repeated single-value option keeps its last value, while --set, --detect-line
// and the fault options accumulate in order.
Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char *opt = argv[i];
        // Advances i onto the value, so the loop's own ++i then lands on the next option; an
        // option at the end with no value exits with status 2.
        const auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usageError("missing value after ", opt);
            return argv[++i];
        };
        const auto is = [&](const char *name) { return std::strcmp(opt, name) == 0; };
        if (is("--help") || is("-h")) {
            std::fputs(kHelp, stdout);
            std::exit(0);
        } else if (is("--version")) {
            std::printf("olmar7-sim %s\n", OLMAR_VERSION);
            std::exit(0);
        } else if (is("--link")) {
            o.link = QString::fromLocal8Bit(value());
        } else if (is("--modem")) {
            o.modem = true;
        } else if (is("--baud")) {
            // Limited to 300 to 115200; the help counts 10 bits per byte at this speed.
            o.baud = int(number(value(), 300, 115200));
        } else if (is("--reply-delay")) {
            o.replyDelayMs = number(value(), 0, 600000);
        } else if (is("--set")) {
            // At this point argv[i] is the value, since value() has already advanced i; the error
            // message below relies on that.
            const QString kv = QString::fromLatin1(value());
            const qsizetype eq = kv.indexOf('=');
            // eq <= 0 rejects both a missing "=" (indexOf gives -1) and an empty key ("=5" gives
            // 0). "A=" keeps an empty value, and "A=b=c" splits at the first "=" into A and b=c.
            if (eq <= 0)
                usageError("--set wants KEY=VALUE, not ", argv[i]);
            o.presets.append({kv.left(eq), kv.mid(eq + 1)});
        } else if (is("--creg")) {
            o.creg = int(number(value(), 0, 5));
        } else if (is("--creg-mode")) {
            // Only 0 to 2 are accepted here, unlike --creg, which takes 0 to 5.
            o.cregMode = int(number(value(), 0, 2));
        } else if (is("--dial")) {
            o.dial = dialOutcome(value());
        } else if (is("--dial-delay")) {
            o.dialDelayMs = number(value(), 0, 600000);
        } else if (is("--silent")) {
            o.faults.append({"*", Fault::Silence});
        } else if (is("--garbage")) {
            o.faults.append({"*", Fault::Garbage});
        } else if (is("--split")) {
            o.faults.append({"*", Fault::Split});
        } else if (is("--late")) {
            o.faults.append({QString::fromLatin1(value()), Fault::Late});
        } else if (is("--refuse")) {
            o.faults.append({QString::fromLatin1(value()), Fault::Refuse});
        } else if (is("--silent-at")) {
            o.faults.append({QString::fromLatin1(value()), Fault::Silence});
        } else if (is("--procedure-step")) {
            o.procedureStepMs = number(value(), 0, 600000);
        } else if (is("--detect-line")) {
            if (!o.detectionLines)
                o.detectionLines.emplace();
            o.detectionLines->append(QString::fromLatin1(value()));
        } else if (is("--detect-no-end")) {
            o.detectionEnds = false;
        } else if (is("--mdmprm-no-end")) {
            o.modemParametrizationEnds = false;
        } else if (is("--erase-time")) {
            o.eraseMs = number(value(), 0, 600000);
        } else if (is("--hangup-at")) {
            o.faults.append({QString::fromLatin1(value()), Fault::HangUp});
        } else if (is("--vanish-at")) {
            o.faults.append({QString::fromLatin1(value()), Fault::Vanish});
        } else if (is("--record")) {
            o.record = QString::fromLocal8Bit(value());
        } else if (is("--flood")) {
            o.flood = true;
        } else {
            usageError("unknown option: ", opt);
        }
    }
    return o;
}

// Reports the reason held in errno, so it must be called before anything else can change errno;
// exits with status 1.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "olmar7-sim: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

// How long a flooding line's device queue may stay full, nobody taking from it, before what it
// holds is dropped.
constexpr qint64 kStalledQueueMs = 100;

// Replaces an earlier symbolic link at the path but refuses anything else that exists there. lstat
// examines the link itself, so a regular file or a folder is never removed.
void makeLink(const QString &path, const QByteArray &target)
{
    const QByteArray p = path.toLocal8Bit();
    struct stat st{};
    if (lstat(p.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "olmar7-sim: %s exists and is no symbolic link\n", p.constData());
            std::exit(1);
        }
        // symlink refuses a name that already exists, so the old link must be removed first.
        unlink(p.constData());
    }
    if (symlink(target.constData(), p.constData()) != 0)
        fail("cannot make the symbolic link");
}

// ms must stay below 1000, because the whole delay goes into the nanoseconds field; it is only
// called with 50.
void pause(int ms)
{
    const timespec ts{0, ms * 1000000L};
    nanosleep(&ts, nullptr);
}

} // namespace

// Configures the link from the options, opens the pseudo-terminal and prints its name, then serves
// it. Bytes the link releases are written to the master, and bytes read from the master go to the
// link, each stamped with milliseconds since start.
int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);

    SimLink link(o.modem ? SimLink::Kind::Modem : SimLink::Kind::Direct, o.baud);
    link.unit().setReplyDelayMs(o.replyDelayMs);
    link.unit().setClock(QDateTime::currentDateTime(), 0);
    for (const auto &[key, value] : o.presets)
        link.unit().set(key, value);
    for (const auto &[key, fault] : o.faults)
        link.unit().failOn(key, fault);
    link.unit().setProcedureStepMs(o.procedureStepMs);
    if (o.detectionLines)
        link.unit().setDetectionResult(*o.detectionLines);
    link.unit().setDetectionEnds(o.detectionEnds);
    link.unit().setModemParametrizationEnds(o.modemParametrizationEnds);
    link.unit().setArchiveEraseMs(o.eraseMs);
    link.modem().setRegistration(o.creg, o.cregMode);
    link.modem().setDial(o.dial, o.dialDelayMs);

    std::FILE *record = nullptr;
    // Opened in append mode, so several runs add to one file; a failure exits before any
    // pseudo-terminal or link exists.
    if (!o.record.isEmpty() && !(record = std::fopen(o.record.toLocal8Bit().constData(), "ab")))
        fail("cannot open the record file");

    RawPty pty = openRawPty();
    if (pty.failure)
        fail(pty.failure);
    if (!o.link.isEmpty())
        makeLink(o.link, pty.name);
    // Flushed at once because a test reading stdout through a pipe would otherwise not see the
    // device name; the description goes to stderr, so stdout carries only that name.
    std::printf("%s\n", pty.name.constData());
    std::fflush(stdout);
    std::fprintf(stderr, "olmar7-sim: %s on %s, %d baud\n", o.modem ? "modem and unit" : "unit",
                 pty.name.constData(), o.baud);

    // The signals are let through only while waiting, so none is lost between the test of
    // the stop flag and the wait.
    sigset_t blocked, waiting;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    // The previous mask is saved in waiting and given to ppoll, which applies it only for the
    // duration of the wait.
    sigprocmask(SIG_BLOCK, &blocked, &waiting);
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // A steady clock is used, so changing the wall clock does not shift the link's timing.
    const auto start = std::chrono::steady_clock::now();
    const auto nowMs = [start] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count());
    };

    QByteArray out; // arrived at the configurator's side, not yet taken by the pty
    // One 64 KiB block, made once and appended again whenever the queue runs low.
    const QByteArray noise = o.flood ? olmar::sim::LineFlood::noise(64 * 1024) : QByteArray();
    qint64 lastTakenMs = nowMs(); // when the device's queue last took bytes
    while (!g_stop && !link.vanished()) {
        // Collects whatever the link releases at this moment and appends it to the bytes still
        // pending.
        out += link.takeArrived(nowMs());
        // Checked again because taking the arrived bytes can make the device vanish (--vanish-at);
        // the loop then ends without writing anything more.
        if (link.vanished())
            break;
        // Tops up only when less than one block is pending, so while flooding out stays below two
        // blocks (128 KiB).
        if (o.flood && out.size() < noise.size())
            out += noise;
        if (!out.isEmpty()) {
            // A partial write removes only the bytes taken; the rest stays in out for the next
            // round.
            const ssize_t n = write(pty.master, out.constData(), size_t(out.size()));
            if (n > 0) {
                out.remove(0, n);
                lastTakenMs = nowMs();
            } else if (n < 0 && errno == EAGAIN && o.flood && nowMs() - lastTakenMs >= kStalledQueueMs) {
                // A flooding line goes on whether or not anyone reads it: a queue nobody has
                // taken from for a while is dropped, as a serial line drops bytes nobody
                // takes. Otherwise a queue filled before the configurator opened the device
                // would stall the flood. A reader that is merely slow loses nothing.
                tcflush(pty.slave, TCIFLUSH);
                // Restarts the stall timer, so the next flush comes no sooner than kStalledQueueMs
                // later.
                lastTakenMs = nowMs();
            }
        }

        // With bytes to send (a flooding line always has more), the wait ends as soon as the
        // device's queue has room again, and at the latest after a few milliseconds (a queue
        // that never reports room).
        const bool sending = o.flood || !out.isEmpty();
        // -1 means ppoll waits with no time limit when nothing is to be sent.
        qint64 timeout = sending ? 5 : -1;
        const qint64 next = link.nextArrivalMs();
        if (next >= 0) {
            // Clamped at 0, so an overdue arrival makes ppoll return at once.
            const qint64 untilNext = qMax<qint64>(0, next - nowMs());
            // For example, while sending with the next arrival 3 ms away the wait is 3 ms; with
            // nothing to send it is the time until the next arrival alone.
            timeout = timeout < 0 ? untilNext : qMin(timeout, untilNext);
        }
        // POLLOUT is requested only while sending; a master that is always writable would
        // otherwise wake ppoll continually.
        pollfd pfd{pty.master, short(POLLIN | (sending ? POLLOUT : 0)), 0};
        // For example, 2500 ms gives {2 s, 500000000 ns}; for -1 the result is not used, because a
        // null timeout is passed instead.
        const timespec ts{time_t(timeout / 1000), long(timeout % 1000) * 1000000L};
        if (ppoll(&pfd, 1, timeout < 0 ? nullptr : &ts, &waiting) < 0) {
            // EINTR comes when SIGINT or SIGTERM is delivered during the wait; continuing re-tests
            // g_stop at the top of the loop.
            if (errno == EINTR)
                continue;
            fail("cannot wait for the pseudo-terminal");
        }
        if (pfd.revents & POLLIN) {
            char buf[4096];
            const ssize_t n = read(pty.master, buf, sizeof buf);
            if (n > 0) {
                if (record) {
                    std::fwrite(buf, 1, size_t(n), record);
                    // Flushed after each chunk, so the file stays current even if the program ends
                    // abruptly.
                    std::fflush(record);
                }
                // Goes straight back to the top, so the link's reply can be collected without the
                // 50 ms pause.
                link.receive(QByteArray(buf, n), nowMs());
                continue;
            }
        }
        // EIO and hang-ups come when no one holds the device open; wait for the next opener
        // without spinning.
        if (pfd.revents & (POLLHUP | POLLERR | POLLIN))
            pause(50);
    }

    if (link.vanished())
        std::fprintf(stderr, "olmar7-sim: the device vanished\n");
    closeRawPty(pty);
    // The link made at start is removed, so the name no longer leads to the closed device.
    if (!o.link.isEmpty())
        unlink(o.link.toLocal8Bit().constData());
    if (record)
        std::fclose(record);
    return 0;
}
