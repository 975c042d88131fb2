#include "common/messageform.h"

#include "common/statusfile.h"
#include "common/statusforms.h"
#include "os/cp932.h"

namespace {

using namespace MessageForms;

// Fixed, not the locale's: every PC reads it.
const QString WhenFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

QString CodePointText(const QString &character)
{
    const char32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                                                : char32_t(character.at(0).unicode());
    return QStringLiteral("(U+%1)").arg(QString::number(code, 16).toUpper(), 4, QLatin1Char('0'));
}

// The first character code page 932 would not give back as itself (it
// writes what it lacks as "?", and a few come back as their Windows
// look-alikes), or empty.
QString FirstUnwritable(const QString &text)
{
    if (DecodeCp932(EncodeCp932(text)) == text)
        return {};
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (DecodeCp932(EncodeCp932(character)) != character)
            return character;
        i += length;
    }
    return {};
}

bool HasControl(const QString &text, bool lineBreaks)
{
    for (QChar c : text) {
        if (lineBreaks && c == u'\n')
            continue;
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// Why field's text cannot be written, or empty.
QString FieldRefusal(const QString &field, const QString &text, bool lineBreaks)
{
    if (!lineBreaks && (text.contains(u'\n') || text.contains(u'\r')))
        return field + QStringLiteral("に改行は使えません。");
    if (HasControl(text, lineBreaks))
        return field + QStringLiteral("に制御文字は使えません。");
    const QString character = FirstUnwritable(text);
    if (!character.isEmpty())
        return field + QStringLiteral("の「") + character + QStringLiteral("」") + CodePointText(character)
               + QStringLiteral("は保存できない文字です。");
    return {};
}

// The status file's name rule of every PC: no separator, no character a
// Windows file name lacks, no "." or "..", no device name.
bool NamesAStatusFile(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (forbidden.contains(c))
            return false;
    }
    return StatusNameStaysInDirectory(name) && !IsWindowsDeviceName(name);
}

// The subjects are the form's, each once, in the form's order.
bool SubjectsInOrder(const QStringList &subjects)
{
    qsizetype at = -1;
    for (const QString &subject : subjects) {
        const qsizetype index = Subjects.indexOf(subject);
        if (index <= at)
            return false;
        at = index;
    }
    return true;
}

bool WholeSeconds(const QDateTime &when)
{
    return when.isValid() && when.time().msec() == 0;
}

QString ComposeText(const Message &m)
{
    const QString &end = StatusForms::LineEnd;
    QString text = FirstLine + end;
    text += ToLead + m.to + end;
    text += WhenLead + m.when.toString(WhenFormat) + end;
    text += FromLead + m.from + end;
    text += SubjectLead + m.subjects.join(SubjectSeparator) + end;
    text += PhoneLead + m.phone + end;
    text += TakerLead + m.taker + end;
    text += TextLine + end;
    if (!m.text.isEmpty()) {
        for (const QString &line : m.text.split(u'\n'))
            text += line + end;
    }
    return text;
}

// The field after lead on line, or nullopt when the line is not that field's.
std::optional<QString> Field(const QString &line, const QString &lead)
{
    if (!line.startsWith(lead))
        return std::nullopt;
    return line.mid(lead.size());
}

} // namespace

QByteArray ComposeMessageBytes(const Message &message)
{
    return EncodeCp932(ComposeText(message));
}

std::optional<Message> ParseMessageBytes(const QByteArray &bytes)
{
    if (bytes.size() > MessageFileLimit || !bytes.endsWith("\r\n"))
        return std::nullopt;
    const QString text = DecodeCp932(bytes);
    // Bytes that do not decode, or decode to another text's bytes, are no
    // file this program wrote.
    if (text.contains(QChar::ReplacementCharacter) || EncodeCp932(text) != bytes)
        return std::nullopt;
    QStringList lines = text.split(StatusForms::LineEnd);
    lines.removeLast(); // after the last CR LF
    for (const QString &line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n'))
            return std::nullopt;
    }
    constexpr qsizetype HeadLines = 8;
    if (lines.size() < HeadLines || lines.at(0) != FirstLine || lines.at(7) != TextLine)
        return std::nullopt;
    const auto to = Field(lines.at(1), ToLead);
    const auto when = Field(lines.at(2), WhenLead);
    const auto from = Field(lines.at(3), FromLead);
    const auto subjects = Field(lines.at(4), SubjectLead);
    const auto phone = Field(lines.at(5), PhoneLead);
    const auto taker = Field(lines.at(6), TakerLead);
    if (!to || !when || !from || !subjects || !phone || !taker)
        return std::nullopt;
    Message m;
    m.to = *to;
    m.when = QDateTime::fromString(*when, WhenFormat);
    m.from = *from;
    if (!subjects->isEmpty())
        m.subjects = subjects->split(SubjectSeparator);
    m.phone = *phone;
    m.taker = *taker;
    m.text = lines.mid(HeadLines).join(u'\n');
    // Exactly what the writer makes of a message it takes: nothing else
    // reads as one (a time in another spelling, a lone empty text line).
    if (!MessageRefusal(m).isEmpty() || ComposeText(m) != text)
        return std::nullopt;
    return m;
}

QString MessageRefusal(const Message &message)
{
    if (message.to.isEmpty())
        return QStringLiteral("宛先がありません。");
    if (!NamesAStatusFile(message.to) || HasControl(message.to, false))
        return QStringLiteral("宛先「%1」は状態ファイルの名前になりません。").arg(message.to);
    if (!WholeSeconds(message.when))
        return QStringLiteral("日時が正しくありません。");
    const struct {
        QString field;
        const QString &text;
        bool lineBreaks;
    } fields[] = {
        {QStringLiteral("宛先"), message.to, false},        {QStringLiteral("相手"), message.from, false},
        {QStringLiteral("電話番号"), message.phone, false}, {QStringLiteral("本文"), message.text, true},
        {QStringLiteral("受付者"), message.taker, false},
    };
    for (const auto &f : fields) {
        const QString refusal = FieldRefusal(f.field, f.text, f.lineBreaks);
        if (!refusal.isEmpty())
            return refusal;
    }
    for (const QString &subject : message.subjects) {
        if (!Subjects.contains(subject))
            return QStringLiteral("用件「%1」は選べる用件ではありません。").arg(subject);
    }
    if (!SubjectsInOrder(message.subjects))
        return QStringLiteral("用件が重なっているか、並びが違います。");
    if (message.text.size() > MessageTextLimit)
        return QStringLiteral("本文は %1 文字までです（今は %2 文字です）。")
            .arg(MessageTextLimit)
            .arg(message.text.size());
    if (ComposeMessageBytes(message).size() > MessageFileLimit)
        return QStringLiteral("伝言が長すぎます（ファイルが %1 KiB を超えます）。").arg(MessageFileLimit / 1024);
    return {};
}

QString WithPlainLineBreaks(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    return plain;
}
