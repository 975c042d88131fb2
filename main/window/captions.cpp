/*
 * Chooses captions by mode; the sharing pair also steers behaviour, since LeaveOrMinimise and
 * GoHomeOrMinimise compare the button's text with these constants.
 */
#include "main/window/captions.h"

SharingCaptions SharingModeCaptions(bool sharing)
{
    if (sharing)
        return {QStringLiteral("最小化"), GoHomeCaption};
    return {LeaveCaption, QStringLiteral("最小化")};
}

TripCaptions TripModeCaptions(int syuttyoValue)
{
    if (syuttyoValue != 0)
        return {QStringLiteral("出社日"), QStringLiteral("出張モード実行（プログラムは終了）")};
    return {QStringLiteral("着席予定時刻"), QStringLiteral("実行")};
}
