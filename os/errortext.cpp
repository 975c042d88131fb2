/*
 * Turns an error number into one Japanese sentence for the user. The switch answers the header's
 * own two values and the errno codes listed here; any other number goes to SystemOwnErrorReason,
 * which each system defines for itself, and an empty answer there leads to a general sentence with
 * the number. Every number gets a sentence, 0 included, so a caller has to tell success apart
 * before asking.
 */
#include "os/errortext.h"

#include <cerrno>

QString FileErrorReason(int error)
{
    switch (error) {
    // This value and ShareReplaced can stand in one switch with the errno codes only because they
    // equal none of them: two equal case labels do not compile.
    case NotARegularFile:
        return QStringLiteral("通常のファイルではありません（リンクやパイプなど）。");
    case ShareReplaced:
        return ShareReplacedText;
    case ENOENT:
        return QStringLiteral("ファイルまたはディレクトリが見つかりません。");
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスする権限がありません。");
    case ENOSPC:
        return QStringLiteral("ディスクの空き容量が足りません。");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです。");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("ディスクの使用量が割り当て（クォータ）を超えています。");
#endif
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
#ifdef ESTALE
    case ESTALE:
        return QStringLiteral("共有ファイルへの参照が無効になりました。");
#endif
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ENETDOWN:
    case ENETUNREACH:
#ifdef EHOSTDOWN
    case EHOSTDOWN:
#endif
    case EHOSTUNREACH:
        return QStringLiteral("ネットワークの接続が切れています。");
    case ETIMEDOUT:
        return QStringLiteral("ネットワークの応答がありません（タイムアウト）。");
    case EADDRINUSE:
        return QStringLiteral("すでに使われています。");
    case EADDRNOTAVAIL:
        return QStringLiteral("このコンピューターのアドレスではありません。");
    default:
        break;
    }
    // Asked only after the switch, so a sentence above wins over the system's own for the same
    // number.
    const QString own = SystemOwnErrorReason(error);
    if (!own.isEmpty())
        return own;
    // The number is all that is known here, so it is shown: 200, if nothing above knows it, reads
    // as エラー番号 200.
    return QStringLiteral("システムエラーが発生しました（エラー番号 %1）。").arg(error);
}
