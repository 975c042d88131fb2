/*
 * Checks that a host text, an address family and a port turn into the exact bytes of a socket
 * address, or are refused. Each row of the table runs through one test, which parses the host,
 * compares the readable text and then the raw memory after the family field. An empty expected
 * text marks a row that must be refused, and "*" one whose text is not compared. A second test
 * covers addresses made without a table: the ready loopback, a port changed afterwards and the
 * default-constructed value.
 */
#include "os/socketaddress.h"

#include <QTest>

// The web server binds the bytes this builds: the same on Linux and
// Windows, whose sockaddr_in and sockaddr_in6 share their layout after the
// family field (port, then the address; for IPv6 the flow label before it
// and the scope after it).
class TestSocketAddress : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void loopbackAndPort();
};

using Family = SocketAddress::Family;
// The enum travels through the test table as a column value, which needs a metatype for it.
Q_DECLARE_METATYPE(SocketAddress::Family)

void TestSocketAddress::parse_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<Family>("family");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("text");   // empty: refused
    QTest::addColumn<bool>("loopback");
    QTest::addColumn<QByteArray>("bytes"); // hex, after the family field
    // Sixteen hex digits are the eight zero bytes that fill sockaddr_in: 2 for the family, 2 for
    // the port, 4 for the address and these 8 make 16.
    const QByteArray none(16, '0');
    // The port is expected high byte first: 8080 is 0x1f90, so the bytes are 1f 90 on every
    // machine.
    QTest::newRow("IPv4 loopback") << "127.0.0.1" << Family::IPv4 << 8080 << "127.0.0.1" << true
                                   << QByteArray("1f90" "7f000001") + none;
    QTest::newRow("IPv4 office") << "192.168.1.20" << Family::IPv4 << 80 << "192.168.1.20" << false
                                 << QByteArray("0050" "c0a80114") + none;
    // A part may be a lone 0 or contain zeros, as 100 (0x64) does; only a leading zero is refused,
    // as the rows further down show.
    QTest::newRow("IPv4 zero parts") << "10.0.0.100" << Family::IPv4 << 80 << "10.0.0.100" << false
                                     << QByteArray("0050" "0a000064") + none;
    QTest::newRow("IPv4 any") << "0.0.0.0" << Family::IPv4 << 0 << "0.0.0.0" << false
                              << QByteArray("0000" "00000000") + none;
    // Any address that begins with 127 counts as loopback, not just 127.0.0.1. The port is the
    // largest that 16 bits hold.
    QTest::newRow("IPv4 loopback net") << "127.4.5.6" << Family::IPv4 << 65535 << "127.4.5.6" << true
                                       << QByteArray("ffff" "7f040506") + none;
    QTest::newRow("IPv6 loopback") << "::1" << Family::IPv6 << 8080 << "::1" << true
                                   << QByteArray("1f90" "00000000" "00000000000000000000000000000001" "00000000");
    QTest::newRow("IPv6 any") << "::" << Family::IPv6 << 443 << "::" << false
                              << QByteArray("01bb" "00000000" "00000000000000000000000000000000" "00000000");
    // The text is built from the address and not kept from the input, so the long form comes back
    // as "::1".
    QTest::newRow("IPv6 long form") << "0:0:0:0:0:0:0:1" << Family::IPv6 << 1 << "::1" << true
                                    << QByteArray("0001" "00000000" "00000000000000000000000000000001" "00000000");
    QTest::newRow("IPv6 capitals") << "FE80::A" << Family::IPv6 << 1 << "fe80::a" << false
                                   << QByteArray("0001" "00000000" "fe80000000000000000000000000000a" "00000000");
    QTest::newRow("IPv4 loopback mapped") << "::ffff:127.0.0.2" << Family::IPv6 << 2 << "::ffff:127.0.0.2" << true
                                          << QByteArray("0002" "00000000" "00000000000000000000ffff7f000002" "00000000");
    QTest::newRow("IPv4 mapped") << "::ffff:10.0.0.1" << Family::IPv6 << 2 << "::ffff:10.0.0.1" << false
                                 << QByteArray("0002" "00000000" "00000000000000000000ffff0a000001" "00000000");
    // A zone is the scope the socket binds in (its text is the system's
    // name of the interface, so it is not compared).
    QTest::newRow("IPv6 zone") << "fe80::1%1" << Family::IPv6 << 80 << "*" << false
                               << QByteArray("0050" "00000000" "fe800000000000000000000000000001" "01000000");
    // Only fills the column: parse() returns before it looks at the bytes of a refused row.
    const QByteArray refused;
    // Four plain decimal parts from 0 to 255 are wanted and nothing around them. Short forms, hex
    // and leading zeros are refused because some parsers read them as another address: 010 can be
    // taken as octal 8.
    for (const char *text : {"127.1", "010.0.0.1", "1.2.3.04", "1.00.2.3", "0x7f.0.0.1", "1.2.3", "256.1.1.1", " 1.2.3.4",
                             "1.2.3.4 ", "1.2.3.4.5", "localhost", "::1", "", "-1.2.3.4", "1.2.3.4:80"})
        QTest::newRow(qPrintable(QStringLiteral("IPv4 \"%1\"").arg(QLatin1String(text))))
            << QString::fromLatin1(text) << Family::IPv4 << 80 << QString() << false << refused;
    // Brackets and blanks do not belong to the host, a zone needs both an address before the "%"
    // and a name after it, and plain IPv4 text is no IPv6 address.
    for (const char *text : {"1.2.3.4", "1::2::3", "[::1]", "::1 ", " ::1", "::1%", "%1", "localhost", "", "12345::",
                             "::g", ":::"})
        QTest::newRow(qPrintable(QStringLiteral("IPv6 \"%1\"").arg(QLatin1String(text))))
            << QString::fromLatin1(text) << Family::IPv6 << 80 << QString() << false << refused;
    // The text alone is a good IPv4 address; without a family it is still refused.
    QTest::newRow("no family") << "127.0.0.1" << Family::None << 80 << QString() << false << refused;
}

void TestSocketAddress::parse()
{
    QFETCH(QString, host);
    QFETCH(Family, family);
    QFETCH(int, port);
    QFETCH(QString, text);
    QFETCH(bool, loopback);
    QFETCH(QByteArray, bytes);
    const std::optional<SocketAddress> address = SocketAddress::Parse(host, family, quint16(port));
    if (text.isEmpty()) {
        // The condition in the message keeps an empty optional from being dereferenced when the
        // refusal went as expected.
        QVERIFY2(!address, qPrintable(address ? address->HostText() : QString()));
        return;
    }
    // A failed check leaves the function here, so the lines below may dereference the result.
    QVERIFY(address);
    QCOMPARE(address->AddressFamily(), family);
    QCOMPARE(int(address->Port()), port);
    QCOMPARE(address->IsLoopback(), loopback);
    if (text != QLatin1String("*")) {
        QCOMPARE(address->HostText(), text);
        QCOMPARE(address->Text(), family == Family::IPv6 ? QStringLiteral("[%1]:%2").arg(text).arg(port)
                                                         : QStringLiteral("%1:%2").arg(text).arg(port));
    }
    // For IPv6 this is 2 for the family, 2 for the port, 4 for the flow label, 16 for the address
    // and 4 for the scope, 28 in all.
    QCOMPARE(address->Length(), std::size_t(family == Family::IPv6 ? 28 : 16));
    const QByteArray all(static_cast<const char *>(address->Data()), qsizetype(address->Length()));
    // The first two bytes are left out because the number for the IPv6 family differs between
    // Linux and Windows.
    QCOMPARE(all.mid(2).toHex(), bytes);
}

void TestSocketAddress::loopbackAndPort()
{
    SocketAddress a = SocketAddress::LoopbackIPv4(0);
    QCOMPARE(a.AddressFamily(), Family::IPv4);
    QVERIFY(a.IsLoopback());
    QCOMPARE(a.Text(), QStringLiteral("127.0.0.1:0"));
    // Changing the port must leave the address alone; the text and the bytes below check both.
    // 54321 is 0xd431.
    a.SetPortNumber(54321);
    QCOMPARE(a.Text(), QStringLiteral("127.0.0.1:54321"));
    const QByteArray all(static_cast<const char *>(a.Data()), qsizetype(a.Length()));
    QCOMPARE(all.mid(2).toHex(), QByteArray("d431" "7f000001" "0000000000000000"));
    SocketAddress v6 = *SocketAddress::Parse(QStringLiteral("::1"), Family::IPv6, 1);
    v6.SetPortNumber(8080);
    QCOMPARE(v6.Text(), QStringLiteral("[::1]:8080"));

    // A default-constructed address has no family, and the questions asked of it below must still
    // give plain answers: not loopback, port 0, no host text.
    const SocketAddress none;
    QCOMPARE(none.AddressFamily(), Family::None);
    QVERIFY(!none.IsLoopback());
    QCOMPARE(none.Port(), quint16(0));
    QVERIFY(none.HostText().isEmpty());
}

QTEST_GUILESS_MAIN(TestSocketAddress)
#include "tst_socketaddress.moc"
