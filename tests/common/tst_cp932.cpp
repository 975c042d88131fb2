/*
 * Checks the conversion between QString and code page 932 bytes in both directions, against byte
 * sequences written out by hand. Qt Test runs each test slot once per row of the slot that has the
 * same name plus "_data", so the column names and types there must match the QFETCH lines.
 * Encoding and decoding have separate tables because the mapping is not one to one: several
 * characters can share the same bytes, and bytes that don't decode have no text to start from. The
 * round trip therefore uses only text that comes back unchanged.
 */
#include "os/cp932.h"

#include <QTest>

// The bytes a Windows PC writes for the same text; files travel between the
// two through the shared directory.
class TstCp932 : public QObject {
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void roundTrip_data();
    void roundTrip();
};

void TstCp932::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii with line end") << QStringLiteral("Ab1,\"#\r\n") << QByteArray("Ab1,\"#\r\n");
    // Both this character and U+FF5E in the next row must give 81 60. Decoding has to pick one of
    // them and gives U+FF5E, so a wave dash does not survive a round trip.
    QTest::newRow("wave dash U+301C") << QStringLiteral("\u301C") << QByteArray::fromHex("8160");
    QTest::newRow("fullwidth tilde U+FF5E") << QStringLiteral("\uFF5E") << QByteArray::fromHex("8160");
    QTest::newRow("double vertical line U+2016") << QStringLiteral("\u2016") << QByteArray::fromHex("8161");
    QTest::newRow("parallel U+2225") << QStringLiteral("\u2225") << QByteArray::fromHex("8161");
    QTest::newRow("minus sign U+2212") << QStringLiteral("\u2212") << QByteArray::fromHex("817C");
    QTest::newRow("fullwidth hyphen-minus U+FF0D") << QStringLiteral("\uFF0D") << QByteArray::fromHex("817C");
    QTest::newRow("cent") << QStringLiteral("\u00A2") << QByteArray::fromHex("8191");
    QTest::newRow("pound") << QStringLiteral("\u00A3") << QByteArray::fromHex("8192");
    QTest::newRow("not sign") << QStringLiteral("\u00AC") << QByteArray::fromHex("81CA");
    // One way only: the byte 5C decodes to a backslash, and likewise the 7E of the overline row
    // below decodes to a tilde.
    QTest::newRow("yen sign") << QStringLiteral("\u00A5") << QByteArray::fromHex("5C");
    QTest::newRow("em dash U+2014") << QStringLiteral("\u2014") << QByteArray::fromHex("815C");
    QTest::newRow("horizontal bar U+2015") << QStringLiteral("\u2015") << QByteArray::fromHex("815C");
    QTest::newRow("overline U+203E") << QStringLiteral("\u203E") << QByteArray::fromHex("7E");
    QTest::newRow("wave dash between kanji") << QStringLiteral("会議室\u301C二階")
                                             << QByteArray::fromHex("89EF8B638EBA816093F18A4B");
    QTest::newRow("circled one (NEC row 13)") << QStringLiteral("①") << QByteArray::fromHex("8740");
    QTest::newRow("髙 (IBM extension)") << QStringLiteral("髙") << QByteArray::fromHex("FBFC");
    QTest::newRow("私") << QStringLiteral("私") << QByteArray::fromHex("8E84");
    QTest::newRow("会議室") << QStringLiteral("会議室") << QByteArray::fromHex("89EF8B638EBA");
    // The second byte equals an ASCII backslash, so code that looks at single bytes would mistake
    // half of this character for one.
    QTest::newRow("予 (trail byte 5C)") << QStringLiteral("予") << QByteArray::fromHex("975C");
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << QByteArray::fromHex("8140");
    QTest::newRow("halfwidth katakana") << QStringLiteral("ｱ") << QByteArray::fromHex("B1");
    QTest::newRow("font name") << QStringLiteral("ＭＳ ゴシック") << QByteArray::fromHex("826C827220835383568362834E");
    QTest::newRow("empty") << QString() << QByteArray();

    // One "?" for each character code page 932 has no place for, the rest
    // of the text kept.
    QTest::newRow("emoji alone") << QStringLiteral("😀") << QByteArray("?");
    QTest::newRow("emoji between ascii") << QStringLiteral("a😀b") << QByteArray("a?b");
    // Each emoji is a surrogate pair, two QChars in the QString, so these four code units must
    // give two question marks, not four.
    QTest::newRow("two emoji") << QStringLiteral("😀🍣") << QByteArray("??");
    QTest::newRow("emoji between kanji")
        << QStringLiteral("私😀会議室") << QByteArray::fromHex("8E843F89EF8B638EBA");
    QTest::newRow("emoji at the end of a line")
        << QStringLiteral("行先: 😀\r\n") << QByteArray::fromHex("8D7390E63A203F0D0A");
}

void TstCp932::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Comparing as spaced hex keeps the check exact and makes a failure readable as byte values.
    QCOMPARE(EncodeCp932(text).toHex(' '), bytes.toHex(' '));
}

void TstCp932::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QByteArray("a,\"b\"\r\n") << QStringLiteral("a,\"b\"\r\n");
    QTest::newRow("5C is a backslash") << QByteArray::fromHex("5C") << QStringLiteral("\\");
    QTest::newRow("7E is a tilde") << QByteArray::fromHex("7E") << QStringLiteral("~");
    QTest::newRow("81 60") << QByteArray::fromHex("8160") << QStringLiteral("\uFF5E");
    QTest::newRow("私") << QByteArray::fromHex("8E84") << QStringLiteral("私");
    QTest::newRow("会議室") << QByteArray::fromHex("89EF8B638EBA") << QStringLiteral("会議室");
    // The 5C here is the sixth byte, the trail byte after 97, and must not come out as a
    // backslash.
    QTest::newRow("着席予定 (trail byte 5C)") << QByteArray::fromHex("928590C8975C92E8") << QStringLiteral("着席予定");
    QTest::newRow("halfwidth katakana") << QByteArray::fromHex("B1") << QStringLiteral("ｱ");

    // One U+FFFD for each byte that does not decode, the text around it kept.
    QTest::newRow("80") << QByteArray::fromHex("618062") << QStringLiteral("a\uFFFDb");
    QTest::newRow("A0") << QByteArray::fromHex("61A062") << QStringLiteral("a\uFFFDb");
    QTest::newRow("FD") << QByteArray::fromHex("61FD62") << QStringLiteral("a\uFFFDb");
    QTest::newRow("FE") << QByteArray::fromHex("61FE62") << QStringLiteral("a\uFFFDb");
    QTest::newRow("FF") << QByteArray::fromHex("61FF62") << QStringLiteral("a\uFFFDb");
    QTest::newRow("80 alone") << QByteArray::fromHex("80") << QStringLiteral("\uFFFD");
    QTest::newRow("two bad bytes in a row") << QByteArray::fromHex("8E84FDFE8E84")
                                            << QStringLiteral("私\uFFFD\uFFFD私");
    // Decoding must resume right after the 80. If 80 took the 8B with it, the 63 that follows
    // would come out as the letter "c".
    QTest::newRow("bad byte between kanji") << QByteArray::fromHex("89EF80""8B638EBA")
                                            << QStringLiteral("会\uFFFD議室");
    QTest::newRow("lead byte at the end") << QByteArray::fromHex("61628E") << QStringLiteral("ab\uFFFD");
    QTest::newRow("lead byte alone") << QByteArray::fromHex("8E") << QStringLiteral("\uFFFD");
    QTest::newRow("kanji then lead byte at the end") << QByteArray::fromHex("8E848E")
                                                     << QStringLiteral("私\uFFFD");
    // The letters between the bad bytes show that none is swallowed: 41 to 45 are also valid trail
    // byte values, so a bad byte wrongly taken for a lead byte would consume one. The final 81 is
    // a real lead byte with nothing after it.
    QTest::newRow("every bad kind") << QByteArray::fromHex("80" "41" "A0" "42" "FD" "43" "FE" "44" "FF" "45" "81")
                                    << QStringLiteral("\uFFFDA\uFFFDB\uFFFDC\uFFFDD\uFFFDE\uFFFD");
    // The length is given because QByteArray would otherwise stop at the first NUL and hold only
    // "a".
    QTest::newRow("NUL bytes kept") << QByteArray("a\0b", 3) << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
}

void TstCp932::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeCp932(bytes), text);
}

// Rows must avoid characters that share their bytes with the decoder's choice, such as U+301C or
// the yen sign, and those that become "?".
void TstCp932::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("status line") << QStringLiteral("私  は下記にいます\r\n行先: その辺り\r\n");
    QTest::newRow("font name") << QStringLiteral("ＭＳ ゴシック");
    QTest::newRow("path") << QStringLiteral("\\\\server\\共有\\行先");
}

void TstCp932::roundTrip()
{
    QFETCH(QString, text);
    QCOMPARE(DecodeCp932(EncodeCp932(text)), text);
}

// Runs the tests without creating an application object. The moc output is included below because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_APPLESS_MAIN(TstCp932)
#include "tst_cp932.moc"
