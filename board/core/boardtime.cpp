/*
 * Formats moments with fixed patterns; an invalid QDateTime gives an empty string, not an error.
 */
#include "board/core/boardtime.h"

QString BoardTimeText(const QDateTime &when)
{
    return when.isValid() ? when.toString(QStringLiteral("yyyy/MM/dd H:mm")) : QString();
}

QString BoardClockText(const QDateTime &when)
{
    return when.isValid() ? when.toString(QStringLiteral("H:mm:ss")) : QString();
}
