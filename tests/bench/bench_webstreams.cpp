// The board's web page under load: STREAMS open event streams on a board of
// ROWS status files, one file changed; the time from the change on disk
// until every stream has received it, the median of RUNS changes. The
// board polls once right after the write (its poll is part of the time).
//   bench_webstreams [ROWS [STREAMS [RUNS]]]
#include "board/core/boardlive.h"
#include "board/web/boardweb.h"
#include "os/cp932.h"
#include "common/statusfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
void WriteStatus(const QString &dir, int person, const QString &place)
{
    QSaveFile file(QStringLiteral("%1/社員%2.txt").arg(dir).arg(person, 5, 10, QLatin1Char('0')));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(EncodeCp932(QStringLiteral("社員%1").arg(person) + ComposeStatusText(place, QStringLiteral("15:00"), true, false)));
    file.commit();
}

// The board polls on a thread of its own: asks for a poll and waits for
// its result to be applied.
void PollAndWait(BoardLive &live)
{
    live.PollNow();
    while (live.Polling())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int rows = a.size() > 1 ? a[1].toInt() : 10000;
    const int streams = a.size() > 2 ? a[2].toInt() : 200;
    const int runs = a.size() > 3 ? a[3].toInt() : 5;
    QTemporaryDir dir;
    for (int i = 0; i < rows; ++i)
        WriteStatus(dir.path(), i, QStringLiteral("会議室"));

    BoardLive live(dir.path(), 3600 * 1000);
    live.SetChangeHints(false);
    PollAndWait(live);
    // The page's share of a poll: from the poll's end until the rows are
    // handed over (the publisher runs between these two).
    QElapsedTimer handover;
    double handoverMs = 0;
    QObject::connect(&live, &BoardLive::polled, [&handover] { handover.start(); });
    BoardWeb web(&live);
    QObject::connect(&live, &BoardLive::polled, [&handover, &handoverMs] { handoverMs = handover.nsecsElapsed() / 1e6; });
    QString error;
    if (!web.Start(QStringLiteral("127.0.0.1:0"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    std::vector<QByteArray> got(static_cast<size_t>(streams));
    for (int i = 0; i < streams; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, web.Port());
        if (!s->waitForConnected(5000))
            return 1;
        s->write("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        sockets.push_back(std::move(s));
    }
    // Every stream past its snapshot (only the tail of what came is kept).
    auto pump = [&](const QByteArray &marker) {
        int have = 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (size_t i = 0; i < sockets.size(); ++i) {
            if (!got[i].contains(marker)) {
                got[i] += sockets[i]->readAll();
                if (!got[i].contains(marker) && got[i].size() > 4096)
                    got[i] = got[i].right(4096);
            }
            have += got[i].contains(marker);
        }
        return have;
    };
    QElapsedTimer start;
    start.start();
    while (pump("]}\n\n") < streams) {
        if (start.elapsed() > 120000) {
            std::fprintf(stderr, "the snapshots did not arrive\n");
            return 1;
        }
    }
    std::printf("snapshots of %d rows on %d streams: %lld ms\n", rows, streams, start.elapsed());

    // What serving adds to a poll: the same directory polled by a board
    // without a web page.
    BoardLive bare(dir.path(), 3600 * 1000);
    bare.SetChangeHints(false);
    PollAndWait(bare);
    std::vector<double> all, polls, barePolls, handovers;
    for (int run = 0; run < runs; ++run) {
        for (QByteArray &g : got)
            g.clear();
        const QString place = QStringLiteral("応接室%1").arg(run);
        const QByteArray marker = place.toUtf8();
        QElapsedTimer t;
        t.start();
        WriteStatus(dir.path(), rows / 2, place);
        QElapsedTimer poll;
        poll.start();
        PollAndWait(live);
        polls.push_back(poll.nsecsElapsed() / 1e6);
        handovers.push_back(handoverMs);
        while (pump(marker) < streams) {
            if (t.elapsed() > 30000) {
                std::fprintf(stderr, "the change did not reach every stream\n");
                return 1;
            }
        }
        all.push_back(t.nsecsElapsed() / 1e6);
        poll.restart();
        PollAndWait(bare);
        barePolls.push_back(poll.nsecsElapsed() / 1e6);
    }
    std::printf("board poll with one change: %.1f ms\n", Median(polls));
    std::printf("board poll with one change without serving: %.1f ms\n", Median(barePolls));
    std::printf("rows handed to the page in that poll: %.1f ms\n", Median(handovers));

    std::vector<double> idle, idleBare;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer t;
        t.start();
        PollAndWait(live);
        idle.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        PollAndWait(bare);
        idleBare.push_back(t.nsecsElapsed() / 1e6);
    }
    // The page and the JSON of the whole board, each request on its own.
    for (const char *path : {"/", "/board.json"}) {
        std::vector<double> times;
        qint64 bytes = 0;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, web.Port());
            s.waitForConnected(5000);
            s.write(QByteArray("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
            bytes = 0;
            while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(5000))
                bytes += s.readAll().size();
            bytes += s.readAll().size();
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("GET %s of %d rows (%lld bytes): %.1f ms\n", path, rows, bytes, Median(times));
    }
    std::printf("idle poll serving: %.1f ms\n", Median(idle));
    std::printf("idle poll without serving: %.1f ms\n", Median(idleBare));
    std::printf("all streams have the change: %.1f ms\n", Median(all));
    return 0;
}
