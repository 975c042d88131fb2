/*
 * Runs the directory list widget against a small real tree on disk. Most tests set a path, then
 * compare the list's entries, path, current row and directoryChanged signals with what the tree
 * holds. Qt Test calls init() before each test function, and again for each row of a _data()
 * table, so a test may add or delete directories without disturbing the next. Signals are counted
 * by a spy made just before the step in question, so that earlier changes do not count.
 */
#include "controls/directorylist.h"
#include "controls/directorychain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// A tree of its own: top/{Beta, alpha, .hidden, gamma.txt (a file), 山田}.
class TestDirectoryList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void showsChainAndSubdirectories();
    void pathForms_data();
    void pathForms();
    void rootEndsInOneSeparator();
    void settingTheSamePathRereadsQuietly();
    void refusesWhatIsNoDirectory_data();
    void refusesWhatIsNoDirectory();
    void openingEntries();
    void openingAVanishedDirectory();
    void linksCountAsWhatTheyName();

private:
    // QTemporaryDir gives its path with forward slashes, while the list reports native separators.
    // Converting here lets the tests compare strings directly.
    QString Top() const { return QDir::toNativeSeparators(tree_->path() + QStringLiteral("/top")); }
    // A path under top, in the platform's separators as the list has them.
    QString Under(const QString &name) const { return Top() + QDir::separator() + name; }
    // The row in EntryPaths() is also the widget's row. A path that is not listed gives nullptr,
    // so callers pass only paths they expect to be there.
    QListWidgetItem *Entry(DirectoryList &list, const QString &path);

    // Owns the tree on disk: replacing the pointer in init() deletes the previous directory with
    // whatever a test left in it.
    std::unique_ptr<QTemporaryDir> tree_;
};

void TestDirectoryList::init()
{
    tree_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tree_->isValid());
    // mkpath creates missing parents, so the first pass makes top as well, and it succeeds on a
    // directory that exists already, as alpha does when "alpha/deeper" comes.
    for (const char *sub : {"Beta", "alpha", ".hidden", "山田", "alpha/deeper"})
        QVERIFY(QDir().mkpath(Top() + u'/' + QString::fromUtf8(sub)));
    // Opening for writing is enough to create the file. It stays empty and is closed when file
    // goes out of scope.
    QFile file(Under(QStringLiteral("gamma.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QListWidgetItem *TestDirectoryList::Entry(DirectoryList &list, const QString &path)
{
    const int row = int(list.EntryPaths().indexOf(path));
    return row < 0 ? nullptr : list.item(row);
}

void TestDirectoryList::showsChainAndSubdirectories()
{
    DirectoryList list;
    // The spy has to exist before the first SetPath, or the signal that call raises would be
    // missed.
    QSignalSpy changed(&list, &DirectoryList::directoryChanged);
    QCOMPARE(list.Path(), QString());
    QCOMPARE(list.count(), 0);

    QVERIFY(list.SetPath(Top()));
    QCOMPARE(list.Path(), Top());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), Top());

    // Ancestors from the root, then the subdirectories in name order, no
    // hidden one, no file.
    QStringList expected = DirectoryChain(Top());
    // The chain includes top itself, so its length is also the row of the first subdirectory. If
    // top were /tmp/x/top, the chain would have 4 entries: row 3 is top, row 4 alpha, row 6 山田.
    const int depth = int(expected.size());
    // Letter case does not decide the order: by character codes "Beta" would come before "alpha".
    expected << Under(QStringLiteral("alpha")) << Under(QStringLiteral("Beta")) << Under(QStringLiteral("山田"));
    QCOMPARE(list.EntryPaths(), expected);

    // The root by its full name: "/", or "C:\" on Windows.
    QCOMPARE(list.item(0)->text(), expected.first());
#ifndef Q_OS_WIN
    QCOMPARE(list.item(0)->text(), QStringLiteral("/"));
#endif
    QCOMPARE(list.item(depth - 1)->text(), QStringLiteral("top"));
    QCOMPARE(list.item(depth)->text(), QStringLiteral("alpha"));
    QCOMPARE(list.item(depth + 2)->text(), QStringLiteral("山田"));
    // Ancestors go one level deeper with each row, and the subdirectories all share the level
    // below top. With a depth of 4 the rows hold 0, 1, 2, 3, 4, 4, 4, which is the smaller of row
    // and depth.
    for (int row = 0; row < list.count(); ++row)
        QCOMPARE(list.item(row)->data(DirectoryList::DepthRole).toInt(), std::min(row, depth));
    // The highlight starts on the directory itself, the last entry of the chain, and not on its
    // first subdirectory.
    QCOMPARE(list.currentRow(), depth - 1);
    QCOMPARE(list.SelectedPath(), Top());
}

void TestDirectoryList::pathForms_data()
{
    // given is taken from workingDir when there is one, else it is appended
    // to the tree's path; path is what the list then holds, under the tree.
    QTest::addColumn<QString>("workingDir");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    QTest::newRow("trailing separator") << "" << "top/" << "top";
    QTest::newRow("doubled separators") << "" << "top//alpha//" << "top/alpha";
    // The first dot-dot leaves deeper for alpha, the second leaves alpha for top.
    QTest::newRow("dot and dot-dot") << "" << "top/./alpha/deeper/../.." << "top";
    QTest::newRow("Japanese name") << "" << "top/山田" << "top/山田";
    QTest::newRow("relative") << "top" << "alpha" << "top/alpha";
    QTest::newRow("relative, upwards") << "top/alpha" << ".." << "top";
}

void TestDirectoryList::pathForms()
{
    QFETCH(QString, workingDir);
    QFETCH(QString, given);
    QFETCH(QString, path);
    const QString base = tree_->path() + u'/';
    // The working directory belongs to the whole process. It is put back before the result is
    // checked, because a failing QVERIFY returns at once and would leave later tests in a
    // directory about to be deleted.
    const QString previous = QDir::currentPath();
    if (!workingDir.isEmpty())
        QVERIFY(QDir::setCurrent(base + workingDir));
    DirectoryList list;
    // Must run while the working directory is still changed, since a relative path is resolved
    // against it.
    const bool set = list.SetPath(workingDir.isEmpty() ? base + given : given);
    QDir::setCurrent(previous);
    QVERIFY(set);
    QCOMPARE(list.Path(), QDir::toNativeSeparators(base + path));
    // value() gives an empty string when no row is current (-1), so that case fails the comparison
    // instead of reading out of range.
    QCOMPARE(list.EntryPaths().value(list.currentRow()), QDir::toNativeSeparators(base + path));
}

// The root already ends in a separator, so joining a name to it must not add a second one: "/tmp",
// not "//tmp". The other directories end in none.
void TestDirectoryList::rootEndsInOneSeparator()
{
#ifdef Q_OS_WIN
    const QString root = QStringLiteral("C:\\");
    const QString inside = QStringLiteral("C:\\windows");
#else
    const QString root = QStringLiteral("/");
    const QString inside = QStringLiteral("/tmp");
#endif
    DirectoryList list;
    QVERIFY(list.SetPath(root));
    QCOMPARE(list.Path(), root);
    QCOMPARE(list.currentRow(), 0);
    const QStringList paths = list.EntryPaths();
    // Windows' names ignore letter case.
    QVERIFY2(paths.contains(inside, Qt::CaseInsensitive), qPrintable(paths.join(u' ')));
    // mid(1) leaves out the root's own entry, so the loop covers only what lies below it.
    for (const QString &path : paths.mid(1))
        QVERIFY2(path.startsWith(root) && !path.startsWith(root + QDir::separator()), qPrintable(path));
}

void TestDirectoryList::settingTheSamePathRereadsQuietly()
{
    DirectoryList list;
    QVERIFY(list.SetPath(Top()));
    QSignalSpy changed(&list, &DirectoryList::directoryChanged);
    QVERIFY(QDir().mkdir(Under(QStringLiteral("new"))));
    // The list does not watch the disk: the new directory stays unseen until the path is set again
    // or Refresh() is called.
    QVERIFY(!list.EntryPaths().contains(Under(QStringLiteral("new"))));

    // The added slash makes another string but the same directory, so the entries are read again
    // and no change is signalled.
    QVERIFY(list.SetPath(Top() + u'/'));
    QCOMPARE(changed.count(), 0);
    QVERIFY(list.EntryPaths().contains(Under(QStringLiteral("new"))));

    QVERIFY(QDir().mkdir(Under(QStringLiteral("newer"))));
    list.Refresh();
    QCOMPARE(changed.count(), 0);
    QVERIFY(list.EntryPaths().contains(Under(QStringLiteral("newer"))));
}

void TestDirectoryList::refusesWhatIsNoDirectory_data()
{
    QTest::addColumn<QString>("given");
    QTest::newRow("missing") << "top/nowhere";
    QTest::newRow("a file") << "top/gamma.txt";
    QTest::newRow("empty") << "";
}

void TestDirectoryList::refusesWhatIsNoDirectory()
{
    QFETCH(QString, given);
    DirectoryList list;
    QVERIFY(list.SetPath(Top()));
    // A refused path must leave the list as it was, so the entries are kept here for comparison,
    // along with the path and the signal count.
    const QStringList before = list.EntryPaths();
    QSignalSpy changed(&list, &DirectoryList::directoryChanged);
    // The empty string is passed on alone. With the tree's path in front it would name the tree
    // itself, which is a directory and would be accepted.
    QVERIFY(!list.SetPath(given.isEmpty() ? given : tree_->path() + u'/' + given));
    QCOMPARE(list.Path(), Top());
    QCOMPARE(list.EntryPaths(), before);
    QCOMPARE(changed.count(), 0);
}

void TestDirectoryList::openingEntries()
{
    DirectoryList list;
    // Tall enough to have the entries in view, since a click aimed at a row scrolled out of the
    // viewport would not reach it.
    list.resize(300, 600);
    QVERIFY(list.SetPath(Top()));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changed(&list, &DirectoryList::directoryChanged);
    // visualItemRect answers in viewport coordinates, which is why the clicks below go to
    // list.viewport() and not to the list.
    const auto at = [&list](QListWidgetItem *item) { return list.visualItemRect(item).center(); };

    // One click only moves the highlight.
    const QString alpha = Under(QStringLiteral("alpha"));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at(Entry(list, alpha)));
    QCOMPARE(list.SelectedPath(), alpha);
    QCOMPARE(list.Path(), Top());
    QCOMPARE(changed.count(), 0);

    // A double click opens a subdirectory.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at(Entry(list, alpha)));
    QCOMPARE(list.Path(), alpha);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), alpha);
    QVERIFY(list.EntryPaths().contains(alpha + QDir::separator() + QStringLiteral("deeper")));

    // Enter opens the entry moved to: here an ancestor.
    list.setFocus();
    // Opening alpha has put the highlight on alpha's own entry, the last of the chain, so one step
    // up is its parent top.
    QTest::keyClick(&list, Qt::Key_Up);
    QCOMPARE(list.SelectedPath(), Top());
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(list.Path(), Top());
    QCOMPARE(changed.count(), 2);
}

void TestDirectoryList::openingAVanishedDirectory()
{
    DirectoryList list;
    QVERIFY(list.SetPath(Top()));
    QSignalSpy changed(&list, &DirectoryList::directoryChanged);
    // Removed behind the list's back: the entry is still shown, so Entry() finds it on the next
    // line.
    QVERIFY(QDir(Under(QStringLiteral("Beta"))).removeRecursively());
    // Emitting the signal directly stands for a double click or Enter and needs no visible window.
    emit list.itemActivated(Entry(list, Under(QStringLiteral("Beta"))));
    QCOMPARE(list.Path(), Top());
    QCOMPARE(changed.count(), 0);
    // The failed opening keeps the path but reads the entries again, so the vanished directory
    // drops out.
    QVERIFY(!list.EntryPaths().contains(Under(QStringLiteral("Beta"))));
}

// A link to a directory is a subdirectory (the user moves there); one to a
// file is no file of this directory, and one to nothing is neither. The
// files come from the same reading, for the file list, hidden ones too.
void TestDirectoryList::linksCountAsWhatTheyName()
{
#ifndef Q_OS_WIN
    // QFile::link makes a shortcut on Windows, a plain file.
    QVERIFY(QFile::link(Under(QStringLiteral("alpha")), Under(QStringLiteral("linked"))));
    QVERIFY(QFile::link(Under(QStringLiteral("gamma.txt")), Under(QStringLiteral("file-link"))));
    // Nothing named "gone" is ever created. The link itself can still be made, as a symbolic link
    // need not have a target.
    QVERIFY(QFile::link(Under(QStringLiteral("gone")), Under(QStringLiteral("broken"))));
#endif
    QFile hidden(Under(QStringLiteral(".txt")));
    QVERIFY(hidden.open(QIODevice::WriteOnly));
    DirectoryList list;
    QVERIFY(list.SetPath(Top()));
    // The part after top's own entry holds just the subdirectories. The ancestors before it depend
    // on where the temporary directory lies.
    const QStringList paths = list.EntryPaths();
#ifdef Q_OS_WIN
    QCOMPARE(paths.mid(paths.indexOf(Top()) + 1),
             (QStringList{Under(QStringLiteral("alpha")), Under(QStringLiteral("Beta")), Under(QStringLiteral("山田"))}));
#else
    QCOMPARE(paths.mid(paths.indexOf(Top()) + 1),
             (QStringList{Under(QStringLiteral("alpha")), Under(QStringLiteral("Beta")),
                          Under(QStringLiteral("linked")), Under(QStringLiteral("山田"))}));
#endif
    // Sorted before comparing, so the test does not depend on the order in which the directory was
    // read.
    QList<ListedFile> files = list.Files();
    SortByName(files);
    QCOMPARE(files, (QList<ListedFile>{{".txt", ".txt"}, {"gamma.txt", "gamma.txt"}}));
}

// Widgets need a QApplication, which this main function creates. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDirectoryList)
#include "tst_directorylist.moc"
