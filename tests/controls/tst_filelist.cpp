#include "common/paths.h"
#include "controls/filelist.h"
#include "os/nativepath.h"
#include "os/saferead.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>

namespace {

bool Touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class TestFileList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void patterns_data();
    void patterns();
    void startsEmptyWithTxtPattern();
    void rereadOnlyWhenSet();
    void missingDirectoryListsNothing();
    void nameOrder();
    void clicks();
    void displayName_data();
    void displayName();
    void namesThatAreNotUtf8();
    void namesAsWritten_data();
    void namesAsWritten();
    void followsTheDirectory();
    void followKeepsTheListWhenTheDirectoryIsGone();

private:
    QString Dir() const { return dir_->path(); }
    void Click(FileList &list, int row);

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestFileList::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // ".txt" is the status file of an empty name.
    for (const char *name : {"b.txt", "A.TXT", "c.log", "d.doc", ".hidden.txt", ".txt", "山田.txt", "README"})
        QVERIFY(Touch(Dir() + u'/' + QString::fromUtf8(name)));
    QVERIFY(QDir().mkdir(Dir() + QStringLiteral("/folder.txt")));
#ifndef Q_OS_WIN
    QVERIFY(QFile::link(Dir() + QStringLiteral("/b.txt"), Dir() + QStringLiteral("/link.txt")));
    QVERIFY(QFile::link(Dir() + QStringLiteral("/gone"), Dir() + QStringLiteral("/broken.txt")));
    QVERIFY(mkfifo(QFile::encodeName(Dir() + QStringLiteral("/pipe.txt")).constData(), 0600) == 0);
#endif
}

void TestFileList::patterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");
    // Every regular file that matches, a name beginning with "." too; no
    // link, FIFO or directory.
    QTest::newRow("status files") << "*.txt" << QStringList{".hidden.txt", ".txt", "A.TXT", "b.txt", "山田.txt"};
    QTest::newRow("two patterns") << "*.txt;*.log"
                                  << QStringList{".hidden.txt", ".txt", "A.TXT", "b.txt", "c.log", "山田.txt"};
    QTest::newRow("hidden ones alone") << ".*" << QStringList{".hidden.txt", ".txt"};
    QTest::newRow("blanks around") << " *.log ; *.doc " << QStringList{"c.log", "d.doc"};
    QTest::newRow("one name") << "README" << QStringList{"README"};
    QTest::newRow("? for one character") << "?.*" << QStringList{"A.TXT", "b.txt", "c.log", "d.doc"};
    QTest::newRow("*.* takes every file") << "*.*"
                                          << QStringList{".hidden.txt", ".txt", "A.TXT", "b.txt", "c.log", "d.doc",
                                                         "README", "山田.txt"};
    QTest::newRow("no match") << "*.bak" << QStringList{};
    QTest::newRow("empty lists nothing") << "" << QStringList{};
    QTest::newRow("only separators list nothing") << " ; ;" << QStringList{};
}

void TestFileList::patterns()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    FileList list;
    list.SetPath(Dir());
    list.SetPattern(pattern);
    QCOMPARE(list.Pattern(), pattern);
    QCOMPARE(list.Names(), names);
}

void TestFileList::startsEmptyWithTxtPattern()
{
    FileList list;
    QCOMPARE(list.Pattern(), QStringLiteral("*.txt"));
    QCOMPARE(list.Path(), QString());
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.FileName(), QString());

    // The path stays as given: the caller joins it to a name.
    list.SetPath(Dir() + u'/');
    QCOMPARE(list.Path(), Dir() + u'/');
    QCOMPARE(list.Names(), (QStringList{".hidden.txt", ".txt", "A.TXT", "b.txt", "山田.txt"}));
}

void TestFileList::rereadOnlyWhenSet()
{
    FileList list;
    list.SetPath(Dir());
    QVERIFY(Touch(Dir() + QStringLiteral("/0new.txt")));
    QVERIFY(QFile::remove(Dir() + QStringLiteral("/A.TXT")));
    QCOMPARE(list.count(), 5);

    list.SetPath(Dir());
    QCOMPARE(list.Names(), (QStringList{".hidden.txt", ".txt", "0new.txt", "b.txt", "山田.txt"}));

    QVERIFY(Touch(Dir() + QStringLiteral("/1new.txt")));
    list.SetPattern(list.Pattern());
    QCOMPARE(list.Names().value(3), QStringLiteral("1new.txt"));

    QVERIFY(Touch(Dir() + QStringLiteral("/2new.txt")));
    list.Refresh();
    QCOMPARE(list.Names().value(4), QStringLiteral("2new.txt"));
}

void TestFileList::missingDirectoryListsNothing()
{
    FileList list;
    list.SetPath(Dir());
    list.SetPath(Dir() + QStringLiteral("/nowhere"));
    QCOMPARE(list.count(), 0);
    list.SetPath(Dir() + QStringLiteral("/b.txt"));
    QCOMPARE(list.count(), 0);
}

void TestFileList::nameOrder()
{
    QTemporaryDir dir;
    // Letter case counts only between names that are otherwise alike;
    // beyond ASCII the order is that of the characters' codes.
#ifdef Q_OS_WIN
    // Names that differ only in letter case are one file on Windows.
    const QStringList names = {"a.txt", "b.txt", "b2.txt", "あ.txt", "ア.txt", "山田.txt", "鈴木.txt", "Ｚ.txt"};
#else
    const QStringList names = {"a.txt", "B.txt", "b.txt", "b2.txt", "あ.txt", "ア.txt", "山田.txt", "鈴木.txt", "Ｚ.txt"};
#endif
    QStringList shuffled = names;
    std::reverse(shuffled.begin(), shuffled.end());
    for (const QString &name : shuffled)
        QVERIFY(Touch(dir.path() + u'/' + name));
    FileList list;
    list.SetPath(dir.path());
    QCOMPARE(list.Names(), names);

    QStringList sorted = shuffled;
    SortByName(sorted);
    QCOMPARE(sorted, names);

    // Case folding beyond ASCII: the long s, the Kelvin sign, the sharp s,
    // final sigma, full-width letters and letters beyond the 16-bit range
    // sort as compare(Qt::CaseInsensitive) has them.
    QStringList tricky = {"s", "ſ", "S", "k", "K", "K", "ß", "ss", "ẞ", "σ", "ς", "Σ", "ａ", "Ａ",
                          "𐐀", "𐐨", "\U0001F600", "\uFFFD", "\uE000", "ǅ", "ǆ", "Ǆ", "ab", "aB", "Ab"};
    QStringList expected = tricky;
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    std::reverse(tricky.begin(), tricky.end());
    SortByName(tricky);
    QCOMPARE(tricky, expected);
}

void TestFileList::Click(FileList &list, int row)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

void TestFileList::clicks()
{
    FileList list;
    list.resize(200, 300);
    list.SetPath(Dir());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicked(&list, &FileList::fileClicked);

    Click(list, 3);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("b.txt"));
    QCOMPARE(list.FileName(), QStringLiteral("b.txt"));
    QCOMPARE(list.NativeFileName(), QByteArray("b.txt"));

    // Again on the same name: to read a rewritten file again.
    Click(list, 3);
    QCOMPARE(clicked.count(), 2);

    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(clicked.at(2).at(0).toString(), QStringLiteral("山田.txt"));

    // The program re-reading the list is no click, and leaves none selected.
    list.SetPattern(QStringLiteral("*.txt;*.log"));
    list.SetPath(Dir());
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(list.FileName(), QString());
    QCOMPARE(list.currentRow(), -1);
}

void TestFileList::displayName_data()
{
    QTest::addColumn<QByteArray>("native");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("b.txt") << "b.txt";
    QTest::newRow("UTF-8") << QByteArray("山田.txt") << "山田.txt";
    // Bytes that read as code page 932 too (E5 B1 B1 E7 94 B0): UTF-8 first.
    QTest::newRow("UTF-8 that is code page 932 too") << QByteArray("\xe5\xb1\xb1\xe7\x94\xb0") << "山田";
    QTest::newRow("code page 932") << QByteArray("\x8d\xb2\x93\xa1.txt") << "佐藤.txt";
    QTest::newRow("half-width katakana") << QByteArray("\xb1\xb2.txt") << "ｱｲ.txt";
    QTest::newRow("neither") << QByteArray("\xff\x81.txt") << "\uFFFD\uFFFD.txt";
    QTest::newRow("code page 932 cut") << QByteArray("\x8d\xb2\x93.txt") << "\uFFFD\uFFFD\uFFFD.txt";
}

void TestFileList::displayName()
{
    QFETCH(QByteArray, native);
    QFETCH(QString, shown);
    QCOMPARE(FileNameForDisplay(native), shown);
}

// Another client wrote the names in code page 932: they are listed under a
// readable name and keep their bytes for opening.
void TestFileList::namesThatAreNotUtf8()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16: no bytes another client wrote");
#else
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    const QList<QByteArray> names = {"\x8d\xb2\x93\xa1.txt", "\xff.txt", "a.txt"};
    // QTemporaryDir cannot remove names that are not UTF-8.
    const auto removeThem = qScopeGuard([&base, &names] {
        for (const QByteArray &name : names)
            ::unlink((base + name).constData());
    });
    for (const QByteArray &name : names) {
        FILE *f = std::fopen((base + name).constData(), "wb");
        QVERIFY(f);
        std::fclose(f);
    }
    FileList list;
    list.resize(200, 300);
    list.SetPath(dir.path());
    QCOMPARE(list.Names(), (QStringList{"a.txt", "佐藤.txt", "\uFFFD.txt"}));
    list.setCurrentRow(1);
    QCOMPARE(list.FileName(), QStringLiteral("佐藤.txt"));
    QCOMPARE(list.NativeFileName(), QByteArray("\x8d\xb2\x93\xa1.txt"));
    list.setCurrentRow(2);
    QCOMPARE(list.NativeFileName(), QByteArray("\xff.txt"));
#endif
}

void TestFileList::namesAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("kanji") << "山田.txt";
    // In code page 932 these are E0 9F 93 63, which read as UTF-8 too.
    QTest::newRow("code page 932 bytes that are UTF-8") << "爛田.txt";
    QTest::newRow("beyond code page 932") << "𠮷野.txt";
    QTest::newRow("Korean") << "한국.txt";
    QTest::newRow("accented") << "Ärger.txt";
}

// Names written by this system (UTF-8 here, UTF-16 on Windows) are listed
// as they are, and the bytes kept for them open the file.
void TestFileList::namesAsWritten()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ok");
    file.close();
    FileList list;
    list.SetPath(QDir::toNativeSeparators(dir.path()));
    QCOMPARE(list.Names(), QStringList{name});
    list.setCurrentRow(0);
    QCOMPARE(list.FileName(), name);
    const ReadResult read = ReadRegularFile(NativePath(WithTrailingSeparator(list.Path())) + list.NativeFileName(), 10);
    QCOMPARE(read.bytes, QByteArray("ok"));
}

void TestFileList::followsTheDirectory()
{
    FileList list;
    list.resize(200, 60);
    list.SetPath(Dir());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicked(&list, &FileList::fileClicked);
    list.setCurrentRow(int(list.Names().indexOf("b.txt")));
    clicked.clear();

    // Nothing changed: nothing done.
    QVERIFY(!list.Follow());

    // A new name above the selection, one gone: the selection stays on b.txt.
    QVERIFY(Touch(Dir() + QStringLiteral("/0new.txt")));
    QVERIFY(QFile::remove(Dir() + QStringLiteral("/A.TXT")));
    QVERIFY(list.Follow());
    QCOMPARE(list.Names(), (QStringList{".hidden.txt", ".txt", "0new.txt", "b.txt", "山田.txt"}));
    QCOMPARE(list.FileName(), QStringLiteral("b.txt"));
    QCOMPARE(clicked.count(), 0);

    // The selected one gone: nothing selected, nothing raised.
    QVERIFY(QFile::remove(Dir() + QStringLiteral("/b.txt")));
    QVERIFY(list.Follow());
    QCOMPARE(list.FileName(), QString());
    QCOMPARE(list.NativeFileName(), QByteArray());
    QCOMPARE(clicked.count(), 0);

    // The name at the top of the view stays at the top.
    for (int i = 0; i < 40; ++i)
        QVERIFY(Touch(Dir() + QStringLiteral("/m%1.txt").arg(i, 2, 10, QLatin1Char('0'))));
    QVERIFY(list.Follow());
    list.scrollToItem(list.item(int(list.Names().indexOf("m20.txt"))), QAbstractItemView::PositionAtTop);
    const auto topName = [&list] { return list.itemAt(list.viewport()->rect().topLeft() + QPoint(1, 1))->text(); };
    QCOMPARE(topName(), QStringLiteral("m20.txt"));
    QVERIFY(Touch(Dir() + QStringLiteral("/1new.txt")));
    QVERIFY(list.Follow());
    QCOMPARE(topName(), QStringLiteral("m20.txt"));
}

void TestFileList::followKeepsTheListWhenTheDirectoryIsGone()
{
    QTemporaryDir dir;
    QVERIFY(Touch(dir.path() + QStringLiteral("/a.txt")));
    FileList list;
    list.SetPath(dir.path() + QStringLiteral("/"));
    list.setCurrentRow(0);
    const QString moved = dir.path() + QStringLiteral("-away");
    QVERIFY(QDir().rename(dir.path(), moved));
    QVERIFY(!list.Follow());
    QCOMPARE(list.Names(), QStringList{"a.txt"});
    QCOMPARE(list.FileName(), QStringLiteral("a.txt"));
    QVERIFY(QDir().rename(moved, dir.path()));
}

QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
