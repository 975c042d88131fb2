// The board's web server on 127.0.0.1 against what a browser asks and
// what a hostile client sends: each request answered, the server serving
// afterwards, the board's thread never held up.
#include "board/core/boardlive.h"
#include "board/web/boardweb.h"
#include "board/web/webpage.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "os/cp932.h"
#include "support/boardpoll.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <QSemaphore>

#include <atomic>
#include <memory>

namespace {
// Poll interval of the shared board. Deadlines for a change to arrive are written as this plus a
// margin, so they follow when it is altered.
constexpr int IntervalMs = 200;
// Kept short because several tests wait for the server to drop a quiet connection, with limits
// worked out from it: (2 + 3) * 1000 = 5000 ms in hostileRequests.
constexpr unsigned IdleSeconds = 2;

// The broken bytes: a lone trail, a byte no code page 932 text has, a
// lead byte at the end.
const QByteArray HostileBytes = QByteArray("<script>alert(1)</script>\"</td><img src=x onerror=alert(2)>\x01\x1b[31m") +
                                QByteArray("\x80\xA0\xFD", 3) + EncodeCp932(QStringLiteral("会議室")) + QByteArray("\x81", 1);

// One answer taken apart by Parse. A status of 0 means that nothing came which looks like HTTP,
// whether the server closed, stayed silent or was never reached.
struct Response {
    int status = 0;
    QByteArray head;
    QByteArray body;
    bool answered() const { return status > 0; }
    // Finds the first header of that name, ignoring case. Splitting at the line feed leaves a CR
    // on each line, which trimmed() removes. An absent header and an empty one both give an empty
    // result.
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// Works on incomplete answers too: without the blank line everything counts as head and the body
// is empty. keepAlive relies on this when it parses a head whose body is still arriving. The body
// is kept as received.
Response Parse(const QByteArray &bytes)
{
    Response r;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    r.head = end < 0 ? bytes : bytes.left(end);
    r.body = end < 0 ? QByteArray() : bytes.mid(end + 4);
    // From "HTTP/1.1 200 OK" the second word is the status. A word that is no number gives 0,
    // which again reads as unanswered.
    if (bytes.startsWith("HTTP/1.")) {
        const QList<QByteArray> first = r.head.left(r.head.indexOf('\r')).split(' ');
        if (first.size() >= 2)
            r.status = first[1].toInt();
    }
    return r;
}

// from: the client's own address (any of 127.0.0.0/8), else the system's choice.
bool Connect(QTcpSocket &socket, quint16 port, const QHostAddress &from = {})
{
    // Binding has to come before connecting, as it fixes the source address the server sees. A
    // failed bind is reported like a failed connection.
    if (!from.isNull() && !socket.bind(from))
        return false;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(3000);
}

// Sends request and reads until the server closes or timeoutMs pass;
// closed tells which.
QByteArray Exchange(quint16 port, const QByteArray &request, int timeoutMs = 5000, bool *closed = nullptr,
                    const QHostAddress &from = {})
{
    // Set first, so that a connection that never came about also reports false.
    if (closed)
        *closed = false;
    QTcpSocket socket;
    // The empty result here is the same as that of a server that closes without a word; callers
    // that must tell them apart look at closed.
    if (!Connect(socket, port, from))
        return {};
    socket.write(request);
    QElapsedTimer timer;
    timer.start();
    QByteArray got;
    while (timer.elapsed() < timeoutMs) {
        // Waits in slices of 50 ms, so the time limit is checked often. No event loop runs here,
        // so timers and queued calls of this thread stand still until Exchange returns.
        socket.waitForReadyRead(50);
        got += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState) {
            // Reads once more after the connection is seen to be gone, so that the last bytes
            // before the close are not lost.
            got += socket.readAll();
            if (closed)
                *closed = true;
            break;
        }
    }
    return got;
}

// A request line and headers that stop short of their end.
void Stall(QTcpSocket &socket)
{
    // Both lines are complete, but the blank line that ends the headers is missing. The server has
    // to go on waiting, and the connection stays occupied until one side drops it.
    socket.write("GET /board.json HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    socket.waitForBytesWritten(1000);
}

// Whether the server ends the connection within timeoutMs; what came meanwhile goes to got.
bool EndedByServer(QTcpSocket &socket, int timeoutMs, QByteArray *got = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    // The client never closes in this loop, so leaving the connected state means the other side
    // did. Bytes are read in each round, so an answer sent just before the close still reaches
    // got.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < timeoutMs) {
        socket.waitForReadyRead(50);
        const QByteArray bytes = socket.readAll();
        if (got)
            *got += bytes;
    }
    return socket.state() != QAbstractSocket::ConnectedState;
}

QByteArray ManyArguments(int count)
{
    // ManyArguments(3) gives "a0=1&a1=1&a2=1": each name is different, so no two arguments can be
    // merged into one.
    QByteArray query;
    for (int i = 0; i < count; ++i)
        query += (i ? "&a" : "a") + QByteArray::number(i) + "=1";
    return query;
}

QByteArray Get(const QByteArray &path, const QByteArray &method = "GET")
{
    // The path goes in unescaped, which lets tests send malformed ones. "Connection: close" lets
    // Exchange finish when the server closes instead of waiting for its time limit.
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// Reads from an event stream until text shows or the time is up.
bool ReadUntil(QTcpSocket &socket, QByteArray &got, const QByteArray &text, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // got is looked at before any reading and keeps what earlier calls collected. To wait for
    // something new the caller must clear it first, or old text satisfies the search at once.
    while (!got.contains(text)) {
        if (timer.elapsed() > timeoutMs || socket.state() != QAbstractSocket::ConnectedState)
            return false;
        // Runs this thread's events between the reads, so that the board living in this thread can
        // go on working while the test waits for its result.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        socket.waitForReadyRead(10);
        got += socket.readAll();
    }
    return true;
}

// Every file below the share's message folder.
QStringList MessageFiles(const QString &share)
{
    QStringList files;
    // Hidden files are included, so a leftover whose name begins with a dot would be counted too.
    // A folder that does not exist simply yields an empty list.
    QDirIterator it(share + QLatin1Char('/') + MessageFolderName, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

QByteArray Escaped(const QString &text)
{
    // Encodes the UTF-8 bytes and also '&', '=' and line ends, so a value cannot break out of its
    // form field.
    return QUrl::toPercentEncoding(text);
}

// The page's token, as its script holds it.
QByteArray PageToken(quint16 port)
{
    const QByteArray page = Parse(Exchange(port, Get("/"))).body;
    // The searched text is 10 characters long, hence the offset; the token runs from there to the
    // next quote. A page without one, as when messages are not allowed, gives an empty token.
    const qsizetype at = page.indexOf("{\"token\":\"");
    return at < 0 ? QByteArray() : page.mid(at + 10).split('"').value(0);
}

// A message's POST as the page sends it; each part may be left out.
struct MessageRequest {
    // Without a port: Bytes adds the port of the server under test.
    QByteArray host = "127.0.0.1";
    QByteArray origin = "@"; // @: the server's own
    QByteArray type = "application/x-www-form-urlencoded;charset=UTF-8";
    // Empty until a test sets it, usually from PageToken. An empty token leaves its header out
    // altogether.
    QByteArray token;
    QByteArray body;
    bool chunked = false;
    QByteArray method = "POST";

    // Builds the request for the given port. An empty origin, type or token drops that header,
    // which is how the "no ..." cases are made. An origin of "@" follows the host, so a changed
    // host also changes the origin and the Host check alone decides the answer.
    QByteArray Bytes(quint16 port) const
    {
        const QByteArray where = host + ':' + QByteArray::number(port);
        QByteArray out = method + " /message HTTP/1.1\r\nHost: " + where + "\r\nConnection: close\r\n";
        if (!origin.isEmpty())
            out += "Origin: " + (origin == "@" ? "http://" + where : origin) + "\r\n";
        if (!type.isEmpty())
            out += "Content-Type: " + type + "\r\n";
        if (!token.isEmpty())
            out += "X-Board-Token: " + token + "\r\n";
        if (!chunked)
            return out + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        out += "Transfer-Encoding: chunked\r\n\r\n";
        // Cuts the body into chunks of up to 1000 bytes, each led by its size in hexadecimal: 2500
        // bytes go out as 3e8, 3e8 and 1f4. The chunk of size 0 after the loop ends the body.
        for (qsizetype at = 0; at < body.size(); at += 1000) {
            const QByteArray piece = body.mid(at, 1000);
            out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        return out + "0\r\n\r\n";
    }
};

void Write(const QString &dir, const QString &name, const QString &place, const QString &back)
{
    // Writes a status file through the real writer, which reads name and directory from the global
    // settings. These stay changed afterwards, so each call sets all of them again.
    Settings.ikisaki_dir = dir;
    Settings.name = name;
    Settings.dir_ckeck = true;
    // A failed QVERIFY leaves only this helper. The test is marked as failed, but the caller goes
    // on with its next line.
    QVERIFY(WriteStatusFile(ComposeStatusText(place, back, true, false)));
}
} // namespace

// Most tests share one directory, board and server, set up once before the first of them. Slots
// run in the order declared, and that matters: answers counts the three rows of the start, before
// later tests change files. Tests that need other limits start a BoardWeb of their own on the
// shared board.
class TestWebServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answers_data();
    void answers();
    void head();
    void keepAlive();
    void hostileRequests_data();
    void hostileRequests();
    void stalledRequestLineClosed();
    void hostileFileShowsAsText();
    void changesReachStreams();
    void fiveHundredStreams();
    void clientThatReadsNothing();
    void refusesTakenPort();
    void publisherFollowsTheBoard();
    void directoryThatIsNotThere();
    void servesWhileLoading();
    void jsonCarriesValues();
    void refusalsClose_data();
    void refusalsClose();
    void refusedStreamCloses();
    void trickledRequestEnded();
    void perAddress();
    void reserveForRequests();
    void hostOnAnyAddress_data();
    void hostOnAnyAddress();
    void messagePosts_data();
    void messagePosts();
    void messageWritten();
    void messageRateLimit();

private:
    void Healthy();

    // Declared before the board and the server, so the directory is removed only after both of
    // them are gone.
    QTemporaryDir dir_;
    std::unique_ptr<BoardLive> live_;
    // Built on the pointer held by live_, so it must be destroyed first; the order of declaration
    // ensures this even if cleanupTestCase does not run.
    std::unique_ptr<BoardWeb> web_;
    quint16 port_ = 0;
};

void TestWebServer::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Together with the file of broken bytes below these make three rows, the number that answers
    // expects. Healthy looks for 山田, so no test may remove that file.
    Write(dir_.path(), QStringLiteral("山田"), QStringLiteral("会議室"), QStringLiteral("15:00"));
    Write(dir_.path(), QStringLiteral("佐藤"), QStringLiteral("銀行"), QStringLiteral("11:30"));
    QFile hostile(dir_.filePath(QStringLiteral("hostile.txt")));
    QVERIFY(hostile.open(QIODevice::WriteOnly));
    // Written raw, because the status writer could not produce such bytes.
    hostile.write(HostileBytes);
    hostile.close();

    live_ = std::make_unique<BoardLive>(dir_.path(), IntervalMs);
    live_->SetChangeHints(false);
    // Waits for a finished poll before the server starts, so that even the first request finds the
    // rows.
    QVERIFY(PollAndWait(live_.get()));
    WebServer::Limits limits;
    // Only the idle time differs from the defaults; the test of 500 clients depends on the default
    // number of streams.
    limits.idleSeconds = IdleSeconds;
    web_ = std::make_unique<BoardWeb>(live_.get(), WebHub::Limits{}, limits);
    QString error;
    // Port 0 lets the system pick a free one, so several test runs can go on side by side. The
    // real number is known only after Start.
    QVERIFY2(web_->Start(QStringLiteral("127.0.0.1:0"), &error), qPrintable(error));
    port_ = web_->Port();
    QVERIFY(port_ != 0);
    QCOMPARE(web_->Url(), QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

void TestWebServer::cleanupTestCase()
{
    // The server goes first because it still points to the board.
    web_.reset();
    live_.reset();
}

void TestWebServer::Healthy()
{
    // Run after each rough request to show that the server still answers, soon and with real rows.
    // The exchange may take 3 s, but more than 2 s already counts as failure.
    QElapsedTimer timer;
    timer.start();
    const Response r = Parse(Exchange(port_, Get("/board.json"), 3000));
    QCOMPARE(r.status, 200);
    QVERIFY2(timer.elapsed() < 2000, "the server was slow to answer");
    QVERIFY(r.body.contains("山田"));
}

void TestWebServer::answers_data()
{
    // Every row is one whole request with the status and content type it must get. Refusals are
    // plain text, so the type also tells a refusal from a page.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("page") << Get("/") << 200 << QByteArray("text/html; charset=utf-8");
    QTest::newRow("page with a query") << Get("/?view=reception") << 200 << QByteArray("text/html; charset=utf-8");
    QTest::newRow("json") << Get("/board.json") << 200 << QByteArray("application/json; charset=utf-8");
    QTest::newRow("other path") << Get("/favicon.ico") << 404 << QByteArray("text/plain; charset=utf-8");
    // The path is the encoded name of 山田.txt, which does exist in the board's directory. It must
    // not be reachable as a file.
    QTest::newRow("a status file") << Get("/%E5%B1%B1%E7%94%B0.txt") << 404 << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("POST") << QByteArray("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello")
                          << 405 << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("PUT") << Get("/board.json", "PUT") << 405 << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("DELETE") << Get("/", "DELETE") << 405 << QByteArray("text/plain; charset=utf-8");
    // HTTP/1.0 knows no mandatory Host header, so a request without one is answered.
    QTest::newRow("HTTP/1.0") << QByteArray("GET /board.json HTTP/1.0\r\n\r\n") << 200
                              << QByteArray("application/json; charset=utf-8");
    // A page elsewhere whose name was pointed at 127.0.0.1 (DNS rebinding).
    QTest::newRow("rebound host") << QByteArray("GET /board.json HTTP/1.1\r\nHost: evil.example:8080\r\nConnection: close\r\n\r\n")
                                  << 421 << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("rebound host, events") << QByteArray("GET /events HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n\r\n")
                                          << 421 << QByteArray("text/plain; charset=utf-8");
    // The port in the Host header is not that of the server, and the request is answered all the
    // same: only the name counts.
    QTest::newRow("localhost") << QByteArray("GET /board.json HTTP/1.1\r\nHost: localhost:1\r\nConnection: close\r\n\r\n")
                               << 200 << QByteArray("application/json; charset=utf-8");
    QTest::newRow("the machine's name") << "GET /board.json HTTP/1.1\r\nHost: " + QSysInfo::machineHostName().toUtf8() +
                                               ":1\r\nConnection: close\r\n\r\n"
                                        << 200 << QByteArray("application/json; charset=utf-8");
    // The library keeps each argument; beyond its memory it used to answer nothing.
    QTest::newRow("500 query arguments") << Get("/board.json?" + ManyArguments(500)) << 200
                                         << QByteArray("application/json; charset=utf-8");
    QTest::newRow("3,000 query arguments") << Get("/?" + ManyArguments(3000)) << 200 << QByteArray("text/html; charset=utf-8");
    QTest::newRow("an empty query") << Get("/board.json?") << 200 << QByteArray("application/json; charset=utf-8");
}

void TestWebServer::answers()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, type);
    const Response r = Parse(Exchange(port_, request));
    QCOMPARE(r.status, status);
    QCOMPARE(r.header("Content-Type"), type);
    // Checked on every row, refusals included, so a new kind of answer that leaves out these
    // headers shows up here.
    QCOMPARE(r.header("X-Content-Type-Options"), QByteArray("nosniff"));
    QCOMPARE(r.header("Cache-Control"), QByteArray("no-store"));
    const QByteArray policy = r.header("Content-Security-Policy");
    QVERIFY(policy.startsWith("default-src 'none'"));
    QVERIFY(!policy.contains("unsafe"));
    // A 405 has to name the methods that are allowed.
    if (status == 405)
        QCOMPARE(r.header("Allow"), QByteArray("GET, HEAD"));
    if (type.startsWith("text/html")) {
        // The policy's nonce is the one the page's script carries.
        const QByteArray nonce = policy.mid(policy.indexOf("'nonce-") + 7).split('\'').value(0);
        // Cut from the policy between "'nonce-", 7 characters long, and the next quote. An empty
        // one would make the comparison below pass for a script tag with an empty nonce, so it is
        // ruled out first.
        QVERIFY(!nonce.isEmpty());
        QVERIFY(r.body.contains("<script nonce=\"" + nonce + "\">"));
        // The rows are already in the HTML as sent, before any script has run.
        QVERIFY(r.body.contains("<td class=\"name\">山田</td>"));
    }
    if (type.startsWith("application/json")) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.body, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Two people and the file of broken bytes: a file that cannot be understood still has its
        // row.
        QCOMPARE(doc.object()[QStringLiteral("rows")].toArray().size(), 3);
    }
}

void TestWebServer::head()
{
    for (const QByteArray path : {"/", "/board.json", "/events"}) {
        // HEAD must bring the headers and no body, for the event stream too, where the same GET
        // would stay open.
        const Response r = Parse(Exchange(port_, Get(path, "HEAD"), 3000));
        QCOMPARE(r.status, 200);
        QVERIFY2(r.body.isEmpty(), path.constData());
        QCOMPARE(r.header("X-Content-Type-Options"), QByteArray("nosniff"));
    }
    // The HEAD on /events must not have been counted as a stream.
    QCOMPARE(web_->Hub()->OpenStreams(), 0);
}

// A browser's next request may ride on the same connection.
void TestWebServer::keepAlive()
{
    QTcpSocket socket;
    QVERIFY(Connect(socket, port_));
    for (int i = 0; i < 3; ++i) {
        // No "Connection: close" here, unlike in Get, so the server has to leave the socket open
        // for the next round.
        socket.write("GET /board.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        qsizetype end = -1, length = -1;
        while (timer.elapsed() < 3000) {
            socket.waitForReadyRead(50);
            got += socket.readAll();
            // Notes the end of the head once, and with it the body's length. As the connection
            // stays open, the length is the only sign that the answer is complete.
            if (end < 0 && (end = got.indexOf("\r\n\r\n")) >= 0)
                length = Parse(got).header("Content-Length").toLongLong();
            // The 4 is the blank line: with a head of 150 bytes and a length of 200 the answer is
            // whole at 354 bytes.
            if (end >= 0 && got.size() >= end + 4 + length)
                break;
        }
        const Response r = Parse(got);
        QCOMPARE(r.status, 200);
        QVERIFY(length > 0);
        QCOMPARE(r.body.size(), length);
        // An absent Connection header passes, since HTTP/1.1 keeps connections open by default.
        QVERIFY(r.header("Connection").compare("close", Qt::CaseInsensitive) != 0);
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    }
}

void TestWebServer::hostileRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    // A single accepted status has low equal to high. Where they differ, several refusals are fine
    // and the row asks only that the request is refused.
    QTest::addColumn<int>("low");  // the answer's status, from low to high
    QTest::addColumn<int>("high");  // 0: the library may close at once instead
    const QByteArray crlf = "\r\n";
    QTest::newRow("traversal") << Get("/../../etc/passwd") << 404 << 404;
    QTest::newRow("traversal under a route") << Get("/events/../board.json") << 404 << 404;
    QTest::newRow("encoded traversal") << Get("/%2e%2e/%2e%2e/etc/passwd") << 404 << 404;
    QTest::newRow("encoded slash") << Get("/..%2f..%2fetc%2fpasswd") << 404 << 404;
    QTest::newRow("double-encoded") << Get("/%252e%252e%252fetc%252fpasswd") << 404 << 404;
    QTest::newRow("overlong UTF-8 dot") << Get("/%c0%ae%c0%ae/etc/passwd") << 404 << 404;
    // Depending on whether the path is rejected as malformed or just not found, the status may be
    // 400 or 404.
    QTest::newRow("backslashes") << Get("/..\\..\\etc\\passwd") << 400 << 404;
    QTest::newRow("encoded NUL") << Get("/%00") << 404 << 404;
    QTest::newRow("absolute URL") << Get("http://127.0.0.1/../etc/passwd") << 400 << 404;
    QTest::newRow("1 MB header") << "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + QByteArray(1 << 20, 'a') + crlf + crlf << 431 << 431;
    QByteArray many = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < 10000; ++i)
        many += "X-" + QByteArray::number(i) + ": y\r\n";
    QTest::newRow("10,000 headers") << many + crlf << 431 << 431;
    // Far fewer and shorter headers than in the rows above, and still answered with 431.
    QByteArray some = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (int i = 0; i < 100; ++i)
        some += "X-" + QByteArray::number(i) + ": y\r\n";
    QTest::newRow("100 small headers") << some + crlf << 431 << 431;
    QTest::newRow("request line without end") << "GET /" + QByteArray(1 << 20, 'a') << 414 << 414;
    // Contains NUL bytes, hence the explicit length of 15; built from the plain literal it would
    // stop at the first one.
    QTest::newRow("garbage") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15) << 400 << 0;
    // Announces 100,000,000 bytes and sends 100,000. The answer must come without waiting for the
    // rest.
    QTest::newRow("huge body on GET") << "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000\r\n\r\n" + QByteArray(100000, 'b')
                                      << 200 << 200;
}

void TestWebServer::hostileRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(int, low);
    QFETCH(int, high);
    QElapsedTimer timer;
    timer.start();
    const Response r = Parse(Exchange(port_, request, (IdleSeconds + 3) * 1000));
    // Only rows with high 0 may go unanswered, and then the connection must be closed within a
    // second, well before the idle time of 2 s could do it.
    if (high == 0 && !r.answered()) {
        // Not HTTP at all: closed, not held open.
        QVERIFY(timer.elapsed() < 1000);
        Healthy();
        return;
    }
    QVERIFY2(r.answered(), "no answer");
    // For high 0 an answer is acceptable as well, as long as it lies between 400 and 499.
    QVERIFY2(r.status >= low && r.status <= (high ? high : 499), qPrintable(QString::number(r.status)));
    Healthy();
}

// A request line that stops coming takes a connection only until the
// idle time is up.
void TestWebServer::stalledRequestLineClosed()
{
    QTcpSocket socket;
    QVERIFY(Connect(socket, port_));
    // Not even the request line is finished, so no route and no header check has been reached yet.
    socket.write("GET /aaaa");
    socket.waitForBytesWritten(1000);
    // Other requests must be served while this connection hangs.
    Healthy();
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < (IdleSeconds + 5) * 1000)
        socket.waitForReadyRead(100);
    // The loop gives up after (2 + 5) * 1000 = 7000 ms, so it may also end with the socket still
    // connected; this check tells the two ends apart.
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    qInfo("closed after %lld ms (idle time %u s)", timer.elapsed(), IdleSeconds);
    Healthy();
}

void TestWebServer::hostileFileShowsAsText()
{
    const QString text = DecodeCp932(HostileBytes);
    // Makes sure the sample really holds bytes that cannot be decoded; otherwise the checks below
    // would prove less than they seem to.
    QVERIFY(text.contains(QChar(0xFFFD)));
    const Response json = Parse(Exchange(port_, Get("/board.json")));
    QCOMPARE(json.status, 200);
    // The raw JSON must hold neither the tag nor the control byte, while the parsed value further
    // down contains the tag again: it is escaped, not removed.
    QVERIFY(!json.body.contains("<script"));
    QVERIFY(!json.body.contains('\x01'));
    const QJsonArray rows = QJsonDocument::fromJson(json.body).object()[QStringLiteral("rows")].toArray();
    bool found = false;
    for (const QJsonValue &row : rows) {
        if (row[QStringLiteral("name")].toString() != QLatin1String("hostile"))
            continue;
        found = true;
        QCOMPARE(row[QStringLiteral("state")].toString(), QStringLiteral("unknown"));
        // Compared by its beginning, as the text shown for an unknown file may be shorter than the
        // whole.
        QVERIFY(text.startsWith(row[QStringLiteral("destination")].toString()));
        QVERIFY(row[QStringLiteral("destination")].toString().contains(QStringLiteral("<script>alert(1)</script>\"</td>")));
    }
    QVERIFY(found);

    const Response page = Parse(Exchange(port_, Get("/")));
    // Exactly one script tag, the page's own. Control characters appear in the page as visible
    // marks, ^A and ^[, and the markup as entities.
    QCOMPARE(page.body.count("<script"), 1);
    QVERIFY(!page.body.contains("<img"));
    QVERIFY(page.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&lt;/td&gt;&lt;img src=x onerror=alert(2)&gt;^A^[[31m"));
}

// A change on disk reaches an open stream after the board's next poll:
// added, changed and removed rows.
void TestWebServer::changesReachStreams()
{
    QTcpSocket socket;
    QVERIFY(Connect(socket, port_));
    socket.write(Get("/events"));
    QByteArray got;
    QVERIFY(ReadUntil(socket, got, "event: snapshot", 3000));
    // got has not been cleared since the connection was made, so it still begins with the status
    // line.
    QVERIFY(got.startsWith("HTTP/1.1 200"));
    QVERIFY(got.contains("text/event-stream"));
    QVERIFY(got.contains("retry: 3000"));
    // "]}" and a blank line end the snapshot event. Waiting for them keeps its remainder from
    // arriving after got is cleared and being taken for part of a later change.
    QVERIFY(ReadUntil(socket, got, "]}\n\n", 3000));

    // act changes the directory and expect is the text that must then appear on the stream; what
    // names the step if it does not.
    struct Step {
        const char *what;
        std::function<void()> act;
        QByteArray expect;
    };
    // The steps build on one another: the third removes the file that the second wrote. A removed
    // row is named by its id, the file name's bytes in hexadecimal.
    const std::vector<Step> steps{
        {"changed", [this] { Write(dir_.path(), QStringLiteral("山田"), QStringLiteral("第二会議室"), QStringLiteral("16:00")); },
         "第二会議室"},
        {"added", [this] { Write(dir_.path(), QStringLiteral("鈴木"), QStringLiteral("郵便局"), QStringLiteral("12:00")); },
         "\"name\":\"鈴木\""},
        {"removed", [this] { QFile::remove(dir_.filePath(QStringLiteral("鈴木.txt"))); },
         "\"removed\":[\"" + QByteArray("鈴木.txt").toHex() + "\"]"},
    };
    for (const Step &step : steps) {
        // Cleared before acting, so that only an event caused by this step can match. It then has
        // 200 + 1000 = 1200 ms to arrive.
        got.clear();
        step.act();
        QElapsedTimer timer;
        timer.start();
        QVERIFY2(ReadUntil(socket, got, step.expect, IntervalMs + 1000), step.what);
        qInfo("%s: on the stream after %lld ms (poll every %d ms)", step.what, timer.elapsed(), IntervalMs);
    }
}

// 500 at once: 200 streams, the rest told to come back, every one
// answered; a change then reaches all 200.
void TestWebServer::fiveHundredStreams()
{
    constexpr int Clients = 500;
    // Streams of earlier tests go at the next poll's write.
    QTRY_COMPARE(web_->Hub()->OpenStreams(), 0);
    // Clients and server share this process, so the test may need about 1,000 open descriptors at
    // its peak.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < Clients; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        // Only starts the connection. Waiting for each in turn would not put 500 clients on the
        // server at once; pump sees them through.
        s->connectToHost(QHostAddress::LocalHost, port_);
        sockets.push_back(std::move(s));
    }
    std::vector<QByteArray> got(Clients);
    QElapsedTimer timer;
    timer.start();
    std::vector<bool> sent(Clients, false);
    // One round: run the events, send the request on each socket that has become connected,
    // exactly once, and collect what has arrived.
    auto pump = [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < Clients; ++i) {
            if (!sent[i] && sockets[i]->state() == QAbstractSocket::ConnectedState) {
                sockets[i]->write(Get("/events"));
                sent[i] = true;
            }
            got[i] += sockets[i]->readAll();
        }
    };
    // Counts the clients whose bytes contain the text, not how often it occurs, so several events
    // on one stream still count as one.
    auto count = [&](const QByteArray &text) {
        return int(std::count_if(got.begin(), got.end(), [&](const QByteArray &g) { return g.contains(text); }));
    };
    while (timer.elapsed() < 20000 && count("HTTP/1.1 ") < Clients)
        pump();
    const int streams = count("HTTP/1.1 200");
    const int refused = count("HTTP/1.1 503");
    qInfo("%d streams, %d told to retry, in %lld ms", streams, refused, timer.elapsed());
    // A client that got neither 200 nor 503 would make the sum fall short of 500.
    QCOMPARE(streams + refused, Clients);
    // The default limit admits 200 streams, so 300 clients are refused.
    QCOMPARE(streams, 200);
    QCOMPARE(web_->Hub()->OpenStreams(), 200);
    Healthy();

    // Lets every stream finish its snapshot before the buffers are cleared, for the same reason as
    // in changesReachStreams.
    while (timer.elapsed() < 30000 && count("]}\n\n") < streams)
        pump();
    for (QByteArray &g : got)
        g.clear();
    Write(dir_.path(), QStringLiteral("佐藤"), QStringLiteral("取引先"), QStringLiteral("17:00"));
    QElapsedTimer change;
    change.start();
    while (change.elapsed() < IntervalMs + 3000 && count("取引先") < streams)
        pump();
    QCOMPARE(count("取引先"), streams);
    qInfo("the change on all %d streams after %lld ms", streams, change.elapsed());
    // Destroys all client sockets at once; later tests need the stream count back at 0.
    sockets.clear();
    // Closed streams are found at the next write at the latest.
    QElapsedTimer gone;
    gone.start();
    while (gone.elapsed() < 5000 && web_->Hub()->OpenStreams() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(20);
    }
    QCOMPARE(web_->Hub()->OpenStreams(), 0);
}

// One client opens a stream and never reads. Large events fill its
// socket; the board publishes without waiting, others are served, and the
// silent stream is closed once its events are gone from the log or the
// idle time is up. A reader that falls behind
// the log starts again, as a browser does, and sees the next change.
void TestWebServer::clientThatReadsNothing()
{
    QTRY_COMPARE(web_->Hub()->OpenStreams(), 0);
    QTcpSocket silent;
    // A read buffer of 1 byte in Qt and a small one in the kernel, set before connecting, make the
    // connection fill up after little data.
    silent.setReadBufferSize(1);
    silent.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    QVERIFY(Connect(silent, port_));
    silent.write(Get("/events"));
    silent.waitForBytesWritten(1000);
    // The stream must be registered before the large events are published, or it would not be the
    // one they pile up for.
    QTRY_COMPARE(web_->Hub()->OpenStreams(), 1);

    // An event of a little over 1 MB; a hundred of them are far more than socket buffers hold, so
    // a publisher that waited for this client would stall.
    const QByteArray big = "event: filler\ndata: " + QByteArray(1 << 20, 'x') + "\n\n";
    qint64 slowest = 0;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer t;
        t.start();
        web_->Hub()->PublishEvent(big);
        slowest = std::max(slowest, t.elapsed());
    }
    qInfo("slowest publish of 1 MB beside the silent client: %lld ms", slowest);
    // Measured for the slowest single call, since an average would hide one long wait.
    QVERIFY(slowest < 100);
    Healthy();

    QTcpSocket reader;
    QVERIFY(Connect(reader, port_));
    reader.write(Get("/events"));
    QByteArray got;
    // A newcomer gets a complete snapshot, although the events before it were only filler.
    QVERIFY2(ReadUntil(reader, got, "]}\n\n", 3000), got.left(300).constData());
    got.clear();
    Write(dir_.path(), QStringLiteral("山田"), QStringLiteral("応接室"), QStringLiteral("18:00"));
    QVERIFY(ReadUntil(reader, got, "応接室", IntervalMs + 3000));

    QElapsedTimer timer;
    timer.start();
    // Up to (2 + 10) * 1000 = 12,000 ms. The reader is read from in each round so that its own
    // stream stays open; the silent one has to be the one that goes, leaving a count of 1.
    while (timer.elapsed() < (IdleSeconds + 10) * 1000 && web_->Hub()->OpenStreams() > 1) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        reader.waitForReadyRead(20);
        reader.readAll();
    }
    QCOMPARE(web_->Hub()->OpenStreams(), 1);
    qInfo("silent stream closed %lld ms after the new reader's change (idle time %u s)", timer.elapsed(), IdleSeconds);
    Healthy();
}

void TestWebServer::refusesTakenPort()
{
    // A second server on the same board, asked for the port that the first one holds. Start has to
    // return false with the message for the user, and the first server must go on undisturbed.
    BoardWeb second(live_.get());
    QString error;
    QVERIFY(!second.Start(QStringLiteral("127.0.0.1:%1").arg(port_), &error));
    QCOMPARE(error, QStringLiteral("127.0.0.1:%1 で待ち受けできません: すでに使われています").arg(port_));
    QVERIFY(!second.Start(QStringLiteral("localhost:80"), &error));
    Healthy();
}

// What the page is handed after each poll: the board's rows in the order
// of 名前, only what changed, through removals and additions in one poll.
void TestWebServer::publisherFollowsTheBoard()
{
    QTemporaryDir dir;
    // An interval of an hour, so that polls happen only where PollAndWait asks for them and the
    // counts below belong to known steps.
    BoardLive live(dir.path(), 3600 * 1000);
    live.SetChangeHints(false);
    WebHub hub;
    // Follows the board and fills the hub without any server; the tests read the hub directly.
    WebPublisher publisher(&live, &hub);
    const auto names = [&hub] {
        QStringList out;
        for (const WebRow &row : hub.Snapshot()->Rows())
            out << row.name;
        return out;
    };
    // Works out the expected order on its own: case is ignored and digits compare as numbers, so
    // "b9" comes before "b10".
    const auto sorted = [](QStringList list) {
        QCollator collator;
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(list.begin(), list.end(), collator);
        return list;
    };
    for (const char *name : {"b10", "a", "b9", "c", "d"})
        Write(dir.path(), QString::fromLatin1(name), QStringLiteral("会議室"), QStringLiteral("15:00"));
    QVERIFY(PollAndWait(&live));
    QCOMPARE(publisher.LastUpserts(), 5);
    QCOMPARE(names(), sorted({"d", "c", "b10", "b9", "a"}));

    // Nothing has changed on disk, so this poll may hand the page neither a changed nor a removed
    // row.
    QVERIFY(PollAndWait(&live));
    QCOMPARE(publisher.LastUpserts(), 0);
    QCOMPARE(publisher.LastRemovals(), 0);

    // In one poll: two go, two come, one changes (after the gone ones).
    QFile::remove(dir.filePath(QStringLiteral("a.txt")));
    QFile::remove(dir.filePath(QStringLiteral("b9.txt")));
    Write(dir.path(), QStringLiteral("aa"), QStringLiteral("銀行"), QStringLiteral("10:00"));
    Write(dir.path(), QStringLiteral("e"), QStringLiteral("銀行"), QStringLiteral("10:00"));
    Write(dir.path(), QStringLiteral("d"), QStringLiteral("郵便局"), QStringLiteral("11:00"));
    QVERIFY(PollAndWait(&live));
    QCOMPARE(publisher.LastRemovals(), 2);
    // Three upserts: "aa" and "e" are new and "d" is changed. The untouched "b10" and "c" must not
    // be among them.
    QCOMPARE(publisher.LastUpserts(), 3);
    QCOMPARE(names(), sorted({"aa", "b10", "c", "d", "e"}));
    const BoardModel &model = *live.Model();
    // Each published row is compared with one built afresh from the model. The row's id is the
    // model's key in hexadecimal, so decoding it finds the model row again.
    for (const WebRow &row : hub.Snapshot()->Rows()) {
        const int r = model.RowOf(QByteArray::fromHex(row.id));
        QVERIFY(r >= 0);
        QCOMPARE(row, WebRowOf(model, r));
    }

    // A later change finds its row where the removals left it.
    Write(dir.path(), QStringLiteral("e"), QStringLiteral("食堂"), QStringLiteral("12:00"));
    QVERIFY(PollAndWait(&live));
    QCOMPARE(publisher.LastUpserts(), 1);
    // "e" is the last name in the order, so the change must show in the last row. An index left
    // over from before the removals would put it elsewhere.
    QCOMPARE(hub.Snapshot()->Rows().back().destination, QStringLiteral("食堂"));
    QCOMPARE(hub.Snapshot()->Rows().back().name, QStringLiteral("e"));

    // Many added at once are sorted together, a few find their places one
    // by one: the same order either way.
    QStringList all = names();
    // Adds f0 to f19 in one poll. With numeric order f2 stands before f10, which a plain text sort
    // would turn round.
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("f%1").arg(i);
        Write(dir.path(), name, QStringLiteral("会議室"), QStringLiteral("15:00"));
        all << name;
    }
    QVERIFY(PollAndWait(&live));
    QCOMPARE(publisher.LastUpserts(), 20);
    QCOMPARE(names(), sorted(all));
}

// A share not mounted yet: the page says so, and fills when it comes.
void TestWebServer::directoryThatIsNotThere()
{
    QTemporaryDir parent;
    const QString dir = parent.filePath(QStringLiteral("share"));
    // The path is inside an existing temporary directory but has not been created itself, so the
    // first poll fails.
    BoardLive live(dir, 3600 * 1000);
    live.SetChangeHints(false);
    QVERIFY(PollAndWait(&live));
    WebHub hub;
    // Attached after the failed poll, so the publisher has to take over a result that is already
    // there instead of waiting for the next one.
    WebPublisher publisher(&live, &hub);
    QVERIFY(!hub.Snapshot()->Ok());
    QVERIFY(hub.Snapshot()->Json().contains("\"ok\":false"));
    // Even a failed poll has its time, so the page can say when it last tried.
    QVERIFY(!hub.Snapshot()->Poll().isEmpty());
    QVERIFY(QDir().mkdir(dir));
    Write(dir, QStringLiteral("山田"), QStringLiteral("会議室"), QStringLiteral("15:00"));
    QVERIFY(PollAndWait(&live));
    QVERIFY(hub.Snapshot()->Ok());
    QCOMPARE(hub.Snapshot()->Rows().size(), size_t(1));
}

// Before the first poll ends: what is read so far, said to be so, in the
// JSON and on the page; after it, the mark gone.
void TestWebServer::servesWhileLoading()
{
    QTemporaryDir dir;
    Write(dir.path(), QStringLiteral("山田"), QStringLiteral("会議室"), QStringLiteral("15:00"));
    Write(dir.path(), QStringLiteral("佐藤"), QStringLiteral("銀行"), QStringLiteral("11:30"));
    // The gate for reading files: one release lets one read go on. Gate and counter are declared
    // before the board, so they outlive it and the reader that uses them.
    QSemaphore go;
    std::atomic<int> asked{0};
    // Stands in for the board's file reader. It reports that it was asked and then waits for the
    // gate, at most 20 s, so that a failed check does not leave a read hanging for ever.
    BoardLive live(dir.path(), 3600 * 1000, nullptr, [&go, &asked](const QByteArray &path, qint64 maxBytes) {
        ++asked;
        go.tryAcquire(1, 20000);
        return ReadRegularFile(path, maxBytes);
    });
    live.SetChangeHints(false);
    WebHub hub;
    WebPublisher publisher(&live, &hub);
    live.PollNow();
    // Once the first read has been asked for, the poll is known to have begun and to be held at
    // the gate, so the state checked below cannot pass by too soon.
    QTRY_COMPARE(asked.load(), 1);
    QVERIFY(hub.Snapshot()->Json().startsWith("{\"poll\":\"\",\"ok\":true,\"loading\":true,\"columns\":"));
    QVERIFY(hub.Snapshot()->Rows().empty());
    QByteArray page = BuildBoardPage(*hub.Snapshot(), "n");
    QVERIFY(page.contains("<span id=\"loading\" class=\"warn\">読み込み中…</span>"));
    // While loading, the note for an empty board stays hidden: no rows yet does not mean that
    // there are none.
    QVERIFY(page.contains("<p id=\"empty\" class=\"empty\" hidden>"));

    QTest::qWait(150);
    // Lets exactly one file through: one row is published while the second read is still held, so
    // the mark must remain.
    go.release();
    QTRY_COMPARE(hub.Snapshot()->Rows().size(), size_t(1));
    QVERIFY(hub.Snapshot()->Json().contains("\"ok\":true,\"loading\":true,"));
    go.release();
    QVERIFY(WaitPolled(&live));
    QCOMPARE(hub.Snapshot()->Rows().size(), size_t(2));
    // After the poll the key is missing from the JSON altogether, not merely set to false.
    QVERIFY(!hub.Snapshot()->Json().contains("loading"));
    page = BuildBoardPage(*hub.Snapshot(), "n");
    QVERIFY(page.contains("<span id=\"loading\" class=\"warn\" hidden>読み込み中…</span>"));
}

// /board.json carries values, not the screen's marks: a passed 着席予定 as
// written beside "overdue":true. The board's own texts are in its one form
// whatever the locale it serves under (this runs under ja_JP and C).
void TestWebServer::jsonCarriesValues()
{
    QTemporaryDir dir;
    // Three moments matter: the status is written at 4:00, the return is due at 4:10 and the board
    // polls at 4:20:15, so the return time has passed.
    SetClock([] { return QDateTime(QDate(2026, 12, 21), QTime(4, 0)); });
    Write(dir.path(), QStringLiteral("山田"), QStringLiteral("会議室"), QStringLiteral("4:10"));
    QFile seat(dir.filePath(QStringLiteral("佐藤.txt")));
    QVERIFY(seat.open(QIODevice::WriteOnly));
    // An at-seat text without a stamp, so the row's time must come from the file.
    seat.write(EncodeCp932(QStringLiteral("佐藤  は自席にいます\r\n")));
    // The bytes must reach the file before its time is set; written out later, at close, they
    // would move the time to now.
    QVERIFY(seat.flush());
    QVERIFY(seat.setFileTime(QDateTime(QDate(2026, 12, 20), QTime(17, 45)), QFileDevice::FileModificationTime));
    seat.close();
    // Set before the board is made and polled, since overdue is judged against this clock.
    SetClock([] { return QDateTime(QDate(2026, 12, 21), QTime(4, 20, 15)); });
    BoardLive live(dir.path(), 3600 * 1000);
    live.SetChangeHints(false);
    WebHub hub;
    WebPublisher publisher(&live, &hub);
    QVERIFY(PollAndWait(&live));
    // Gives the clock back at once, because it is global and would otherwise hold for all later
    // tests.
    SetClock(nullptr);

    const QJsonObject board = QJsonDocument::fromJson(hub.Snapshot()->Json()).object();
    QCOMPARE(board[QStringLiteral("poll")].toString(), QStringLiteral("2026/12/21 4:20"));
    // Looked up by name, so that the check does not depend on the order of the rows.
    QHash<QString, QJsonObject> rows;
    for (const QJsonValue &row : board[QStringLiteral("rows")].toArray())
        rows.insert(row[QStringLiteral("name")].toString(), row.toObject());
    QCOMPARE(rows.size(), 2);
    const QJsonObject away = rows.value(QStringLiteral("山田"));
    // The time stands as the person wrote it, and that it has passed is told by the separate flag.
    // Only the page adds 超過 to the text.
    QCOMPARE(away[QStringLiteral("back")].toString(), QStringLiteral("4:10"));
    QCOMPARE(away[QStringLiteral("overdue")].toBool(), true);
    QCOMPARE(away[QStringLiteral("updated")].toString(), QStringLiteral("2026/12/21 4:00"));
    QCOMPARE(rows.value(QStringLiteral("佐藤"))[QStringLiteral("updated")].toString(),
             QStringLiteral("2026/12/20 17:45"));
    // The page before its script runs shows the mark, from the same value.
    QVERIFY(BuildBoardPage(*hub.Snapshot(), "n").contains("<td class=\"back overdue\">4:10（超過）</td>"));
}

// A refusal ends its connection though the client would keep it.
void TestWebServer::refusalsClose_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("404") << QByteArray("GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << 404;
    QTest::newRow("405") << QByteArray("DELETE / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << 405;
    QTest::newRow("421") << QByteArray("GET /events HTTP/1.1\r\nHost: evil.example\r\n\r\n") << 421;
    // Seventy copies of a 6-byte line, 420 bytes in all, are enough for the 431.
    QTest::newRow("431") << "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + QByteArray(70, 'x').replace('x', "X: y\r\n") + "\r\n" << 431;
}

void TestWebServer::refusalsClose()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    bool closed = false;
    // None of these requests asks for the connection to be closed, so a closed one is the server's
    // own doing. Left open, it would make Exchange run its full 5 s and report false.
    const Response r = Parse(Exchange(port_, request, 5000, &closed));
    QCOMPARE(r.status, status);
    QCOMPARE(r.header("Connection").toLower(), QByteArray("close"));
    QVERIFY(closed);
    Healthy();
}

// A full server's 503 to an event stream frees its connection, and HEAD
// tells the page the same, with the time to wait.
void TestWebServer::refusedStreamCloses()
{
    WebHub::Limits one;
    // One stream is enough to fill this server, so the refusal needs only a second client.
    one.maxStreams = 1;
    BoardWeb web(live_.get(), one, WebServer::Limits{});
    QString error;
    QVERIFY2(web.Start(QStringLiteral("127.0.0.1:0"), &error), qPrintable(error));
    const QByteArray events = "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    QTcpSocket first;
    QVERIFY(Connect(first, web.Port()));
    first.write(events);
    QByteArray got;
    // Waits until the first stream is really open; asked too early, the next request could still
    // get the only place.
    QVERIFY(ReadUntil(first, got, "event: snapshot", 3000));
    const QByteArray head = "HEAD /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // GET and HEAD must agree in status, waiting time and closing, so that a page can ask by HEAD
    // whether a stream would be refused.
    for (const QByteArray &request : {events, head}) {
        bool closed = false;
        const Response r = Parse(Exchange(web.Port(), request, 5000, &closed));
        QCOMPARE(r.status, 503);
        QCOMPARE(r.header("Retry-After"), QByteArray::number(WebServer::RetryAfterSeconds));
        QCOMPARE(r.header("Connection").toLower(), QByteArray("close"));
        QVERIFY(closed);
    }
    first.close();
    // Tried repeatedly, since the server learns of the closed client only some time later.
    QTRY_COMPARE(web.Hub()->OpenStreams(), 0);
    // With the place free again the same HEAD gets 200, and as it opens no stream it does not use
    // the place up.
    QCOMPARE(Parse(Exchange(web.Port(), Get("/events", "HEAD"))).status, 200);
}

// Slowloris: header bytes that keep trickling in do not keep a request
// open past its time.
void TestWebServer::trickledRequestEnded()
{
    WebServer::Limits limits;
    // The whole request must arrive within 1000 ms, however regularly its bytes keep coming.
    limits.wholeWithinMs = 1000;
    BoardWeb web(live_.get(), WebHub::Limits{}, limits);
    QString error;
    QVERIFY2(web.Start(QStringLiteral("127.0.0.1:0"), &error), qPrintable(error));
    QTcpSocket slow;
    QVERIFY(Connect(slow, web.Port()));
    slow.write("GET /board.json HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    QElapsedTimer timer;
    timer.start();
    int sent = 0;
    while (slow.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 20000) {
        // Sends "X" and ": y" with a line end in turn, which makes endless good header lines. The
        // blank line never comes, so the request is never complete.
        slow.write(sent++ % 2 ? ": y\r\n" : "X");
        slow.waitForBytesWritten(100);
        slow.waitForReadyRead(100);
    }
    QCOMPARE(slow.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!slow.readAll().startsWith("HTTP/1.1 200"));
    // The guard counts the connections it ended, which shows that this one was closed by the time
    // bound and not for some other reason.
    QCOMPARE(web.Server()->Guard()->Ended(), 1);
    qInfo("ended after %lld ms and %d writes (bound %u ms)", timer.elapsed(), sent, limits.wholeWithinMs);
    // A kept-alive connection's next request is timed from the answer before it.
    QTcpSocket kept;
    QVERIFY(Connect(kept, web.Port()));
    // Replaces the closing header by a harmless one of the client's own, so the connection stays
    // open after the answer.
    kept.write(Get("/board.json").replace("Connection: close", "X-Keep: 1"));
    QByteArray got;
    QVERIFY(ReadUntil(kept, got, "]}", 3000));
    // No second request is sent. The server must still end the connection, and the guard's count
    // rises to 2.
    QVERIFY(EndedByServer(kept, 20000));
    QCOMPARE(web.Server()->Guard()->Ended(), 2);
}

// One address holds only so many connections that are not event streams;
// its event streams are counted apart, and other addresses are served.
void TestWebServer::perAddress()
{
    WebServer::Limits limits;
    // Small enough that three stalled requests use up the whole allowance of one address.
    limits.perAddress = 3;
    BoardWeb web(live_.get(), WebHub::Limits{}, limits);
    QString error;
    QVERIFY2(web.Start(QStringLiteral("127.0.0.1:0"), &error), qPrintable(error));
    // Both lie in the loopback range, so one machine can appear to the server as two different
    // clients.
    const QHostAddress tablet(QStringLiteral("127.0.0.5")), other(QStringLiteral("127.0.0.6"));
    std::vector<std::unique_ptr<QTcpSocket>> tabs;
    // Five streams from one address, more than its allowance of 3, and each must still open. The
    // vector keeps them open to the end of the test.
    for (int i = 0; i < 5; ++i) {
        tabs.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(Connect(*tabs.back(), web.Port(), tablet));
        tabs.back()->write(Get("/events"));
        QByteArray got;
        QVERIFY2(ReadUntil(*tabs.back(), got, "event: snapshot", 3000), qPrintable(QString::number(i)));
    }
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < 3; ++i) {
        stalled.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(Connect(*stalled.back(), web.Port(), tablet));
        // Unfinished requests are no event streams and count against the address; these three fill
        // its allowance.
        Stall(*stalled.back());
    }
    // The fourth is closed unanswered (the library may first accept it).
    QTcpSocket fourth;
    // Both courses are right: the connection fails outright, or it is accepted and then closed
    // without a single byte of answer.
    if (Connect(fourth, web.Port(), tablet)) {
        fourth.write(Get("/board.json"));
        QByteArray got;
        QVERIFY(EndedByServer(fourth, 5000, &got));
        QVERIFY(got.isEmpty());
    }
    QCOMPARE(Parse(Exchange(web.Port(), Get("/board.json"), 3000, nullptr, other)).status, 200);
    // Destroying the last socket frees one place. The request is then repeated until the server
    // has noticed.
    stalled.pop_back();
    QTRY_COMPARE(Parse(Exchange(web.Port(), Get("/board.json"), 3000, nullptr, tablet)).status, 200);
    // Neither the stalled connections nor the refused one may have cost the address any of its
    // streams.
    QCOMPARE(web.Hub()->OpenStreams(), 5);
}

// Event streams leave the last connections to other requests.
void TestWebServer::reserveForRequests()
{
    WebServer::Limits limits;
    // Of 8 connections, 4 are kept back from streams. The four stalled ones below use up the other
    // half, so a stream is refused although places are free.
    limits.connections = 8;
    limits.streamReserve = 4;
    BoardWeb web(live_.get(), WebHub::Limits{}, limits);
    QString error;
    QVERIFY2(web.Start(QStringLiteral("127.0.0.1:0"), &error), qPrintable(error));
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < 4; ++i) {
        stalled.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(Connect(*stalled.back(), web.Port()));
        Stall(*stalled.back());
    }
    bool closed = false;
    const Response refused = Parse(Exchange(web.Port(), Get("/events"), 5000, &closed));
    QCOMPARE(refused.status, 503);
    QVERIFY(closed);
    // The same moment, but no streams: these requests may use the places kept back.
    QCOMPARE(Parse(Exchange(web.Port(), Get("/board.json"))).status, 200);
    QCOMPARE(Parse(Exchange(web.Port(), Get("/"))).status, 200);
    stalled.clear();
    QTcpSocket stream;
    // Each try starts with abort() on a new connection, since a refused stream has been closed by
    // the server. The lambda is called on the spot, so QTRY_VERIFY repeats the whole attempt until
    // it succeeds.
    QTRY_VERIFY([&] {
        stream.abort();
        if (!Connect(stream, web.Port()))
            return false;
        stream.write(Get("/events"));
        QByteArray got;
        return ReadUntil(stream, got, "event: snapshot", 1000);
    }());
}

// Served on every address, the board still answers only its own names
// (DNS rebinding): the address the request reached, the machine's names,
// those allowed.
void TestWebServer::hostOnAnyAddress_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("status");
    QTest::newRow("rebound name") << QByteArray("evil.example") << 421;
    QTest::newRow("rebound name with a port") << QByteArray("evil.example:8080") << 421;
    QTest::newRow("the address reached") << QByteArray("127.0.0.1:8080") << 200;
    // Also a loopback address, but the test connects to 127.0.0.1. What counts is the address the
    // connection reached, not that the name is local.
    QTest::newRow("an address not reached") << QByteArray("127.0.0.2") << 421;
    QTest::newRow("localhost") << QByteArray("localhost") << 200;
    // Sent in capitals, as host names do not depend on case.
    QTest::newRow("the machine's name") << QSysInfo::machineHostName().toUpper().toUtf8() << 200;
    QTest::newRow("an allowed name") << QByteArray("Board.Example:443") << 200;
    // Allowed as "PROXY." in the test: neither the case nor the dot at the end may matter.
    QTest::newRow("another allowed name") << QByteArray("proxy") << 200;
    // Allowing a name does not allow the names below it.
    QTest::newRow("a name beneath an allowed one") << QByteArray("x.board.example") << 421;
}

void TestWebServer::hostOnAnyAddress()
{
    QFETCH(QByteArray, host);
    QFETCH(int, status);
    BoardWeb web(live_.get());
    // Names have to be given before the server starts; they are added to those it accepts by
    // itself.
    web.AllowHosts({QStringLiteral("board.example"), QStringLiteral("PROXY.")});
    QString error;
    QVERIFY2(web.Start(QStringLiteral("0.0.0.0:0"), &error), qPrintable(error));
    for (const QByteArray path : {"/", "/board.json", "/events"}) {
        // The wait is limited to 1 s because an accepted /events stays open. What has arrived by
        // then is enough to read the status.
        const Response r = Parse(
            Exchange(web.Port(), "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n", 1000));
        QCOMPARE(r.status, status);
    }
}

// A 伝言 from the page: everything the rules refuse is answered with its
// status and writes nothing. 山田 has a message folder, 佐藤 none.
void TestWebServer::messagePosts_data()
{
    // A keyword for one alteration to an otherwise good request; messagePosts compares it in its
    // chain of branches. An empty one matches none of them and sends the request as it is.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text"); // the answer's body; empty: not compared
    QTest::newRow("good") << "" << 200 << MessageTexts::Left.arg(QStringLiteral("山田"));
    QTest::newRow("good, chunked") << "chunked" << 200 << MessageTexts::Left.arg(QStringLiteral("山田"));
    QTest::newRow("option off") << "off" << 405 << MessageTexts::Off;
    QTest::newRow("GET") << "GET" << 405 << MessageTexts::Post;
    QTest::newRow("no token") << "no token" << 403 << MessageTexts::Token;
    QTest::newRow("another server's token") << "foreign token" << 403 << MessageTexts::Token;
    QTest::newRow("a token changed") << "changed token" << 403 << MessageTexts::Token;
    QTest::newRow("another Origin") << "evil origin" << 403 << MessageTexts::Origin;
    QTest::newRow("no Origin") << "no origin" << 403 << MessageTexts::Origin;
    QTest::newRow("Origin of another port") << "other port" << 403 << MessageTexts::Origin;
    QTest::newRow("rebound host") << "rebound" << 421 << "";
    QTest::newRow("too large") << "large" << 413 << MessageTexts::TooLarge;
    QTest::newRow("too large, chunked") << "large chunked" << 413 << MessageTexts::TooLarge;
    QTest::newRow("JSON") << "json" << 415 << MessageTexts::Form;
    QTest::newRow("no type") << "no type" << 415 << MessageTexts::Form;
    // No text is given here, because the test asks MessageRefusal for it. The answer must then be
    // the very sentence the field rules give.
    QTest::newRow("a field refused") << "control" << 400 << "";
    QTest::newRow("text too long") << "long text" << 400 << "";
    QTest::newRow("not UTF-8") << "not utf-8" << 400 << MessageTexts::Form;
    QTest::newRow("an unknown field") << "unknown field" << 400 << MessageTexts::Form;
    QTest::newRow("an unknown person") << "nobody" << 404 << MessageTexts::Nobody;
    QTest::newRow("no message folder") << "no folder" << 409 << "";
}

void TestWebServer::messagePosts()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QString, text);
    QString error;
    // Without this folder even the good rows would be refused, as the one for 佐藤 is.
    QVERIFY2(PrepareOwnMessageFolder(live_->Directory(), QStringLiteral("山田"), &error), qPrintable(error));
    BoardWeb web(live_.get());
    // Off unless asked for: in the "off" case the server starts without it and must answer 405.
    if (change != QLatin1String("off"))
        web.AllowMessages();
    QVERIFY2(web.Start(QStringLiteral("127.0.0.1:0"), &error), qPrintable(error));
    // Counted before the request, so that the later check measures only what this one request
    // wrote.
    const QStringList before = MessageFiles(live_->Directory());

    MessageRequest request;
    request.token = PageToken(web.Port());
    // The page carries a token exactly when messages are allowed.
    QCOMPARE(request.token.isEmpty(), change == QLatin1String("off"));
    // The person is named by the row's id, the hexadecimal bytes of the status file's name, not by
    // the name shown.
    const QByteArray to = "to=" + QByteArray("山田.txt").toHex();
    request.body = to + "&from=" + Escaped(QStringLiteral("佐藤商事 鈴木")) + "&subject=" +
                   Escaped(MessageForms::Subjects[1]) + "&phone=03-1234-5678&text=" +
                   Escaped(QStringLiteral("見積の件\n至急")) + "&taker=" + Escaped(QStringLiteral("受付"));
    Message refused; // what the field rules see of "control" and "long text"
    refused.to = QStringLiteral("山田");
    refused.when = QDateTime(QDate(2026, 12, 21), QTime(10, 0));
    refused.taker = QStringLiteral("受付");
    if (change == QLatin1String("chunked")) {
        request.chunked = true;
    } else if (change == QLatin1String("GET")) {
        request.method = "GET";
    } else if (change == QLatin1String("no token")) {
        request.token.clear();
    } else if (change == QLatin1String("foreign token")) {
        // A second server on the same board has a token of its own. It is well formed and really
        // in use, but the first server must not accept it.
        BoardWeb other(live_.get());
        other.AllowMessages();
        QVERIFY(other.Start(QStringLiteral("127.0.0.1:0"), &error));
        request.token = PageToken(other.Port());
        QVERIFY(!request.token.isEmpty());
    } else if (change == QLatin1String("changed token")) {
        // Changes a single character and is sure to change it: an A becomes B, anything else
        // becomes A.
        request.token[20] = request.token[20] == 'A' ? 'B' : 'A';
    } else if (change == QLatin1String("evil origin")) {
        request.origin = "http://evil.example";
    } else if (change == QLatin1String("no origin")) {
        request.origin.clear();
    } else if (change == QLatin1String("other port")) {
        request.origin = "http://127.0.0.1:" + QByteArray::number(web.Port() + 1);
    } else if (change == QLatin1String("rebound")) {
        request.host = "evil.example";
    } else if (change == QLatin1String("large") || change == QLatin1String("large chunked")) {
        // The added field alone is as large as the whole body may be, so together with the rest
        // the limit is certainly passed.
        request.body += "&text=" + QByteArray(MessageBodyLimit, 'a');
        request.chunked = change == QLatin1String("large chunked");
    } else if (change == QLatin1String("json")) {
        request.type = "application/json";
        request.body = "{\"to\":\"" + QByteArray("山田.txt").toHex() + "\"}";
    } else if (change == QLatin1String("no type")) {
        request.type.clear();
    } else if (change == QLatin1String("control")) {
        request.body = to + "&from=a%1Bb&taker=" + Escaped(refused.taker);
        // The literal is split because a hexadecimal escape takes in every hex digit that follows:
        // in one piece the b would belong to the number.
        refused.from = QStringLiteral("a\x1b" "b");
        text = MessageRefusal(refused);
        QVERIFY(!text.isEmpty());
    } else if (change == QLatin1String("long text")) {
        // One character more than allowed. Each takes three bytes in UTF-8 and nine when
        // percent-encoded, so the body grows much faster than the text.
        refused.text = QString(MessageTextLimit + 1, QChar(u'あ'));
        request.body = to + "&text=" + Escaped(refused.text) + "&taker=" + Escaped(refused.taker);
        text = MessageRefusal(refused);
        QVERIFY(!text.isEmpty());
        // Keeps the two limits apart: if the body were too large, the answer would be 413 and the
        // text's own rule would never be tried.
        QVERIFY(request.body.size() < MessageBodyLimit);
    } else if (change == QLatin1String("not utf-8")) {
        // The byte 82 cannot begin a character in UTF-8, so the field cannot be decoded.
        request.body = to + "&from=%82%A0";
    } else if (change == QLatin1String("unknown field")) {
        request.body += "&cc=x";
    } else if (change == QLatin1String("nobody")) {
        // Swaps the id for that of a file the board has no row for; the rest of the request stays
        // good.
        request.body.replace(QByteArray("山田.txt").toHex(), QByteArray("誰か.txt").toHex());
    } else if (change == QLatin1String("no folder")) {
        request.body.replace(QByteArray("山田.txt").toHex(), QByteArray("佐藤.txt").toHex());
        refused.to = QStringLiteral("佐藤");
    }
    const Response r = Parse(Exchange(web.Port(), request.Bytes(web.Port())));
    QCOMPARE(r.status, status);
    QCOMPARE(r.header("Content-Type"), QByteArray("text/plain; charset=utf-8"));
    QCOMPARE(r.header("X-Content-Type-Options"), QByteArray("nosniff"));
    if (!text.isEmpty())
        QCOMPARE(QString::fromUtf8(r.body).trimmed(), text);
    if (status == 409)
        QVERIFY2(r.body.contains("佐藤"), r.body.constData()); // the store's own reason
    if (status == 405)
        QVERIFY(!r.header("Allow").isEmpty());
    const QStringList after = MessageFiles(live_->Directory());
    // One file more after a 200, none after anything else: a refusal must not leave even part of a
    // message behind.
    QCOMPARE(after.size(), before.size() + (status == 200 ? 1 : 0));
    if (status != 200)
        QCOMPARE(r.header("Connection").toLower(), QByteArray("close"));
    // Cleans the folder for the next row, and for messageWritten, which expects to find exactly
    // one file.
    for (const QString &file : after)
        QFile::remove(file);
}

// The one file a good POST writes holds what the form said, as the store
// writes it; the page and its JSON never carry a message's text.
void TestWebServer::messageWritten()
{
    QString error;
    QVERIFY2(PrepareOwnMessageFolder(live_->Directory(), QStringLiteral("山田"), &error), qPrintable(error));
    BoardWeb web(live_.get());
    web.AllowMessages();
    QVERIFY2(web.Start(QStringLiteral("127.0.0.1:0"), &error), qPrintable(error));
    Message expected;
    expected.to = QStringLiteral("山田");
    // The clock below gives 14:05:09.700. The expected time has no milliseconds, so the store must
    // drop them.
    expected.when = QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9));
    expected.from = QStringLiteral("株式会社\"山本\", 営業部");
    // Listed in the order of the form, while the request sends them as third, first, second. The
    // file must follow the form, not the request.
    expected.subjects = QStringList{MessageForms::Subjects[0], MessageForms::Subjects[1], MessageForms::Subjects[4]};
    expected.phone = QStringLiteral("０３－１２３４－５６７８");
    expected.text = QStringLiteral("見積書の件で。\n明日 10:00 までに\n");
    expected.taker = QStringLiteral("受付 田中");
    MessageRequest request;
    request.token = PageToken(web.Port());
    // Subjects in any order, line ends as a form box sends them.
    request.body = "to=" + QByteArray("山田.txt").toHex() + "&from=" + Escaped(expected.from) + "&subject=" +
                   Escaped(expected.subjects[2]) + "&subject=" + Escaped(expected.subjects[0]) + "&subject=" +
                   Escaped(expected.subjects[1]) + "&phone=" + Escaped(expected.phone) + "&text=" +
                   Escaped(QStringLiteral("見積書の件で。\r\n明日 10:00 までに\r\n")) + "&taker=" + Escaped(expected.taker);
    // Fixed only around the exchange, so that the file's name and contents can be foretold.
    SetClock([] { return QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9, 700)); });
    const Response r = Parse(Exchange(web.Port(), request.Bytes(web.Port())));
    SetClock(nullptr);
    QCOMPARE(r.status, 200);
    const QStringList files = MessageFiles(live_->Directory());
    QCOMPARE(files.size(), 1);
    // The name begins with date and time to the second. What follows is not compared.
    QVERIFY2(files[0].startsWith(live_->Directory() + QStringLiteral("/.伝言/山田/20261221-140509-")), qPrintable(files[0]));
    QFile file(files[0]);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte with what the store composes for the expected message. The CR LF line
    // ends of the request must have become plain line feeds for this to hold.
    QCOMPARE(file.readAll(), ComposeMessageBytes(expected));
    file.close();

    for (const QByteArray path : {"/", "/board.json"}) {
        const QByteArray body = Parse(Exchange(web.Port(), Get(path))).body;
        // Shows first that a real page with rows came back; an error text would hold none of the
        // searched words either and would pass for nothing.
        QVERIFY(body.contains("山田"));
        // One piece each from the text, the sender and the phone number.
        for (const QString &secret : {QStringLiteral("見積書"), QStringLiteral("山本"), QStringLiteral("５６７８")})
            QVERIFY2(!body.contains(secret.toUtf8()), path.constData());
    }
    QVERIFY(QFile::remove(files[0]));
}

// At most so many messages a minute for the whole server, whoever sends.
void TestWebServer::messageRateLimit()
{
    QString error;
    QVERIFY2(PrepareOwnMessageFolder(live_->Directory(), QStringLiteral("山田"), &error), qPrintable(error));
    WebServer::Limits limits;
    // Two messages are let through, so the third within the minute has to be refused.
    limits.messagesPerMinute = 2;
    BoardWeb web(live_.get(), WebHub::Limits{}, limits);
    web.AllowMessages();
    QVERIFY2(web.Start(QStringLiteral("127.0.0.1:0"), &error), qPrintable(error));
    MessageRequest request;
    request.token = PageToken(web.Port());
    // Only the person and a text: the other fields of the form may be left out.
    request.body = "to=" + QByteArray("山田.txt").toHex() + "&text=x";
    for (int i = 0; i < 2; ++i)
        QCOMPARE(Parse(Exchange(web.Port(), request.Bytes(web.Port()))).status, 200);
    // Sent from another address to show that the count belongs to the whole server and does not
    // start anew for each client.
    const Response r = Parse(Exchange(web.Port(), request.Bytes(web.Port()), 5000, nullptr, QHostAddress("127.0.0.9")));
    QCOMPARE(r.status, 429);
    QCOMPARE(QString::fromUtf8(r.body).trimmed(), MessageTexts::Busy);
    // The limit is counted by the minute, so the time to wait must lie between 1 and 60 seconds. A
    // missing header reads as 0 and fails too.
    const int wait = r.header("Retry-After").toInt();
    QVERIFY2(wait >= 1 && wait <= 60, r.header("Retry-After").constData());
    const QStringList files = MessageFiles(live_->Directory());
    // The refused third message has left no file.
    QCOMPARE(files.size(), 2);
    for (const QString &file : files)
        QFile::remove(file);
}

// Runs the slots in the order they are declared, with initTestCase before them and cleanupTestCase
// after the last.
QTEST_GUILESS_MAIN(TestWebServer)
#include "tst_webserver.moc"
