/*
 * Works out the wait after wrong passwords and the text shown meanwhile.
 */
#include "main/away/passwordwait.h"

#include <algorithm>

int WrongPasswordWaitSeconds(int wrongInARow)
{
    return std::clamp(wrongInARow, 0, LongestWaitSeconds);
}

QString WaitingText(int seconds)
{
    return QStringLiteral("お待ちください（%1秒）").arg(seconds);
}
