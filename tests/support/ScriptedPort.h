#pragma once
// A port for reader and runner tests: bytes are scheduled to arrive at given times of a
// virtual clock; everything written is recorded.

#include "VirtualClock.h"
#include "core/serial/ComPort.h"

#include <deque>

namespace olmartest {

class ScriptedPort final : public olmar::ComPort {
public:
    explicit ScriptedPort(VirtualClock &clock) : clock_(clock) {}

    // Bytes that arrive atMs milliseconds after the clock was made.
    void arriveAt(qint64 atMs, const QByteArray &bytes) { script_.push_back({atMs, bytes}); }
    // Bytes that arrive afterMs after the clock's present time.
    void arriveIn(qint64 afterMs, const QByteArray &bytes) { arriveAt(clock_.elapsedMs() + afterMs, bytes); }
    // Answers to a write: when a write containing `request` happens, `answer` arrives after delayMs.
    void answer(const QByteArray &request, const QByteArray &answer, qint64 delayMs = 50)
    {
        answers_.push_back({request, answer, delayMs});
    }

    void Open() override
    {
        if (failOpen)
            throw olmar::EComPort(olmar::EComPort::OpenFailed, QStringLiteral("Unable to open com port"), openErrno);
        open_ = true;
    }
    void Close() override { open_ = false; }
    bool Connected() const override { return open_; }
    int WriteStr(const QString &str) override;
    int Read(QByteArray &buffer, int count) override;
    void ClearBuffer(bool input, bool output) override;

    QByteArray written;       // everything written, in order
    QList<int> readSizes;     // the byte count every Read returned
    int clearCount = 0;       // ClearBuffer calls
    bool failOpen = false;
    int openErrno = 2;        // the system error of a failed opening (ENOENT)
    bool failReads = false;   // reads raise the port error (vanished device)

private:
    struct Item { qint64 atMs; QByteArray bytes; };
    struct Answer { QByteArray request; QByteArray answer; qint64 delayMs; };
    void moveArrived();

    VirtualClock &clock_;
    bool open_ = false;
    std::deque<Item> script_;
    std::vector<Answer> answers_;
    QByteArray arrived_;
};

} // namespace olmartest
