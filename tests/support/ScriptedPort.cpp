/*
 * Serves scripted bytes by the virtual clock: WriteStr records what is written and schedules the
 * first one-shot answer whose request it contains. Read and ClearBuffer first move every item due
 * by now into the arrived buffer, and Read then hands out at most count bytes from its front.
 */
#include "ScriptedPort.h"

namespace olmartest {

int ScriptedPort::WriteStr(const QString &str)
{
    if (!open_)
        throw olmar::EComPort(olmar::EComPort::PortNotOpen, QStringLiteral("Port Not Open"));
    const QByteArray bytes = olmar::textToBytes(str);
    written += bytes;
    // Only the first matching answer fires, and erasing it means each answer is given once.
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        if (bytes.contains(it->request)) {
            arriveIn(it->delayMs, it->answer);
            answers_.erase(it);
            break;
        }
    }
    return int(bytes.size());
}

void ScriptedPort::moveArrived()
{
    // A stable sort keeps equal times in scheduling order, since arriveIn may queue an item
    // earlier than ones already waiting.
    std::stable_sort(script_.begin(), script_.end(),
                     [](const Item &a, const Item &b) { return a.atMs < b.atMs; });
    while (!script_.empty() && script_.front().atMs <= clock_.elapsedMs()) {
        arrived_ += script_.front().bytes;
        script_.pop_front();
    }
}

int ScriptedPort::Read(QByteArray &buffer, int count)
{
    if (!open_)
        throw olmar::EComPort(olmar::EComPort::PortNotOpen, QStringLiteral("Port Not Open"));
    if (failReads) {
        // With the port closed, later calls raise Port Not Open.
        open_ = false;
        throw olmar::EComPort(olmar::EComPort::ReadFailed, QStringLiteral("ReadFile function failed"), 5);
    }
    moveArrived();
    buffer = arrived_.left(count);
    arrived_.remove(0, buffer.size());
    readSizes.append(int(buffer.size()));
    return int(buffer.size());
}

void ScriptedPort::ClearBuffer(bool input, bool)
{
    if (!open_)
        throw olmar::EComPort(olmar::EComPort::PortNotOpen, QStringLiteral("Port Not Open"));
    ++clearCount;
    if (input) {
        moveArrived();
        arrived_.clear();
    }
}

} // namespace olmartest
