/*
 * Gives the time from a replaceable source, else the system clock.
 */
#include "common/clock.h"

namespace {
std::function<QDateTime()> &Source()
{
    // Built on first use, whatever the order of static initialisation.
    static std::function<QDateTime()> source;
    return source;
}
} // namespace

QDateTime Now()
{
    return Source() ? Source()() : QDateTime::currentDateTime();
}

void SetClock(std::function<QDateTime()> clock)
{
    Source() = std::move(clock);
}

double SecondsSinceMidnight()
{
    return Now().time().msecsSinceStartOfDay() / 1000.0;
}
