#include "core/values/CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace olmar {

namespace {

// The byte of Windows-1251 that stands for no character, and the character it is read as.
constexpr unsigned char UnassignedByte = 0x98;
constexpr char16_t UnassignedChar = 0x0098;

// One iconv conversion descriptor for the length of a conversion.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return cd_ != iconv_t(-1); }

    // Converts as much of the input as it can; returns false at a sequence it cannot convert
    // (errno EILSEQ or EINVAL) with inPtr on it, true when all of the input is done.
    bool run(char *&inPtr, size_t &inLeft, QByteArray &out)
    {
        while (inLeft > 0) {
            char buffer[256];
            char *outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, qsizetype(sizeof buffer - outLeft));
            if (r == size_t(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

// The length of the UTF-8 sequence that starts with `lead`.
size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Converts UTF-8 text to Windows-1251; `onMissing` is asked for the bytes of each character
// without a code and returns false to give up.
template <typename OnMissing>
std::optional<QByteArray> encode(const QString &text, OnMissing onMissing)
{
    Converter cd("WINDOWS-1251", "UTF-8");
    if (!cd.valid())
        return std::nullopt;
    QByteArray in = text.toUtf8();
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    QByteArray out;
    out.reserve(in.size());
    while (!cd.run(inPtr, inLeft, out)) {
        const size_t len = qMin(utf8Length(static_cast<unsigned char>(*inPtr)), inLeft);
        const QString character = QString::fromUtf8(inPtr, qsizetype(len));
        if (!onMissing(character, out))
            return std::nullopt;
        inPtr += len;
        inLeft -= len;
    }
    return out;
}

} // namespace

QByteArray toWindows1251(const QString &text)
{
    const auto out = encode(text, [](const QString &, QByteArray &bytes) {
        bytes.append('?');
        return true;
    });
    return out ? *out : text.toLatin1();
}

std::optional<QByteArray> toWindows1251Exact(const QString &text)
{
    return encode(text, [](const QString &character, QByteArray &bytes) {
        if (character.size() != 1 || character.at(0).unicode() != UnassignedChar)
            return false;
        bytes.append(char(UnassignedByte));
        return true;
    });
}

QString fromWindows1251(const QByteArray &bytes)
{
    Converter cd("UTF-8", "WINDOWS-1251");
    if (!cd.valid())
        return QString::fromLatin1(bytes);
    QByteArray in = bytes;
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    QByteArray utf8;
    utf8.reserve(in.size() * 2);
    while (!cd.run(inPtr, inLeft, utf8)) {
        // A byte without a character keeps its value as a code point (only 0x98 has none).
        utf8 += QString(QChar(char16_t(static_cast<unsigned char>(*inPtr)))).toUtf8();
        ++inPtr;
        --inLeft;
    }
    return QString::fromUtf8(utf8);
}

} // namespace olmar
