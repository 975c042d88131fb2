/*
 * Turns an error number into a Japanese sentence for the user. One int carries two kinds of
 * number: errno values as they are, and Windows codes moved up by Win32ErrorBase so that the two
 * cannot be confused. The switch gives the numbers it knows a sentence of their own, several
 * numbers sharing one where the user would be told the same. Whatever it does not know falls to
 * the general sentences at the end, which quote the number.
 */
#include "platform/errortext.h"

#include "platform/win32error.h"

#include <cerrno>
#include <windows.h>

QString FileErrorReason(int error)
{
    switch (error) {
    case NotARegularFile:
        return QStringLiteral("通常のファイルではありません（リンクやパイプなど）。");
    case ENOENT:
        return QStringLiteral("ファイルまたはディレクトリが見つかりません。");
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスする権限がありません。");
    case ENOSPC:
        return QStringLiteral("ディスクの空き容量が足りません。");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです。");
    case EIO:
        return QStringLiteral("入出力エラーが発生しました。");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます。");
    case EISDIR:
        return QStringLiteral("同じ名前のディレクトリがあります。");
    case ENOTDIR:
        return QStringLiteral("パスの途中にディレクトリではないものがあります。");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが多すぎるか、循環しています。");
    case EEXIST:
        return QStringLiteral("同じ名前のファイルがすでにあります。");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("ファイルが使用中です。");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます。");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます。");
    case ENOMEM:
        return QStringLiteral("メモリが足りません。");
    case EAGAIN:
        return QStringLiteral("一時的に使用できません。しばらくしてからやり直してください。");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("デバイスがありません。");
    case EINVAL:
        return QStringLiteral("ファイル名または操作が正しくありません。");
    case EOPNOTSUPP:
        return QStringLiteral("このファイルシステムではできない操作です。");
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTUNREACH:
        return QStringLiteral("ネットワークの接続が切れています。");
    case ETIMEDOUT:
        return QStringLiteral("ネットワークの応答がありません（タイムアウト）。");
    // Windows' own reasons with no errno twin.
    case Win32ErrorBase + ERROR_BAD_DEVICE:
    // The base has to be added in these labels: ERROR_NOT_READY is 21, the same number as EISDIR,
    // and without it the two cases would collide.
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
    // The base is taken off again, so the user sees the number Windows itself uses: Win32ErrorBase
    // + 1234 is shown as 1234. The range is 0x10000 numbers long with its upper end excluded; a
    // number outside it is quoted unchanged.
    if (error >= Win32ErrorBase && error < Win32ErrorBase + 0x10000)
        return QStringLiteral("システムエラーが発生しました（Windows のエラー番号 %1）。").arg(error - Win32ErrorBase);
    return QStringLiteral("システムエラーが発生しました（エラー番号 %1）。").arg(error);
}
