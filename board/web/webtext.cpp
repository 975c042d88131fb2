/*
 * Turns UTF-16 text into bytes fit for HTML or JSON. One walker joins surrogate pairs and hands
 * each code point to the HTML or the JSON writer, which escapes what is special there and gives
 * the rest to the UTF-8 encoder. VisibleText stays in UTF-16 and replaces control characters
 * alone. The Append functions add to the caller's buffer, and their short forms start from an
 * empty one.
 */
#include "board/web/webtext.h"

namespace {
bool IsControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

// The letter after the caret: ^@ for NUL … ^_ for U+001F, ^? for DEL.
char CaretOf(char16_t c)
{
    // Adding 0x40 turns 0x01 into A and 0x1B into [. DEL would become 0xBF, which is outside
    // ASCII, so it has a case of its own. Callers check IsControl first.
    return c == 0x7F ? '?' : char(c + 0x40);
}

// Appends the UTF-8 of one code point.
void AppendUtf8(QByteArray &out, char32_t c)
{
    // Continuation bytes carry six bits each and the lead byte the rest: U+3042 gives E3 81 82. c
    // must not be a surrogate, which ForEachCodePoint sees to.
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// Calls f with each code point; a lone surrogate is U+FFFD.
template <typename F>
void ForEachCodePoint(QStringView text, F f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // The bound is checked before the next unit is read, so a high surrogate at the very end
        // falls to the branch below. D83D DE00 makes one call with U+1F600, and the extra step
        // passes over the low half.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            f(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            f(char32_t(0xFFFD));
        } else {
            f(char32_t(c));
        }
    }
}
} // namespace

QString VisibleText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // Going unit by unit is enough here: a control character is a single unit, and surrogates are
    // copied as they come.
    for (const QChar c : text) {
        if (IsControl(c.unicode())) {
            out += QLatin1Char('^');
            out += QLatin1Char(CaretOf(c.unicode()));
        } else {
            out += c;
        }
    }
    return out;
}

void AppendHtmlText(QByteArray &out, QStringView text)
{
    ForEachCodePoint(text, [&out](char32_t c) {
        switch (c) {
        case '&':
            out.append("&amp;");
            return;
        case '<':
            out.append("&lt;");
            return;
        case '>':
            out.append("&gt;");
            return;
        case '"':
            out.append("&quot;");
            return;
        case '\'':
            out.append("&#39;");
            return;
        default:
            break;
        }
        // The test against 0x80 must come before the cut to 16 bits, or U+10001 would shrink to 1
        // and show as ^A.
        if (c < 0x80 && IsControl(char16_t(c))) {
            out.append('^');
            out.append(CaretOf(char16_t(c)));
            return;
        }
        AppendUtf8(out, c);
    });
}

QByteArray HtmlText(QStringView text)
{
    QByteArray out;
    AppendHtmlText(out, text);
    return out;
}

void AppendJsonString(QByteArray &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    ForEachCodePoint(text, [&out](char32_t c) {
        switch (c) {
        case '"':
            out.append("\\\"");
            return;
        case '\\':
            out.append("\\\\");
            return;
        case '\n':
            out.append("\\n");
            return;
        case '\r':
            out.append("\\r");
            return;
        case '\t':
            out.append("\\t");
            return;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&' || c == 0x2028 || c == 0x2029) {
            out.append("\\u");
            out.append(hex[(c >> 12) & 0xF]);
            out.append(hex[(c >> 8) & 0xF]);
            out.append(hex[(c >> 4) & 0xF]);
            out.append(hex[c & 0xF]);
            return;
        }
        AppendUtf8(out, c);
    });
    out.append('"');
}

QByteArray JsonString(QStringView text)
{
    QByteArray out;
    AppendJsonString(out, text);
    return out;
}
