#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The date in the locale's short form, one space, the time with hours,
// minutes and seconds; at exactly 00:00:00 the date alone.
QString TimestampText(const QDateTime &when, const QLocale &locale = QLocale::system());
