/*
 * Drives a board of people's whereabouts end to end: status files go into a temporary directory
 * through the real writer, a BoardProgram or a bare BoardLive polls them, and the tests read the
 * result back from the table, the status line, the accessibility tree or the message files on
 * disk. Settings, the clock, the bound desktop and the application's palette are process-wide, so
 * helpers and tests that change them take care over when they set and restore them. Tests about
 * timing pass BoardLive a reader of their own that blocks on a semaphore, which lets them look at
 * the board in the middle of a poll.
 */
#include "board/core/boardfilter.h"
#include "board/core/boardlive.h"
#include "board/core/boardshare.h"
#include "board/window/boardprogram.h"
#include "board/window/boardstyle.h"
#include "board/window/boardwindow.h"
#include "board/window/messagedialog.h"
#include "board/window/receptionview.h"
#include "common/messages.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "common/timestamp.h"
#include "desktop/widgetsdesktop.h"
#include "os/cp932.h"
#include "os/nativepath.h"
#include "os/userfolder.h"
#include "support/boardpoll.h"
#include "support/fixture.h"
#include "support/uncshare.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <QMutex>
#include <QSemaphore>

#include <atomic>
#include <cmath>

namespace {

// As the main program writes a person's file, through the real writer.
void Post(const QString &dir, const QString &name, const QString &text)
{
    // WriteStatusFile takes only the text, so whose file it is and where it goes reach it through
    // the global Settings. They are swapped for the one call and put back, so that a board running
    // in the same test does not go on under another person's name.
    const SettingsRecord saved = Settings;
    Settings.name = name;
    Settings.ikisaki_dir = dir;
    QVERIFY(WriteStatusFile(text));
    Settings = saved;
}

// The name is set here as well as in Post because ComposeStatusText takes none and its text is
// built before Post is entered. The two saves nest: Post puts back the name set here, then this
// function puts back the caller's.
void PostAway(const QString &dir, const QString &name, const QString &place, const QString &back)
{
    const SettingsRecord saved = Settings;
    Settings.name = name;
    Post(dir, name, ComposeStatusText(place, back, true, false));
    Settings = saved;
}

// As in PostAway, WentHomeText() is evaluated while Settings holds the person's name, before Post
// makes its own swap.
void PostHome(const QString &dir, const QString &name)
{
    const SettingsRecord saved = Settings;
    Settings.name = name;
    Post(dir, name, WentHomeText());
    Settings = saved;
}

// The text a screen reader gets for a cell of the board's table.
QString CellName(QTableView *table, int row, int column)
{
    // Goes through the table's accessible interface, not the model, so a cell whose text is in the
    // model but is not given to a screen reader fails the test. The two bracketed texts are
    // failure values: they match no expected cell and show up readably in a failed compare.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(table);
    if (!iface || !iface->tableInterface())
        return QStringLiteral("<no table>");
    QAccessibleInterface *cell = iface->tableInterface()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
}

// The names in the order of the model the view shows, so a filter or a sort made in the window can
// be seen in the result. A test that needs a person's row looks it up here, as rows move when
// people come and go.
QStringList Names(QTableView *table)
{
    QStringList out;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        out << table->model()->index(r, BoardModel::NameColumn).data().toString();
    return out;
}

// WCAG's contrast ratio of two colours.
double Contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel is made linear, then weighted, the weights adding up to 1.
    // White gives 1 and black 0, so the pair comes to (1 + 0.05) / (0 + 0.05) = 21, the highest
    // ratio there is.
    auto lum = [](const QColor &c) {
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double x = lum(a), y = lum(b);
    // The lighter colour always goes on top, so the order of the arguments does not matter and the
    // ratio is never below 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Only the roles set here are dark; the others keep the default palette's colours. The contrast
// checks measure against Base and Text, so those two must stay far apart.
QPalette DarkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    p.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
    return p;
}

// The message files waiting in a person's folder, by name.
QStringList MessageFiles(const QString &share, const QString &name)
{
    // Hidden and system files are listed too, so a temporary file left behind by the writer would
    // be counted and break the tests that expect exactly one file or none. A folder that does not
    // exist gives an empty list.
    return QDir(share + QLatin1Char('/') + MessageFolderName + QLatin1Char('/') + name)
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray MessageBytes(const QString &share, const QString &name, const QString &file)
{
    QFile f(share + QLatin1Char('/') + MessageFolderName + QLatin1Char('/') + name + QLatin1Char('/') + file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The form open now, if any.
MessageDialog *OpenForm()
{
    // A closed dialog may stay among the top-level widgets until it is deleted, so only a visible
    // one counts as open. With several open, the first found is returned.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *form = qobject_cast<MessageDialog *>(top);
        if (form && form->isVisible())
            return form;
    }
    return nullptr;
}

// Ends because reject() hides the form, and OpenForm passes over hidden ones.
void CloseForms()
{
    while (MessageDialog *form = OpenForm())
        form->reject();
}

// Puts a message straight into a person's folder without the form. The folder must have been made
// with PrepareOwnMessageFolder first. Callers give different seconds, so two messages to one
// person do not carry the same time.
void Leave(const QString &share, const QString &to, int second)
{
    Message m;
    m.to = to;
    m.when = QDateTime(QDate(2026, 12, 20), QTime(9, 0, second));
    m.taker = QStringLiteral("受付");
    QString why;
    // A failed check returns from this helper only; the test function runs on, already marked as
    // failed.
    QVERIFY2(LeaveMessage(share, m, &why), qPrintable(why));
}

// Tests that must not see a timed poll pass a minute or more and ask for polls themselves; those
// that wait for the timer pass a few hundred milliseconds.
BoardOptions Every(int ms)
{
    BoardOptions o;
    o.intervalMs = ms;
    return o;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot with a partner ending in _data runs
// once for each row the partner adds, so a new test needs its declaration here, and the _data name
// must match exactly.
class TstBoardWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tableAndAccessibility();
    void followsTheDirectory_data();
    void followsTheDirectory();
    void loadingSaidAtOnce();
    void localChangeByNotice();
    void localChangeDuringAPoll();
    void filterAndKeyboard();
    void missingDirectoryWaits();
    void emptyDirectorySaid();
    void replacedShareSaidOnce();
    void boxGoesWhenTheShareComes_data();
    void boxGoesWhenTheShareComes();
    void accelerators();
    void readableInBothPalettes_data();
    void readableInBothPalettes();
    void receptionLayout_data();
    void receptionLayout();
    void receptionPages();
    void receptionKeepsThePlace();
    void takerByDefault_data();
    void takerByDefault();
    void messageFormDefaults();
    void messageWritten();
    void messageRefusedKeepsTheForm_data();
    void messageRefusedKeepsTheForm();
    void messageCancelled_data();
    void messageCancelled();
    void messageForTheRow_data();
    void messageForTheRow();
    void messageFromReception();
    void messagesColumn();
};

// Runs once before the tests, so that text formed through the default QLocale does not depend on
// the machine's language.
void TstBoardWindow::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
}

// Every status file a row, by name at start, each cell's text reachable
// through the accessibility tree.
void TstBoardWindow::tableAndAccessibility()
{
    BoardFixture fx;
    const QString dir = fx.dir.path();
    SetClock([] { return QDateTime(QDate(2026, 12, 20), QTime(10, 0)); });
    PostAway(dir, QStringLiteral("山田"), QStringLiteral("会議室"), QStringLiteral("9:30"));
    PostHome(dir, QStringLiteral("田中"));
    // With a minute between polls, the first one and those asked for by name are the only ones
    // this test should see.
    BoardProgram board(dir, Every(60000));
    board.Start();
    QVERIFY(WaitPolled(board.Live()));
    QTableView *table = board.Window()->Table();
    QVERIFY(board.Window()->isVisible());
    QCOMPARE(Names(table), (QStringList{QStringLiteral("山田"), QStringLiteral("田中")}));
    QCOMPARE(CellName(table, 0, BoardModel::StateColumn), QStringLiteral("外出"));
    QCOMPARE(CellName(table, 0, BoardModel::DestinationColumn), QStringLiteral("会議室"));
    QCOMPARE(CellName(table, 0, BoardModel::PhoneColumn), QStringLiteral("ＯＫ"));
    QCOMPARE(CellName(table, 1, BoardModel::StateColumn), QStringLiteral("帰宅"));
    QCOMPARE(CellName(table, 1, BoardModel::UpdatedColumn), QStringLiteral("2026/12/20 10:00"));
    // 9:30 written at 10:00 means the next morning: no mark.
    QCOMPARE(CellName(table, 0, BoardModel::ReturnColumn), QStringLiteral("9:30"));
    // Only the clock moves: the files stay as written on the 20th, and the next poll at 8:00 on
    // the 21st has to mark 田中 as from the day before or earlier although nothing on disk changed.
    SetClock([] { return QDateTime(QDate(2026, 12, 21), QTime(8, 0)); });
    QVERIFY(PollAndWait(board.Live()));
    QCOMPARE(CellName(table, 1, BoardModel::NameColumn), QStringLiteral("田中（前日以前）"));
    // A directory with readable files in it raises no message box, neither at start nor after the
    // day has changed.
    QCOMPARE(int(fx.desktop.messages.size()), 0);
}

// Without being asked: a change through the real writer, a new person and
// a removed one, each shown within one interval and a second.
void TstBoardWindow::followsTheDirectory_data()
{
    QTest::addColumn<bool>("unc");
    QTest::newRow("a local directory") << false;
#ifdef Q_OS_WIN
    // Added on Windows alone, where a directory can be reached by a UNC name.
    QTest::newRow("a share by its UNC name") << true;
#endif
}

void TstBoardWindow::followsTheDirectory()
{
    QFETCH(bool, unc);
    BoardFixture fx;
    UncShare share;
    // A machine that cannot offer such a share skips this row; the local row still runs.
    if (unc && !share.isValid())
        QSKIP("no network share named by UNC here");
    const QString dir = unc ? share.Path() : fx.dir.path();
    PostAway(dir, QStringLiteral("私"), QStringLiteral("銀行"), QStringLiteral("そのうち"));
    PostAway(dir, QStringLiteral("佐藤"), QStringLiteral("郵便局"), QStringLiteral("15:00"));
    // A local disk's notices would hide a broken poll; a share sends none.
    BoardProgram board(dir, Every(300));
    board.Live()->SetChangeHints(false);
    board.Start();
    QVERIFY(WaitPolled(board.Live()));
    QTableView *table = board.Window()->Table();
    QCOMPARE(table->model()->rowCount(), 2);

    // PostAtSeat() takes no arguments, so the person and the directory are set in the global
    // Settings and, unlike in the Post helpers, stay set for the rest of the test.
    Settings.name = QStringLiteral("私");
    Settings.ikisaki_dir = dir;
    Settings.dir_ckeck = true;
    PostAtSeat();
    // Rows are in name order and 佐藤 comes before 私, so 私 is row 1 and 佐藤 row 0.
    QTRY_COMPARE_WITH_TIMEOUT(CellName(table, 1, BoardModel::StateColumn), QStringLiteral("在席"), 1300);

    // In place, the same inode.
    QVERIFY(WriteBytes(dir + QStringLiteral("/佐藤.txt"), EncodeCp932(QStringLiteral("佐藤　は\r\n帰宅しました\r\n2026/12/20 18:00:00\r\n"))));
    QTRY_COMPARE_WITH_TIMEOUT(CellName(table, 0, BoardModel::StateColumn), QStringLiteral("帰宅"), 1300);

    PostHome(dir, QStringLiteral("鈴木"));
    QVERIFY(QFile::remove(dir + QStringLiteral("/佐藤.txt")));
    // One person came and one went, so the number of rows is 2 before and after; comparing the
    // names is what tells the new list from the old one.
    QTRY_COMPARE_WITH_TIMEOUT(Names(table), (QStringList{QStringLiteral("私"), QStringLiteral("鈴木")}), 1300);
    QVERIFY(board.Window()->PollLabel()->text().startsWith(QStringLiteral("2 人")));
}

// A slow share: the window is up before the first poll ends, says so with
// the people read so far, and shows them as they are read; a later poll's
// result comes whole, at its end.
void TstBoardWindow::loadingSaidAtOnce()
{
    BoardFixture fx;
    const QString dir = fx.dir.path();
    for (const QString &name : {QStringLiteral("山田"), QStringLiteral("佐藤"), QStringLiteral("田中")})
        PostHome(dir, name);
    // Each read waits for the test's go; a failed test still ends.
    QSemaphore go;
    // Atomic because the reader is called away from the test's thread, while the test itself waits
    // on the number.
    std::atomic<int> asked{0};
    // The count goes up before the wait, so asked == 1 means that the first read has begun and is
    // held, not that it has finished. Each permit released lets one read through, and without one
    // a read goes on after 20 seconds.
    BoardLive live(dir, 60000, nullptr, [&go, &asked](const QByteArray &path, qint64 maxBytes) {
        ++asked;
        go.tryAcquire(1, 20000);
        return ReadRegularFile(path, maxBytes);
    });
    // Without change notices the files written later in the test are found only by the poll the
    // test asks for.
    live.SetChangeHints(false);
    BoardWindow w(&live);
    w.show();
    live.PollNow();
    QTRY_COMPARE(asked.load(), 1);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The first read is still held here, so the window must be up and say that it is loading with
    // no row to show.
    QCOMPARE(w.PollLabel()->text(), QStringLiteral("読み込み中…（0 人）"));
    QCOMPARE(w.Table()->model()->rowCount(), 0);

    // The first row goes as a batch once its time has passed.
    QTest::qWait(150);
    // The order matters: the wait comes before the release, so the batch's time is already over
    // when the first row arrives and it is sent alone. The second read is held by then, which
    // keeps the board loading with exactly one row.
    go.release();
    QTRY_COMPARE(w.Table()->model()->rowCount(), 1);
    QCOMPARE(w.PollLabel()->text(), QStringLiteral("読み込み中…（1 人）"));
    QVERIFY(live.Loading());
    // Two permits for the two files left; the poll can then end.
    go.release(2);
    QVERIFY(WaitPolled(&live));
    QCOMPARE(w.Table()->model()->rowCount(), 3);
    QVERIFY2(w.PollLabel()->text().startsWith(QStringLiteral("3 人　最終確認 ")), qPrintable(w.PollLabel()->text()));

    PostHome(dir, QStringLiteral("鈴木"));
    PostHome(dir, QStringLiteral("高橋"));
    // The spies are made after the first poll, so the batches it sent are not in their counts.
    QSignalSpy batches(&live, &BoardLive::rowsRead);
    QSignalSpy polled(&live, &BoardLive::polled);
    // Set back before the poll is asked for, so that the waits below count only this poll's reads.
    asked = 0;
    live.PollNow();
    QTRY_COMPARE(asked.load(), 1);
    QTest::qWait(150);
    // This poll gets two permits in all, one for each new file. A read of one of the three
    // unchanged files would take a permit or sit out its 20 seconds.
    go.release();
    QTRY_COMPARE(asked.load(), 2);
    // One new file has been read and the batch's time is over, as it was above, yet the table
    // stays at 3 rows: after the first load nothing is shown until the poll ends.
    QCOMPARE(w.Table()->model()->rowCount(), 3);
    go.release();
    QVERIFY(WaitPolled(&live));
    QCOMPARE(w.Table()->model()->rowCount(), 5);
    // No batch was sent at all; both new rows came with the single polled signal.
    QCOMPARE(batches.count(), 0);
    QCOMPARE(polled.count(), 1);
}

// On a local disk a writer's change shows through the change notice's
// names: only the changed file is read, and no whole poll comes (the
// interval is an hour). What is told while a look reads waits for it and
// shows after it: a change, a new file, a removal.
void TstBoardWindow::localChangeByNotice()
{
    BoardFixture fx;
    const QString dir = fx.dir.path();
    PostHome(dir, QStringLiteral("山田"));
    PostHome(dir, QStringLiteral("佐藤"));
    // Guards the list of names, which the reader appends to on its own thread and the test copies
    // through reads().
    QMutex lock;
    QStringList read;
    // Works once for each time it is set: exchange(false) in the reader lets a single read see
    // true and wait, and the reads after it pass straight through.
    std::atomic<bool> hold{false};
    QSemaphore go;
    BoardLive live(dir, 3600 * 1000, nullptr, [&](const QByteArray &path, qint64 maxBytes) {
        {
            const QMutexLocker locked(&lock);
            // Noted before the wait below, so a name in the list means that its read has begun,
            // even if it is held.
            read << QFileInfo(PathFromNative(path)).fileName();
        }
        if (hold.exchange(false))
            go.tryAcquire(1, 20000);
        return ReadRegularFile(path, maxBytes);
    });
    BoardWindow w(&live);
    w.show();
    QVERIFY(PollAndWait(&live));
    QTableView *table = w.Table();
    const auto reads = [&] {
        const QMutexLocker locked(&lock);
        return read;
    };
    // Looks the row up by name at each call, as rows shift when people come and go. A person not
    // on the board gives an empty text, which equals no state, so a QTRY on it goes on waiting.
    const auto stateOf = [table](const QString &name) {
        const int row = int(Names(table).indexOf(name));
        return row < 0 ? QString() : CellName(table, row, BoardModel::StateColumn);
    };
    QCOMPARE(stateOf(QStringLiteral("山田")), QStringLiteral("帰宅"));
    {
        // The names read by the first whole poll are dropped, so from here on the list holds only
        // what the notices caused to be read.
        const QMutexLocker locked(&lock);
        read.clear();
    }

    PostAway(dir, QStringLiteral("山田"), QStringLiteral("銀行"), QStringLiteral("15:00"));
    QTRY_COMPARE(stateOf(QStringLiteral("山田")), QStringLiteral("外出"));
    // One changed file leads to exactly one read, and the poll count stays at the first poll's 1.
    QCOMPARE(reads(), QStringList{QStringLiteral("山田.txt")});
    QCOMPARE(live.PollCount(), 1);

    // Set before the write, because the notice may start the read at once and the read must find
    // the flag already up.
    hold = true;
    PostAway(dir, QStringLiteral("佐藤"), QStringLiteral("郵便局"), QString());
    // The list holds 山田.txt from the step before and now 佐藤.txt, whose read is being held; only
    // then are the two further changes made.
    QTRY_COMPARE(reads().size(), 2);
    PostHome(dir, QStringLiteral("鈴木"));
    QVERIFY(QFile::remove(dir + QStringLiteral("/山田.txt")));
    // The notices come while the look still reads, and wait for it.
    QTest::qWait(100);
    go.release();
    QTRY_COMPARE(Names(table), (QStringList{QStringLiteral("佐藤"), QStringLiteral("鈴木")}));
    QCOMPARE(stateOf(QStringLiteral("佐藤")), QStringLiteral("外出"));
    // 鈴木.txt was read once, after the held look ended, and 山田.txt was not read again: a removal
    // takes the row away without a read.
    QCOMPARE(reads(), (QStringList{QStringLiteral("山田.txt"), QStringLiteral("佐藤.txt"), QStringLiteral("鈴木.txt")}));
    QCOMPARE(live.PollCount(), 1);
    QTRY_VERIFY(w.PollLabel()->text().startsWith(QStringLiteral("2 人")));
}

// A whole poll that takes long (a share, a large directory) does not hold
// a local change up: it shows while the poll still reads, and the poll's
// own finds come at its end.
void TstBoardWindow::localChangeDuringAPoll()
{
    BoardFixture fx;
    const QString dir = fx.dir.path();
    PostHome(dir, QStringLiteral("山田"));
    PostHome(dir, QStringLiteral("佐藤"));
    std::atomic<bool> hold{false};
    QSemaphore go;
    std::atomic<int> reads{0};
    BoardLive live(dir, 3600 * 1000, nullptr, [&](const QByteArray &path, qint64 maxBytes) {
        ++reads;
        if (hold.exchange(false))
            go.tryAcquire(1, 20000);
        return ReadRegularFile(path, maxBytes);
    });
    // Notices are off for the first poll and for the write to 佐藤 below, so that nothing but the
    // next poll can find that change.
    live.SetChangeHints(false);
    BoardWindow w(&live);
    w.show();
    QVERIFY(PollAndWait(&live));
    QTableView *table = w.Table();
    const auto stateOf = [table](const QString &name) {
        const int row = int(Names(table).indexOf(name));
        return row < 0 ? QString() : CellName(table, row, BoardModel::StateColumn);
    };
    // Seen by the poll alone, which waits in its read of it.
    PostAway(dir, QStringLiteral("佐藤"), QStringLiteral("郵便局"), QString());
    // Turned on again only after 佐藤's file is written; a notice about it would show the change
    // early and spoil the check that the poll brings it.
    live.SetChangeHints(true);
    hold = true;
    reads = 0;
    live.PollNow();
    // The changed file is the only one the poll has to read, so the first read counted is 佐藤's,
    // and it has used up the hold. The read for 山田 that follows is not held.
    QTRY_COMPARE(reads.load(), 1);

    PostAway(dir, QStringLiteral("山田"), QStringLiteral("銀行"), QStringLiteral("15:00"));
    QTRY_COMPARE(stateOf(QStringLiteral("山田")), QStringLiteral("外出"));
    // 佐藤 still has the old state while 山田 already has the new one, which shows that the notice
    // went round the poll and did not wait for it.
    QCOMPARE(stateOf(QStringLiteral("佐藤")), QStringLiteral("帰宅"));
    QVERIFY(live.Polling());
    // PollCount goes up when a poll ends, not when it begins: it is still 1 with the second one
    // running, and 2 once that is over.
    QCOMPARE(live.PollCount(), 1);

    go.release();
    QVERIFY(WaitPolled(&live));
    QCOMPARE(live.PollCount(), 2);
    QCOMPARE(stateOf(QStringLiteral("佐藤")), QStringLiteral("外出"));
    // The poll began before 山田's change. Its result must not put the older state back when it is
    // merged at the end.
    QCOMPARE(stateOf(QStringLiteral("山田")), QStringLiteral("外出"));
}

// The keyboard alone: Ctrl+F to the filter, typing filters by name or
// destination, Esc empties it and goes back to the table, Ctrl+2 sorts by
// 状態 and again turns the order round.
void TstBoardWindow::filterAndKeyboard()
{
    BoardFixture fx;
    const QString dir = fx.dir.path();
    PostAway(dir, QStringLiteral("山田"), QStringLiteral("会議室"), QString());
    PostAway(dir, QStringLiteral("佐藤"), QStringLiteral("食堂"), QString());
    PostHome(dir, QStringLiteral("会田"));
    BoardProgram board(dir, Every(60000));
    board.Start();
    QVERIFY(WaitPolled(board.Live()));
    BoardWindow *w = board.Window();
    // The focus checks below need the active window; without it hasFocus() stays false whatever
    // the keys do.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTableView *table = w->Table();

    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->FilterBox()->hasFocus());
    w->FilterBox()->insert(QStringLiteral("会"));  // as an input method commits it
    QCOMPARE(table->model()->rowCount(), 2);  // 会田 by name, 山田 by 会議室
    w->FilterBox()->insert(QStringLiteral("議"));
    QCOMPARE(Names(table), QStringList{QStringLiteral("山田")});
    // While a filter hides people the line gives shown and total, here 1 of 3; once the filter is
    // empty it goes back to the total alone.
    QVERIFY(w->PollLabel()->text().startsWith(QStringLiteral("1 人 / 3 人　最終確認 ")));
    QTest::keyClick(w->FilterBox(), Qt::Key_Escape);
    QVERIFY(w->FilterBox()->text().isEmpty());
    QVERIFY(table->hasFocus());
    QCOMPARE(table->model()->rowCount(), 3);
    QVERIFY(w->PollLabel()->text().startsWith(QStringLiteral("3 人　最終確認 ")));

    QTest::keyClick(w, Qt::Key_2, Qt::ControlModifier);
    // Two people are out and one went home, so rows 0 and 2 are enough to tell the order. The
    // second Ctrl+2 turns it round and brings 帰宅 to the top.
    QCOMPARE(table->model()->index(0, BoardModel::StateColumn).data().toString(), QStringLiteral("外出"));
    QCOMPARE(table->model()->index(2, BoardModel::StateColumn).data().toString(), QStringLiteral("帰宅"));
    QTest::keyClick(w, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(table->model()->index(0, BoardModel::StateColumn).data().toString(), QStringLiteral("帰宅"));

    // Down from the filter box lands on the first row.
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
    // The table had the focus before, so this also shows that the key moves both the focus and the
    // current row.
    QTest::keyClick(w->FilterBox(), Qt::Key_Down);
    QVERIFY(table->hasFocus());
    QCOMPARE(table->currentIndex().row(), 0);
}

// A share that mounts late: said once, naming it, and the board fills when
// it appears, without a new start.
void TstBoardWindow::missingDirectoryWaits()
{
    BoardFixture fx;
    // The fixture's own directory exists; this one below it is not made until later, which stands
    // for a share not yet mounted.
    const QString dir = fx.dir.path() + QStringLiteral("/share");
    BoardProgram board(dir, Every(200));
    board.Start();
    // Polls go on every 200 ms while the directory is missing, so the count of one here and again
    // at the end shows that the box is not repeated.
    QTRY_COMPARE(int(fx.desktop.messages.size()), 1);
    // The share as the person names it: "\" between the names on Windows.
    const QString shown = QDir::toNativeSeparators(dir);
    QCOMPARE(fx.desktop.messages[0].prompt, MissingShareText(shown));
    QVERIFY(fx.desktop.messages[0].prompt.startsWith(shown + QStringLiteral("がありません。")));
    QCOMPARE(fx.desktop.messages[0].title, QStringLiteral("Dir WARNING!"));
    QVERIFY(board.Window()->PollLabel()->text().contains(QStringLiteral("待っています")));
    // Why, in Japanese, straight after the name.
    QVERIFY2(board.Window()->PollLabel()->text().startsWith(
                 shown
                 + QStringLiteral(
                     "を読めません。ファイルまたはディレクトリが見つかりません。現れるのを待っています。最終確認 ")),
             qPrintable(board.Window()->PollLabel()->text()));

    QVERIFY(QDir().mkdir(dir));
    PostHome(dir, QStringLiteral("私"));
    // One interval of 200 ms and a second for the poll to find the new directory by itself.
    QTRY_COMPARE_WITH_TIMEOUT(board.Window()->Table()->model()->rowCount(), 1, 1200);
    QCOMPARE(int(fx.desktop.messages.size()), 1);
    // A missing share must not end the program; it only waits.
    QCOMPARE(fx.desktop.Count(QStringLiteral("end")), 0);
}

// Two boards one after the other on the same recording desktop, so the second one's message is
// added to the first one's and is found at index 1. An empty directory and no directory configured
// have different words.
void TstBoardWindow::emptyDirectorySaid()
{
    BoardFixture fx;
    BoardProgram board(fx.dir.path(), Every(60000));
    board.Start();
    QTRY_COMPARE(int(fx.desktop.messages.size()), 1);
    QCOMPARE(fx.desktop.messages[0].prompt, EmptyShareText(QDir::toNativeSeparators(fx.dir.path())));

    BoardProgram none(QString(), Every(60000));
    none.Start();
    QTRY_COMPARE(int(fx.desktop.messages.size()), 2);
    QCOMPARE(fx.desktop.messages[1].prompt, QStringLiteral("共有ディレクトリがありません。"));
}

// The share swapped for a link to another folder: none of that folder's
// rows, the reason in the status line, and a box once.
void TstBoardWindow::replacedShareSaidOnce()
{
#ifdef Q_OS_WIN
    // The skip returns from the test, so nothing below it runs on Windows.
    QSKIP("QFile::link makes a shortcut on Windows, no link a path leads through");
#endif
    BoardFixture fx;
    const QString share = fx.dir.path() + QStringLiteral("/行先");
    const QString elsewhere = fx.dir.path() + QStringLiteral("/private");
    QVERIFY(QDir().mkdir(share));
    QVERIFY(QDir().mkdir(elsewhere));
    PostHome(share, QStringLiteral("私"));
    PostHome(elsewhere, QStringLiteral("社外秘"));
    BoardProgram board(share, Every(100));
    board.Start();
    QTRY_COMPARE(board.Window()->Table()->model()->rowCount(), 1);

    // The path stays the same and is readable throughout; only what it leads to changes. Renaming
    // first frees the name for the link.
    QVERIFY(QDir(fx.dir.path()).rename(QStringLiteral("行先"), QStringLiteral("行先.old")));
    QVERIFY(QFile::link(elsewhere, share));
    const QString replaced = QStringLiteral("共有ディレクトリが別の場所に置き換えられています");
    QTRY_COMPARE(int(fx.desktop.messages.size()), 1);
    QCOMPARE(fx.desktop.messages[0].prompt, replaced);
    QCOMPARE(fx.desktop.messages[0].title, QStringLiteral("Dir WARNING!"));
    QVERIFY2(board.Window()->PollLabel()->text().startsWith(replaced), qPrintable(board.Window()->PollLabel()->text()));
    // Counted from the box on: three more polls meet the same replaced share and must add no
    // second box.
    const int polls = board.Live()->PollCount();
    QTRY_VERIFY(board.Live()->PollCount() >= polls + 3);
    QCOMPARE(int(fx.desktop.messages.size()), 1);
    // The rows read before the swap stay on the board, and 社外秘 from the other folder never gets
    // in.
    QCOMPARE(Names(board.Window()->Table()), QStringList{QStringLiteral("私")});
}

// With real boxes: the box that says the share is missing (or empty) goes
// by itself once the share (or its first file) is there.
void TstBoardWindow::boxGoesWhenTheShareComes_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("missing share") << true;
    QTest::newRow("empty share") << false;
}

void TstBoardWindow::boxGoesWhenTheShareComes()
{
    QFETCH(bool, missing);
    BoardFixture fx;
    // Real message boxes in place of the fixture's recording desktop. The binding is set back at
    // the end of the test, before this local object goes.
    WidgetsDesktop desktop;
    BindDesktop(&desktop);
    const QString dir = fx.dir.path() + QStringLiteral("/share");
    if (!missing)
        QVERIFY(QDir().mkdir(dir));
    const QString said =
        missing ? MissingShareText(QDir::toNativeSeparators(dir)) : EmptyShareText(QDir::toNativeSeparators(dir));
    // Finds a box only by its exact text while it is visible, so another message box would not be
    // taken for it.
    const auto box = [&said]() -> QMessageBox * {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *b = qobject_cast<QMessageBox *>(top);
            if (b && b->isVisible() && b->text() == said)
                return b;
        }
        return nullptr;
    };
    bool seen = false;
    bool closedByHand = false;
    // The timers go with the test: their lambdas hold its locals.
    QObject timers;
    // Within the box's own event loop: the share comes while it is up.
    QTimer::singleShot(300, &timers, [&] {
        // Noted before the share is changed, as proof that the box was really up. For the empty
        // share mkpath finds the directory there already, and the person's file is what makes the
        // box go.
        seen = box() != nullptr;
        QDir().mkpath(dir);
        PostHome(dir, QStringLiteral("私"));
    });
    // Only if it stays: the test must not wait for a click.
    QTimer::singleShot(5000, &timers, [&] {
        if (QMessageBox *b = box()) {
            closedByHand = true;
            b->done(QMessageBox::Ok);
        }
    });
    // The timers above are set before the board starts, so they can fire from whichever event loop
    // is running while the box is up.
    BoardProgram board(dir, Every(200));
    board.Start();
    // The 8 seconds are longer than the 5 of the closing timer, so a box that stays is closed by
    // that timer first and the test then fails on closedByHand instead of hanging.
    QTRY_VERIFY_WITH_TIMEOUT(seen && board.Window()->Table()->model()->rowCount() == 1, 8000);
    QVERIFY(!box());
    QVERIFY(!closedByHand);
    BindDesktop(&fx.desktop);
}

// One key a mnemonic: Alt+F opens ファイル, the filter has Alt+S.
void TstBoardWindow::accelerators()
{
    BoardFixture fx;
    BoardProgram board(fx.dir.path(), Every(60000));
    board.Start();
    // The directory is empty, so one message comes. It is waited for so that it does not arrive in
    // the middle of the checks.
    QTRY_COMPARE(int(fx.desktop.messages.size()), 1);
    QStringList keys;
    // An entry such as 伝言を残す(&M) gives Alt+M, and a text without a mnemonic gives an empty string.
    // As the whole list is compared, a key used twice, missing or added fails.
    for (QAction *menu : board.Window()->menuBar()->actions())
        keys << QKeySequence::mnemonic(menu->text()).toString();
    for (QLabel *label : board.Window()->findChildren<QLabel *>()) {
        // A label's mnemonic acts only through its buddy, so labels without one are left out.
        if (label->buddy())
            keys << QKeySequence::mnemonic(label->text()).toString();
    }
    keys << QKeySequence::mnemonic(board.Window()->MessageButton()->text()).toString();
    QCOMPARE(keys, (QStringList{QStringLiteral("Alt+F"), QStringLiteral("Alt+V"), QStringLiteral("Alt+S"),
                                QStringLiteral("Alt+M")}));
}

// The colours as painted: each state's cell, the greyed row and the overdue
// mark stand out in a light and in a dark palette.
void TstBoardWindow::readableInBothPalettes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TstBoardWindow::readableInBothPalettes()
{
    QFETCH(bool, dark);
    const QPalette saved = QApplication::palette();
    // The application's palette is process-wide and is put back at the end. The light one is built
    // by Qt from a single button colour, so the test does not depend on the desktop's theme.
    QApplication::setPalette(dark ? DarkPalette() : QPalette(QColor(0xEF, 0xEF, 0xEF)));
    const QPalette p = QApplication::palette();
    for (const StatusState state : LegendStates) {
        const StateColors c = ColorsOf(state);
        // ColorsOf takes no palette: a state's cell brings its own text and background, which must
        // therefore read well on their own. 7 and 4.5 are the AAA and AA levels WCAG sets for
        // normal text.
        QVERIFY2(Contrast(c.text, c.background) >= 7.0, qPrintable(StateName(state)));
    }
    QVERIFY(Contrast(OverdueTextColor(p), p.color(QPalette::Base)) >= 4.5);
    const double stale = Contrast(StaleTextColor(p), p.color(QPalette::Base));
    QVERIFY(stale >= 2.5);
    // Held between two bounds so that it stays readable and still looks fainter than normal text.
    // In the dark palette the text on Base comes to about 13.6, so the greyed text must lie from
    // 2.5 to below about 9.5.
    QVERIFY(stale < Contrast(p.color(QPalette::Text), p.color(QPalette::Base)) * 0.7);  // still greyed

    // And through the style, as the view asks for them.
    BoardFixture fx;
    // At noon on the 20th, A's return at 11:00 is an hour past, and B's file from the 19th is from
    // the day before. That gives one overdue row and one greyed row.
    SetClock([] { return QDateTime(QDate(2026, 12, 20), QTime(12, 0)); });
    const QString dir = fx.dir.path();
    QVERIFY(WriteBytes(dir + QStringLiteral("/A.txt"),
                       EncodeCp932(QStringLiteral("A  は下記にいます\r\n行先: 銀行\r\n着席予定: 11:00\r\n　電話はＯＫです\r\n2026/12/20 10:00:00\r\n"))));
    QVERIFY(WriteBytes(dir + QStringLiteral("/B.txt"), EncodeCp932(QStringLiteral("B　は\r\n帰宅しました\r\n2026/12/19 18:00:00\r\n"))));
    BoardProgram board(dir, Every(60000));
    board.Start();
    QVERIFY(WaitPolled(board.Live()));
    QAbstractItemModel *m = board.Window()->Table()->model();
    // A is row 0 and B row 1. The model must hand out the same colours that were measured above,
    // or the contrast checks would say nothing about the screen.
    QCOMPARE(m->index(0, BoardModel::StateColumn).data(Qt::BackgroundRole).value<QColor>(), ColorsOf(StatusState::Away).background);
    QCOMPARE(m->index(0, BoardModel::ReturnColumn).data(Qt::ForegroundRole).value<QColor>(), OverdueTextColor(p));
    // Overdue is also bold, and a name from an earlier day italic, so neither state is told by
    // colour alone.
    QVERIFY(m->index(0, BoardModel::ReturnColumn).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(m->index(1, BoardModel::DestinationColumn).data(Qt::ForegroundRole).value<QColor>(), StaleTextColor(p));
    QVERIFY(m->index(1, BoardModel::NameColumn).data(Qt::FontRole).value<QFont>().italic());
    QApplication::setPalette(saved);
}

void TstBoardWindow::receptionLayout_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pages");
    // 1000 / 3 would be 333, but a row takes no more than a fifth of the height: 200, with 5 to a
    // page although only 3 are used.
    QTest::newRow("few rows: a fifth each") << 1000 << 3 << 200 << 5 << 1;
    // 1000 / 8 = 125 lies between the smallest row of 40 and the fifth of 200, so the rows share
    // the height exactly.
    QTest::newRow("rows fill the height") << 1000 << 8 << 125 << 8 << 1;
    QTest::newRow("at the smallest") << 1000 << 25 << 40 << 25 << 1;
    // 1000 / 60 would be 16, below the smallest row, so the height stays at 40. 1000 / 40 = 25
    // rows fit, and 60 rows need 3 pages, the last one holding 10.
    QTest::newRow("more than fit: pages") << 1000 << 60 << 40 << 25 << 3;
    // No rows must not lead to a division by zero or to no page at all: the result is that of a
    // short list, with one page.
    QTest::newRow("nobody") << 1000 << 0 << 200 << 5 << 1;
}

void TstBoardWindow::receptionLayout()
{
    QFETCH(int, height);
    QFETCH(int, rows);
    QFETCH(int, rowHeight);
    QFETCH(int, perPage);
    QFETCH(int, pages);
    const ReceptionLayout l = LayOutReception(height, rows, 40);
    QCOMPARE(l.rowHeight, rowHeight);
    QCOMPARE(l.rowsPerPage, perPage);
    QCOMPARE(l.pages, pages);
    QVERIFY(l.rowHeight * l.rowsPerPage <= height);
}

// --reception: full screen, no cursor, pages turned by time and by key,
// Esc back to the window.
void TstBoardWindow::receptionPages()
{
    BoardFixture fx;
    const QString dir = fx.dir.path();
    // Two digits in the file name, p00 to p59. Sixty people are meant to be more than one page on
    // the screen the test runs on.
    for (int i = 0; i < 60; ++i)
        QVERIFY(WriteBytes(dir + QStringLiteral("/p%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                           EncodeCp932(QStringLiteral("p%1  は自席にいます\r\n").arg(i))));
    BoardOptions options = Every(60000);
    options.reception = true;
    BoardProgram board(dir, options);
    board.Start();
    QVERIFY(WaitPolled(board.Live()));
    ReceptionView *view = board.Reception();
    QVERIFY(view);
    QVERIFY(view->isFullScreen());
    QVERIFY(!board.Window()->isVisible());
    QCOMPARE(view->cursor().shape(), Qt::BlankCursor);
    // The number of pages depends on the screen's height, so only that there are several is
    // checked, and that a page's rows fit the view.
    QVERIFY(view->PageCount() > 1);
    QVERIFY(view->RowHeight() * view->RowsPerPage() <= view->height());
    QCOMPARE(view->Page(), 0);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(view->Page(), 1);
    // With two pages the next turn goes round to page 0, as 2 % 2 = 0; with three or more it is
    // page 2. The limit is one page's time and two seconds more.
    QTRY_COMPARE_WITH_TIMEOUT(view->Page(), 2 % view->PageCount(), ReceptionView::PageMs + 2000);
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!view->isVisible());
    QVERIFY(board.Window()->isVisible());
}

// Esc out of the reception screen puts the window back where it was, not
// where a new window would go.
void TstBoardWindow::receptionKeepsThePlace()
{
    BoardFixture fx;
    // One person on the board, because an empty directory would raise a message box.
    PostHome(fx.dir.path(), QStringLiteral("私"));
    BoardProgram board(fx.dir.path(), Every(60000));
    board.Start();
    BoardWindow *w = board.Window();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect place(123, 77, 700, 420);
    w->setGeometry(place);
    // The window system may apply a geometry late, so the test waits until it holds; otherwise the
    // reception screen could be entered from the old place.
    QTRY_COMPARE(w->geometry(), place);
    board.EnterReception();
    QVERIFY(board.Reception()->isVisible());
    QVERIFY(!w->isVisible());
    QTest::keyClick(board.Reception(), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QTRY_COMPARE(w->geometry(), place);
}

// 受付者: the board PC's name, else the login's full name, else the login;
// the name a new settings file starts with names nobody.
void TstBoardWindow::takerByDefault_data()
{
    QTest::addColumn<QString>("pc");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("taker");
    // The rows go down the order of choice, each taking away the source before it.
    QTest::newRow("the PC's name") << QStringLiteral("受付") << QStringLiteral("山田 太郎") << QStringLiteral("yamada")
                                   << QStringLiteral("受付");
    QTest::newRow("the first settings' name") << QStringLiteral("私") << QStringLiteral("山田 太郎")
                                              << QStringLiteral("yamada") << QStringLiteral("山田 太郎");
    // Spaces around a name are cut off, the one inside it stays. In the next row a PC name of
    // nothing but spaces counts as none.
    QTest::newRow("no PC name") << QString() << QStringLiteral(" 山田 太郎 ") << QStringLiteral("yamada")
                                << QStringLiteral("山田 太郎");
    QTest::newRow("the login alone") << QStringLiteral("  ") << QString() << QStringLiteral("yamada")
                                     << QStringLiteral("yamada");
    // With no source at all the field starts empty and the person has to fill it in.
    QTest::newRow("nothing") << QString() << QString() << QString() << QString();
}

void TstBoardWindow::takerByDefault()
{
    QFETCH(QString, pc);
    QFETCH(QString, full);
    QFETCH(QString, login);
    QFETCH(QString, taker);
    QCOMPARE(DefaultTaker(pc, full, login), taker);
}

// The form as it opens: the person in its title, every field empty but
// 受付者, which is the board's pelmoria.ini's name when there is one.
void TstBoardWindow::messageFormDefaults()
{
    BoardFixture fx;
    // No settings have been saved yet, so the name comes from the account. The expected value is
    // worked out by the same function, as the test machine's login is not known.
    MessageDialog bare(fx.dir.path(), QStringLiteral("山田"));
    QCOMPARE(bare.windowTitle(), QStringLiteral("伝言 — 山田 さんへ"));
    QCOMPARE(bare.TakerBox()->text(), DefaultTaker(QString(), AccountFullName(), AccountLoginName()));

    Settings.name = QStringLiteral("受付ＰＣ");
    QVERIFY(SaveSettings());
    // The name is now in the saved file only. Clearing the global Settings shows that the form
    // reads the file and does not take what happens to be in memory.
    Settings = SettingsRecord{};
    MessageDialog form(fx.dir.path(), QStringLiteral("山田"));
    QCOMPARE(form.TakerBox()->text(), QStringLiteral("受付ＰＣ"));
    QVERIFY(form.FromBox()->text().isEmpty());
    QVERIFY(form.PhoneBox()->text().isEmpty());
    QVERIFY(form.TextBox()->toPlainText().isEmpty());
    QStringList subjects;
    for (QCheckBox *box : form.SubjectBoxes()) {
        subjects << box->text();
        QVERIFY(!box->isChecked());
    }
    // Compares the order as well: messageWritten picks boxes by their index in this list.
    QCOMPARE(subjects, MessageForms::Subjects);
    // Tab must lead on to the next field, or the form could not be filled in by the keyboard
    // alone.
    QVERIFY(form.TextBox()->tabChangesFocus());
}

// OK writes exactly one file, the bytes the form's writer makes, and the
// memo reads back as typed (line breaks in the text, subjects in the
// form's order); the board's count shows it at once.
void TstBoardWindow::messageWritten()
{
    BoardFixture fx;
    const QString dir = fx.dir.path();
    // The 750 ms are there to be dropped: the expected message has 14:05:09 exactly, and a time
    // with milliseconds left in it would not compare equal.
    SetClock([] { return QDateTime(QDate(2026, 12, 20), QTime(14, 5, 9, 750)); });
    PostAway(dir, QStringLiteral("山田"), QStringLiteral("銀行"), QStringLiteral("15:00"));
    QString why;
    // A message can be left only for a person whose folder is there; without this step the form
    // would refuse.
    QVERIFY2(PrepareOwnMessageFolder(dir, QStringLiteral("山田"), &why), qPrintable(why));
    BoardProgram board(dir, Every(60000));
    board.Start();
    QVERIFY(WaitPolled(board.Live()));
    QTableView *table = board.Window()->Table();
    // LeaveMessageForCurrent takes the person from the table's current row, so one has to be set
    // first.
    table->setCurrentIndex(table->model()->index(0, 0));
    MessageDialog *form = board.Window()->LeaveMessageForCurrent();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->FromBox()->setText(QStringLiteral("株式会社\"三河\", 田中様"));
    // Ticked in the order 3, 1 on purpose: the message must list them as 1, 3, in the form's order
    // and not in that of the clicks.
    form->SubjectBoxes()[3]->setChecked(true);
    form->SubjectBoxes()[1]->setChecked(true);
    form->PhoneBox()->setText(QStringLiteral("052-123-4567"));
    form->TextBox()->setPlainText(QStringLiteral("見積の件。\n明日 10 時までに\n"));
    form->TakerBox()->setText(QStringLiteral("鈴木"));
    // Return in a one-line field acts as OK, so no button is needed here.
    QTest::keyClick(form->TakerBox(), Qt::Key_Return);
    QTRY_VERIFY(!OpenForm());
    QCOMPARE(int(fx.desktop.messages.size()), 0);

    Message expected;
    expected.to = QStringLiteral("山田");
    expected.when = QDateTime(QDate(2026, 12, 20), QTime(14, 5, 9));
    expected.from = QStringLiteral("株式会社\"三河\", 田中様");
    expected.subjects = QStringList{MessageForms::Subjects[1], MessageForms::Subjects[3]};
    expected.phone = QStringLiteral("052-123-4567");
    expected.text = QStringLiteral("見積の件。\n明日 10 時までに\n");
    expected.taker = QStringLiteral("鈴木");
    const QStringList files = MessageFiles(dir, QStringLiteral("山田"));
    QCOMPARE(files.size(), 1);
    QVERIFY2(files[0].startsWith(QStringLiteral("20261220-140509-")) && files[0].endsWith(QStringLiteral(".txt")),
             qPrintable(files[0]));
    const QByteArray bytes = MessageBytes(dir, QStringLiteral("山田"), files[0]);
    // Checked both ways: the file has the bytes the composer makes, and parsing them gives the
    // message back, with its quotation marks, comma and last line break kept.
    QCOMPARE(bytes, ComposeMessageBytes(expected));
    const std::optional<Message> back = ParseMessageBytes(bytes);
    QVERIFY(back);
    QCOMPARE(*back, expected);
    // The next timed poll is a minute away, so the count can show within the QTRY's wait only if
    // sending brings it up to date.
    QTRY_COMPARE(CellName(table, 0, BoardModel::MessagesColumn), QStringLiteral("未読の伝言 1 件"));
}

// A refused input says why, in a box over the form, writes nothing and
// keeps the form open with everything as it was typed.
void TstBoardWindow::messageRefusedKeepsTheForm_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("taker");
    QTest::addColumn<QString>("said");  // empty: MessageRefusal's own words
    const QString noFolder =
        QStringLiteral("佐藤 さんはまだ伝言を受け取れません（Pelmoria を起動すると受け取れるようになります）");
    QTest::newRow("beyond code page 932") << QStringLiteral("山田") << QStringLiteral("Café 😀") << QString()
                                          << QStringLiteral("受付") << QString();
    QTest::newRow("a control character") << QStringLiteral("山田") << QStringLiteral("田中\t様") << QString()
                                         << QStringLiteral("受付") << QString();
    // One character past the limit, the shortest text that is too long.
    QTest::newRow("the text too long") << QStringLiteral("山田") << QString() << QString(MessageTextLimit + 1, QChar(u'あ'))
                                       << QStringLiteral("受付") << QString();
    QTest::newRow("a 受付者 beyond code page 932") << QStringLiteral("山田") << QString() << QStringLiteral("折り返し")
                                                 << QStringLiteral("Ⅻ😀") << QString();
    QTest::newRow("no message folder") << QStringLiteral("佐藤") << QStringLiteral("田中様") << QStringLiteral("至急")
                                       << QStringLiteral("受付") << noFolder;
}

void TstBoardWindow::messageRefusedKeepsTheForm()
{
    QFETCH(QString, to);
    QFETCH(QString, from);
    QFETCH(QString, text);
    QFETCH(QString, taker);
    QFETCH(QString, said);
    BoardFixture fx;
    const QString dir = fx.dir.path();
    PostHome(dir, QStringLiteral("山田"));
    PostHome(dir, QStringLiteral("佐藤"));
    QString why;
    QVERIFY2(PrepareOwnMessageFolder(dir, QStringLiteral("山田"), &why), qPrintable(why));
    // A live board without a window is enough here: the dialog needs the BoardLive and may have no
    // parent.
    BoardLive live(dir, 60000);
    QVERIFY(PollAndWait(&live));
    MessageDialog *form = OpenMessageDialog(&live, to, nullptr);
    form->FromBox()->setText(from);
    form->TextBox()->setPlainText(text);
    form->TakerBox()->setText(taker);
    form->SubjectBoxes()[0]->setChecked(true);
    if (said.isEmpty()) {
        // Taken from the form before it is sent, so the box is compared with the very reason the
        // check gives for what was typed, and the words are not repeated here.
        said = MessageRefusal(form->Composed(QDateTime(QDate(2026, 12, 20), QTime(9, 0))));
        QVERIFY(!said.isEmpty());
    }
    QTest::keyClick(form->FromBox(), Qt::Key_Return);
    // Checked without waiting: the refusal has to be there by the time the key press returns.
    QCOMPARE(int(fx.desktop.messages.size()), 1);
    QCOMPARE(fx.desktop.messages[0].prompt, said);
    QCOMPARE(fx.desktop.messages[0].title, QStringLiteral("伝言を残せません"));
    QCOMPARE(OpenForm(), form);
    QCOMPARE(form->FromBox()->text(), from);
    QCOMPARE(form->TextBox()->toPlainText(), text);
    QCOMPARE(form->TakerBox()->text(), taker);
    QVERIFY(form->SubjectBoxes()[0]->isChecked());
    QVERIFY(MessageFiles(dir, to).isEmpty());
    // A refused message must not make the missing folder either, as that would let the next one
    // through to a person who cannot receive it yet.
    QVERIFY(!QDir(dir + QLatin1Char('/') + MessageFolderName + QStringLiteral("/佐藤")).exists());
    // The form has no parent and is still open, so the test closes it itself; OpenForm in a later
    // row would find it otherwise.
    form->reject();
}

// Esc and 取消 write nothing, however much was typed.
void TstBoardWindow::messageCancelled_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("取消") << false;
}

void TstBoardWindow::messageCancelled()
{
    QFETCH(bool, escape);
    BoardFixture fx;
    const QString dir = fx.dir.path();
    PostHome(dir, QStringLiteral("山田"));
    QString why;
    QVERIFY2(PrepareOwnMessageFolder(dir, QStringLiteral("山田"), &why), qPrintable(why));
    BoardLive live(dir, 60000);
    MessageDialog *form = OpenMessageDialog(&live, QStringLiteral("山田"), nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->FromBox()->setText(QStringLiteral("田中様"));
    form->SubjectBoxes()[2]->setChecked(true);
    form->TextBox()->setPlainText(QStringLiteral("また"));
    if (escape) {
        // Sent to the text field and not to the dialog: the editor must let Esc through while it
        // has the focus.
        QTest::keyClick(form->TextBox(), Qt::Key_Escape);
    } else {
        QPushButton *cancel = nullptr;
        for (QPushButton *b : form->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("取消"))
                cancel = b;
        }
        QVERIFY(cancel);
        cancel->click();
    }
    QTRY_VERIFY(!OpenForm());
    QVERIFY(MessageFiles(dir, QStringLiteral("山田")).isEmpty());
    // Cancelling asks nothing, even with text in the fields.
    QCOMPARE(int(fx.desktop.messages.size()), 0);
}

// The form opens for the person of the row asked from: Enter on the row,
// the row's context menu by the mouse and by the menu key, the button
// beside the table.
void TstBoardWindow::messageForTheRow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << QStringLiteral("enter");
    QTest::newRow("keypad Enter") << QStringLiteral("keypad");
    QTest::newRow("context menu") << QStringLiteral("mouse");
    QTest::newRow("menu key") << QStringLiteral("menukey");
    QTest::newRow("button") << QStringLiteral("button");
}

void TstBoardWindow::messageForTheRow()
{
    QFETCH(QString, how);
    BoardFixture fx;
    const QString dir = fx.dir.path();
    PostHome(dir, QStringLiteral("佐藤"));
    PostHome(dir, QStringLiteral("山田"));
    PostHome(dir, QStringLiteral("鈴木"));
    BoardProgram board(dir, Every(60000));
    board.Start();
    QVERIFY(WaitPolled(board.Live()));
    BoardWindow *w = board.Window();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTableView *table = w->Table();
    const QStringList names = Names(table);
    QCOMPARE(names.size(), 3);
    table->setFocus();
    // Starts on row 0 while each way aims at row 1, so a form opened for the row that was current
    // before fails the test.
    table->setCurrentIndex(table->model()->index(0, 0));
    const QRect second = table->visualRect(table->model()->index(1, BoardModel::DestinationColumn));
    if (how == QStringLiteral("mouse")) {
        // Mouse positions count from the viewport, which lies below the header, so the event goes
        // there with visualRect's coordinates. It must also make row 1 the current one.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, second.center(), table->viewport()->mapToGlobal(second.center()));
        QApplication::sendEvent(table->viewport(), &menu);
        QTRY_VERIFY(w->RowMenu()->isVisible());
        QCOMPARE(table->currentIndex().row(), 1);
        QCOMPARE(w->RowMenu()->actions().value(0)->text(), QStringLiteral("伝言を残す(&M)..."));
        // Triggering an action from code does not close the popup, so the menu is hidden by hand
        // before the form is looked for.
        w->RowMenu()->actions()[0]->trigger();
        w->RowMenu()->hide();
    } else {
        table->setCurrentIndex(table->model()->index(1, 0));
        if (how == QStringLiteral("enter")) {
            QTest::keyClick(table, Qt::Key_Return);
        } else if (how == QStringLiteral("keypad")) {
            // The keypad's Enter is a key of its own in Qt, different from Return, and needs its
            // own handling.
            QTest::keyClick(table, Qt::Key_Enter, Qt::KeypadModifier);
        } else if (how == QStringLiteral("menukey")) {
            // The point near the table's corner says nothing about the row: with the menu key the
            // current row decides, not the position.
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), table->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(table, &menu);
            QTRY_VERIFY(w->RowMenu()->isVisible());
            w->RowMenu()->actions()[0]->trigger();
            w->RowMenu()->hide();
        } else {
            QVERIFY(w->MessageButton()->isEnabled());
            QCOMPARE(w->MessageButton()->accessibleName(), QStringLiteral("伝言を残す"));
            w->MessageButton()->click();
        }
    }
    MessageDialog *form = OpenForm();
    QVERIFY(form);
    QCOMPARE(form->To(), names[1]);
    QCOMPARE(form->windowTitle(), MessageDialogTitle(names[1]));
    // The form belongs to the window it was asked from and is modal, so the table cannot be used
    // behind it.
    QCOMPARE(form->parentWidget(), w);
    QVERIFY(form->isModal());
    // Closed before the board and its window go, so the next row starts with no form open.
    CloseForms();
}

// On the reception screen a tap (or a click) on a row opens the form for
// the person shown there, over the screen; a count shows beside the name.
void TstBoardWindow::messageFromReception()
{
    BoardFixture fx;
    const QString dir = fx.dir.path();
    PostHome(dir, QStringLiteral("佐藤"));
    PostHome(dir, QStringLiteral("山田"));
    QString why;
    QVERIFY2(PrepareOwnMessageFolder(dir, QStringLiteral("山田"), &why), qPrintable(why));
    BoardOptions options = Every(60000);
    // Starts straight on the reception screen, so the form opened below must have that view as its
    // parent and not the hidden window.
    options.reception = true;
    BoardProgram board(dir, options);
    board.Start();
    QVERIFY(WaitPolled(board.Live()));
    ReceptionView *view = board.Reception();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    int y = 0;
    // Looks downwards for the first pixel of row 1, which is 山田, as 佐藤 comes first. The layout
    // depends on the screen, so the place is searched for and not computed.
    while (y < view->height() && view->RowAt(QPoint(10, y)) != 1)
        ++y;
    QVERIFY(y < view->height());
    QCOMPARE(view->RowAt(QPoint(10, 0)), -1);  // the clock's bar
    // Half a row below the top edge found above, so the click lands well inside the row.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, y + view->RowHeight() / 2));
    MessageDialog *form = OpenForm();
    QVERIFY(form);
    QCOMPARE(form->To(), QStringLiteral("山田"));
    QCOMPARE(form->parentWidget(), view);
    form->TextBox()->setPlainText(QStringLiteral("お電話ください"));
    form->accept();
    QTRY_VERIFY(!OpenForm());
    QCOMPARE(MessageFiles(dir, QStringLiteral("山田")).size(), 1);
    const auto unread = [&board] {
        for (const BoardRow &row : board.Live()->Model()->Rows()) {
            if (row.name == QStringLiteral("山田"))
                return row.unreadMessages;
        }
        // Stands for no such row, kept apart from every count and from the -1 that the badge text
        // is tried with below.
        return -2;
    };
    QTRY_COMPARE(unread(), 1);
    QCOMPARE(ReceptionBadgeText(1), QStringLiteral("伝言 1"));
    // Neither a count of 0 nor -1 puts anything beside the name; the badge shows only when
    // something is waiting.
    QCOMPARE(ReceptionBadgeText(0), QString());
    QCOMPARE(ReceptionBadgeText(-1), QString());
    // Nowhere near a row: nothing opens.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 2));
    QVERIFY(!OpenForm());
}

// The 伝言 column: the number, empty for none and for nobody's folder; a
// screen reader hears 「未読の伝言 N 件」; live with the poll, though no
// status file changed; shown before 更新.
void TstBoardWindow::messagesColumn()
{
    BoardFixture fx;
    const QString dir = fx.dir.path();
    PostHome(dir, QStringLiteral("佐藤"));
    PostHome(dir, QStringLiteral("山田"));
    PostHome(dir, QStringLiteral("鈴木"));
    QString why;
    // Three cases side by side: 佐藤 has an empty folder, 山田 one with two messages, 鈴木 none at all.
    QVERIFY2(PrepareOwnMessageFolder(dir, QStringLiteral("佐藤"), &why), qPrintable(why));
    QVERIFY2(PrepareOwnMessageFolder(dir, QStringLiteral("山田"), &why), qPrintable(why));
    Leave(dir, QStringLiteral("山田"), 1);
    Leave(dir, QStringLiteral("山田"), 2);
    BoardProgram board(dir, Every(200));
    // With notices off, the count that changes below can come only from a poll, which must look
    // into the message folders even when the status files are as before.
    board.Live()->SetChangeHints(false);
    board.Start();
    QVERIFY(WaitPolled(board.Live()));
    QTableView *table = board.Window()->Table();
    QCOMPARE(Names(table), (QStringList{QStringLiteral("佐藤"), QStringLiteral("山田"), QStringLiteral("鈴木")}));
    QAbstractItemModel *m = table->model();
    QCOMPARE(m->headerData(BoardModel::MessagesColumn, Qt::Horizontal).toString(), QStringLiteral("伝言"));
    // Compares places on the screen, not the model's column numbers, as the header may show
    // columns in another order than the model.
    QCOMPARE(table->horizontalHeader()->visualIndex(BoardModel::MessagesColumn),
             table->horizontalHeader()->visualIndex(BoardModel::UpdatedColumn) - 1);
    const QStringList shown{m->index(0, BoardModel::MessagesColumn).data().toString(),
                            m->index(1, BoardModel::MessagesColumn).data().toString(),
                            m->index(2, BoardModel::MessagesColumn).data().toString()};
    QCOMPARE(shown, (QStringList{QString(), QStringLiteral("2"), QString()}));
    // In the table an empty folder and no folder look the same; a screen reader hears 0 件 for the
    // first and nothing for the second.
    QCOMPARE(CellName(table, 0, BoardModel::MessagesColumn), QStringLiteral("未読の伝言 0 件"));
    QCOMPARE(CellName(table, 1, BoardModel::MessagesColumn), QStringLiteral("未読の伝言 2 件"));
    QCOMPARE(CellName(table, 2, BoardModel::MessagesColumn), QString());

    Leave(dir, QStringLiteral("佐藤"), 3);
    QTRY_COMPARE_WITH_TIMEOUT(CellName(table, 0, BoardModel::MessagesColumn), QStringLiteral("未読の伝言 1 件"), 1300);
    QCOMPARE(m->index(0, BoardModel::MessagesColumn).data().toString(), QStringLiteral("1"));

    // Sorted by the count, the most waiting last, then first.
    board.Window()->SortBy(BoardModel::MessagesColumn);
    // No folder sorts below any count: 鈴木 without one, then 佐藤 with 1 and 山田 with 2. Sorting by
    // the same column again turns the order round.
    QCOMPARE(Names(table), (QStringList{QStringLiteral("鈴木"), QStringLiteral("佐藤"), QStringLiteral("山田")}));
    board.Window()->SortBy(BoardModel::MessagesColumn);
    QCOMPARE(Names(table).first(), QStringLiteral("山田"));
}

// Makes a main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstBoardWindow)
#include "tst_boardwindow.moc"
