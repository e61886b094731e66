#pragma once
// One fuzz target's entry point and the helpers every target shares.
//
// Built for libFuzzer (OLMAR_FUZZ), OLMAR_FUZZ_TARGET(name) is LLVMFuzzerTestOneInput. Built
// into the replay test (OLMAR_FUZZ_REPLAY) it registers the same body under the target's name,
// so the kept corpus and every past finding run through exactly the code the fuzzer ran.
// A broken invariant stops the run with FUZZ_CHECK, which prints it and aborts: libFuzzer
// keeps the input as a finding, the replay test fails.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace olmarfuzz {

using Entry = int (*)(const uint8_t *data, size_t size);

// Replay only: makes a target known to the replay program.
bool registerTarget(const char *name, Entry entry);

// A QCoreApplication for the code that runs the event loop's pending events or uses timers.
void ensureApp();

// Prints the broken invariant (and, when replaying, the input's file) and aborts.
[[noreturn]] void fail(const char *file, int line, const char *condition);

// Takes the fuzzer's bytes apart: small numbers from single bytes, pieces with a length byte.
class Input {
public:
    Input(const uint8_t *data, size_t size) : data_(reinterpret_cast<const char *>(data)), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    // One byte, 0 when the input is used up.
    quint8 byte() { return empty() ? 0 : quint8(data_[pos_++]); }
    // A number from 0 to count - 1 (count > 0).
    int pick(int count) { return byte() % count; }
    // A piece of at most maxLength bytes; its length comes from the next byte.
    QByteArray piece(int maxLength = 255)
    {
        const size_t want = std::min<size_t>(byte() % (size_t(maxLength) + 1), size_ - std::min(pos_, size_));
        QByteArray out(data_ + pos_, qsizetype(want));
        pos_ += want;
        return out;
    }
    // Everything not taken yet.
    QByteArray rest()
    {
        if (empty())
            return QByteArray();
        QByteArray out(data_ + pos_, qsizetype(size_ - pos_));
        pos_ = size_;
        return out;
    }

private:
    const char *data_;
    size_t size_;
    size_t pos_ = 0;
};

// Bytes from the serial line: one character per byte, with the byte's code.
inline QString lineText(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

} // namespace olmarfuzz

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition))                                                                       \
            olmarfuzz::fail(__FILE__, __LINE__, #condition);                                    \
    } while (0)

#ifdef OLMAR_FUZZ_REPLAY
#define OLMAR_FUZZ_TARGET(name)                                                                 \
    static int olmarFuzz_##name(const uint8_t *data, size_t size);                              \
    [[maybe_unused]] static const bool olmarFuzzRegistered_##name =                             \
        olmarfuzz::registerTarget(#name, olmarFuzz_##name);                                     \
    static int olmarFuzz_##name(const uint8_t *data, size_t size)
#else
#define OLMAR_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
#endif
