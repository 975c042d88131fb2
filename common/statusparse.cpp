/*
 * Turns the text of a status file into a ParsedStatus, and timestamps and times of day into
 * values. A text is cut into lines and offered to four strict parsers in turn; the first that
 * accepts every line wins, and a text that none accepts is kept as Unknown by its first line.
 * Timestamps go through fixed patterns first and through the locale only when those fail. A failed
 * reading comes back as an invalid or empty value, not as an error.
 */
#include "common/statusparse.h"

#include "os/cp932.h"
#include "common/statusforms.h"

#include <QRegularExpression>
#include <QStringList>

using namespace StatusForms;

namespace {

// CR LF as written, and a lone CR or LF as a hand edit leaves it; a final
// line end ends the last line rather than opening an empty one.
QStringList SplitLines(const QString &text)
{
    // CR LF stands first among the choices, or each pair would split twice and leave an empty line
    // between.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    // Only one empty line goes, so a blank line before the end still counts. An empty text gives
    // no lines at all, which is why the parsers test the count before they index.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// head is written only on a match; a line that is the tail alone gives an empty head.
bool TakeTail(const QString &line, const QString &tail, QString *head)
{
    if (!line.endsWith(tail))
        return false;
    *head = line.chopped(tail.size());
    return true;
}

bool TakeLead(const QString &line, const QString &lead, QString *rest)
{
    if (!line.startsWith(lead))
        return false;
    *rest = line.mid(lead.size());
    return true;
}

// The form's own lines, then at most the timestamp line.
bool TakeStamp(const QStringList &lines, qsizetype formLines, ParsedStatus *out)
{
    if (lines.size() == formLines)
        return true;
    if (lines.size() != formLines + 1)
        return false;
    // A timestamp that does not read does not reject the form: its text is kept and stamp stays
    // invalid.
    out->stampText = lines.last();
    out->stamp = ParseTimestamp(out->stampText);
    return true;
}

bool ParseAtSeat(const QStringList &lines, ParsedStatus *out)
{
    if (lines.size() != 1 || !TakeTail(lines[0], AtSeatTail, &out->person))
        return false;
    out->state = StatusState::AtSeat;
    return true;
}

bool ParseWentHome(const QStringList &lines, ParsedStatus *out)
{
    if (lines.size() < 2 || lines[1] != HomeLine || !TakeTail(lines[0], HomeNameTail, &out->person))
        return false;
    if (!TakeStamp(lines, 2, out))
        return false;
    out->state = StatusState::WentHome;
    return true;
}

bool ParseTrip(const QStringList &lines, ParsedStatus *out)
{
    if (lines.size() < 3 || !TakeTail(lines[0], TripNameTail, &out->person)
        || !TakeLead(lines[1], DestinationLead, &out->destination)
        || !TakeTail(lines[2], TripDayTail, &out->returnTime))
        return false;
    if (!TakeStamp(lines, 3, out))
        return false;
    out->state = StatusState::Trip;
    return true;
}

// With a name the away text opens with its name line; without one it opens
// with the destination line.
bool ParseAway(const QStringList &lines, ParsedStatus *out)
{
    qsizetype at = 0;
    // at is the index of the destination line. With a name the lines are name, destination, return
    // and phone, so at is 1 and at least four are needed; without one, three.
    if (!lines.isEmpty() && TakeTail(lines[0], AwayNameTail, &out->person))
        at = 1;
    if (lines.size() < at + 3 || !TakeLead(lines[at], DestinationLead, &out->destination)
        || !TakeLead(lines[at + 1], ReturnLead, &out->returnTime))
        return false;
    const QString &phone = lines[at + 2];
    if (phone == PhoneLead + PhoneOk)
        out->phone = PhoneNote::Ok;
    else if (phone == PhoneLead + PhoneNg)
        out->phone = PhoneNote::Ng;
    else
        return false;
    if (!TakeStamp(lines, at + 3, out))
        return false;
    out->automatic = out->destination.endsWith(AutoMark);
    out->state = StatusState::Away;
    return true;
}

ParsedStatus UnknownFrom(const QString &text)
{
    ParsedStatus out;
    static const QRegularExpression lineEnd(QStringLiteral("\r|\n"));
    const qsizetype end = text.indexOf(lineEnd);
    out.destination = (end < 0 ? text : text.left(end)).left(UnknownLineLimit);
    return out;
}


// Full-width digits and colon as the plain ones, so one pattern reads both.
QString FoldWidth(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            out += QChar(u'0' + (c.unicode() - 0xFF10));
        else if (c == QChar(0xFF1A))
            out += QLatin1Char(':');
        else if (c == QChar(0x3000))
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

// None means that no AM or PM was written; ReadSlashed also uses this to settle the order of day
// and month.
enum class Half { None, Am, Pm };

struct Clock {
    QTime time;
    Half half = Half::None;
};

// "18:02:45", "6:02:45 PM", "4時25分50秒".
std::optional<Clock> ReadClock(const QString &text)
{
    // Group 4 holds only the A or P of the mark. Seconds left out capture as empty, which toInt
    // turns into 0.
    static const QRegularExpression clock(
        QStringLiteral("^(\\d{1,2})[:時](\\d{1,2})(?:[:分](\\d{1,2})秒?)?(?:\\s*([AaPp])\\.?[Mm]\\.?)?$"));
    const QRegularExpressionMatch m = clock.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    Clock out;
    int hour = m.captured(1).toInt();
    if (!m.captured(4).isEmpty()) {
        out.half = m.captured(4).compare(QLatin1String("p"), Qt::CaseInsensitive) == 0 ? Half::Pm : Half::Am;
        if (hour < 1 || hour > 12)
            return std::nullopt;
        if (out.half == Half::Pm && hour < 12)
            hour += 12;
        else if (out.half == Half::Am && hour == 12)
            hour = 0;
    }
    out.time = QTime(hour, m.captured(2).toInt(), m.captured(3).toInt());
    // Refuses what the pattern lets through, such as hour 25 or minute 75.
    if (!out.time.isValid())
        return std::nullopt;
    return out;
}

int FullYear(const QString &digits)
{
    const int year = digits.toInt();
    return digits.size() == 2 ? 2000 + year : year;
}

// A slashed date is day first or month first. Of the forms written, only
// the American one has AM/PM and a two-digit year, and only the British
// one pads the day and the month with a zero; a date both could have
// written (10/11/2026 alone, at midnight) reads as neither.
QDate ReadSlashed(const QString &a, const QString &b, const QString &year, Half half, bool timed)
{
    // timed tells whether a clock followed the date. Dates alone are tried rule by rule: 1/5/2026
    // has single digits and is 5 January, 05/10/2026 has a leading zero and is 5 October,
    // 12/20/2026 can only be month first.
    bool monthFirst = false;
    if (half != Half::None)
        monthFirst = true;
    else if (timed && year.size() == 2)
        return {}; // day first with a short year (it_IT, es_ES): the locale's to read
    else if (timed)
        monthFirst = false;
    else if (year.size() == 2 || a.size() == 1 || b.size() == 1)
        monthFirst = true;
    else if (a.startsWith(QLatin1Char('0')) || b.startsWith(QLatin1Char('0')))
        monthFirst = false;
    else if (a.toInt() > 12)
        monthFirst = false;
    else if (b.toInt() > 12)
        monthFirst = true;
    else
        return {};
    const int month = (monthFirst ? a : b).toInt();
    const int day = (monthFirst ? b : a).toInt();
    // A month above 12 gives an invalid date, so 12/20/2026 with a 24-hour clock is refused here,
    // not tried the other way round.
    return QDate(FullYear(year), month, day);
}

QDate ReadOfficeDate(const QString &text, Half half, bool timed)
{
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})[/.-](\\d{1,2})[/.-](\\d{1,2})$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})$"));
    static const QRegularExpression named(QStringLiteral("^(\\d{1,2}) ([A-Za-z]{3}) (\\d{4})$"));
    static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})$"));
    // The first pattern that matches decides: its date is returned even when invalid, and no later
    // pattern is tried.
    QRegularExpressionMatch m = yearFirst.match(text);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    m = dotted.match(text);
    if (m.hasMatch())
        return QDate(FullYear(m.captured(3)), m.captured(2).toInt(), m.captured(1).toInt());
    m = named.match(text);
    if (m.hasMatch()) {
        static const QString months = QStringLiteral("janfebmaraprmayjunjulaugsepoctnovdec");
        // The place of the name gives the month: "dec" is at 33, and 33 / 3 + 1 is 12. A hit off a
        // multiple of 3, such as "anf" at 1, spans two names and is refused.
        const qsizetype at = months.indexOf(m.captured(2).toLower());
        if (at < 0 || at % 3 != 0)
            return {};
        return QDate(m.captured(3).toInt(), int(at / 3) + 1, m.captured(1).toInt());
    }
    m = slashed.match(text);
    if (m.hasMatch())
        return ReadSlashed(m.captured(1), m.captured(2), m.captured(3), half, timed);
    return {};
}

// The forms the PCs of an office write (TimestampText under their locale),
// read alike whatever the board's own locale:
//   Japanese            2026/12/20 18:02:45   (Wine: 2026/1/5 0:30:05)
//   C                   20 Dec 2026 18:02:45
//   en_US               12/20/26 6:02:45 PM   (Windows: 12/20/2026 6:02:45 PM)
//   en_GB               20/12/2026 18:02:45   (Windows the same)
//   de_DE               20.12.26 18:02:45     (Windows: 20.12.2026 18:02:45)
// and each date alone, as written at midnight.
QDateTime ReadOfficeForm(const QString &text)
{
    QDate date = ReadOfficeDate(text, Half::None, false);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    // The date may hold spaces itself, so each space is tried as the border, from the left. "20
    // Dec 2026 18:02:45" splits only at the third, as "2026 18:02:45" is no clock; "12/20/26
    // 6:02:45 PM" splits at the first, so the clock keeps its PM.
    for (qsizetype space = text.indexOf(QLatin1Char(' ')); space > 0;
         space = text.indexOf(QLatin1Char(' '), space + 1)) {
        const std::optional<Clock> clock = ReadClock(text.mid(space + 1).trimmed());
        if (!clock)
            continue;
        date = ReadOfficeDate(text.left(space), clock->half, true);
        if (date.isValid())
            return QDateTime(date, clock->time);
    }
    return {};
}

} // namespace

ParsedStatus ParseStatusText(const QString &text)
{
    const QStringList lines = SplitLines(text);
    using Parser = bool (*)(const QStringList &, ParsedStatus *);
    for (Parser parse : {ParseAtSeat, ParseWentHome, ParseTrip, ParseAway}) {
        // A fresh record for each parser: one that fails late may have filled person or
        // destination already, and that must not reach the next result.
        ParsedStatus out;
        if (parse(lines, &out))
            return out;
    }
    return UnknownFrom(text);
}

ParsedStatus ParseStatusBytes(const QByteArray &bytes, bool truncated)
{
    const QString text = DecodeCp932(bytes);
    if (truncated)
        return UnknownFrom(text);
    return ParseStatusText(text);
}

QDateTime ParseTimestamp(const QString &line, const QLocale &locale)
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return {};
    const QDateTime known = ReadOfficeForm(text);
    if (known.isValid())
        return known;
    // The locale's own short date (which may hold spaces itself), then its
    // time read by its digits.
    QDate date = locale.toDate(text, QLocale::ShortFormat);
    QString rest;
    // Skipped when the whole text is a date. Otherwise the shortest beginning that the locale
    // reads as a date is taken, and rest is what follows it.
    for (qsizetype space = text.indexOf(QLatin1Char(' ')); !date.isValid() && space > 0;
         space = text.indexOf(QLatin1Char(' '), space + 1)) {
        date = locale.toDate(text.left(space), QLocale::ShortFormat);
        rest = text.mid(space + 1);
    }
    if (!date.isValid())
        return {};
    // Qt puts two-digit years in the 1900s, so 26 arrives as 1926 and becomes 2026; 70 to 99 stay
    // in the 1900s.
    if (date.year() < 1970)
        date = date.addYears(100);  // a two-digit year
    if (rest.isEmpty())
        return QDateTime(date, QTime(0, 0));
    // Any one non-digit may separate the numbers, so 18.02.45 reads too. The pattern is open at
    // the end; what follows is searched for the AM or PM text.
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2})\\D(\\d{2})(?:\\D(\\d{2}))?"));
    const QRegularExpressionMatch t = clock.match(rest);
    if (!t.hasMatch())
        return {};
    int hour = t.captured(1).toInt();
    const QString after = rest.mid(t.capturedEnd());
    // Every text contains the empty one, so a locale without such a text must be ruled out first.
    const bool pm = !locale.pmText().isEmpty() && after.contains(locale.pmText(), Qt::CaseInsensitive);
    const bool am = !locale.amText().isEmpty() && after.contains(locale.amText(), Qt::CaseInsensitive);
    if (pm && hour < 12)
        hour += 12;
    else if (am && hour == 12)
        hour = 0;
    const QTime time(hour, t.captured(2).toInt(), t.captured(3).toInt());
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}

std::optional<int> TimeOfDayMinutes(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(午前|午後|AM|PM|am|pm)?\\s*(\\d{1,2})(?::(\\d{2})(?::\\d{2})?|時(?:(\\d{1,2})分|(半))?)\\s*"
        "(AM|PM|am|pm)?\\s*(頃|ごろ|まで|迄)?$"));
    // A bare hour matches too, and seconds are allowed but not counted: "10" gives 600 and
    // "10:30:45" gives 630.
    const QRegularExpressionMatch m = pattern.match(FoldWidth(text).trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(2).toInt();
    int minute = 0;
    // At most one of groups 3, 4 and 5 is filled: minutes after a colon, minutes before 分, or 半
    // for 30.
    if (!m.captured(3).isEmpty())
        minute = m.captured(3).toInt();
    else if (!m.captured(4).isEmpty())
        minute = m.captured(4).toInt();
    else if (!m.captured(5).isEmpty())
        minute = 30;
    const QString half = m.captured(1).isEmpty() ? m.captured(6) : m.captured(1);
    const bool pm = half == QStringLiteral("午後") || half.compare(QLatin1String("pm"), Qt::CaseInsensitive) == 0;
    // With a mark the hour must be 1 to 12: 午後3時半 becomes 15:30, so 930, 午前12時 becomes 0, and
    // 午後15時 is refused.
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        if (pm && hour < 12)
            hour += 12;
        else if (!pm && hour == 12)
            hour = 0;
    }
    // Needed for times without a mark, where 24時 would otherwise give 1440.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

QString StateName(StatusState state)
{
    switch (state) {
    case StatusState::AtSeat:
        return QStringLiteral("在席");
    case StatusState::Away:
        return QStringLiteral("外出");
    case StatusState::Trip:
        return QStringLiteral("出張");
    case StatusState::WentHome:
        return QStringLiteral("帰宅");
    case StatusState::Unknown:
        break;
    }
    return QStringLiteral("不明");
}
