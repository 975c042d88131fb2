#pragma once

#include <QString>

// How long the password frame waits after wrongInARow wrong passwords in a
// row before it takes the next: a second for each, ten at most; none
// before the first.
int WrongPasswordWaitSeconds(int wrongInARow);
inline constexpr int LongestWaitSeconds = 10;

// What the frame shows in place of its label while it waits, with the
// seconds still to wait, rounded up.
QString WaitingText(int seconds);
