/*
 * Checks the sentences FileErrorReason gives for error codes. A table pins the exact text for
 * chosen codes, and a sweep over low errno values checks the form of the answer alone. On Windows
 * the table also takes codes that went through ErrnoFromWin32 or were added to Win32ErrorBase.
 */
#include "os/errortext.h"

#include <QTest>

#include <cerrno>

#ifdef Q_OS_WIN
#include "os/win32error.h"

#include <windows.h>
#endif

namespace {

// Windows' C library has no errno for a quota or a stale NFS handle.
#ifdef EDQUOT
constexpr int Quota = EDQUOT;
#else
// 0 is no error's number, so it can mark a missing one; reasons() skips the row that carries it.
constexpr int Quota = 0;
#endif
#ifdef ESTALE
constexpr int Stale = ESTALE;
#else
constexpr int Stale = 0;
#endif

} // namespace

// A failed write tells the person why in Japanese, never in the C library's
// English.
class TestErrorText : public QObject {
    Q_OBJECT
private slots:
    void reasons_data();
    void reasons();
    void everyErrorInJapanese();
};

void TestErrorText::reasons_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("not found") << ENOENT << "ファイルまたはディレクトリが見つかりません。";
    QTest::newRow("no permission") << EACCES << "アクセスする権限がありません。";
    QTest::newRow("not permitted") << EPERM << "アクセスする権限がありません。";
    QTest::newRow("disk full") << ENOSPC << "ディスクの空き容量が足りません。";
    QTest::newRow("read-only") << EROFS << "読み取り専用のファイルシステムです。";
    QTest::newRow("quota") << Quota << "ディスクの使用量が割り当て（クォータ）を超えています。";
    QTest::newRow("input/output") << EIO << "入出力エラーが発生しました。";
    QTest::newRow("name too long") << ENAMETOOLONG << "ファイル名が長すぎます。";
    QTest::newRow("a directory there") << EISDIR << "同じ名前のディレクトリがあります。";
    QTest::newRow("not a regular file") << NotARegularFile << "通常のファイルではありません（リンクやパイプなど）。";
    QTest::newRow("share gone") << ENOTCONN << "ネットワークの接続が切れています。";
    QTest::newRow("stale NFS handle") << Stale << "共有ファイルへの参照が無効になりました。";
    QTest::newRow("port taken") << EADDRINUSE << "すでに使われています。";
    QTest::newRow("not our address") << EADDRNOTAVAIL << "このコンピューターのアドレスではありません。";
    // A number without a sentence of its own must appear in the text, so that it can still be
    // looked up.
    QTest::newRow("unknown") << 9999 << "システムエラーが発生しました（エラー番号 9999）。";
#ifdef Q_OS_WIN
    // Codes of Windows' own with no errno twin.
    QTest::newRow("port taken, from Winsock") << ErrnoFromWin32(WSAEADDRINUSE) << "すでに使われています。";
    // The base is added to the Windows code here and must not show in the text: the row below
    // passes Win32ErrorBase + 1234 and expects 1234.
    QTest::newRow("drive not ready") << Win32ErrorBase + int(ERROR_NOT_READY) << "デバイスの準備ができていません。";
    QTest::newRow("unknown Windows code")
        << Win32ErrorBase + 1234 << "システムエラーが発生しました（Windows のエラー番号 1234）。";
#endif
}

void TestErrorText::reasons()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    if (error == 0)
        QSKIP("this system's C library has no such errno");
    QCOMPARE(FileErrorReason(error), text);
}

void TestErrorText::everyErrorInJapanese()
{
    // Starts at 1, since 0 is success, and ends with 133. Numbers with no row in the table must
    // pass too.
    for (int error = 1; error < 134; ++error) {
        const QString text = FileErrorReason(error);
        QVERIFY2(text.endsWith(u'。'), qPrintable(text));
        // ASCII letters would betray an English message; digits pass, since the fallback sentence
        // holds the error number.
        for (const QChar c : text)
            QVERIFY2(!(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z'), qPrintable(text));
    }
}

QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_errortext.moc"
