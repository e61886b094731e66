#pragma once
// What the simulated unit took from the configurator since the last look: the bytes it
// received and the requests it read from them. Each look moves the mark on, so a test sees
// only what one step of the program sent.

#include "SimLink.h"

#include <QByteArray>
#include <QStringList>

namespace olmartest {

class UnitInbox {
public:
    explicit UnitInbox(const olmar::sim::SimLink &link) : link_(link) {}

    QByteArray newBytes()
    {
        const QByteArray all = link_.received();
        const QByteArray fresh = all.mid(bytesSeen_);
        bytesSeen_ = all.size();
        return fresh;
    }
    QStringList newRequests()
    {
        const QStringList all = link_.requests();
        const QStringList fresh = all.mid(requestsSeen_);
        requestsSeen_ = all.size();
        return fresh;
    }

private:
    const olmar::sim::SimLink &link_;
    qsizetype bytesSeen_ = 0;
    qsizetype requestsSeen_ = 0;
};

} // namespace olmartest
