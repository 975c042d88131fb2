#include "board/core/boardfilter.h"
#include "board/core/boardlive.h"
#include "board/core/boardshare.h"
#include "board/window/boardprogram.h"
#include "board/window/boardstyle.h"
#include "board/window/boardwindow.h"
#include "board/window/receptionview.h"
#include "common/statusfile.h"
#include "common/timestamp.h"
#include "desktop/widgetsdesktop.h"
#include "os/cp932.h"
#include "support/boardpoll.h"
#include "support/fixture.h"
#include "support/uncshare.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <QSemaphore>

#include <atomic>
#include <cmath>

namespace {

// As the main program writes a person's file, through the real writer.
void Post(const QString &dir, const QString &name, const QString &text)
{
    const SettingsRecord saved = Settings;
    Settings.name = name;
    Settings.ikisaki_dir = dir;
    QVERIFY(WriteStatusFile(text));
    Settings = saved;
}

void PostAway(const QString &dir, const QString &name, const QString &place, const QString &back)
{
    const SettingsRecord saved = Settings;
    Settings.name = name;
    Post(dir, name, ComposeStatusText(place, back, true, false));
    Settings = saved;
}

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
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(table);
    if (!iface || !iface->tableInterface())
        return QStringLiteral("<no table>");
    QAccessibleInterface *cell = iface->tableInterface()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
}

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
    auto lum = [](const QColor &c) {
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double x = lum(a), y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QPalette DarkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    p.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
    return p;
}

BoardOptions Every(int ms)
{
    BoardOptions o;
    o.intervalMs = ms;
    return o;
}

} // namespace

class TstBoardWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tableAndAccessibility();
    void followsTheDirectory_data();
    void followsTheDirectory();
    void loadingSaidAtOnce();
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
};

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
    SetClock([] { return QDateTime(QDate(2026, 12, 21), QTime(8, 0)); });
    QVERIFY(PollAndWait(board.Live()));
    QCOMPARE(CellName(table, 1, BoardModel::NameColumn), QStringLiteral("田中（前日以前）"));
    QCOMPARE(int(fx.desktop.messages.size()), 0);
}

// Without being asked: a change through the real writer, a new person and
// a removed one, each shown within one interval and a second.
void TstBoardWindow::followsTheDirectory_data()
{
    QTest::addColumn<bool>("unc");
    QTest::newRow("a local directory") << false;
#ifdef Q_OS_WIN
    QTest::newRow("a share by its UNC name") << true;
#endif
}

void TstBoardWindow::followsTheDirectory()
{
    QFETCH(bool, unc);
    BoardFixture fx;
    UncShare share;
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

    Settings.name = QStringLiteral("私");
    Settings.ikisaki_dir = dir;
    Settings.dir_ckeck = true;
    PostAtSeat();
    QTRY_COMPARE_WITH_TIMEOUT(CellName(table, 1, BoardModel::StateColumn), QStringLiteral("在席"), 1300);

    // In place, the same inode.
    QVERIFY(WriteBytes(dir + QStringLiteral("/佐藤.txt"), EncodeCp932(QStringLiteral("佐藤　は\r\n帰宅しました\r\n2026/12/20 18:00:00\r\n"))));
    QTRY_COMPARE_WITH_TIMEOUT(CellName(table, 0, BoardModel::StateColumn), QStringLiteral("帰宅"), 1300);

    PostHome(dir, QStringLiteral("鈴木"));
    QVERIFY(QFile::remove(dir + QStringLiteral("/佐藤.txt")));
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
    std::atomic<int> asked{0};
    BoardLive live(dir, 60000, nullptr, [&go, &asked](const QByteArray &path, qint64 maxBytes) {
        ++asked;
        go.tryAcquire(1, 20000);
        return ReadRegularFile(path, maxBytes);
    });
    live.SetChangeHints(false);
    BoardWindow w(&live);
    w.show();
    live.PollNow();
    QTRY_COMPARE(asked.load(), 1);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.PollLabel()->text(), QStringLiteral("読み込み中…（0 人）"));
    QCOMPARE(w.Table()->model()->rowCount(), 0);

    // The first row goes as a batch once its time has passed.
    QTest::qWait(150);
    go.release();
    QTRY_COMPARE(w.Table()->model()->rowCount(), 1);
    QCOMPARE(w.PollLabel()->text(), QStringLiteral("読み込み中…（1 人）"));
    QVERIFY(live.Loading());
    go.release(2);
    QVERIFY(WaitPolled(&live));
    QCOMPARE(w.Table()->model()->rowCount(), 3);
    QVERIFY2(w.PollLabel()->text().startsWith(QStringLiteral("3 人　最終確認 ")), qPrintable(w.PollLabel()->text()));

    PostHome(dir, QStringLiteral("鈴木"));
    PostHome(dir, QStringLiteral("高橋"));
    QSignalSpy batches(&live, &BoardLive::rowsRead);
    QSignalSpy polled(&live, &BoardLive::polled);
    asked = 0;
    live.PollNow();
    QTRY_COMPARE(asked.load(), 1);
    QTest::qWait(150);
    go.release();
    QTRY_COMPARE(asked.load(), 2);
    QCOMPARE(w.Table()->model()->rowCount(), 3);
    go.release();
    QVERIFY(WaitPolled(&live));
    QCOMPARE(w.Table()->model()->rowCount(), 5);
    QCOMPARE(batches.count(), 0);
    QCOMPARE(polled.count(), 1);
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
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTableView *table = w->Table();

    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->FilterBox()->hasFocus());
    w->FilterBox()->insert(QStringLiteral("会"));  // as an input method commits it
    QCOMPARE(table->model()->rowCount(), 2);  // 会田 by name, 山田 by 会議室
    w->FilterBox()->insert(QStringLiteral("議"));
    QCOMPARE(Names(table), QStringList{QStringLiteral("山田")});
    QVERIFY(w->PollLabel()->text().startsWith(QStringLiteral("1 人 / 3 人　最終確認 ")));
    QTest::keyClick(w->FilterBox(), Qt::Key_Escape);
    QVERIFY(w->FilterBox()->text().isEmpty());
    QVERIFY(table->hasFocus());
    QCOMPARE(table->model()->rowCount(), 3);
    QVERIFY(w->PollLabel()->text().startsWith(QStringLiteral("3 人　最終確認 ")));

    QTest::keyClick(w, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(table->model()->index(0, BoardModel::StateColumn).data().toString(), QStringLiteral("外出"));
    QCOMPARE(table->model()->index(2, BoardModel::StateColumn).data().toString(), QStringLiteral("帰宅"));
    QTest::keyClick(w, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(table->model()->index(0, BoardModel::StateColumn).data().toString(), QStringLiteral("帰宅"));

    // Down from the filter box lands on the first row.
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(w->FilterBox(), Qt::Key_Down);
    QVERIFY(table->hasFocus());
    QCOMPARE(table->currentIndex().row(), 0);
}

// A share that mounts late: said once, naming it, and the board fills when
// it appears, without a new start.
void TstBoardWindow::missingDirectoryWaits()
{
    BoardFixture fx;
    const QString dir = fx.dir.path() + QStringLiteral("/share");
    BoardProgram board(dir, Every(200));
    board.Start();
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
    QTRY_COMPARE_WITH_TIMEOUT(board.Window()->Table()->model()->rowCount(), 1, 1200);
    QCOMPARE(int(fx.desktop.messages.size()), 1);
    QCOMPARE(fx.desktop.Count(QStringLiteral("end")), 0);
}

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

    QVERIFY(QDir(fx.dir.path()).rename(QStringLiteral("行先"), QStringLiteral("行先.old")));
    QVERIFY(QFile::link(elsewhere, share));
    const QString replaced = QStringLiteral("共有ディレクトリが別の場所に置き換えられています");
    QTRY_COMPARE(int(fx.desktop.messages.size()), 1);
    QCOMPARE(fx.desktop.messages[0].prompt, replaced);
    QCOMPARE(fx.desktop.messages[0].title, QStringLiteral("Dir WARNING!"));
    QVERIFY2(board.Window()->PollLabel()->text().startsWith(replaced), qPrintable(board.Window()->PollLabel()->text()));
    const int polls = board.Live()->PollCount();
    QTRY_VERIFY(board.Live()->PollCount() >= polls + 3);
    QCOMPARE(int(fx.desktop.messages.size()), 1);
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
    WidgetsDesktop desktop;
    BindDesktop(&desktop);
    const QString dir = fx.dir.path() + QStringLiteral("/share");
    if (!missing)
        QVERIFY(QDir().mkdir(dir));
    const QString said =
        missing ? MissingShareText(QDir::toNativeSeparators(dir)) : EmptyShareText(QDir::toNativeSeparators(dir));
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
    // Within the box's own event loop: the share comes while it is up.
    QTimer::singleShot(300, [&] {
        seen = box() != nullptr;
        QDir().mkpath(dir);
        PostHome(dir, QStringLiteral("私"));
    });
    // Only if it stays: the test must not wait for a click.
    QTimer::singleShot(5000, [&] {
        if (QMessageBox *b = box()) {
            closedByHand = true;
            b->done(QMessageBox::Ok);
        }
    });
    BoardProgram board(dir, Every(200));
    board.Start();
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
    QTRY_COMPARE(int(fx.desktop.messages.size()), 1);
    QStringList keys;
    for (QAction *menu : board.Window()->menuBar()->actions())
        keys << QKeySequence::mnemonic(menu->text()).toString();
    for (QLabel *label : board.Window()->findChildren<QLabel *>()) {
        if (label->buddy())
            keys << QKeySequence::mnemonic(label->text()).toString();
    }
    QCOMPARE(keys, (QStringList{QStringLiteral("Alt+F"), QStringLiteral("Alt+V"), QStringLiteral("Alt+S")}));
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
    QApplication::setPalette(dark ? DarkPalette() : QPalette(QColor(0xEF, 0xEF, 0xEF)));
    const QPalette p = QApplication::palette();
    for (const StatusState state : LegendStates) {
        const StateColors c = ColorsOf(state);
        QVERIFY2(Contrast(c.text, c.background) >= 7.0, qPrintable(StateName(state)));
    }
    QVERIFY(Contrast(OverdueTextColor(p), p.color(QPalette::Base)) >= 4.5);
    const double stale = Contrast(StaleTextColor(p), p.color(QPalette::Base));
    QVERIFY(stale >= 2.5);
    QVERIFY(stale < Contrast(p.color(QPalette::Text), p.color(QPalette::Base)) * 0.7);  // still greyed

    // And through the style, as the view asks for them.
    BoardFixture fx;
    SetClock([] { return QDateTime(QDate(2026, 12, 20), QTime(12, 0)); });
    const QString dir = fx.dir.path();
    QVERIFY(WriteBytes(dir + QStringLiteral("/A.txt"),
                       EncodeCp932(QStringLiteral("A  は下記にいます\r\n行先: 銀行\r\n着席予定: 11:00\r\n　電話はＯＫです\r\n2026/12/20 10:00:00\r\n"))));
    QVERIFY(WriteBytes(dir + QStringLiteral("/B.txt"), EncodeCp932(QStringLiteral("B　は\r\n帰宅しました\r\n2026/12/19 18:00:00\r\n"))));
    BoardProgram board(dir, Every(60000));
    board.Start();
    QVERIFY(WaitPolled(board.Live()));
    QAbstractItemModel *m = board.Window()->Table()->model();
    QCOMPARE(m->index(0, BoardModel::StateColumn).data(Qt::BackgroundRole).value<QColor>(), ColorsOf(StatusState::Away).background);
    QCOMPARE(m->index(0, BoardModel::ReturnColumn).data(Qt::ForegroundRole).value<QColor>(), OverdueTextColor(p));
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
    QTest::newRow("few rows: a fifth each") << 1000 << 3 << 200 << 5 << 1;
    QTest::newRow("rows fill the height") << 1000 << 8 << 125 << 8 << 1;
    QTest::newRow("at the smallest") << 1000 << 25 << 40 << 25 << 1;
    QTest::newRow("more than fit: pages") << 1000 << 60 << 40 << 25 << 3;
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
    QVERIFY(view->PageCount() > 1);
    QVERIFY(view->RowHeight() * view->RowsPerPage() <= view->height());
    QCOMPARE(view->Page(), 0);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(view->Page(), 1);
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
    PostHome(fx.dir.path(), QStringLiteral("私"));
    BoardProgram board(fx.dir.path(), Every(60000));
    board.Start();
    BoardWindow *w = board.Window();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect place(123, 77, 700, 420);
    w->setGeometry(place);
    QTRY_COMPARE(w->geometry(), place);
    board.EnterReception();
    QVERIFY(board.Reception()->isVisible());
    QVERIFY(!w->isVisible());
    QTest::keyClick(board.Reception(), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QTRY_COMPARE(w->geometry(), place);
}

QTEST_MAIN(TstBoardWindow)
#include "tst_boardwindow.moc"
