// The board's web page under hostile load, against the real program
// (PelmoriaBoard --no-window --serve on a board of its own), while a
// well-behaved client asks GET /board.json again and again:
//   bench_webload slowloris PROGRAM CONNECTIONS ADDRESSES SECONDS
//     CONNECTIONS that send their headers a byte a second, from ADDRESSES
//     source addresses 127.0.0.2 on (one dropped comes back a second later);
//   bench_webload streams PROGRAM CLIENTS ADDRESSES SECONDS
//     CLIENTS that each open an event stream, from ADDRESSES addresses as
//     above, a refused one again a second later;
//   then the longest and the median time until /board.json was whole
//   (asked from 127.0.0.1 again 100 ms after each answer; one unanswered
//   within 5 s counts as 5000 ms);
//   bench_webload memory PROGRAM POLLER FILES CLIENTS
//     FILES status files; the program's resident memory once its first poll
//     is done, then once CLIENTS clients have each read GET / and GET
//     /board.json whole (on one connection, kept open after), and once
//     they closed, beside the resident memory of POLLER (python_poller.py)
//     holding the same files, measured in the same run.
#include "common/statusfile.h"
#include "os/cp932.h"
#include "os/socketcontrol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {
constexpr int ProbeTimeoutMs = 5000;

void WriteStatus(const QString &dir, int person)
{
    QSaveFile file(QStringLiteral("%1/社員%2.txt").arg(dir).arg(person, 6, 10, QLatin1Char('0')));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(EncodeCp932(QStringLiteral("社員%1").arg(person) +
                           ComposeStatusText(QStringLiteral("会議室"), QStringLiteral("15:00"), true, false)));
    file.commit();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

long ResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// The board program serving DIR on 127.0.0.1, until the object goes.
class Board {
public:
    Board(const QString &program, const QString &dir)
    {
        process_.setProgram(program);
        process_.setArguments({QStringLiteral("--no-window"), QStringLiteral("--serve"), QStringLiteral("127.0.0.1:0"),
                               QStringLiteral("--share"), dir, QStringLiteral("--interval"), QStringLiteral("3600")});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000))
            return;
        QByteArray line;
        QElapsedTimer timer;
        timer.start();
        while (!line.contains('\n') && timer.elapsed() < 600000 && process_.state() == QProcess::Running) {
            process_.waitForReadyRead(100);
            line += process_.readAllStandardOutput();
        }
        const qsizetype colon = line.lastIndexOf(':');
        port_ = quint16(line.mid(colon + 1).split('/').value(0).toUInt());
    }
    ~Board()
    {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    quint16 Port() const { return port_; }
    qint64 Pid() const { return process_.processId(); }

private:
    QProcess process_;
    quint16 port_ = 0;
};

// GET /board.json from 127.0.0.1 every 100 ms, each on its own
// connection, on a thread of its own so that the crowd's work on this
// side is not counted; the milliseconds until each was whole.
class Probe {
public:
    explicit Probe(quint16 port) : thread_([this, port] { Loop(port); }) {}
    std::vector<double> Times()
    {
        stop_ = true;
        thread_.join();
        return times_;
    }

private:
    void Loop(quint16 port)
    {
        while (!stop_) {
            QElapsedTimer since;
            since.start();
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            QByteArray got;
            if (s.waitForConnected(ProbeTimeoutMs)) {
                s.write("GET /board.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
                while (s.state() == QAbstractSocket::ConnectedState && since.elapsed() < ProbeTimeoutMs &&
                       !got.endsWith("]}")) {
                    s.waitForReadyRead(10);
                    got += s.readAll();
                }
                got += s.readAll();
            }
            const bool whole = got.startsWith("HTTP/1.1 200") && got.endsWith("]}");
            times_.push_back(whole ? double(since.nsecsElapsed()) / 1e6 : double(ProbeTimeoutMs));
            QThread::msleep(100);
        }
    }

    std::atomic<bool> stop_ = false;
    std::vector<double> times_;
    std::thread thread_;
};

// Connections that come back a second after the server drops them.
class Crowd : public QObject {
public:
    // request: sent at once; trickle: then one byte of it a second.
    Crowd(quint16 port, int count, int addresses, QByteArray request, QByteArray trickle)
        : port_(port), request_(std::move(request)), trickle_(std::move(trickle))
    {
        members_.reserve(size_t(count)); // held by address below
        for (int i = 0; i < count; ++i) {
            auto *s = new QTcpSocket(this);
            const QHostAddress from(QStringLiteral("127.0.0.%1").arg(2 + i % std::max(1, addresses)));
            members_.push_back({s, from, 0});
            Member *m = &members_.back();
            connect(s, &QTcpSocket::connected, this, [this, s] {
                s->write(request_);
                ++connects_;
            });
            connect(s, &QTcpSocket::readyRead, this, [s] { s->readAll(); });
            connect(s, &QTcpSocket::disconnected, this, [this, m] { Again(m); });
            connect(s, &QTcpSocket::errorOccurred, this, [this, m](QAbstractSocket::SocketError e) {
                if (e != QAbstractSocket::RemoteHostClosedError)
                    Again(m);
            });
        }
        for (Member &m : members_)
            Open(&m);
        if (!trickle_.isEmpty()) {
            tick_.setInterval(1000);
            connect(&tick_, &QTimer::timeout, this, [this] {
                for (Member &m : members_) {
                    if (m.socket->state() == QAbstractSocket::ConnectedState)
                        m.socket->write(trickle_.mid(m.sent++ % trickle_.size(), 1));
                }
            });
            tick_.start();
        }
    }
    int Connected() const
    {
        return int(std::count_if(members_.begin(), members_.end(),
                                 [](const Member &m) { return m.socket->state() == QAbstractSocket::ConnectedState; }));
    }
    int Connects() const { return connects_; }

private:
    struct Member {
        QTcpSocket *socket;
        QHostAddress from;
        int sent;
    };
    void Open(Member *m)
    {
        m->socket->abort();
        m->socket->bind(m->from);
        m->socket->connectToHost(QHostAddress::LocalHost, port_);
    }
    void Again(Member *m)
    {
        QTimer::singleShot(1000, this, [this, m] {
            if (m->socket->state() == QAbstractSocket::UnconnectedState)
                Open(m);
        });
    }

    quint16 port_;
    QByteArray request_;
    QByteArray trickle_;
    std::vector<Member> members_;
    QTimer tick_;
    int connects_ = 0;
};

void Run(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int Load(const QString &program, int count, int addresses, int seconds, bool streams)
{
    QTemporaryDir dir;
    for (int i = 0; i < 1000; ++i)
        WriteStatus(dir.path(), i);
    Board board(program, dir.path());
    if (!board.Port()) {
        std::fprintf(stderr, "the board did not serve\n");
        return 1;
    }
    const QByteArray request = streams ? "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" : "GET /board.json HTTP/1.1\r\n";
    const QByteArray trickle = streams ? QByteArray() : QByteArray("X-a: b\r\n");
    Crowd crowd(board.Port(), count, addresses, request, trickle);
    Run(3000); // the crowd in place
    Probe probe(board.Port());
    Run(seconds * 1000);
    const std::vector<double> times = probe.Times();
    const double longest = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    const int unanswered = int(std::count(times.begin(), times.end(), double(ProbeTimeoutMs)));
    if (streams)
        std::printf("%d clients opening event streams", count);
    else
        std::printf("slowloris of %d connections from %d addresses", count, addresses);
    std::printf(": %d connected at the end, %d connections made; GET /board.json %zu times, %d unanswered\n",
                crowd.Connected(), crowd.Connects(), times.size(), unanswered);
    std::printf("median: %.1f ms\n", Median(times));
    std::printf("longest: %.1f ms\n", longest);
    return 0;
}

// The CPU time the process has used, in clock ticks.
long CpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // After the command's ")": state is field 3, utime and stime 14 and 15.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLong() + fields.value(12).toLong();
}

// Until the process has used no CPU for a second: its first poll is done
// (the next is an hour away).
void WaitIdle(qint64 pid)
{
    long last = -2;
    for (int i = 0; i < 600; ++i) {
        const long now = CpuTicks(pid);
        if (now == last || now < 0)
            return;
        last = now;
        Run(1000);
    }
}

// One client: GET / then GET /board.json on one connection, each read to
// its Content-Length; the connection stays open after.
class Reader : public QObject {
public:
    explicit Reader(quint16 port)
    {
        connect(&socket_, &QTcpSocket::connected, this, [this] { Ask("/"); });
        connect(&socket_, &QTcpSocket::readyRead, this, [this] { Read(); });
        socket_.connectToHost(QHostAddress::LocalHost, port);
    }
    bool Done() const { return answers_ == 2; }
    bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    qint64 Bytes() const { return bytes_; }

private:
    void Ask(const QByteArray &path)
    {
        socket_.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        got_.clear();
        length_ = -1;
    }
    void Read()
    {
        got_ += socket_.readAll();
        if (length_ < 0) {
            const qsizetype end = got_.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const qsizetype at = got_.indexOf("Content-Length: ");
            length_ = at < 0 || at > end ? 0 : got_.mid(at + 16, got_.indexOf('\r', at) - at - 16).toLongLong();
            got_.remove(0, end + 4);
        }
        // The body counted, not kept: the client holds no copy.
        bytes_ += got_.size();
        length_ -= got_.size();
        got_.clear();
        if (length_ > 0)
            return;
        if (++answers_ == 1)
            Ask("/board.json");
    }

    QTcpSocket socket_;
    QByteArray got_;
    qint64 length_ = -1;
    qint64 bytes_ = 0;
    int answers_ = 0;
};

// The Python poller's resident memory, in KiB, after one poll of dir.
long PollerKiB(const QString &poller, const QString &dir)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral("python3"), {poller, dir, QStringLiteral("once")});
    if (!python.waitForFinished(600000))
        return 0;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        if (line.startsWith("resident:"))
            return line.split(' ').value(1).toLong();
    }
    return 0;
}

int Memory(const QString &program, const QString &poller, int files, int clients)
{
    QTemporaryDir dir;
    for (int i = 0; i < files; ++i)
        WriteStatus(dir.path(), i);
    // Its page cache warm for both, the poller first.
    const long python = PollerKiB(poller, dir.path());
    if (!python) {
        std::fprintf(stderr, "the Python poller did not run\n");
        return 1;
    }
    Board board(program, dir.path());
    if (!board.Port()) {
        std::fprintf(stderr, "the board did not serve\n");
        return 1;
    }
    WaitIdle(board.Pid());
    const long polled = ResidentKiB(board.Pid());
    std::vector<std::unique_ptr<Reader>> readers;
    for (int i = 0; i < clients; ++i)
        readers.push_back(std::make_unique<Reader>(board.Port()));
    QElapsedTimer timer;
    timer.start();
    const auto done = [&readers] {
        return int(std::count_if(readers.begin(), readers.end(), [](const auto &r) { return r->Done(); }));
    };
    while (done() < clients && timer.elapsed() < 600000)
        Run(100);
    WaitIdle(board.Pid());
    const long fetched = ResidentKiB(board.Pid());
    const int open = int(std::count_if(readers.begin(), readers.end(), [](const auto &r) { return r->Connected(); }));
    const qint64 bytes = readers.empty() ? 0 : readers.front()->Bytes();
    std::printf("board of %d files: one page and one JSON %.1f MiB\n", files, double(bytes) / 1048576);
    std::printf("python poller: %.1f MiB\n", python / 1024.0);
    std::printf("goal (1.5 x python): %.1f MiB\n", 1.5 * python / 1024.0);
    std::printf("resident after the first poll: %.1f MiB\n", polled / 1024.0);
    const int read = done();
    readers.clear();
    Run(2000);
    const long closed = ResidentKiB(board.Pid());
    std::printf("resident after %d clients read / and /board.json (%d still connected): %.1f MiB\n", read, open,
                fetched / 1024.0);
    std::printf("resident once they closed: %.1f MiB\n", closed / 1024.0);
    return read == clients ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The crowd's sockets, and the program's, which inherits the limit.
    RaiseOpenLimit(16384);
    const QStringList a = app.arguments();
    const QString mode = a.value(1);
    const QString program = a.value(2);
    if (mode == QLatin1String("slowloris") && a.size() == 6)
        return Load(program, a[3].toInt(), a[4].toInt(), a[5].toInt(), false);
    if (mode == QLatin1String("streams") && a.size() == 6)
        return Load(program, a[3].toInt(), a[4].toInt(), a[5].toInt(), true);
    if (mode == QLatin1String("memory") && a.size() == 6)
        return Memory(program, a[3], a[4].toInt(), a[5].toInt());
    std::fprintf(stderr, "usage: bench_webload slowloris PROGRAM CONNECTIONS ADDRESSES SECONDS\n"
                         "       bench_webload streams PROGRAM CLIENTS ADDRESSES SECONDS\n"
                         "       bench_webload memory PROGRAM POLLER FILES CLIENTS\n");
    return 2;
}
