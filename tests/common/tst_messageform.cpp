/*
 * Tests how a message becomes file bytes and back, and why it may be refused, wholly in memory and
 * without a folder. Memo() supplies one valid message from which the tables are built: compose()
 * expects exact bytes and an equal message after parsing, notAMessage() damages the file form and
 * expects no result, and refusal() changes a field and expects one exact sentence. Head() and
 * MemoHead() rebuild the header as text and Cp932() encodes it, so a row spells out just what
 * differs.
 */
#include "common/messageform.h"
#include "os/cp932.h"

#include <QTest>

// A 伝言 file as bytes: what the writer makes of each message, read back to
// the same message; what is not exactly such a file reads as none; and
// what the form refuses to write, in the words the person sees.

Q_DECLARE_METATYPE(Message)

namespace {

// Values that strain the format: quotes and a comma in the caller, a blank line inside the text,
// single digits in the time. The subjects stand in the order the form demands, and the time has no
// milliseconds; either way a change would get the message refused.
Message Memo()
{
    Message m;
    m.to = QStringLiteral("佐藤");
    m.when = QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9));
    m.from = QStringLiteral("山田商事 \"山田\", 太郎");
    m.subjects = {QStringLiteral("電話がありました"), QStringLiteral("折り返しお電話ください")};
    m.phone = QStringLiteral("03-1234-5678");
    m.text = QStringLiteral("お世話になります、\"見積\", 明日の件で。\n\n以上");
    m.taker = QStringLiteral("受付 鈴木");
    return m;
}

// The head of Memo()'s file up to its 本文 line, as text.
QString Head(const QString &from, const QString &subjects, const QString &phone)
{
    // Recipient, time and taker are fixed to Memo()'s, so a row that changes one of those cannot
    // use this head. The blank after a lead stays even when the value is empty, while 本文: has
    // none.
    return QStringLiteral("Pelmoria 伝言 1\r\n宛先: 佐藤\r\n日時: 2026/12/21 14:05:09\r\n相手: ") + from
           + QStringLiteral("\r\n用件: ") + subjects + QStringLiteral("\r\n電話番号: ") + phone
           + QStringLiteral("\r\n受付者: 受付 鈴木\r\n本文:\r\n");
}

QString MemoHead()
{
    // Both subjects share one line, joined by 、 with no blank between them.
    return Head(QStringLiteral("山田商事 \"山田\", 太郎"), QStringLiteral("電話がありました、折り返しお電話ください"),
                QStringLiteral("03-1234-5678"));
}

QByteArray Cp932(const QString &text)
{
    // Uses the program's encoder, so rows built with this check the layout and not the encoding.
    // The literal bytes in the first row of compose_data() cover the encoding.
    return EncodeCp932(text);
}

} // namespace

class TestMessageForm : public QObject {
    Q_OBJECT

private slots:
    void compose_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<QByteArray>("bytes");

        // Worked out apart from the program's codec (Python's cp932).
        QTest::newRow("every field: quotes, commas, 、, a blank line in the text")
            << Memo()
            << QByteArray::fromHex(
                   "50656c6d6f7269612093608cbe20310d0a88b690e63a208db293a10d0a93fa8e9e3a20323032362f31322f3231203134"
                   "3a30353a30390d0a918a8ee83a208e5293638fa48e9620228e529363222c2091be98590d0a97708c8f3a209364986282"
                   "aa82a082e882dc82b582bd814190dc82e895d482b582a89364986282ad82be82b382a20d0a9364986294d48d863a2030"
                   "332d313233342d353637380d0a8ef395748ed23a208ef395742097e996d80d0a967b95b63a0d0a82a890a2986282c982"
                   "c882e882dc82b78141228ca990cf222c2096be93fa82cc8c8f82c581420d0a0d0a88c88fe30d0a");

        // With an empty text the file ends right after the 本文 line. It gets no empty text line, a
        // form that notAMessage_data() expects to be rejected.
        Message empty = Memo();
        empty.from.clear();
        empty.subjects.clear();
        empty.phone.clear();
        empty.text.clear();
        QTest::newRow("empty optional fields: every line, no text line") << empty << Cp932(Head({}, {}, {}));

        // The first CR LF after 至急 belongs to the text and the second ends the file. That is how
        // this text stays different from plain 至急.
        Message endsInBreak = Memo();
        endsInBreak.text = QStringLiteral("至急\n");
        QTest::newRow("a text ending in a line break")
            << endsInBreak << Cp932(MemoHead() + QStringLiteral("至急\r\n\r\n"));

        // A text that is not empty gets one line end more than it has line breaks, so two breaks
        // make three CR LF.
        Message breaksOnly = Memo();
        breaksOnly.text = QStringLiteral("\n\n");
        QTest::newRow("a text of two line breaks") << breaksOnly << Cp932(MemoHead() + QStringLiteral("\r\n\r\n\r\n"));

        // Exactly at the limit, which must still be accepted.
        Message longest = Memo();
        longest.text = QString(MessageTextLimit, QChar(u'伝'));
        QTest::newRow("the longest text") << longest << Cp932(MemoHead() + longest.text + QStringLiteral("\r\n"));

        Message all = Memo();
        all.subjects = MessageForms::Subjects;
        all.from = QStringLiteral(" 株式会社ＡＢＣ　田中 ");
        // Header leads inside the text are ordinary words. The parser has to go by a line's
        // position, as a search for 本文: would cut in the wrong place.
        all.text = QStringLiteral("本文: と 宛先: は本文のうち");
        QTest::newRow("every subject, blanks kept, leads inside the text")
            << all
            << Cp932(Head(QStringLiteral(" 株式会社ＡＢＣ　田中 "),
                          QStringLiteral("電話がありました、折り返しお電話ください、また電話します、来訪されました、"
                                         "伝言があります"),
                          QStringLiteral("03-1234-5678"))
                     + QStringLiteral("本文: と 宛先: は本文のうち\r\n"));
    }

    // Holds three things together for each row: the form accepts the message, the bytes are exact,
    // and parsing them gives an equal message back.
    void compose()
    {
        QFETCH(Message, message);
        QFETCH(QByteArray, bytes);
        QCOMPARE(MessageRefusal(message), QString());
        QCOMPARE(ComposeMessageBytes(message), bytes);
        const auto parsed = ParseMessageBytes(bytes);
        // Stops the test when parsing failed, since the next line dereferences the optional.
        QVERIFY(parsed);
        QCOMPARE(*parsed, message);
    }

    void notAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString head = MemoHead();
        const QString body = QStringLiteral("以上\r\n");
        // Replaces each occurrence of the first string, then encodes. If that string were not
        // found, the file would stay valid and the row would fail, so a mistyped one gets noticed.
        const auto with = [&](const QString &from, const QString &to) {
            QString text = head + body;
            text.replace(from, to);
            return Cp932(text);
        };
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("another version") << with(QStringLiteral("伝言 1"), QStringLiteral("伝言 2"));
        QTest::newRow("a line missing") << with(QStringLiteral("電話番号: 03-1234-5678\r\n"), {});
        QTest::newRow("the 本文 line missing") << with(QStringLiteral("本文:\r\n"), {});
        QTest::newRow("two lines swapped")
            << with(QStringLiteral("相手: 山田商事 \"山田\", 太郎\r\n用件: 電話がありました、折り返しお電話ください"),
                    QStringLiteral("用件: 電話がありました、折り返しお電話ください\r\n相手: 山田商事 \"山田\", 太郎"));
        QTest::newRow("a lead without its blank") << with(QStringLiteral("宛先: "), QStringLiteral("宛先:"));
        QTest::newRow("an unknown subject") << with(QStringLiteral("電話がありました、"), QStringLiteral("至急、"));
        QTest::newRow("subjects out of order") << with(QStringLiteral("電話がありました、折り返しお電話ください"),
                                                       QStringLiteral("折り返しお電話ください、電話がありました"));
        QTest::newRow("a subject twice") << with(QStringLiteral("折り返しお電話ください"),
                                                 QStringLiteral("電話がありました"));
        // Splitting at 、 would leave an empty last subject here.
        QTest::newRow("a subject line ending in 、")
            << with(QStringLiteral("折り返しお電話ください"), QStringLiteral("折り返しお電話ください、"));
        // Has the right number of digits but names no real day, so a check of the digit pattern
        // alone would let it through.
        QTest::newRow("a month 13") << with(QStringLiteral("2026/12/21"), QStringLiteral("2026/13/21"));
        // Fields have a fixed width: 4 has to be written as 04.
        QTest::newRow("an hour in one digit") << with(QStringLiteral("14:05:09"), QStringLiteral("4:05:09"));
        QTest::newRow("a date in the locale's form")
            << with(QStringLiteral("2026/12/21"), QStringLiteral("2026-12-21"));
        QTest::newRow("no time") << with(QStringLiteral("2026/12/21 14:05:09"), {});
        QTest::newRow("an empty recipient") << with(QStringLiteral("宛先: 佐藤"), QStringLiteral("宛先: "));
        QTest::newRow("a tab in a field") << with(QStringLiteral("鈴木"), QStringLiteral("鈴\t木"));
        QByteArray cut = Cp932(head + body);
        // Takes off just the last CR LF and leaves 以上 as an unfinished line.
        cut.chop(2);
        QTest::newRow("no final CR LF") << cut;
        QByteArray lfOnly = Cp932(head + body);
        lfOnly.replace("\r\n", "\n");
        QTest::newRow("LF-only line ends") << lfOnly;
        QTest::newRow("a lone CR in the text") << with(QStringLiteral("以上"), QStringLiteral("以\r上"));
        QTest::newRow("a lone LF in the text") << with(QStringLiteral("以上"), QStringLiteral("以\n上"));
        // An empty text writes no line, and a text of one line break writes two, so a single empty
        // line matches no message. Accepting it would give one message two file forms.
        QTest::newRow("one empty text line: no text has that form") << Cp932(head + QStringLiteral("\r\n"));
        // The parser applies the text limit too, so a file made by other means cannot get round
        // the form.
        QTest::newRow("a text of 401 characters") << Cp932(head + QString(401, QChar(u'伝')) + QStringLiteral("\r\n"));
        QTest::newRow("UTF-8") << (head + body).toUtf8();
        // 0x82 starts a two-byte character in code page 932, and a blank cannot be its second
        // byte.
        QTest::newRow("a byte that is no code page 932") << Cp932(head) + QByteArray("\x82\x20\r\n");
        // The phone number alone fills the limit, so the remaining lines push the file beyond it.
        QTest::newRow("more than 16 KiB")
            << with(QStringLiteral("03-1234-5678"), QString(int(MessageFileLimit), QLatin1Char('0')));
    }

    void notAMessage()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(ParseMessageBytes(bytes), std::nullopt);
    }

    // The expected sentences are given in full, so a change of wording in the program needs the
    // same change here.
    void refusal_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<QString>("refusal");
        // Builds a new Memo() for each row, so changes do not carry over from one row to the next.
        const auto change = [](const std::function<void(Message &)> &f) {
            Message m = Memo();
            f(m);
            return m;
        };
        QTest::newRow("a character code page 932 lacks")
            << change([](Message &m) { m.from = QStringLiteral("Café"); })
            << QStringLiteral("相手の「é」(U+00E9)は保存できない文字です。");
        // One character, but two QChars in a QString. The sentence has to show the whole character
        // and its code point, not half of a surrogate pair.
        QTest::newRow("a character beyond the BMP") << change([](Message &m) { m.text = QStringLiteral("𠀋です"); })
                                                    << QStringLiteral("本文の「𠀋」(U+2000B)は保存できない文字です。");
        // Being encodable is not enough: a character counts as storable if decoding gives the same
        // one back.
        QTest::newRow("〜, which comes back as ～") << change([](Message &m) { m.taker = QStringLiteral("〜"); })
                                                    << QStringLiteral("受付者の「〜」(U+301C)は保存できない文字です。");
        QTest::newRow("a tab") << change([](Message &m) { m.phone = QStringLiteral("03\t1234"); })
                               << QStringLiteral("電話番号に制御文字は使えません。");
        // The text may hold LF but not CR, so input with CR LF has to pass through
        // WithPlainLineBreaks() first.
        QTest::newRow("a CR in the text") << change([](Message &m) { m.text = QStringLiteral("a\r\nb"); })
                                          << QStringLiteral("本文に制御文字は使えません。");
        // A line break gets a sentence of its own in one-line fields; other control characters,
        // such as the tab above, share the general one.
        QTest::newRow("a line break in a one-line field")
            << change([](Message &m) { m.from = QStringLiteral("山田\n商事"); })
            << QStringLiteral("相手に改行は使えません。");
        QTest::newRow("401 characters") << change([](Message &m) { m.text = QString(401, QChar(u'a')); })
                                        << QStringLiteral("本文は 400 文字までです（今は 401 文字です）。");
        // 200 letters and 200 line breaks make 400: a break counts as one character although the
        // file holds two bytes for it. An empty refusal means accepted.
        QTest::newRow("400 characters with line breaks")
            << change([](Message &m) { m.text = QString(200, QChar(u'a')) + QString(200, QChar(u'\n')); }) << QString();
        QTest::newRow("no recipient") << change([](Message &m) { m.to.clear(); })
                                      << QStringLiteral("宛先がありません。");
        // The recipient becomes part of a path, and a separator or .. in it would lead out of the
        // message folder.
        QTest::newRow("a recipient with a separator")
            << change([](Message &m) { m.to = QStringLiteral("../佐藤"); })
            << QStringLiteral("宛先「../佐藤」は状態ファイルの名前になりません。");
        // Windows reserves CON as a device name whatever its case, hence the lower-case spelling.
        QTest::newRow("a recipient that names a device")
            << change([](Message &m) { m.to = QStringLiteral("con"); })
            << QStringLiteral("宛先「con」は状態ファイルの名前になりません。");
        QTest::newRow("a recipient of \"..\"") << change([](Message &m) { m.to = QStringLiteral(".."); })
                                               << QStringLiteral("宛先「..」は状態ファイルの名前になりません。");
        QTest::newRow("a recipient with a colon") << change([](Message &m) { m.to = QStringLiteral("a:b"); })
                                                  << QStringLiteral("宛先「a:b」は状態ファイルの名前になりません。");
        QTest::newRow("an unknown subject") << change([](Message &m) { m.subjects = {QStringLiteral("至急")}; })
                                            << QStringLiteral("用件「至急」は選べる用件ではありません。");
        // One sentence covers both repeated subjects and a wrong order.
        QTest::newRow("subjects out of order") << change([](Message &m) { std::swap(m.subjects[0], m.subjects[1]); })
                                               << QStringLiteral("用件が重なっているか、並びが違います。");
        // The file holds whole seconds, so the 5 ms would be lost and the message read back would
        // no longer be equal.
        QTest::newRow("a time with milliseconds")
            << change([](Message &m) { m.when = m.when.addMSecs(5); }) << QStringLiteral("日時が正しくありません。");
        QTest::newRow("no time") << change([](Message &m) { m.when = {}; })
                                 << QStringLiteral("日時が正しくありません。");
        // What stops the overlong name is the size of the composed file, not a limit on the field.
        QTest::newRow("a file beyond 16 KiB")
            << change([](Message &m) { m.from = QString(int(MessageFileLimit), QLatin1Char('a')); })
            << QStringLiteral("伝言が長すぎます（ファイルが 16 KiB を超えます）。");
    }

    void refusal()
    {
        QFETCH(Message, message);
        QFETCH(QString, refusal);
        QCOMPARE(MessageRefusal(message), refusal);
    }

    // CR LF has to count as one break before a lone CR is looked at, or a\r\nb would get two. In
    // LF CR the two do not form a pair, so both count.
    void plainLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\nb\n");
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
        QTest::newRow("LF CR: two") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\nb");
        QTest::newRow("none") << QStringLiteral("ab") << QStringLiteral("ab");
    }

    void plainLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(WithPlainLineBreaks(text), plain);
    }
};

QTEST_GUILESS_MAIN(TestMessageForm)
#include "tst_messageform.moc"
