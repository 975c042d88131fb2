#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// A 伝言 (a memo left for someone who is away) as one file of its own:
// code page 932, CR LF, one field a line, readable in a text editor and
// read back exactly. Each literal is held once for the writer and parser.
namespace MessageForms {

inline const QString FirstLine = QStringLiteral("Pelmoria 伝言 1");
inline const QString ToLead = QStringLiteral("宛先: ");
inline const QString WhenLead = QStringLiteral("日時: ");
inline const QString FromLead = QStringLiteral("相手: ");
inline const QString SubjectLead = QStringLiteral("用件: ");
inline const QString PhoneLead = QStringLiteral("電話番号: ");
inline const QString TakerLead = QStringLiteral("受付者: ");
// The free text follows this line to the end of the file, each of its lines
// ended by CR LF.
inline const QString TextLine = QStringLiteral("本文:");
// Between the subjects on their line.
inline const QString SubjectSeparator = QStringLiteral("、");

// The memo's check boxes, in their order on the form.
inline const QStringList Subjects = {
    QStringLiteral("電話がありました"),
    QStringLiteral("折り返しお電話ください"),
    QStringLiteral("また電話します"),
    QStringLiteral("来訪されました"),
    QStringLiteral("伝言があります"),
};

} // namespace MessageForms

struct Message {
    QString to;            // the recipient: a status file's name
    QDateTime when;        // local time, whole seconds
    QString from;          // 相手 (name and company), may be empty
    QStringList subjects;  // of MessageForms::Subjects, in their order
    QString phone;         // may be empty
    QString text;          // line breaks as "\n"; may be empty
    QString taker;         // 受付者

    bool operator==(const Message &) const = default;
};

// The longest free text, in characters.
inline constexpr int MessageTextLimit = 400;
// A message file larger than this is refused on writing and skipped on
// reading.
inline constexpr qint64 MessageFileLimit = 16 * 1024;

// The file's bytes. The message must have passed MessageRefusal.
QByteArray ComposeMessageBytes(const Message &message);
// The message the bytes hold, or nullopt when they are not exactly a
// message file (a line missing or out of order, an unknown subject, a time
// that does not read, a text without its last line end, more bytes than
// MessageFileLimit).
std::optional<Message> ParseMessageBytes(const QByteArray &bytes);

// Why the message cannot be written, in Japanese naming the field, or
// empty: every field code page 932 only and without control characters
// (the text may hold "\n"), the text at most MessageTextLimit characters,
// a recipient that names a status file, the file within MessageFileLimit.
QString MessageRefusal(const Message &message);

// The text with CR LF and lone CR made "\n", as a form's box gives it.
QString WithPlainLineBreaks(const QString &text);
