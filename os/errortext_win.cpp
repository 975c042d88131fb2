/*
 * Words the Windows codes that arrive as Win32ErrorBase plus the code: a few have their own
 * sentence, the rest of the range shows its number. Outside the range the answer is empty, which
 * sends FileErrorReason on to its general sentence.
 */
#include "os/errortext.h"
#include "os/win32error.h"

#include <windows.h>

// The table of errno reasons is shared; these are Windows' own codes.
QString SystemOwnErrorReason(int error)
{
    switch (error) {
    case Win32ErrorBase + ERROR_BAD_DEVICE:
    case Win32ErrorBase + ERROR_NOT_READY:
        return QStringLiteral("デバイスの準備ができていません。");
    case Win32ErrorBase + ERROR_NETWORK_BUSY:
    case Win32ErrorBase + ERROR_REQ_NOT_ACCEP:
        return QStringLiteral("ネットワークが混雑しています。しばらくしてからやり直してください。");
    case Win32ErrorBase + ERROR_LOGON_FAILURE:
    case Win32ErrorBase + ERROR_SESSION_CREDENTIAL_CONFLICT:
        return QStringLiteral("共有フォルダーに接続する資格情報が正しくありません。");
    case Win32ErrorBase + ERROR_UNABLE_TO_REMOVE_REPLACED:
    case Win32ErrorBase + ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        return QStringLiteral("ファイルを置き換えられませんでした。");
    default:
        break;
    }
    // The base is taken off again, so Win32ErrorBase + 1223 is shown as 1223.
    if (error >= Win32ErrorBase && error < Win32ErrorBase + 0x10000)
        return QStringLiteral("システムエラーが発生しました（Windows のエラー番号 %1）。").arg(error - Win32ErrorBase);
    return {};
}
