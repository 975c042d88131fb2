// Run by hand, by perf_report.sh: the board on a directory of status files.
//   bench_board make DIR [FILES]   writes FILES (10,000) status files of
//                                  every form into DIR
//   bench_board cat DIR [ROUNDS]   `cat` of every status file of DIR, ms
//                                  (median of ROUNDS runs, else several)
//   bench_board poll DIR           an idle poll beside `find DIR -maxdepth 1
//                                  -printf '%T@ %s %i\n'`, ms (medians), and
//                                  how long one changed file takes to show
//                                  at the default interval
//   bench_board first DIR [ROUNDS] the first table: a fresh poll reading
//                                  every file, its rows into the model
//                                  sorted by name, ms (medians of ROUNDS, 5)
//   bench_board stall DIR [POLLS]  the board's event loop while it polls
//                                  (the first poll and POLLS, 10, more):
//                                  the longest lateness of a 5 ms timer
//   bench_board notice DIR [CHANGES]  a local change with change notices
//                                  on, at a random moment of the default
//                                  interval, written as the writers do:
//                                  ms until the model shows it (CHANGES,
//                                  31, of them: median and longest)
//   bench_board idle DIR SECS      the board's poller left to itself at the
//                                  default interval: "ready" once its first
//                                  poll and an idle one are in, then SECS
//                                  seconds more (what it costs a share's
//                                  daemons)
//   bench_board share DIR SERVER [ROUNDS]
//                                  on a share mounted at DIR whose folder is
//                                  SERVER on the server's side: an idle poll
//                                  beside find -printf, ms (medians), and how
//                                  long a file changed on the server's side
//                                  takes to show, replaced (a temporary file
//                                  renamed over it) and edited in place,
//                                  ROUNDS (4) times each
#include "board/core/boardfilter.h"
#include "board/core/boardlive.h"
#include "board/core/boardpoller.h"
#include "os/cp932.h"
#include "os/safewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The board polls on a thread of its own: asks for a poll and waits for
// its result to be applied.
void PollAndWait(BoardLive &live)
{
    live.PollNow();
    while (live.Polling())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

double MedianMilliseconds(int rounds, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString Person(int i)
{
    return QStringLiteral("社員%1").arg(i, 5, 10, QLatin1Char('0'));
}

QByteArray Status(const QString &name, int form)
{
    const QString stamp = QStringLiteral("2026/12/20 9:%1:00").arg(form % 60, 2, 10, QLatin1Char('0'));
    switch (form % 4) {
    case 0:
        return EncodeCp932(name + QStringLiteral("  は自席にいます\r\n"));
    case 1:
        return EncodeCp932(name + QStringLiteral("  は下記にいます\r\n行先: 会議室\r\n着席予定: 15:00\r\n　電話はＯＫです\r\n") + stamp
                           + QStringLiteral("\r\n"));
    case 2:
        return EncodeCp932(name + QStringLiteral("　は出張中です\r\n行先: 大阪支店\r\n明日　には出社します\r\n") + stamp + QStringLiteral("\r\n"));
    default:
        return EncodeCp932(name + QStringLiteral("　は\r\n帰宅しました\r\n") + stamp + QStringLiteral("\r\n"));
    }
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QStringList StatusFiles(const QString &dir)
{
    QStringList files;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("*.txt")}, QDir::Files))
        files << dir + u'/' + name;
    return files;
}

int Make(const QString &dir, int files)
{
    QDir().mkpath(dir);
    for (int i = 0; i < files; ++i) {
        if (!Write(dir + u'/' + Person(i) + QStringLiteral(".txt"), Status(Person(i), i))) {
            std::fprintf(stderr, "cannot write into %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}

int Cat(const QString &dir, int rounds)
{
    const QStringList files = StatusFiles(dir);
    // In batches, as xargs would: 100,000 names are beyond one command line.
    const qsizetype batch = 2000;
    bool ok = true;
    const double ms = MedianMilliseconds(rounds > 0 ? rounds : files.size() > 20000 ? 5 : 15, [&] {
        for (qsizetype from = 0; from < files.size(); from += batch) {
            QProcess cat;
            cat.setStandardOutputFile(QProcess::nullDevice());
            cat.start(QStringLiteral("cat"), files.mid(from, batch));
            ok = cat.waitForFinished(-1) && cat.exitStatus() == QProcess::NormalExit && cat.exitCode() == 0 && ok;
        }
    });
    if (!ok) {
        std::fprintf(stderr, "cat failed in %s\n", qPrintable(dir));
        return 1;
    }
    std::printf("cat of %d files: %.2f ms\n", int(files.size()), ms);
    return 0;
}

int Poll(QCoreApplication &app, const QString &dir)
{
    BoardPoller poller(QFile::encodeName(dir));
    QElapsedTimer firstTimer;
    firstTimer.start();
    PollResult first = poller.Poll();
    const double firstPoll = double(firstTimer.nsecsElapsed()) / 1e6;
    const int rows = int(first.upserts.size());
    firstTimer.restart();
    {
        BoardModel model;
        BoardFilter order;
        order.setSourceModel(&model);
        order.sort(BoardModel::NameColumn);
        model.Apply(std::move(first), QDateTime::currentDateTime());
    }
    const double firstRows = double(firstTimer.nsecsElapsed()) / 1e6;
    int reads = 0;
    const double poll = MedianMilliseconds(31, [&] { reads += poller.Poll().reads; });
    const double find = MedianMilliseconds(31, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("find"), {dir, QStringLiteral("-maxdepth"), QStringLiteral("1"), QStringLiteral("-printf"),
                                         QStringLiteral("%T@ %s %i\\n")});
        p.waitForFinished(-1);
    });
    std::printf("rows: %d\n", rows);
    std::printf("first poll, every file read: %.2f ms\n", firstPoll);
    std::printf("the rows into the model, sorted by name: %.2f ms\n", firstRows);
    std::printf("idle poll: %.2f ms (files read: %d)\n", poll, reads);
    std::printf("find -printf: %.2f ms\n", find);

    // The program's whole idle poll: the listing, the compare, and the
    // overdue and stale marks of every row worked out again.
    BoardLive idleLive(dir, 3600 * 1000);
    idleLive.SetChangeHints(false);
    PollAndWait(idleLive);
    const double livePoll = MedianMilliseconds(31, [&] { PollAndWait(idleLive); });
    std::printf("idle poll with the marks: %.2f ms\n", livePoll);

    // One file changed at a random moment between polls, at the default
    // interval, with no change notices: the time until its row shows it.
    const int interval = 2000;
    BoardLive live(dir, interval);
    live.SetChangeHints(false);
    PollAndWait(live);
    const QString path = dir + u'/' + Person(1) + QStringLiteral(".txt");
    const QByteArray name = QFile::encodeName(Person(1) + QStringLiteral(".txt"));
    QList<double> waits;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer idle;
        idle.start();
        const int offset = int(QRandomGenerator::global()->bounded(interval));
        while (idle.elapsed() < offset)
            app.processEvents(QEventLoop::WaitForMoreEvents, 10);
        const int form = round % 2 ? 1 : 3;
        Write(path, Status(Person(1), form));
        QElapsedTimer shown;
        shown.start();
        const StatusState want = form == 1 ? StatusState::Away : StatusState::WentHome;
        BoardModel *model = live.Model();
        while (model->Rows()[size_t(model->RowOf(name))].status.state != want && shown.elapsed() < 3 * interval)
            app.processEvents(QEventLoop::WaitForMoreEvents, 5);
        waits << double(shown.nsecsElapsed()) / 1e6;
    }
    std::sort(waits.begin(), waits.end());
    std::printf("one change shown after (ms, interval %d):", interval);
    for (const double w : waits)
        std::printf(" %.0f", w);
    std::printf("\n");
    std::printf("one change, longest: %.2f ms\n", waits.last());
    return 0;
}

int First(const QString &dir, int rounds)
{
    QList<double> polls, sorts, totals;
    int rows = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        BoardPoller poller(QFile::encodeName(dir));
        PollResult result = poller.Poll();
        const double poll = double(timer.nsecsElapsed()) / 1e6;
        rows = int(result.upserts.size());
        BoardModel model;
        BoardFilter order;
        order.setSourceModel(&model);
        order.sort(BoardModel::NameColumn);
        model.Apply(std::move(result), QDateTime::currentDateTime());
        const double total = double(timer.nsecsElapsed()) / 1e6;
        polls << poll;
        sorts << total - poll;
        totals << total;
    }
    for (QList<double> *times : {&polls, &sorts, &totals})
        std::sort(times->begin(), times->end());
    std::printf("rows: %d\n", rows);
    const qsizetype middle = rounds / 2;
    std::printf("first poll, every file read: %.2f ms\n", polls[middle]);
    std::printf("the rows into the model, sorted by name: %.2f ms\n", sorts[middle]);
    std::printf("first table, sorting included: %.2f ms\n", totals[middle]);
    return 0;
}

// A timer every 5 ms on the board's thread while it polls at a short
// interval, as the window's would run: how late it comes at worst, during
// the first poll (its batches) and during the later ones.
int Stall(QCoreApplication &app, const QString &dir, int polls)
{
    BoardLive live(dir, 500);
    live.SetChangeHints(false);
    BoardFilter order;
    order.setSourceModel(live.Model());
    order.sort(BoardModel::NameColumn);
    constexpr int TickMs = 5;
    QElapsedTimer sinceTick;
    QElapsedTimer first;
    first.start();
    double firstLongest = 0;
    double laterLongest = 0;
    bool firstPhase = true;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(TickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double late = double(sinceTick.nsecsElapsed()) / 1e6 - TickMs;
        sinceTick.restart();
        // Counted where the wait began: the first poll's last step is its.
        double &longest = firstPhase ? firstLongest : laterLongest;
        longest = std::max(longest, late);
        firstPhase = live.Loading();
    });
    double firstMs = 0;
    QObject::connect(&live, &BoardLive::polled, [&] {
        if (live.PollCount() == 1)
            firstMs = double(first.nsecsElapsed()) / 1e6;
        if (live.PollCount() > polls)
            app.quit();
    });
    sinceTick.start();
    tick.start();
    live.PollNow();
    QElapsedTimer all;
    all.start();
    app.exec();
    std::printf("rows: %d\n", live.Model()->rowCount());
    std::printf("first poll until its end: %.1f ms\n", firstMs);
    std::printf("%d polls after it, in: %.1f ms\n", polls, double(all.nsecsElapsed()) / 1e6 - firstMs);
    std::printf("longest stall, first poll: %.1f ms\n", firstLongest);
    std::printf("longest stall, later polls: %.1f ms\n", laterLongest);
    return 0;
}

// A local change at a random moment, the poll's timer running as in the
// program: the time from the writer's rename until the model has the row.
// A change while a whole poll runs waits for that poll's end.
int Notice(QCoreApplication &app, const QString &dir, int changes)
{
    const int interval = 2000;
    BoardLive live(dir, interval);
    PollAndWait(live);
    const QString path = dir + u'/' + Person(2) + QStringLiteral(".txt");
    const QByteArray name = QFile::encodeName(Person(2) + QStringLiteral(".txt"));
    BoardModel *model = live.Model();
    QList<double> waits;
    int duringPoll = 0;
    int fullPolls = 0;
    for (int round = 0; round < changes; ++round) {
        QElapsedTimer idle;
        idle.start();
        const int offset = int(QRandomGenerator::global()->bounded(interval));
        while (idle.elapsed() < offset)
            app.processEvents(QEventLoop::WaitForMoreEvents, 10);
        const int form = round % 2 ? 1 : 3;
        const StatusState want = form == 1 ? StatusState::Away : StatusState::WentHome;
        const bool polling = live.Polling();
        const int polls = live.PollCount();
        QElapsedTimer shown;
        shown.start();
        Write(path, Status(Person(2), form));
        while (model->Rows()[size_t(model->RowOf(name))].status.state != want && shown.elapsed() < 3 * interval)
            app.processEvents(QEventLoop::WaitForMoreEvents, 1);
        waits << double(shown.nsecsElapsed()) / 1e6;
        duringPoll += polling;
        fullPolls += live.PollCount() > polls;
    }
    std::sort(waits.begin(), waits.end());
    std::printf("rows: %d\n", model->rowCount());
    std::printf("local change shown after (ms, interval %d):", interval);
    for (const double w : waits)
        std::printf(" %.1f", w);
    std::printf("\n");
    std::printf("changes written while a poll ran: %d, a whole poll ended before the row: %d\n", duringPoll, fullPolls);
    std::printf("local change, median: %.2f ms\n", waits[waits.size() / 2]);
    std::printf("local change, longest: %.2f ms\n", waits.last());
    return 0;
}

int Idle(QCoreApplication &app, const QString &dir, int seconds)
{
    BoardLive live(dir, 2000);
    // The first poll reads every file, and the next waits twice its length:
    // idle is from the first poll that reads nothing on, in its own rhythm.
    PollAndWait(live);
    PollAndWait(live);
    const int before = live.PollCount();
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    std::printf("polls in %d s: %d\n", seconds, live.PollCount() - before);
    return 0;
}

double FindMilliseconds(const QString &dir, int rounds)
{
    return MedianMilliseconds(rounds, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("find"), {dir, QStringLiteral("-maxdepth"), QStringLiteral("1"), QStringLiteral("-printf"),
                                         QStringLiteral("%T@ %s %i\\n")});
        p.waitForFinished(-1);
    });
}

// The file rewritten where it is, as an editor that keeps the inode would.
bool WriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// The server's side changes a file while the board polls the mount at the
// default interval, with its change notices on as in the program (they see
// nothing of the server's changes): the time until its row shows it.
int Share(QCoreApplication &app, const QString &dir, const QString &server, int rounds)
{
    const double find = FindMilliseconds(dir, 5);
    const int interval = 2000;
    BoardLive live(dir, interval);
    PollAndWait(live);
    const double poll = MedianMilliseconds(5, [&] { PollAndWait(live); });
    std::printf("rows: %d\n", live.Model()->rowCount());
    std::printf("idle poll with the marks: %.2f ms\n", poll);
    std::printf("find -printf: %.2f ms\n", find);
    // One poll's cycle as the timer runs them, the wait after a poll and
    // the next poll: the longest of two.
    double cycle = 0;
    {
        QElapsedTimer since;
        since.start();
        int seen = 0;
        const QMetaObject::Connection timed = QObject::connect(&live, &BoardLive::polled, [&] {
            if (seen++ > 0)
                cycle = std::max(cycle, double(since.nsecsElapsed()) / 1e6);
            since.restart();
        });
        while (seen < 3)
            app.processEvents(QEventLoop::WaitForMoreEvents, 10);
        QObject::disconnect(timed);
    }
    std::printf("poll cycle: %.0f ms\n", cycle);

    const QString path = server + u'/' + Person(1) + QStringLiteral(".txt");
    const QByteArray name = QFile::encodeName(Person(1) + QStringLiteral(".txt"));
    int round = 0;
    for (const bool inPlace : {false, true}) {
        QList<double> waits;
        for (int i = 0; i < rounds; ++i, ++round) {
            QElapsedTimer idle;
            idle.start();
            const int offset = int(QRandomGenerator::global()->bounded(int(cycle)));
            while (idle.elapsed() < offset)
                app.processEvents(QEventLoop::WaitForMoreEvents, 10);
            const int form = round % 2 ? 1 : 3;
            const QByteArray bytes = Status(Person(1), form);
            if (inPlace ? !WriteInPlace(path, bytes) : ReplaceFileSafely(path, bytes) != 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            QElapsedTimer shown;
            shown.start();
            const StatusState want = form == 1 ? StatusState::Away : StatusState::WentHome;
            BoardModel *model = live.Model();
            while (model->Rows()[size_t(model->RowOf(name))].status.state != want && shown.elapsed() < 4 * cycle)
                app.processEvents(QEventLoop::WaitForMoreEvents, 5);
            waits << double(shown.nsecsElapsed()) / 1e6;
        }
        std::sort(waits.begin(), waits.end());
        const char *how = inPlace ? "edited in place" : "replaced";
        std::printf("one change %s, shown after (ms):", how);
        for (const double w : waits)
            std::printf(" %.0f", w);
        std::printf("\n");
        std::printf("one change %s, longest: %.2f ms\n", how, waits.last());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3) {
        std::fprintf(stderr, "usage: bench_board make|cat|poll|first|stall|notice|idle|share DIR [FILES|ROUNDS|POLLS|CHANGES|SECS|SERVER]\n");
        return 2;
    }
    if (a[1] == QLatin1String("make"))
        return Make(a[2], a.size() > 3 ? a[3].toInt() : 10000);
    if (a[1] == QLatin1String("cat"))
        return Cat(a[2], a.size() > 3 ? a[3].toInt() : 0);
    if (a[1] == QLatin1String("poll"))
        return Poll(app, a[2]);
    if (a[1] == QLatin1String("first"))
        return First(a[2], a.size() > 3 ? std::max(1, a[3].toInt()) : 5);
    if (a[1] == QLatin1String("stall"))
        return Stall(app, a[2], a.size() > 3 ? a[3].toInt() : 10);
    if (a[1] == QLatin1String("notice"))
        return Notice(app, a[2], a.size() > 3 ? a[3].toInt() : 31);
    if (a[1] == QLatin1String("idle") && a.size() > 3)
        return Idle(app, a[2], a[3].toInt());
    if (a[1] == QLatin1String("share") && a.size() > 3)
        return Share(app, a[2], a[3], a.size() > 4 ? a[4].toInt() : 4);
    return 2;
}
