/*
 * Checks the text handling behind the file and directory lists, without any widget. One half
 * matches file names against wildcard patterns separated by semicolons, the other splits a path
 * into the chain of directories from its root down to itself. Both run mostly from tables, and
 * nothing is created on disk: the chains have to come out right for directories that need not
 * exist.
 */
#include "controls/directorychain.h"
#include "controls/filepattern.h"
#include "support/rootpath.h"

#include <QDir>
#include <QtTest>

class TestFileLists : public QObject {
    Q_OBJECT
private slots:
    void patterns_data();
    void patterns();
    void chain_data();
    void chain();
    void relativeChain();
};

void TestFileLists::patterns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<bool>("matches");
    QTest::newRow("extension") << "yamada.txt" << "*.txt" << true;
    QTest::newRow("letter case") << "YAMADA.TXT" << "*.txt" << true;
    QTest::newRow("Japanese name") << "山田.Txt" << "*.TXT" << true;
    QTest::newRow("case beyond ASCII") << "ÄRGER.txt" << "är*" << true;
    QTest::newRow("more after the extension") << "a.txt.bak" << "*.txt" << false;
    // A star may stand for no characters at all, so a name that is only the extension matches.
    QTest::newRow("nothing before the dot") << ".txt" << "*.txt" << true;
    QTest::newRow("second pattern") << "a.log" << "*.txt;*.log" << true;
    QTest::newRow("neither pattern") << "a.doc" << "*.txt;*.log" << false;
    QTest::newRow("blanks around patterns") << "a.log" << " *.txt ; *.log " << true;
    QTest::newRow("empty pattern skipped") << "a.doc" << "*.txt;;" << false;
    QTest::newRow("exact name") << "time.ini" << "time.ini" << true;
    QTest::newRow("? is one character") << "a.txt" << "?.txt" << true;
    QTest::newRow("? is not two") << "ab.txt" << "?.txt" << false;
    QTest::newRow("? is not none") << ".txt" << "?.txt" << false;
    QTest::newRow("? is one ideograph") << "鈴.txt" << "?.txt" << true;
    // This character takes two QChars (a surrogate pair) in a QString. The question mark has to
    // consume both, or ".txt" would be compared one unit too early.
    QTest::newRow("? is one character beyond U+FFFF") << "𠮷.txt" << "?.txt" << true;
    // The first "si" is followed by "s", not "p", so the matcher must go back and let the star
    // take more, until "sip" fits at index 6.
    QTest::newRow("star needs a second try") << "mississippi.txt" << "*sip*.txt" << true;
    QTest::newRow("stars, no match") << "abcabc" << "*c*d*" << false;
    // Brackets have no special meaning here, unlike in shell wildcards: they match only
    // themselves.
    QTest::newRow("brackets are plain") << "a[1].txt" << "a[1].txt" << true;
    QTest::newRow("brackets are no class") << "a1.txt" << "a[1].txt" << false;
    // Read literally the pattern would demand a dot, which README lacks. "*.*" is a case of its
    // own that takes every name.
    QTest::newRow("*.* takes a name without dot") << "README" << "*.*" << true;
    QTest::newRow("* takes all") << "README" << "*" << true;
    // As the file list has it: an empty pattern box lists nothing.
    QTest::newRow("no pattern takes none") << "README" << "" << false;
    QTest::newRow("only separators take none") << "README" << " ; " << false;
}

void TestFileLists::patterns()
{
    QFETCH(QString, name);
    QFETCH(QString, patterns);
    QFETCH(bool, matches);
    const PatternList list(patterns);
    QCOMPARE(list.Matches(name), matches);
    // Works out emptiness separately from the class: " ; " is trimmed to ";" and loses it, leaving
    // nothing, while "*.txt;;" still leaves "*.txt".
    QCOMPARE(list.IsEmpty(), patterns.trimmed().remove(u';').trimmed().isEmpty());
    // A single pattern matches alike through either door.
    if (!patterns.contains(u';') && !list.IsEmpty())
        QCOMPARE(MatchesWildcard(name, patterns.trimmed()), matches);
}

void TestFileLists::chain_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("chain");
    QTest::newRow("root") << Drive + "/" << NativeAll({"/"});
    QTest::newRow("one down") << Drive + "/srv" << NativeAll({"/", "/srv"});
    QTest::newRow("trailing separator") << Drive + "/srv/share/" << NativeAll({"/", "/srv", "/srv/share"});
    // The doubled slash and the single dot vanish, and "x/.." cancels out, so neither x nor an
    // empty name gets an entry.
    QTest::newRow("dots and doubled separators")
        << Drive + "/srv//share/./x/../board" << NativeAll({"/", "/srv", "/srv/share", "/srv/share/board"});
    QTest::newRow("Japanese names") << Drive + "/共有/行先" << NativeAll({"/", "/共有", "/共有/行先"});
    // There is nothing above the root, so the dot-dot is dropped and srv follows the root
    // directly.
    QTest::newRow("dot-dot stops at the root") << Drive + "/../srv" << NativeAll({"/", "/srv"});
#ifdef Q_OS_WIN
    QTest::newRow("backslashes") << "D:\\共有\\行先\\" << QStringList{"D:\\", "D:\\共有", "D:\\共有\\行先"};
    // A network path's root is its share: the list begins there.
    QTest::newRow("network path") << "\\\\server\\share\\行先"
                                  << QStringList{"\\\\server\\share", "\\\\server\\share\\行先"};
    QTest::newRow("network share alone") << "\\\\server\\share\\" << QStringList{"\\\\server\\share"};
    QTest::newRow("network path, forward slashes")
        << "//server/share/a" << QStringList{"\\\\server\\share", "\\\\server\\share\\a"};
    // The share acts as the root here: dot-dot cannot leave it, so "other" ends up below the share
    // and not beside it.
    QTest::newRow("network path, dot-dot stops at the share")
        << "\\\\server\\share\\..\\other" << QStringList{"\\\\server\\share", "\\\\server\\share\\other"};
#endif
}

void TestFileLists::chain()
{
    QFETCH(QString, path);
    QFETCH(QStringList, chain);
    QCOMPARE(DirectoryChain(path), chain);
}

void TestFileLists::relativeChain()
{
    // A relative path is completed with the current directory, so its chain starts at a root as
    // well.
    const QStringList chain = DirectoryChain(QStringLiteral("sub/dir"));
    // The root of the current directory's drive on Windows.
    QCOMPARE(chain.first(), DirectoryChain(QDir::currentPath()).first());
#ifndef Q_OS_WIN
    QCOMPARE(chain.first(), QStringLiteral("/"));
#endif
    QCOMPARE(chain.last(), QDir::toNativeSeparators(QDir::currentPath() + QStringLiteral("/sub/dir")));
    // Without its last two entries, sub and sub/dir, the chain must equal that of the current
    // directory. From /a/b it has 5 entries, and the first 3 are "/", "/a" and "/a/b".
    QCOMPARE(chain.mid(0, chain.size() - 2), DirectoryChain(QDir::currentPath()));
#ifdef Q_OS_WIN
    // "D:" alone, or before a relative name, stands for the directory
    // Windows keeps for drive D: here the current one's.
    const QString drive = QDir::currentPath().left(2);
    QCOMPARE(DirectoryChain(drive), DirectoryChain(QDir::currentPath()));
    // With no backslash after the colon the name is relative to that drive's directory, so the
    // result is the same chain as for "sub/dir".
    QCOMPARE(DirectoryChain(drive + QStringLiteral("sub\\dir")), chain);
#endif
}

// No widget is used, so a plain QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestFileLists)
#include "tst_filelists.moc"
