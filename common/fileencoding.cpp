/*
 * Picks a text's encoding from its first bytes and turns bytes into a QString. EncodingOf tries
 * the byte order marks first, then lets ScanUtf8 decide between UTF-8 and code page 932.
 * DecodeText takes that answer as given and does not check it against the bytes.
 */
#include "common/fileencoding.h"

#include "os/cp932.h"

#include <QStringDecoder>

namespace {

enum class Scan { Invalid, Ascii, MultiByte };

bool Continuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return c >= low && c <= high;
}

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above
// U+10FFFF. A sequence cut by the end counts as valid when cutAllowed.
Scan ScanUtf8(const QByteArray &bytes, bool cutAllowed)
{
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = at + bytes.size();
    bool multiByte = false;
    while (at != end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // C0 and C1 are left out because they could begin only overlong forms.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // The second byte carries the limits: E0 80 would start an overlong form and ED A0 a
            // surrogate.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // Likewise F0 80 would be overlong, and F4 90 would pass U+10FFFF.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return Scan::Invalid;
        }
        for (int i = 1; i < length; ++i) {
            // A head ending in E3 81 stops here: UTF-8 if more of the file follows, invalid if
            // this is all of it.
            if (at + i == end)
                return cutAllowed ? Scan::MultiByte : Scan::Invalid;
            if (!(i == 1 ? Continuation(at[i], low, high) : Continuation(at[i])))
                return Scan::Invalid;
        }
        at += length;
        multiByte = true;
    }
    return multiByte ? Scan::MultiByte : Scan::Ascii;
}

} // namespace

FileEncoding EncodingOf(const QByteArray &head, bool whole)
{
    if (head.startsWith(Utf8Bom))
        return FileEncoding::Utf8;
    // Neither pair begins a code page 932 text: 0xFE and 0xFF lead nothing.
    if (head.startsWith(Utf16LeBom))
        return FileEncoding::Utf16Le;
    if (head.startsWith(Utf16BeBom))
        return FileEncoding::Utf16Be;
    // Invalid and Ascii both end as code page 932.
    return ScanUtf8(head, !whole) == Scan::MultiByte ? FileEncoding::Utf8 : FileEncoding::Cp932;
}

QString DecodeText(const QByteArray &bytes, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case FileEncoding::Utf16Le:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    case FileEncoding::Utf16Be:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes);
    case FileEncoding::Cp932:
        break;
    }
    return DecodeCp932(bytes);
}
