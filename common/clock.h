#pragma once

#include <QDateTime>

#include <functional>

// The local date and time. Tests pin it with SetClock.
QDateTime Now();

// nullptr, or an empty function, restores the system clock.
void SetClock(std::function<QDateTime()> clock);

// Seconds since midnight of Now(), with the fraction.
double SecondsSinceMidnight();
