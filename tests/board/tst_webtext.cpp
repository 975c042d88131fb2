// The web page's plain parts: escaping, JSON, the request rules, --serve,
// the page builder and the hub that feeds event streams.
#include "board/core/boardmodel.h"
#include "board/core/boardoptions.h"
#include "board/web/boardweb.h"
#include "board/web/serveaddress.h"
#include "board/web/webhub.h"
#include "board/web/webjson.h"
#include "board/web/webmessage.h"
#include "board/web/webpage.h"
#include "board/web/webrequest.h"
#include "board/web/webtable.h"
#include "board/web/webtext.h"
#include "os/errortext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {
// Every text a hostile status file can bring.
const QString Hostile = QStringLiteral("<script>alert(1)</script> \" ' </td></tr> & \x01\x1b\x7f \u2028 \uFFFD");

WebRow RowWith(const QString &text)
{
    WebRow row;
    row.id = QByteArray("x.txt").toHex();
    row.name = text;
    row.state = StatusState::Unknown;
    row.stateText = QStringLiteral("不明");
    row.destination = text;
    row.back = text;
    row.phone = text;
    row.updated = text;
    return row;
}
} // namespace

class TestWebText : public QObject {
    Q_OBJECT

private slots:
    void html_data();
    void html();
    void htmlNeverLeavesMarkup();
    void json_data();
    void json();
    void jsonRowsParseBack();
    void lineSafeEvents();
    void serveAddress_data();
    void serveAddress();
    void options();
    void requests_data();
    void requests();
    void hosts_data();
    void hosts();
    void templateOnePass();
    void page();
    void piecesShareTheRows();
    void hubStreams();
    void hubSlowStreamEnds();
    void messagePost_data();
    void messagePost();
    void sameOrigin_data();
    void sameOrigin();
    void messageToken();
    void messageFields_data();
    void messageFields();
    void messageRate();
};

void TestWebText::html_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("html");
    QTest::newRow("plain") << QStringLiteral("会議室") << QByteArray("会議室");
    QTest::newRow("script") << QStringLiteral("<script>") << QByteArray("&lt;script&gt;");
    QTest::newRow("quotes") << QStringLiteral("\"'") << QByteArray("&quot;&#39;");
    QTest::newRow("amp first") << QStringLiteral("&lt;") << QByteArray("&amp;lt;");
    QTest::newRow("cell end") << QStringLiteral("</td>") << QByteArray("&lt;/td&gt;");
    QTest::newRow("controls") << QStringLiteral("a\x01\tb\r\n\x7f") << QByteArray("a^A^Ib^M^J^?");
    QTest::newRow("ESC, unit separator") << QStringLiteral("\x1b[31m\x1f") << QByteArray("^[[31m^_");
    QTest::newRow("NUL") << QString(QChar(0)) << QByteArray("^@");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("\uFFFD");
    QTest::newRow("pair") << QStringLiteral("\U0001F600") << QByteArray("\U0001F600");
}

void TestWebText::html()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, html);
    QCOMPARE(HtmlText(text), html);
}

void TestWebText::htmlNeverLeavesMarkup()
{
    QCOMPARE(VisibleText(QStringLiteral("a\x01\x7f\x1b")), QStringLiteral("a^A^?^["));
    const QByteArray html = HtmlText(Hostile);
    for (const char c : {'<', '>', '"', '\''})
        QVERIFY2(!html.contains(c), html.constData());
    for (const char c : html)
        QVERIFY(uchar(c) >= 0x20);
}

void TestWebText::json_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("plain") << QStringLiteral("山田") << QByteArray("\"山田\"");
    QTest::newRow("quote, backslash") << QStringLiteral("\"\\") << QByteArray(R"("\"\\")");
    QTest::newRow("line ends") << QStringLiteral("a\r\nb\t") << QByteArray(R"("a\r\nb\t")");
    QTest::newRow("controls") << QStringLiteral("\x01\x1f\x7f") << QByteArray(R"("\u0001\u001f\u007f")");
    QTest::newRow("NUL") << QString(QChar(0)) << QByteArray(R"("\u0000")");
    QTest::newRow("script end") << QStringLiteral("</script>&") << QByteArray(R"("\u003c/script\u003e\u0026")");
    QTest::newRow("line separators") << QStringLiteral("\u2028\u2029") << QByteArray(R"("\u2028\u2029")");
    QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) << QByteArray("\"\uFFFD\"");
}

void TestWebText::json()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    QCOMPARE(JsonString(text), json);
}

// What the page's script receives is what the file said, every character.
void TestWebText::jsonRowsParseBack()
{
    const QString text = Hostile + QString(QChar(0)) + QStringLiteral("\r\n");
    std::vector<WebRow> rows{RowWith(text)};
    rows[0].overdue = true;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(BoardJson(rows, QStringLiteral("2026/12/20 9:00:00"), true), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject row = doc.object()[QStringLiteral("rows")].toArray()[0].toObject();
    for (const char *key : {"name", "destination", "back", "phone", "updated"})
        QCOMPARE(row[QLatin1String(key)].toString(), text);
    QCOMPARE(row[QStringLiteral("state")].toString(), QStringLiteral("unknown"));
    QCOMPARE(row[QStringLiteral("overdue")].toBool(), true);
    QCOMPARE(row[QStringLiteral("stale")].toBool(), false);
    QCOMPARE(row[QStringLiteral("auto")].toBool(), false);
    QCOMPARE(doc.object()[QStringLiteral("columns")].toArray().size(), 7);
    QCOMPARE(doc.object()[QStringLiteral("columns")].toArray()[6].toString(), QStringLiteral("伝言"));
    // The unread count, absent while the person has no message folder.
    QVERIFY(!row.contains(QStringLiteral("messages")));
    for (const int count : {0, 3}) {
        rows[0].unreadMessages = count;
        const QJsonObject counted = QJsonDocument::fromJson(BoardJson(rows, QString(), true)).object();
        QCOMPARE(counted[QStringLiteral("rows")].toArray()[0].toObject()[QStringLiteral("messages")].toInt(-1), count);
    }
    rows[0].unreadMessages = -1;
    // A status the lock or idle time wrote says so beside its place.
    rows[0].automatic = true;
    const QJsonDocument marked = QJsonDocument::fromJson(BoardJson(rows, QString(), true), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(marked.object()[QStringLiteral("rows")].toArray()[0].toObject()[QStringLiteral("auto")].toBool(), true);

    const QJsonDocument update = QJsonDocument::fromJson(UpdateJson(rows, {"6162"}, QString(), false), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(update.object()[QStringLiteral("removed")].toArray()[0].toString(), QStringLiteral("6162"));
    QCOMPARE(update.object()[QStringLiteral("ok")].toBool(), false);
    QVERIFY(!update.object().contains(QStringLiteral("notice")));
    // Why the board is not live, when it says why: the page shows it.
    const QString replaced = QStringLiteral("共有ディレクトリが別の場所に置き換えられています");
    for (const QByteArray &json : {UpdateJson(rows, {}, QString(), false, replaced),
                                   BoardJson(rows, QString(), false, replaced)}) {
        const QJsonObject said = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(said[QStringLiteral("notice")].toString(), replaced);
    }
}

// A line end inside data would split the event; JSON has none.
void TestWebText::lineSafeEvents()
{
    const QByteArray event = EventBytes("update", UpdateJson({RowWith(Hostile + QStringLiteral("\r\n\n"))}, {}, QString(), true));
    QVERIFY(event.startsWith("event: update\ndata: {"));
    QVERIFY(event.endsWith("}\n\n"));
    QCOMPARE(event.count('\n'), 3);
    QVERIFY(!event.contains('\r'));
}

void TestWebText::serveAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address"); // empty: refused
    QTest::addColumn<int>("port");
    QTest::newRow("port alone is loopback") << "8080" << "127.0.0.1" << 8080;
    QTest::newRow("any free port") << "0" << "127.0.0.1" << 0;
    QTest::newRow("all IPv4") << "0.0.0.0:80" << "0.0.0.0" << 80;
    QTest::newRow("office address") << "192.168.1.20:8080" << "192.168.1.20" << 8080;
    QTest::newRow("IPv6 loopback") << "[::1]:8080" << "::1" << 8080;
    QTest::newRow("all IPv6") << "[::]:8080" << "::" << 8080;
    QTest::newRow("port too large") << "65536" << "" << 0;
    QTest::newRow("no port") << "127.0.0.1:" << "" << 0;
    QTest::newRow("empty address") << ":8080" << "" << 0;
    QTest::newRow("signed port") << "+80" << "" << 0;
    QTest::newRow("host name") << "localhost:8080" << "" << 0;
    QTest::newRow("IPv6 without brackets") << "::1:8080" << "" << 0;
    QTest::newRow("IPv4 in brackets") << "[127.0.0.1]:80" << "" << 0;
    QTest::newRow("unclosed bracket") << "[::1:80" << "" << 0;
    QTest::newRow("words") << "web" << "" << 0;
    // The resolver's old forms would bind an address nobody wrote.
    QTest::newRow("octal part") << "010.0.0.1:80" << "" << 0;
    QTest::newRow("short form") << "127.1:80" << "" << 0;
    QTest::newRow("hexadecimal part") << "0x7f.0.0.1:80" << "" << 0;
    QTest::newRow("blank before") << " 127.0.0.1:80" << "" << 0;
}

void TestWebText::serveAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(int, port);
    const ServeAddress parsed = ParseServeAddress(text);
    if (address.isEmpty()) {
        QVERIFY2(!parsed.error.isEmpty(), qPrintable(text));
        return;
    }
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.address.HostText(), address);
    QCOMPARE(int(parsed.address.Port()), port);
}

// --serve and --no-window beside the board's other options; --no-window
// is seen before any application object exists.
void TestWebText::options()
{
    const auto parse = [](QStringList arguments) {
        return ParseBoardOptions(QStringList{QStringLiteral("PelmoriaBoard")} + arguments);
    };
    BoardOptions o = parse({});
    QVERIFY(o.serve.isEmpty());
    QVERIFY(!o.noWindow);
    o = parse({QStringLiteral("--serve"), QStringLiteral("8080"), QStringLiteral("--reception")});
    QVERIFY(o.error.isEmpty());
    QCOMPARE(o.serve, QStringLiteral("8080"));
    QVERIFY(o.reception);
    o = parse({QStringLiteral("--no-window"), QStringLiteral("--serve=0.0.0.0:80"), QStringLiteral("--share"), QStringLiteral("/s")});
    QVERIFY(o.error.isEmpty());
    QVERIFY(o.noWindow);
    QCOMPARE(o.serve, QStringLiteral("0.0.0.0:80"));
    QCOMPARE(o.share, QStringLiteral("/s"));
    QVERIFY(!parse({QStringLiteral("--serve")}).error.isEmpty());
    o = parse({QStringLiteral("--serve=0.0.0.0:80"), QStringLiteral("--allow-host"), QStringLiteral("board.example"),
               QStringLiteral("--allow-host=proxy")});
    QVERIFY(o.error.isEmpty());
    QCOMPARE(o.allowHosts, QStringList({QStringLiteral("board.example"), QStringLiteral("proxy")}));
    QCOMPARE(parse({QStringLiteral("--allow-host=")}).error, QStringLiteral("--allow-host にはホスト名を書きます: "));
    QVERIFY(!parse({QStringLiteral("--allow-host")}).error.isEmpty());
    // The page takes 伝言 only when asked to, and only where it is served.
    QVERIFY(!o.allowMessages);
    o = parse({QStringLiteral("--serve=0.0.0.0:80"), QStringLiteral("--allow-messages")});
    QVERIFY(o.error.isEmpty());
    QVERIFY(o.allowMessages);
    QCOMPARE(parse({QStringLiteral("--allow-messages")}).error, QStringLiteral("--allow-messages には --serve が要ります"));
    QCOMPARE(parse({QStringLiteral("--allow-messages=yes"), QStringLiteral("--serve=80")}).error,
             QStringLiteral("--allow-messages に値は付きません"));
    QVERIFY(BoardUsage.contains(QStringLiteral("[--allow-messages]")));
    QVERIFY(ServeOnlyUsage.contains(QStringLiteral("[--allow-messages]")));

    char program[] = "PelmoriaBoard", serve[] = "--serve", port[] = "0", noWindow[] = "--no-window", other[] = "--no-windows";
    char *with[] = {program, serve, port, noWindow, nullptr};
    char *without[] = {program, serve, port, other, nullptr};
    QVERIFY(WantsNoWindow(4, with));
    QVERIFY(!WantsNoWindow(4, without));
    QVERIFY(!WantsNoWindow(1, with));
}

void TestWebText::requests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("headers");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("route");
    const int page = int(WebRoute::Page), events = int(WebRoute::Events), json = int(WebRoute::Json),
              refused = int(WebRoute::Refused);
    QTest::newRow("page") << QByteArray("GET") << QByteArray("/") << 3 << 200 << page;
    QTest::newRow("page HEAD") << QByteArray("HEAD") << QByteArray("/") << 3 << 200 << page;
    QTest::newRow("events") << QByteArray("GET") << QByteArray("/events") << 3 << 200 << events;
    QTest::newRow("json") << QByteArray("GET") << QByteArray("/board.json") << 3 << 200 << json;
    QTest::newRow("POST") << QByteArray("POST") << QByteArray("/") << 3 << 405 << refused;
    QTest::newRow("PUT json") << QByteArray("PUT") << QByteArray("/board.json") << 3 << 405 << refused;
    QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray("/x") << 3 << 405 << refused;
    QTest::newRow("OPTIONS") << QByteArray("OPTIONS") << QByteArray("*") << 3 << 405 << refused;
    QTest::newRow("lower-case get") << QByteArray("get") << QByteArray("/") << 3 << 405 << refused;
    QTest::newRow("traversal") << QByteArray("GET") << QByteArray("/../etc/passwd") << 3 << 404 << refused;
    QTest::newRow("encoded traversal") << QByteArray("GET") << QByteArray("/%2e%2e/%2e%2e/etc/passwd") << 3 << 404 << refused;
    QTest::newRow("encoded slash") << QByteArray("GET") << QByteArray("/..%2fboard.json") << 3 << 404 << refused;
    QTest::newRow("encoded json name") << QByteArray("GET") << QByteArray("/board%2ejson") << 3 << 404 << refused;
    QTest::newRow("encoded NUL") << QByteArray("GET") << QByteArray("/%00") << 3 << 404 << refused;
    QTest::newRow("a status file") << QByteArray("GET") << QByteArray("/山田.txt") << 3 << 404 << refused;
    QTest::newRow("double slash") << QByteArray("GET") << QByteArray("//") << 3 << 404 << refused;
    QTest::newRow("trailing slash") << QByteArray("GET") << QByteArray("/events/") << 3 << 404 << refused;
    QTest::newRow("index") << QByteArray("GET") << QByteArray("/index.html") << 3 << 404 << refused;
    QTest::newRow("headers at the bound") << QByteArray("GET") << QByteArray("/") << WebMaxHeaders << 200 << page;
    QTest::newRow("too many headers") << QByteArray("GET") << QByteArray("/") << WebMaxHeaders + 1 << 431 << refused;
    // Whether a message may be written is DecideMessagePost's.
    const int message = int(WebRoute::Message);
    QTest::newRow("message") << QByteArray("POST") << QByteArray("/message") << 3 << 200 << message;
    QTest::newRow("message GET") << QByteArray("GET") << QByteArray("/message") << 3 << 200 << message;
    QTest::newRow("message, encoded") << QByteArray("GET") << QByteArray("/messag%65") << 3 << 404 << refused;
    QTest::newRow("message, trailing slash") << QByteArray("POST") << QByteArray("/message/") << 3 << 405 << refused;
}

void TestWebText::requests()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(int, headers);
    QFETCH(int, status);
    QFETCH(int, route);
    const WebDecision d = DecideRequest(method, path, headers);
    QCOMPARE(d.status, status);
    QCOMPARE(int(d.route), route);
}

// The machine "reception-pc" (full name reception-pc.office.example) and a
// reverse proxy's name given with --allow-host, as the server keeps them.
void TestWebText::hosts_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("local"); // the address the request reached
    QTest::addColumn<bool>("allowed");
    const QByteArray lo = "127.0.0.1", office = "192.168.1.20", v6 = "fd00::20";
    QTest::newRow("loopback address") << QByteArray("127.0.0.1:8080") << lo << true;
    QTest::newRow("no port") << QByteArray("127.0.0.1") << lo << true;
    QTest::newRow("localhost") << QByteArray("LocalHost:8080") << lo << true;
    QTest::newRow("localhost with its dot") << QByteArray("localhost.:8080") << lo << true;
    QTest::newRow("IPv6 loopback") << QByteArray("[::1]:8080") << QByteArray("::1") << true;
    QTest::newRow("IPv6 loopback on IPv4") << QByteArray("[::1]:8080") << lo << false;
    QTest::newRow("another loopback address") << QByteArray("127.0.0.2") << lo << false;
    QTest::newRow("none sent") << QByteArray() << lo << true;
    QTest::newRow("rebound name") << QByteArray("evil.example:8080") << lo << false;
    QTest::newRow("name ending like it") << QByteArray("127.0.0.1.evil.example") << lo << false;
    QTest::newRow("localhost suffix") << QByteArray("localhost.evil.example:8080") << lo << false;
    QTest::newRow("bracket junk") << QByteArray("[::1]x") << QByteArray("::1") << false;
    QTest::newRow("unclosed bracket") << QByteArray("[::1:80") << QByteArray("::1") << false;
    QTest::newRow("port not a number") << QByteArray("127.0.0.1:80x") << lo << false;
    QTest::newRow("empty name") << QByteArray(":8080") << lo << false;
    QTest::newRow("machine name") << QByteArray("Reception-PC:8080") << office << true;
    QTest::newRow("machine name on loopback") << QByteArray("reception-pc") << lo << true;
    QTest::newRow("full name") << QByteArray("reception-pc.office.example.:8080") << office << true;
    QTest::newRow("allowed name") << QByteArray("board.example") << office << true;
    QTest::newRow("office address") << QByteArray("192.168.1.20:8080") << office << true;
    QTest::newRow("another office address") << QByteArray("192.168.1.21:8080") << office << false;
    QTest::newRow("rebound name, office address") << QByteArray("evil.example") << office << false;
    QTest::newRow("localhost, office address") << QByteArray("localhost") << office << false;
    QTest::newRow("IPv6 office address") << QByteArray("[FD00::20]:8080") << v6 << true;
    QTest::newRow("IPv6 unbracketed") << QByteArray("fd00::20") << v6 << false;
    QTest::newRow("IPv4 in brackets") << QByteArray("[192.168.1.20]") << office << false;
}

void TestWebText::hosts()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, local);
    QFETCH(bool, allowed);
    const QList<QByteArray> names{"reception-pc", "reception-pc.office.example", HostKey("Board.Example.")};
    QCOMPARE(HostAllowed(host, local, names), allowed);
}

void TestWebText::templateOnePass()
{
    const QHash<QByteArray, QByteArray> values{{"A", "@B@"}, {"B", "b"}};
    QCOMPARE(ExpandTemplate("x@A@y@B@", values), QByteArray("x@B@yb"));
    QCOMPARE(ExpandTemplate("@media{} @B@", values), QByteArray("@media{} b"));
    QCOMPARE(ExpandTemplate("a@b", values), QByteArray("a@b"));
    QCOMPARE(ExpandTemplate("@C@ @B@ @", values), QByteArray("@C@ b @"));
}

// Every answer of a snapshot's rows sent meanwhile sends the rows' bytes
// the others hold, not a copy: a client that does not read costs the bytes
// around them alone. Once no answer holds them, they are not kept.
void TestWebText::piecesShareTheRows()
{
    const WebSnapshot snapshot({RowWith(QStringLiteral("会議室")), RowWith(Hostile)}, QStringLiteral("2026/12/20 10:00"), true);
    const WebPieces json = snapshot.JsonPieces();
    QCOMPARE(json.rows.get(), snapshot.RowSet()->Json().get());
    QCOMPARE(json.Joined(), snapshot.Json());
    QCOMPARE(snapshot.JsonPieces().rows.get(), json.rows.get());
    // The served pieces say what the whole JSON says of a replaced share.
    const WebSnapshot replaced(snapshot.RowSet(), QString(), false, ShareReplacedText);
    const WebPieces notice = replaced.JsonPieces();
    QCOMPARE(notice.rows.get(), json.rows.get());
    QCOMPARE(notice.Joined(), replaced.Json());
    QVERIFY(replaced.Json().contains(ShareReplacedText.toUtf8()));
    const WebPieces page = BoardPagePieces(snapshot, "n1");
    QCOMPARE(page.rows.get(), snapshot.RowSet()->Html().get());
    QCOMPARE(BoardPagePieces(snapshot, "n2").rows.get(), page.rows.get());
    QVERIFY(page.Head().contains("<style nonce=\"n1\">"));
    QVERIFY(page.Tail().contains("<script nonce=\"n1\">"));
    QVERIFY(page.Head().endsWith("<tbody id=\"rows\">\n"));

    std::weak_ptr<const QByteArray> sent;
    {
        const WebSnapshot alone({RowWith(QStringLiteral("食堂"))}, QString(), true);
        const WebPieces answer = BoardPagePieces(alone, "n3");
        sent = answer.rows;
        QCOMPARE(alone.RowSet()->Html().get(), answer.rows.get());
    }
    QVERIFY(sent.expired());
}

void TestWebText::page()
{
    WebRow hostile = RowWith(Hostile + QStringLiteral("@ROWS@ @NONCE@"));
    hostile.stale = true;
    WebRow away;
    away.id = "31";
    away.name = QStringLiteral("山田");
    away.state = StatusState::Away;
    away.stateText = QStringLiteral("外出");
    away.back = QStringLiteral("10:00");
    away.overdue = true;
    away.destination = QStringLiteral("離席中（自動）");
    away.automatic = true;
    const WebSnapshot snapshot({hostile, away}, QStringLiteral("2026/12/20 10:00:00"), true);
    const QByteArray nonce = NewNonce();
    QCOMPARE(nonce.size(), 24);
    QVERIFY(nonce != NewNonce());
    const QByteArray page = BuildBoardPage(snapshot, nonce);

    // The only style and script are the page's own, and they carry the nonce.
    QCOMPARE(page.count("<script"), 1);
    QCOMPARE(page.count("<style"), 1);
    QVERIFY(page.contains("<script nonce=\"" + nonce + "\">"));
    QVERIFY(page.contains("<style nonce=\"" + nonce + "\">"));
    const QByteArray policy = PagePolicy(nonce);
    QVERIFY(policy.startsWith("default-src 'none'"));
    QVERIFY(policy.contains("script-src 'nonce-" + nonce + "'"));
    QVERIFY(!policy.contains("unsafe"));
    // Nothing from elsewhere.
    QVERIFY(!page.contains("src="));
    QVERIFY(!page.contains("href="));
    QVERIFY(!page.contains("http:"));
    QVERIFY(!page.contains("https:"));
    QVERIFY(!page.contains("@import"));
    QVERIFY(!page.contains(" style="));
    QVERIFY(page.contains("<meta charset=\"utf-8\">"));
    QVERIFY(page.contains("<html lang=\"ja\">"));
    // Every placeholder filled, none filled from a row.
    QVERIFY(!page.contains("nonce=\"@NONCE@\""));
    QVERIFY(!page.contains("@STATECSS@"));
    QVERIFY(page.contains("@ROWS@ @NONCE@"));

    const QByteArray rows = BoardRowsHtml(snapshot.Rows());
    QVERIFY(page.contains(rows));
    QCOMPARE(rows.count("<tr"), 2);
    QCOMPARE(rows.count("<td"), 14);
    QCOMPARE(rows.count("</td>"), 14);
    QVERIFY(!rows.contains("<script"));
    QVERIFY(rows.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    QVERIFY(rows.contains("class=\"stale\""));
    QVERIFY(rows.contains("class=\"state s-unknown\""));
    QVERIFY(rows.contains("<td class=\"back overdue\">10:00（超過）</td>"));
    // The mark is the page's: its script adds it to rows that come later.
    QVERIFY(page.contains("const OVERDUE_MARK = \"（超過）\";"));
    QVERIFY(rows.contains("<td class=\"state s-away\">外出</td>"));
    // The place as written, its tip saying who wrote it; rows that come
    // later get the same from the script.
    QVERIFY(rows.contains("<td class=\"dest auto\" title=\"画面ロックか無操作で自動的に書かれた離席です\">離席中（自動）</td>"));
    QVERIFY(page.contains("const AUTO_TIP = \"画面ロックか無操作で自動的に書かれた離席です\";"));
    QCOMPARE(rows.count("class=\"dest auto\""), 1);
    // The state colours are the window's.
    QVERIFY(page.contains(".s-away{background:#ffe699;color:#3d2e00}"));

    // The 伝言 column: a count, said whole to a screen reader; nothing for
    // a person without a message folder.
    QVERIFY(page.contains("<th class=\"msgs\">伝言</th>"));
    QCOMPARE(rows.count("<td class=\"msgs\"></td>"), 2);
    away.unreadMessages = 2;
    hostile.unreadMessages = 0;
    const QByteArray counted = BoardRowsHtml({hostile, away});
    QVERIFY(counted.contains("<td class=\"msgs unread\" aria-label=\"未読の伝言 2 件\">2</td>"));
    QVERIFY(counted.contains("<td class=\"msgs\" aria-label=\"未読の伝言 0 件\">0</td>"));
    QVERIFY(page.contains("const UNREAD_LABEL = \"未読の伝言 %1 件\";"));
    for (const int n : {0, 1, 500})
        QCOMPARE(UnreadMessagesForm.arg(n), UnreadMessagesSpoken(n));
    // Read-only unless the board takes messages: no form, no token.
    QVERIFY(page.contains("const MESSAGES = null;"));
    QVERIFY(!page.contains("<form"));
    const QByteArray taking = BuildBoardPage(snapshot, nonce, "tok_en-1");
    QVERIFY(taking.contains("const MESSAGES = {\"token\":\"tok_en-1\",\"limit\":400,\"subjects\":[\"電話がありました\","
                            "\"折り返しお電話ください\",\"また電話します\",\"来訪されました\",\"伝言があります\"]};"));
    QVERIFY(!taking.contains("<form")); // the script makes it
    QCOMPARE(taking.count("<script"), 1);
}

void TestWebText::hubStreams()
{
    WebHub::Limits limits;
    limits.maxStreams = 2;
    WebHub hub(limits);
    std::vector<void *> woken;
    hub.SetWake([&woken](void *cookie) { woken.push_back(cookie); });
    hub.Publish(std::make_shared<WebSnapshot>(std::vector<WebRow>{RowWith(QStringLiteral("a"))}, QStringLiteral("p"), true), {});

    int one = 1, two = 2, three = 3;
    WebHub::Stream *a = hub.Open(&one);
    WebHub::Stream *b = hub.Open(&two);
    QVERIFY(a && b);
    QVERIFY(!hub.Open(&three));

    // First the snapshot, in pieces as small as the server asks.
    QByteArray got;
    char buf[7];
    void *parked = nullptr;
    const auto park = [&parked](void *cookie) { parked = cookie; };
    for (long n; (n = hub.Read(a, buf, sizeof buf, park)) > 0;)
        got.append(buf, n);
    QVERIFY(got.startsWith(StreamRetry));
    QVERIFY(got.contains("event: snapshot\ndata: {"));
    QVERIFY(got.endsWith("]}\n\n"));
    QCOMPARE(parked, static_cast<void *>(&one));

    // An event wakes the parked stream only, then reads whole.
    hub.PublishEvent(QByteArrayLiteral("event: update\ndata: {}\n\n"));
    QCOMPARE(woken, std::vector<void *>{&one});
    got.clear();
    parked = nullptr;
    for (long n; (n = hub.Read(a, buf, sizeof buf, park)) > 0;)
        got.append(buf, n);
    QCOMPARE(got, QByteArray("event: update\ndata: {}\n\n"));

    hub.Close(b);
    QCOMPARE(hub.OpenStreams(), 1);
    QVERIFY((b = hub.Open(&three)));

    // Shut down: every stream ends, no stream opens.
    woken.clear();
    hub.Shutdown();
    QCOMPARE(woken, std::vector<void *>{&one});
    QCOMPARE(hub.Read(a, buf, sizeof buf, park), -1L);
    QVERIFY(!hub.Open(&two));
    hub.Close(a);
    hub.Close(b);
}

// A client that stopped reading is not kept up with for ever: once the
// events it has not read are gone from the log, its stream ends.
void TestWebText::hubSlowStreamEnds()
{
    WebHub::Limits limits;
    limits.maxEvents = 4;
    WebHub hub(limits);
    int slow = 0, quick = 0;
    WebHub::Stream *s = hub.Open(&slow);
    WebHub::Stream *q = hub.Open(&quick);
    char buf[64 * 1024];
    const auto park = [](void *) {};
    while (hub.Read(q, buf, sizeof buf, park) > 0) {
    }
    QVERIFY(hub.Read(s, buf, 1, park) > 0); // started, then stops reading
    for (int i = 0; i < 10; ++i) {
        hub.PublishEvent(QByteArray("event: update\ndata: ") + QByteArray::number(i) + "\n\n");
        QVERIFY(hub.Read(q, buf, sizeof buf, park) > 0); // keeps up
    }
    while (hub.Read(s, buf, sizeof buf, park) > 0) {
    }
    QCOMPARE(hub.Read(s, buf, sizeof buf, park), -1L);
    QCOMPARE(hub.Read(q, buf, sizeof buf, park), 0L);
    hub.Close(s);
    hub.Close(q);

    // The log is bounded by bytes too.
    limits.maxEvents = 1000;
    limits.maxLogBytes = 1000;
    WebHub small(limits);
    WebHub::Stream *t = small.Open(&slow);
    while (small.Read(t, buf, sizeof buf, park) > 0) {
    }
    for (int i = 0; i < 20; ++i)
        small.PublishEvent(QByteArray(100, 'x'));
    QCOMPARE(small.Read(t, buf, sizeof buf, park), -1L);
    small.Close(t);
}

// The headers' rules for POST /message, in their order: each refusal
// before any body is read.
void TestWebText::messagePost_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("token");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    const QByteArray form = "application/x-www-form-urlencoded", here = "http://127.0.0.1:8080";
    const int good = int(TokenCheck::Good), missing = int(TokenCheck::Missing), bad = int(TokenCheck::Bad),
              stale = int(TokenCheck::Stale);
    QTest::newRow("good") << true << QByteArray("POST") << here << form << 300LL << good << 0 << QString();
    QTest::newRow("good, chunked") << true << QByteArray("POST") << here << form << -1LL << good << 0 << QString();
    QTest::newRow("good, charset") << true << QByteArray("POST") << here << form + "; Charset=UTF-8" << 300LL << good << 0
                                   << QString();
    QTest::newRow("at the bound") << true << QByteArray("POST") << here << form << MessageBodyLimit << good << 0 << QString();
    QTest::newRow("option off") << false << QByteArray("POST") << here << form << 300LL << good << 405 << MessageTexts::Off;
    QTest::newRow("GET") << true << QByteArray("GET") << here << form << 0LL << good << 405 << MessageTexts::Post;
    QTest::newRow("no Origin") << true << QByteArray("POST") << QByteArray() << form << 300LL << good << 403
                               << MessageTexts::Origin;
    QTest::newRow("another Origin") << true << QByteArray("POST") << QByteArray("http://evil.example") << form << 300LL
                                    << good << 403 << MessageTexts::Origin;
    QTest::newRow("null Origin") << true << QByteArray("POST") << QByteArray("null") << form << 300LL << good << 403
                                 << MessageTexts::Origin;
    QTest::newRow("too large") << true << QByteArray("POST") << here << form << MessageBodyLimit + 1 << good << 413
                               << MessageTexts::TooLarge;
    QTest::newRow("JSON") << true << QByteArray("POST") << here << QByteArray("application/json") << 300LL << good << 415
                          << MessageTexts::Form;
    QTest::newRow("multipart") << true << QByteArray("POST") << here << QByteArray("multipart/form-data; boundary=x")
                               << 300LL << good << 415 << MessageTexts::Form;
    QTest::newRow("another charset") << true << QByteArray("POST") << here << form + ";charset=shift_jis" << 300LL << good
                                     << 415 << MessageTexts::Form;
    QTest::newRow("no type") << true << QByteArray("POST") << here << QByteArray() << 300LL << good << 415
                             << MessageTexts::Form;
    QTest::newRow("no token") << true << QByteArray("POST") << here << form << 300LL << missing << 403 << MessageTexts::Token;
    QTest::newRow("foreign token") << true << QByteArray("POST") << here << form << 300LL << bad << 403 << MessageTexts::Token;
    QTest::newRow("stale token") << true << QByteArray("POST") << here << form << 300LL << stale << 403 << MessageTexts::Token;
    // The first rule broken decides.
    QTest::newRow("off, no Origin") << false << QByteArray("POST") << QByteArray() << form << 300LL << missing << 405
                                    << MessageTexts::Off;
    QTest::newRow("no Origin, too large") << true << QByteArray("POST") << QByteArray() << form << 99999LL << missing << 403
                                          << MessageTexts::Origin;
}

void TestWebText::messagePost()
{
    QFETCH(bool, allowed);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, origin);
    QFETCH(QByteArray, type);
    QFETCH(qint64, length);
    QFETCH(int, token);
    QFETCH(int, status);
    QFETCH(QString, text);
    MessagePost post;
    post.allowed = allowed;
    post.method = method;
    post.host = "127.0.0.1:8080";
    post.origin = origin;
    post.contentType = type;
    post.contentLength = length;
    post.token = TokenCheck(token);
    const MessageVerdict verdict = DecideMessagePost(post);
    QCOMPARE(verdict.status, status);
    QCOMPARE(verdict.text, text);
}

void TestWebText::sameOrigin_data()
{
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("same");
    QTest::newRow("same") << QByteArray("http://127.0.0.1:8080") << QByteArray("127.0.0.1:8080") << true;
    QTest::newRow("letter case") << QByteArray("HTTP://Board.Example") << QByteArray("board.example") << true;
    QTest::newRow("TLS at the proxy") << QByteArray("https://board.example") << QByteArray("board.example") << true;
    QTest::newRow("default port") << QByteArray("http://board.example") << QByteArray("board.example:80") << true;
    QTest::newRow("TLS default port") << QByteArray("https://board.example") << QByteArray("board.example:443") << true;
    QTest::newRow("IPv6") << QByteArray("http://[::1]:8080") << QByteArray("[::1]:8080") << true;
    QTest::newRow("another port") << QByteArray("http://127.0.0.1:8081") << QByteArray("127.0.0.1:8080") << false;
    QTest::newRow("port left out") << QByteArray("http://127.0.0.1") << QByteArray("127.0.0.1:8080") << false;
    QTest::newRow("another name") << QByteArray("http://evil.example") << QByteArray("board.example") << false;
    QTest::newRow("a name ending like it") << QByteArray("http://board.example.evil") << QByteArray("board.example") << false;
    QTest::newRow("null") << QByteArray("null") << QByteArray("board.example") << false;
    QTest::newRow("none") << QByteArray() << QByteArray("board.example") << false;
    QTest::newRow("no Host") << QByteArray("http://board.example") << QByteArray() << false;
    QTest::newRow("another scheme") << QByteArray("file://board.example") << QByteArray("board.example") << false;
    QTest::newRow("with a path") << QByteArray("http://board.example/") << QByteArray("board.example") << false;
    QTest::newRow("with a user") << QByteArray("http://evil@board.example") << QByteArray("board.example") << false;
}

void TestWebText::sameOrigin()
{
    QFETCH(QByteArray, origin);
    QFETCH(QByteArray, host);
    QFETCH(bool, same);
    QCOMPARE(SameOrigin(origin, host), same);
}

void TestWebText::messageToken()
{
    const WebMessageToken server(QByteArray(32, 'k'));
    const QByteArray token = server.Issue(1000);
    QCOMPARE(token.size(), 54); // the time and its MAC, base64url
    QCOMPARE(server.Check(token, 1000), TokenCheck::Good);
    QCOMPARE(server.Check(token, 1000 + WebMessageToken::LifetimeSeconds), TokenCheck::Good);
    QCOMPARE(server.Check(token, 1001 + WebMessageToken::LifetimeSeconds), TokenCheck::Stale);
    QCOMPARE(server.Check(token, 999), TokenCheck::Bad); // issued later than now
    QCOMPARE(server.Check({}, 1000), TokenCheck::Missing);
    // Another run of the server, a token changed, one of its own making.
    QCOMPARE(WebMessageToken(QByteArray(32, 'j')).Check(token, 1000), TokenCheck::Bad);
    QCOMPARE(WebMessageToken().Check(token, 1000), TokenCheck::Bad);
    QVERIFY(WebMessageToken().Issue(1000) != WebMessageToken().Issue(1000));
    QByteArray changed = token;
    changed[3] = changed[3] == 'A' ? 'B' : 'A';
    QCOMPARE(server.Check(changed, 1000), TokenCheck::Bad);
    for (const QByteArray &junk : {QByteArray("x"), token + "A", token + "=", QByteArray(200, 'A'), token.left(53) + "*"})
        QCOMPARE(server.Check(junk, 1000), TokenCheck::Bad);
    QCOMPARE(server.Issue(1000), token); // a MAC, no state
}

void TestWebText::messageFields_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("subjects");
    QTest::addColumn<QString>("text");
    const QByteArray to = "to=" + QByteArray("山田.txt").toHex();
    QTest::newRow("all") << to + "&from=%E4%BD%90%E8%97%A4+%E5%95%86%E4%BA%8B&subject=%E3%81%BE%E3%81%9F%E9%9B%BB%E8%A9%B1"
                                 "%E3%81%97%E3%81%BE%E3%81%99&subject=%E9%9B%BB%E8%A9%B1%E3%81%8C%E3%81%82%E3%82%8A%E3%81%BE"
                                 "%E3%81%97%E3%81%9F&phone=03-1234&text=a%0D%0Ab%26c%3D&taker=%E5%8F%97%E4%BB%98"
                         << true << QStringLiteral("佐藤 商事")
                         << QStringList{QStringLiteral("電話がありました"), QStringLiteral("また電話します")}
                         << QStringLiteral("a\r\nb&c=");
    QTest::newRow("to alone") << to << true << QString() << QStringList() << QString();
    QTest::newRow("empty values") << to + "&from=&phone=&text=&taker=" << true << QString() << QStringList() << QString();
    QTest::newRow("a BOM kept") << to + "&from=%EF%BB%BFx" << true << QStringLiteral("﻿x") << QStringList() << QString();
    QTest::newRow("empty") << QByteArray() << false << QString() << QStringList() << QString();
    QTest::newRow("no to") << QByteArray("from=x") << false << QString() << QStringList() << QString();
    QTest::newRow("to not hex") << QByteArray("to=zz") << false << QString() << QStringList() << QString();
    QTest::newRow("to in upper case") << QByteArray("to=E5") << false << QString() << QStringList() << QString();
    QTest::newRow("to twice") << to + "&" + to << false << QString() << QStringList() << QString();
    QTest::newRow("text twice") << to + "&text=a&text=b" << false << QString() << QStringList() << QString();
    QTest::newRow("unknown field") << to + "&cc=x" << false << QString() << QStringList() << QString();
    QTest::newRow("no equals") << to + "&from" << false << QString() << QStringList() << QString();
    QTest::newRow("empty pair") << to + "&&from=x" << false << QString() << QStringList() << QString();
    QTest::newRow("short escape") << to + "&from=%4" << false << QString() << QStringList() << QString();
    QTest::newRow("bad escape") << to + "&from=%zz" << false << QString() << QStringList() << QString();
    QTest::newRow("not UTF-8") << to + "&from=%82%A0" << false << QString() << QStringList() << QString();
    QTest::newRow("overlong UTF-8") << to + "&from=%C0%AE" << false << QString() << QStringList() << QString();
    QTest::newRow("lone surrogate") << to + "&from=%ED%A0%80" << false << QString() << QStringList() << QString();
    QTest::newRow("unknown subject") << to + "&subject=x" << false << QString() << QStringList() << QString();
    QTest::newRow("subject twice") << to + "&subject=%E4%BC%9D%E8%A8%80%E3%81%8C%E3%81%82%E3%82%8A%E3%81%BE%E3%81%99"
                                           "&subject=%E4%BC%9D%E8%A8%80%E3%81%8C%E3%81%82%E3%82%8A%E3%81%BE%E3%81%99"
                                   << false << QString() << QStringList() << QString();
}

void TestWebText::messageFields()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, valid);
    QFETCH(QString, from);
    QFETCH(QStringList, subjects);
    QFETCH(QString, text);
    const std::optional<MessageFields> fields = ParseMessageFields(body);
    QCOMPARE(fields.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(fields->to, QByteArray("山田.txt").toHex());
    QCOMPARE(fields->from, from);
    QCOMPARE(fields->subjects, subjects);
    QCOMPARE(fields->text, text);
}

// 30 in any minute for the whole server, told how long to wait.
void TestWebText::messageRate()
{
    MessageRate rate(30);
    for (int i = 0; i < 30; ++i)
        QCOMPARE(rate.Take(1000 + i * 1000), 0);
    QCOMPARE(rate.Take(30500), 31); // the first leaves at 61 s
    QCOMPARE(rate.Take(60999), 1);
    QCOMPARE(rate.Take(61000), 0);
    QCOMPARE(rate.Take(61000), 1);
}

QTEST_GUILESS_MAIN(TestWebText)
#include "tst_webtext.moc"
