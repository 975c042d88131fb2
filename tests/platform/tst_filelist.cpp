/*
 * Checks a list widget that shows the files of one directory whose names fit a pattern. The
 * directory is read when the path or the pattern is set or a refresh is asked for, and a file
 * created in between does not appear by itself. Each test gets a fresh directory that also holds
 * entries which fit "*.txt" by name but must not be listed. The sort order is compared with a
 * slower reference, and clicks are sent to a window that is really shown.
 */
#include "platform/filelist.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Creates an empty file, or empties one that exists. The file is closed on return.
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

private:
    QString Dir() const { return dir_->path(); }
    void Click(FileList &list, int row);

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestFileList::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    for (const char *name : {"b.txt", "A.TXT", "c.log", "d.doc", ".hidden.txt", "山田.txt", "README"})
        QVERIFY(Touch(Dir() + u'/' + QString::fromUtf8(name)));
    // This directory, the broken link and the pipe below all fit "*.txt" by name and must be left
    // out by their type. Only the link that leads to a regular file is listed.
    QVERIFY(QDir().mkdir(Dir() + QStringLiteral("/folder.txt")));
    QVERIFY(QFile::link(Dir() + QStringLiteral("/b.txt"), Dir() + QStringLiteral("/link.txt")));
    QVERIFY(QFile::link(Dir() + QStringLiteral("/gone"), Dir() + QStringLiteral("/broken.txt")));
    // Opening a pipe for reading waits for a writer, so a list that opened its entries to judge
    // them could hang here.
    QVERIFY(mkfifo(QFile::encodeName(Dir() + QStringLiteral("/pipe.txt")).constData(), 0600) == 0);
}

void TestFileList::patterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");
    // The pattern ignores letter case, which brings in A.TXT, and the name that begins with a dot
    // stays hidden.
    QTest::newRow("status files") << "*.txt" << QStringList{"A.TXT", "b.txt", "link.txt", "山田.txt"};
    QTest::newRow("two patterns") << "*.txt;*.log"
                                  << QStringList{"A.TXT", "b.txt", "c.log", "link.txt", "山田.txt"};
    // Blanks around each part are ignored for matching, while Pattern() still returns the text as
    // it was given.
    QTest::newRow("blanks around") << " *.log ; *.doc " << QStringList{"c.log", "d.doc"};
    QTest::newRow("one name") << "README" << QStringList{"README"};
    QTest::newRow("? for one character") << "?.*" << QStringList{"A.TXT", "b.txt", "c.log", "d.doc"};
    // Taken as every file, as on Windows: README has no dot and is listed all the same.
    QTest::newRow("*.* takes every file") << "*.*"
                                          << QStringList{"A.TXT", "b.txt", "c.log", "d.doc", "link.txt", "README",
                                                         "山田.txt"};
    QTest::newRow("no match") << "*.bak" << QStringList{};
    // An empty pattern does not stand for everything.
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
    QCOMPARE(list.Names(), (QStringList{"A.TXT", "b.txt", "link.txt", "山田.txt"}));
}

void TestFileList::rereadOnlyWhenSet()
{
    FileList list;
    list.SetPath(Dir());
    QVERIFY(Touch(Dir() + QStringLiteral("/0new.txt")));
    QVERIFY(QFile::remove(Dir() + QStringLiteral("/A.TXT")));
    QCOMPARE(list.count(), 4);

    // Setting the same path again is not skipped as unchanged; it is a way to read the directory
    // anew. The same holds for the pattern below.
    list.SetPath(Dir());
    QCOMPARE(list.Names(), (QStringList{"0new.txt", "b.txt", "link.txt", "山田.txt"}));

    QVERIFY(Touch(Dir() + QStringLiteral("/1new.txt")));
    list.SetPattern(list.Pattern());
    // value() gives an empty string when the list is too short, so a missing entry fails the
    // comparison instead of stopping the program.
    QCOMPARE(list.Names().value(1), QStringLiteral("1new.txt"));

    QVERIFY(Touch(Dir() + QStringLiteral("/2new.txt")));
    list.Refresh();
    QCOMPARE(list.Names().value(2), QStringLiteral("2new.txt"));
}

void TestFileList::missingDirectoryListsNothing()
{
    FileList list;
    // Filled first, so that the count of 0 below shows that the old names were cleared.
    list.SetPath(Dir());
    list.SetPath(Dir() + QStringLiteral("/nowhere"));
    QCOMPARE(list.count(), 0);
    // A path to a file is treated like a missing directory.
    list.SetPath(Dir() + QStringLiteral("/b.txt"));
    QCOMPARE(list.count(), 0);
}

void TestFileList::nameOrder()
{
    QTemporaryDir dir;
    // Letter case counts only between names that are otherwise alike;
    // beyond ASCII the order is that of the characters' codes.
    const QStringList names = {"a.txt", "B.txt", "b.txt", "b2.txt", "あ.txt", "ア.txt", "山田.txt", "鈴木.txt", "Ｚ.txt"};
    QStringList shuffled = names;
    // Created in reverse, so that a list which kept the order of creation would fail.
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
    // The reference order: compare without case first, then by character codes where that finds no
    // difference. "B.txt" and "b.txt" are equal in the first step, and the second puts "B" (0x42)
    // before "b" (0x62).
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    // SortByName gets another starting order than the reference had. Names that differ only in
    // case must still end up in the same places.
    std::reverse(tricky.begin(), tricky.end());
    SortByName(tricky);
    QCOMPARE(tricky, expected);
}

void TestFileList::Click(FileList &list, int row)
{
    // The mouse event goes to the viewport, the child widget that holds the rows, and
    // visualItemRect uses its coordinates. The row has to exist and be laid out in view.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

void TestFileList::clicks()
{
    FileList list;
    // The size leaves room for the four rows, and the window has to be on screen before their
    // positions can be used.
    list.resize(200, 300);
    list.SetPath(Dir());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicked(&list, &FileList::fileClicked);

    // Row 0 is A.TXT, so row 1 is b.txt.
    Click(list, 1);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("b.txt"));
    QCOMPARE(list.FileName(), QStringLiteral("b.txt"));

    // Again on the same name: to read a rewritten file again.
    Click(list, 1);
    QCOMPARE(clicked.count(), 2);

    // Moving with the keyboard reports the new name just like a click, here one row down from
    // b.txt.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(clicked.at(2).at(0).toString(), QStringLiteral("link.txt"));

    // The program re-reading the list is no click, and leaves none selected.
    list.SetPattern(QStringLiteral("*.txt;*.log"));
    // Both setters rebuild the rows while one is selected. The count must stay at 3, so neither
    // the clearing nor the refilling may pass for a choice by the user.
    list.SetPath(Dir());
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(list.FileName(), QString());
    QCOMPARE(list.currentRow(), -1);
}

QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
