#pragma once
// A piece of output of the far side of the cable: bytes that become ready to send after a
// delay, counted from the moment the input that caused them had arrived.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace olmar::sim {

struct Chunk {
    qint64 delayMs = 0;
    QByteArray bytes;
};

using Chunks = QList<Chunk>;

} // namespace olmar::sim
