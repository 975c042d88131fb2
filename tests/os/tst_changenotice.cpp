/*
 * Tries ChangeNotice on real directories and FoldNotices on made-up lists of notices. A Listener
 * starts a watch and gathers what its callback is told. The news arrives through the event loop,
 * so the tests make their change first and then wait with the QTRY macros, which keep the loop
 * running until the condition holds or time runs out. Files that should not be reported must exist
 * before the Listener is made.
 */
#include "os/changenotice.h"
#include "os/changenotice_p.h"
#include "os/nativepath.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The QFile is flushed and closed on return, so the change is complete when the caller goes on. An
// existing file is emptied and written in place.
bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What a notice told, all of it, as the event loop brought it.
struct Listener {
    // Gathered over all calls and never cleared, because one change may be told in several pieces.
    QSet<QByteArray> names;
    // Goes up by one for each call that said everything may have changed.
    int everything = 0;
    int calls = 0;
    // Declared last, so it is made after the counters and destroyed before them: the callback
    // never meets a counter that is gone.
    std::unique_ptr<ChangeNotice> notice;

    // The callback holds this, so a Listener must stay where it was made. Moving one would compile
    // but leave the callback writing to the old place.
    explicit Listener(const QString &dir)
        : notice(std::make_unique<ChangeNotice>(NativePath(dir), [this](ChangeNews news) {
              ++calls;
              everything += news.everything;
              for (const QByteArray &name : news.names)
                  names.insert(name);
          }))
    {
    }
};

// Names are told in the system's own form, so expected ones take the same way before they are
// compared.
QByteArray Native(const QString &name)
{
    return NativePath(name);
}

enum class Change { WrittenInPlace, Replaced, Renamed, Removed, Made };

} // namespace

// Lets Change be a column of test data; it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TstChangeNotice : public QObject {
    Q_OBJECT

private slots:
    void namesWhatChanged_data();
    void namesWhatChanged();
    void lostCountSaysEverything();
    void directoryGone();
    void noWatch();
    void fold_data();
    void fold();
};

// Each change is told by the names it touched: a file written in place, a
// writer's replace (a new file renamed over the old one), a rename's two
// names, a removal, a new file; names in Japanese as the system holds them.
void TstChangeNotice::namesWhatChanged_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("told");
    const QString yamada = QStringLiteral("山田.txt");
    QTest::newRow("written in place") << Change::WrittenInPlace << QStringList{yamada};
    QTest::newRow("replaced") << Change::Replaced << QStringList{yamada};
    QTest::newRow("renamed") << Change::Renamed << QStringList{yamada, QStringLiteral("佐藤.txt")};
    QTest::newRow("removed") << Change::Removed << QStringList{yamada};
    QTest::newRow("made") << Change::Made << QStringList{QStringLiteral("鈴木.txt")};
}

void TstChangeNotice::namesWhatChanged()
{
    QFETCH(Change, change);
    QFETCH(QStringList, told);
    QTemporaryDir dir;
    const QString yamada = dir.filePath(QStringLiteral("山田.txt"));
    // Both files are written before the watch starts, or their making would be told as well and
    // the check on other.txt would fail.
    QVERIFY(Write(yamada, "old\r\n"));
    QVERIFY(Write(dir.filePath(QStringLiteral("other.txt")), "other\r\n"));
    Listener listener(dir.path());
    QVERIFY(listener.notice->Watching());

    switch (change) {
    case Change::WrittenInPlace:
        QVERIFY(Write(yamada, "new\r\n"));
        break;
    case Change::Replaced: {
        // QSaveFile writes under a temporary name and renames at commit. That name may be told
        // too, so the test asks only that the expected names are among those told.
        QSaveFile file(yamada);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("new\r\n");
        QVERIFY(file.commit());
        break;
    }
    case Change::Renamed:
        QVERIFY(QFile::rename(yamada, dir.filePath(QStringLiteral("佐藤.txt"))));
        break;
    case Change::Removed:
        QVERIFY(QFile::remove(yamada));
        break;
    case Change::Made:
        QVERIFY(Write(dir.filePath(QStringLiteral("鈴木.txt")), "new\r\n"));
        break;
    }
    // A rename's two names may come in separate calls, so each name is waited for by itself.
    for (const QString &name : told)
        QTRY_VERIFY2(listener.names.contains(Native(name)), qPrintable(name));
    QVERIFY(!listener.names.contains(Native(QStringLiteral("other.txt"))));
    QCOMPARE(listener.everything, 0);
    QVERIFY(listener.notice->Watching());
}

// More changes than the system keeps while nobody reads them: it says it
// lost count, and the watch goes on.
void TstChangeNotice::lostCountSaysEverything()
{
    QTemporaryDir dir;
    Listener listener(dir.path());
    QVERIFY(listener.notice->Watching());
#ifdef Q_OS_WIN
    // Beyond the 64 KiB the notice's records have.
    const int files = 4000;
#else
    // Two notices a file (made, closed) beyond the queue's length.
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    QVERIFY(limit.open(QIODevice::ReadOnly));
    // With a limit of 16384 this makes 8292 files and so 16584 notices, 200 more than the queue
    // holds.
    const int files = limit.readAll().trimmed().toInt() / 2 + 100;
#endif
    // The event loop does not run meanwhile: nothing is read.
    for (int i = 0; i < files; ++i)
        QVERIFY(Write(dir.filePath(QStringLiteral("f%1.txt").arg(i)), "x"));
    QTRY_VERIFY(listener.everything > 0);
    QVERIFY(listener.notice->Watching());

    // A name not used before, told in a further call, shows that the watch still delivers after
    // the loss.
    const int calls = listener.calls;
    QVERIFY(Write(dir.filePath(QStringLiteral("after.txt")), "x"));
    QTRY_VERIFY(listener.names.contains("after.txt"));
    QVERIFY(listener.calls > calls);
}

// The directory itself removed: everything, once, and the watch is over.
void TstChangeNotice::directoryGone()
{
#ifdef Q_OS_WIN
    QSKIP("Wine tells nothing when a watched directory goes; the poll finds it");
#endif
    QTemporaryDir parent;
    const QString dir = parent.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkdir(dir));
    Listener listener(dir);
    QVERIFY(listener.notice->Watching());
    // The watched directory lies inside the temporary one, so it can go while its parent stays.
    QVERIFY(QDir(dir).removeRecursively());
    QTRY_VERIFY(!listener.notice->Watching());
    QCOMPARE(listener.everything, 1);
}

// No watch where there is no directory, nor through a link at its end.
void TstChangeNotice::noWatch()
{
    QTemporaryDir parent;
    Listener missing(parent.filePath(QStringLiteral("missing")));
    QVERIFY(!missing.notice->Watching());
    // The lambda makes the file before the Listener looks at it: the path exists but is no
    // directory.
    Listener file([&parent] {
        const QString path = parent.filePath(QStringLiteral("file"));
        return Write(path, "x") ? path : QString();
    }());
    QVERIFY(!file.notice->Watching());
#ifndef Q_OS_WIN
    // The link leads to a directory that exists, so it is the link itself that is refused, not a
    // missing target.
    QVERIFY(QFile::link(parent.path(), parent.filePath(QStringLiteral("link"))));
    Listener link(parent.filePath(QStringLiteral("link")));
    QVERIFY(!link.notice->Watching());
#endif
    QCOMPARE(missing.calls + file.calls, 0);
}

// What a read's notices mean, on every system alike.
void TstChangeNotice::fold_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QList<QByteArray>>("told");
    QTest::addColumn<bool>("everything");
    QTest::addColumn<bool>("ends");
    // The kinds travel as int, a type test data already knows, and fold turns them back.
    const int entry = int(NoticeKind::Entry);
    // b, a, b becomes b, a: a repeat is dropped and the first sighting sets the order.
    QTest::newRow("each name once, in order")
        << QList<int>{entry, entry, entry} << QList<QByteArray>{"b.txt", "a.txt", "b.txt"}
        << QList<QByteArray>{"b.txt", "a.txt"} << false << false;
    // Once count is lost the names gathered so far are dropped too: a.txt is not told, only
    // everything.
    QTest::newRow("lost count") << QList<int>{entry, int(NoticeKind::Overflow)} << QList<QByteArray>{"a.txt", {}}
                                << QList<QByteArray>{} << true << false;
    QTest::newRow("the directory's own change")
        << QList<int>{int(NoticeKind::Directory)} << QList<QByteArray>{{}} << QList<QByteArray>{} << true << false;
    // Both flags are set: whatever was there may have changed, and the watch is over.
    QTest::newRow("the directory gone") << QList<int>{entry, int(NoticeKind::DirectoryGone)}
                                        << QList<QByteArray>{"a.txt", {}} << QList<QByteArray>{} << true << true;
    QTest::newRow("the watch broken")
        << QList<int>{int(NoticeKind::Broken)} << QList<QByteArray>{{}} << QList<QByteArray>{} << true << true;
    // A slash cannot be part of an entry's name in the watched directory, so the notice counts as
    // everything rather than as a name.
    QTest::newRow("a name of no entry here")
        << QList<int>{entry} << QList<QByteArray>{"sub/a.txt"} << QList<QByteArray>{} << true << false;
    QTest::newRow("nothing") << QList<int>{} << QList<QByteArray>{} << QList<QByteArray>{} << false << false;
}

void TstChangeNotice::fold()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QList<QByteArray>, names);
    QFETCH(QList<QByteArray>, told);
    QFETCH(bool, everything);
    QFETCH(bool, ends);
    // kinds and names are read side by side, so a row needs as many names as kinds, with an empty
    // one where a notice has none.
    std::vector<RawNotice> notices;
    for (qsizetype i = 0; i < kinds.size(); ++i)
        notices.push_back({NoticeKind(kinds[i]), names[i]});
    // Starts as true, so a row that expects false also shows that FoldNotices sets it.
    bool ended = true;
    const ChangeNews news = FoldNotices(notices, &ended);
    QCOMPARE(QList<QByteArray>(news.names.begin(), news.names.end()), told);
    QCOMPARE(news.everything, everything);
    QCOMPARE(ended, ends);
}

QTEST_GUILESS_MAIN(TstChangeNotice)
#include "tst_changenotice.moc"
