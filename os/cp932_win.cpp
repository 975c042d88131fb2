#include "os/cp932.h"

#include "os/unicodetwins.h"

#include <windows.h>

namespace {

constexpr UINT CodePage = 932;

bool IsLead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsTrail(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Windows reads 80, A0 and FD to FF as characters of their own; glibc's
// table, which the other PCs use, holds no character there.
bool IsSingle(unsigned char b)
{
    return b <= 0x7F || (b >= 0xA1 && b <= 0xDF);
}

QString Decoded(const char *bytes, int size, DWORD flags)
{
    if (size == 0)
        return {};
    const int length = MultiByteToWideChar(CodePage, flags, bytes, size, nullptr, 0);
    if (length <= 0)
        return {};
    QString out(length, Qt::Uninitialized);
    MultiByteToWideChar(CodePage, flags, bytes, size, reinterpret_cast<wchar_t *>(out.data()), length);
    return out;
}

// Empty when some character has no place in code page 932.
QByteArray EncodedExactly(const QString &text)
{
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int size = int(text.size());
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0, "?", &usedDefault);
    if (length <= 0 || usedDefault)
        return {};
    QByteArray out(length, Qt::Uninitialized);
    WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, wide, size, out.data(), length, "?", &usedDefault);
    return out;
}

} // namespace

QByteArray EncodeCp932(const QString &text)
{
    const QString held = WithCp932Twins(text);
    if (held.isEmpty())
        return {};
    QByteArray out = EncodedExactly(held);
    if (!out.isEmpty())
        return out;
    // Character by character: one "?" for each that code page 932 has no
    // place for, a surrogate pair (an emoji) being one.
    out.clear();
    out.reserve(held.size() * 2);
    for (qsizetype i = 0; i < held.size();) {
        const qsizetype length =
            held.at(i).isHighSurrogate() && i + 1 < held.size() && held.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QByteArray one = length == 1 && !held.at(i).isSurrogate() ? EncodedExactly(held.mid(i, 1)) : QByteArray();
        out += one.isEmpty() ? QByteArray("?") : one;
        i += length;
    }
    return out;
}

QString DecodeCp932(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype run = 0;  // the start of the bytes known good, not yet decoded
    qsizetype i = 0;
    const auto flush = [&](qsizetype end) {
        out += Decoded(bytes.constData() + run, int(end - run), MB_ERR_INVALID_CHARS);
    };
    while (i < size) {
        const unsigned char b = data[i];
        if (IsSingle(b)) {
            ++i;
            continue;
        }
        if (IsLead(b) && i + 1 < size && IsTrail(data[i + 1])
            && !Decoded(bytes.constData() + i, 2, MB_ERR_INVALID_CHARS).isEmpty()) {
            i += 2;
            continue;
        }
        // A byte that does not decode, or a lead byte with nothing after it.
        flush(i);
        out += QChar::ReplacementCharacter;
        run = ++i;
    }
    flush(size);
    return out;
}
