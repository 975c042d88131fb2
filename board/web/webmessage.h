#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

// A 伝言 left from the web page (--allow-messages): the rules a POST to
// /message must pass before anything is written, each a plain function.

// The page's token, issued with each page load and sent back in the
// X-Board-Token header: the time it was issued (seconds of the server's
// steady clock) and a MAC of that time under a secret drawn at the
// server's start. Nothing is kept per token; a token of another server
// run, or an old one, does not pass.
enum class TokenCheck { Good, Missing, Bad, Stale };

class WebMessageToken {
public:
    // A page left open on a reception tablet through a working day.
    static constexpr std::int64_t LifetimeSeconds = 24 * 3600;

    WebMessageToken();   // a fresh random secret
    explicit WebMessageToken(const QByteArray &secret); // for tests: 32 bytes

    QByteArray Issue(std::int64_t nowSeconds) const;
    TokenCheck Check(const QByteArray &token, std::int64_t nowSeconds) const;

private:
    std::array<unsigned char, 32> secret_{};
};

// What the headers of a POST say, for DecideMessagePost.
struct MessagePost {
    bool allowed = false;     // --allow-messages
    QByteArray method;
    QByteArray host;          // the Host header (HostAllowed has passed it)
    QByteArray origin;        // the Origin header, empty when none
    QByteArray contentType;
    qint64 contentLength = -1; // -1: not given (chunked)
    TokenCheck token = TokenCheck::Missing;
};

inline constexpr qint64 MessageBodyLimit = 8 * 1024;

// status 0 when the request may send its body, else the status it is
// refused with and the text said: 405 the option off or not POST, 403 no
// same-origin Origin, 413 a body larger than MessageBodyLimit, 415 not a
// form, 403 no good token.
struct MessageVerdict {
    int status = 0;
    QString text;
    const char *allow = nullptr; // a 405's Allow header
};
MessageVerdict DecideMessagePost(const MessagePost &post);

// Whether origin ("https://board.example:8443") names the host the request
// came to (its Host header): scheme http or https (a reverse proxy may
// speak TLS to the browser), the same name and port, a default port as if
// omitted.
bool SameOrigin(const QByteArray &origin, const QByteArray &host);

// The form's fields as the page sends them: to (the row's id), from,
// subject (again for each box ticked), phone, text, taker.
struct MessageFields {
    QByteArray to;
    QString from;
    QStringList subjects;
    QString phone;
    QString text;
    QString taker;
};

// application/x-www-form-urlencoded read strictly: every name known and
// given once (subject apart), every escape two hex digits, every value
// UTF-8 (a BOM kept, for the field rules to refuse), to a row's id in hex,
// each subject one of the form's, once (put in the form's order). nullopt
// otherwise.
std::optional<MessageFields> ParseMessageFields(const QByteArray &body);

// At most PerMinute messages in any 60 seconds, for the whole server.
class MessageRate {
public:
    explicit MessageRate(int perMinute = 30) : perMinute_(perMinute) {}
    // 0: taken. Else the seconds until one may be taken (Retry-After).
    int Take(std::int64_t nowMs);

private:
    int perMinute_;
    std::mutex mutex_;
    std::deque<std::int64_t> taken_;
};

// The answers' texts, in the body of each (the page shows them).
namespace MessageTexts {
inline const QString Left = QStringLiteral("%1 さんに伝言を残しました");
inline const QString Off = QStringLiteral("このボードでは伝言を受け付けていません");
inline const QString Post = QStringLiteral("伝言は POST で送ります");
inline const QString Origin = QStringLiteral("このページ以外からの伝言は受け付けません");
inline const QString Token = QStringLiteral("ページの有効期限が切れました。ページを読み込み直してください");
inline const QString TooLarge = QStringLiteral("伝言が大きすぎます");
inline const QString Form = QStringLiteral("伝言の形式が正しくありません");
inline const QString Busy = QStringLiteral("伝言が多すぎます。しばらくしてからもう一度送ってください");
inline const QString Nobody = QStringLiteral("その人は一覧にいません");
inline const QString Closing = QStringLiteral("ボードが終了するところです");
} // namespace MessageTexts
