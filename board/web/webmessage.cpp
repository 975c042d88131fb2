/*
 * Screens a posted message from its headers, reads its form body strictly, and limits how many are
 * taken. The result of WebMessageToken::Check goes into MessagePost::token, which
 * DecideMessagePost weighs last; it looks at header values alone, so a refusal needs no body.
 * ParseMessageFields then turns a body into fields or rejects it whole. The token's secret does
 * not change after construction, so Issue and Check need no lock, while MessageRate keeps a
 * changing queue under its mutex.
 */
#include "board/web/webmessage.h"

#include "common/messageform.h"

#include <QStringDecoder>

#include <sodium.h>

#include <algorithm>

namespace {
constexpr int TimeBytes = 8;
// crypto_auth takes the key as a bare pointer and reads this many bytes, so the length must match
// the array secret_ in the header.
static_assert(crypto_auth_KEYBYTES == 32);

bool Ready()
{
    // The local static runs sodium_init once, even with several threads. It returns 1 when the
    // library was already set up, which counts as success too; only a negative result is failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray TimeBytesOf(std::int64_t seconds)
{
    // Filled from the last byte back, so the highest byte comes first: 258 ends in the bytes 1, 2.
    // Check rebuilds the number in the same order.
    QByteArray out(TimeBytes, '\0');
    for (int i = TimeBytes - 1; i >= 0; --i) {
        out[i] = char(seconds & 0xFF);
        seconds >>= 8;
    }
    return out;
}

// Issue and Check must share these options, since Check encodes the bytes again and compares. 40
// bytes become 54 characters without padding.
constexpr QByteArray::Base64Options TokenBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// '+' a space, %XX its byte; false on any other '%'.
bool Unescape(const QByteArray &in, QByteArray *out)
{
    out->clear();
    out->reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out->append(' ');
        } else if (c == '%') {
            // Both digits must lie inside the input: "%4" has size 2 and is refused at i = 0,
            // "%41" has size 3 and goes on.
            if (i + 2 >= in.size())
                return false;
            const int high = HexValue(in[i + 1]), low = HexValue(in[i + 2]);
            if (high < 0 || low < 0)
                return false;
            // "%E4" gives 14 * 16 + 4 = 228. The two digits are skipped here, the '%' by the
            // loop's own step.
            out->append(char(high * 16 + low));
            i += 2;
        } else {
            out->append(c);
        }
    }
    return true;
}

std::optional<QString> Utf8(const QByteArray &bytes)
{
    // The flag keeps a leading BOM as a character of the text; by default the decoder would drop
    // it unseen.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The authority without the scheme's default port, in lower case.
QByteArray Authority(QByteArray authority, const QByteArray &scheme)
{
    authority = authority.toLower();
    const QByteArray port = scheme == "https" ? ":443" : ":80";
    if (authority.endsWith(port))
        authority.chop(port.size());
    return authority;
}
} // namespace

WebMessageToken::WebMessageToken()
{
    if (Ready())
        randombytes_buf(secret_.data(), secret_.size());
}

WebMessageToken::WebMessageToken(const QByteArray &secret)
{
    std::copy_n(secret.constData(), std::min<qsizetype>(secret.size(), qsizetype(secret_.size())), secret_.begin());
}

// The token is the 8 time bytes followed by their MAC, encoded together. The time is readable by
// whoever holds it; the MAC only keeps it from being altered.
QByteArray WebMessageToken::Issue(std::int64_t nowSeconds) const
{
    Ready();
    const QByteArray time = TimeBytesOf(nowSeconds);
    QByteArray mac(crypto_auth_BYTES, '\0');
    crypto_auth(reinterpret_cast<unsigned char *>(mac.data()), reinterpret_cast<const unsigned char *>(time.constData()),
                size_t(time.size()), secret_.data());
    return (time + mac).toBase64(TokenBase64);
}

TokenCheck WebMessageToken::Check(const QByteArray &token, std::int64_t nowSeconds) const
{
    if (token.isEmpty())
        return TokenCheck::Missing;
    // Bounded before it is decoded: a header can be long.
    if (token.size() > 128 || !Ready())
        return TokenCheck::Bad;
    // 54 characters carry 4 bits more than 40 bytes need, so several spellings could decode to the
    // same bytes. Encoding again and comparing admits just the one Issue writes.
    const auto decoded = QByteArray::fromBase64Encoding(token, TokenBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != TimeBytes + int(crypto_auth_BYTES) ||
        decoded.decoded.toBase64(TokenBase64) != token)
        return TokenCheck::Bad;
    const QByteArray &bytes = decoded.decoded;
    if (crypto_auth_verify(reinterpret_cast<const unsigned char *>(bytes.constData() + TimeBytes),
                           reinterpret_cast<const unsigned char *>(bytes.constData()), TimeBytes, secret_.data()) != 0)
        return TokenCheck::Bad;
    // The time is read only after its MAC has matched, so it is one that was signed with this
    // secret.
    std::int64_t issued = 0;
    for (int i = 0; i < TimeBytes; ++i)
        issued = (issued << 8) | std::int64_t(uchar(bytes[i]));
    if (issued > nowSeconds)
        return TokenCheck::Bad;
    // An age of exactly 86400 seconds is still Good; 86401 is Stale.
    return nowSeconds - issued > LifetimeSeconds ? TokenCheck::Stale : TokenCheck::Good;
}

bool SameOrigin(const QByteArray &origin, const QByteArray &host)
{
    // An Origin of "null", which browsers send for opaque origins, has no "://" and is refused
    // here, as is an empty one.
    const qsizetype colon = origin.indexOf("://");
    if (colon <= 0 || host.isEmpty())
        return false;
    const QByteArray scheme = origin.left(colon).toLower();
    if (scheme != "http" && scheme != "https")
        return false;
    const QByteArray authority = origin.mid(colon + 3);
    if (authority.isEmpty() || authority.contains('/') || authority.contains('@') || authority.contains('?') ||
        authority.contains('#'))
        return false;
    return Authority(authority, scheme) == Authority(host, scheme);
}

// The first test that fails chooses the answer, so the order of the tests decides which text a
// request with several faults gets.
MessageVerdict DecideMessagePost(const MessagePost &post)
{
    if (!post.allowed)
        return {405, MessageTexts::Off, "GET, HEAD"};
    if (post.method != "POST")
        return {405, MessageTexts::Post, "POST"};
    if (!SameOrigin(post.origin, post.host))
        return {403, MessageTexts::Origin};
    // Exactly 8192 bytes pass. A length not given is -1 and passes too: the limit here is on a
    // declared length.
    if (post.contentLength > MessageBodyLimit)
        return {413, MessageTexts::TooLarge};
    // Lower case and no spaces, so that "; charset=UTF-8" matches the second form below.
    QByteArray type = post.contentType.toLower();
    type.replace(' ', "");
    if (type != "application/x-www-form-urlencoded" && type != "application/x-www-form-urlencoded;charset=utf-8")
        return {415, MessageTexts::Form};
    if (post.token != TokenCheck::Good)
        return {403, MessageTexts::Token};
    return {};
}

// "to=ab12&text=a+b%21" gives to "ab12" and text "a b!". One bad pair rejects the whole body; an
// empty body is one pair without '=' and is rejected as well.
std::optional<MessageFields> ParseMessageFields(const QByteArray &body)
{
    MessageFields fields;
    // Runs parallel to the names in once, index for index; a new name needs a place in both.
    // seen[0] is "to", tested at the end.
    bool seen[5] = {};
    static const char *const once[] = {"to", "from", "phone", "text", "taker"};
    QList<int> subjects;
    for (const QByteArray &pair : body.split('&')) {
        // The first '=' divides, so "text=a=b" keeps "a=b" as its value. Names are compared as
        // sent, without unescaping.
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        QByteArray value;
        if (!Unescape(pair.mid(equals + 1), &value))
            return std::nullopt;
        const QByteArray name = pair.left(equals);
        if (name == "subject") {
            // -1 stands both for text that did not decode and for a subject the form does not
            // have.
            const auto text = Utf8(value);
            const int at = text ? int(MessageForms::Subjects.indexOf(*text)) : -1;
            if (at < 0 || subjects.contains(at))
                return std::nullopt;
            subjects << at;
            continue;
        }
        const auto known = std::find_if(std::begin(once), std::end(once), [&name](const char *n) { return name == n; });
        if (known == std::end(once) || seen[known - std::begin(once)])
            return std::nullopt;
        seen[known - std::begin(once)] = true;
        if (name == "to") {
            if (value.isEmpty() || std::any_of(value.begin(), value.end(), [](char c) {
                    return HexValue(c) < 0 || (c >= 'A' && c <= 'F');
                }))
                return std::nullopt;
            fields.to = value;
            continue;
        }
        const auto text = Utf8(value);
        if (!text)
            return std::nullopt;
        if (name == "from")
            fields.from = *text;
        else if (name == "phone")
            fields.phone = *text;
        else if (name == "text")
            fields.text = *text;
        else
            fields.taker = *text;
    }
    // Only "to" is required; other fields left out stay empty.
    if (!seen[0])
        return std::nullopt;
    // Indexes sent as 3, 0 come out as 0, 3.
    std::sort(subjects.begin(), subjects.end());
    for (const int at : std::as_const(subjects))
        fields.subjects << MessageForms::Subjects[at];
    return fields;
}

int MessageRate::Take(std::int64_t nowMs)
{
    constexpr std::int64_t Minute = 60 * 1000;
    std::lock_guard lock(mutex_);
    // Times are appended as they are taken, so the oldest is in front. One exactly 60000 ms old no
    // longer counts.
    while (!taken_.empty() && taken_.front() <= nowMs - Minute)
        taken_.pop_front();
    if (int(taken_.size()) >= perMinute_) {
        // Rounded up to whole seconds: oldest 10000, now 55500 leaves 14500 ms, answered as 15. A
        // refused call is not recorded, so trying again does not lengthen the wait.
        const std::int64_t wait = taken_.front() + Minute - nowMs;
        return int(std::max<std::int64_t>(1, (wait + 999) / 1000));
    }
    taken_.push_back(nowMs);
    return 0;
}
