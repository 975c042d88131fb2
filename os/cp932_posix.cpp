#include "os/cp932.h"

#include "os/unicodetwins.h"

#include <cerrno>
#include <iconv.h>

namespace {

// glibc's CP932 table is the Windows one (〜 and ～ both 81 60, ¥ as 5C...),
// unlike Qt's ICU-backed "windows-31j", which writes FC FC for those.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Ok())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; stops at an input it cannot convert and
    // returns errno then (0 when all went through).
    int Run(const char *&in, size_t &inLeft, QByteArray &out)
    {
        char buffer[4096];
        while (inLeft > 0) {
            char *inPtr = const_cast<char *>(in);
            char *outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
            in = inPtr;
            if (result == static_cast<size_t>(-1) && errno != E2BIG)
                return errno;
        }
        return 0;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with lead.
size_t Utf8Length(unsigned char lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

} // namespace

QByteArray EncodeCp932(const QString &text)
{
    const QByteArray utf8 = WithCp932Twins(text).toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    Converter conv("CP932", "UTF-8");
    if (!conv.Ok())
        return text.toLatin1();
    const char *in = utf8.constData();
    size_t inLeft = static_cast<size_t>(utf8.size());
    while (inLeft > 0) {
        if (conv.Run(in, inLeft, out) == 0)
            break;
        // A character code page 932 has no place for: one "?" for it.
        const size_t skip = std::min(Utf8Length(static_cast<unsigned char>(*in)), inLeft);
        in += skip;
        inLeft -= skip;
        out.append('?');
    }
    return out;
}

QString DecodeCp932(const QByteArray &bytes)
{
    QByteArray utf8;
    utf8.reserve(bytes.size() * 3 / 2);
    Converter conv("UTF-8", "CP932");
    if (!conv.Ok())
        return QString::fromLatin1(bytes);
    const char *in = bytes.constData();
    size_t inLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0) {
        if (conv.Run(in, inLeft, utf8) == 0)
            break;
        // A byte that does not decode, or a lead byte with nothing after it.
        ++in;
        --inLeft;
        utf8.append("\xEF\xBF\xBD");
    }
    return QString::fromUtf8(utf8);
}
