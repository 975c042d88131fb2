#include "common/timestamp.h"

namespace {

// The locale's short time with seconds added: "H:mm" becomes "H:mm:ss", as a
// Japanese desktop writes the time; the long form would add a time zone and,
// for Japanese, 時/分/秒.
QString TimeWithSeconds(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (format.contains(QLatin1Char('s')))
        return format;
    const qsizetype minutes = format.indexOf(QLatin1String("mm"));
    if (minutes < 0)
        return locale.timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
    const QChar separator = minutes > 0 ? format.at(minutes - 1) : QLatin1Char(':');
    format.insert(minutes + 2, QString(separator) + QLatin1String("ss"));
    return format;
}

} // namespace

QString TimestampText(const QDateTime &when, const QLocale &locale)
{
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    const QTime time = when.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    return date + QLatin1Char(' ') + locale.toString(when.time(), TimeWithSeconds(locale));
}
