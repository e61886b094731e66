// The simulated unit's side: request bytes assembled into lines and answered. Every line is
// answered without a crash, in pieces that never come before the request.

#include "FuzzTarget.h"

#include "SimUnit.h"

using namespace olmar::sim;

OLMAR_FUZZ_TARGET(sim_unit)
{
    SimUnit unit;
    qint64 now = 0;
    for (size_t i = 0; i < size; ++i) {
        now += 7;
        const std::optional<QByteArray> line = unit.feed(char(data[i]));
        if (!line)
            continue;
        FUZZ_CHECK(!line->contains('\n'));
        const Reply reply = unit.answer(*line, now);
        for (const Chunk &chunk : reply.chunks)
            FUZZ_CHECK(chunk.delayMs >= 0);
    }
    // What was stored reads back through the same answers.
    unit.answer("group_info", now);
    unit.answer("header", now);
    return 0;
}
