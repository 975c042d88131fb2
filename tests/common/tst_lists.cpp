/*
 * Runs the readers and writers of three small text files (destination list, time list, last
 * destination) on real temporary folders, comparing exact bytes after a write and string lists
 * after a read. init() gives each test or data row a BoardFixture folder for the .dat and .prv
 * files and a separate current directory for the time list, so a file looked for in the wrong one
 * of the two shows up as a difference. cleanup() undoes both. The _data slots fill tables of raw
 * file contents and expected results, which the slot of the same name then works through row by
 * row.
 */
#include "common/destinationlist.h"
#include "common/lastdestination.h"
#include "common/timelist.h"
#include "support/fixture.h"

#include <QTest>

namespace {

// Code page 932 bytes given in hex, so an error in the program's own encoder cannot slip into the
// expected file contents as well.
const QByteArray Kaigishitsu = QByteArray::fromHex("89EF8B638EBA");  // 会議室
const QByteArray Shokudo = QByteArray::fromHex("904893B0");          // 食堂
const QByteArray Honsha = QByteArray::fromHex("967B8ED0");           // 本社

// Appends empty entries up to DestinationCount; a list already that long or longer comes back as
// it was. The round trip needs it because the writer fills the file up to thirty lines, so five
// entries written come back as thirty.
QStringList Padded(QStringList entries)
{
    while (entries.size() < DestinationCount)
        entries.append(QString());
    return entries;
}

} // namespace

class TstLists : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readDestinationList_data();
    void readDestinationList();
    void destinationListMissing();
    void writeDestinationListBytes();
    void writeDestinationListReplacesOld();
    void destinationRoundTrip();

    void readTimeList_data();
    void readTimeList();
    void timeListFromCurrentDirectory();

    void saveLastDestination_data();
    void saveLastDestination();
    void emptyDestinationWritesNothing();
    void readLastDestination_data();
    void readLastDestination();
    void lastDestinationRoundTrip_data();
    void lastDestinationRoundTrip();
    void phoneValueFromItem_data();
    void phoneValueFromItem();

private:
    // Goes through fx_, so it can be used in a test body but not in a _data slot: Qt Test calls
    // those before init(), when fx_ is still null.
    QString DatPath() const { return fx_->Path(QStringLiteral("pelmoria.dat")); }
    QString PrvPath() const { return fx_->Path(QStringLiteral("pelmoria.prv")); }
    std::unique_ptr<BoardFixture> fx_;
    // While a test runs, this folder is the current directory of the whole process.
    std::unique_ptr<QTemporaryDir> current_;
    QString previousCurrent_;
};

// Called before each test, and before each row of a data-driven one. The old current directory has
// to be noted before the switch, as cleanup() has nothing else to return by.
void TstLists::init()
{
    fx_ = std::make_unique<BoardFixture>();
    QVERIFY(fx_->dir.isValid());
    // The time list lives in the current directory: give each test its own.
    current_ = std::make_unique<QTemporaryDir>();
    QVERIFY(current_->isValid());
    previousCurrent_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current_->path()));
}

void TstLists::cleanup()
{
    // Leaves the temporary folder before it is deleted: Windows refuses to remove a directory that
    // is a process's current one, and elsewhere the process would be left standing in a folder
    // that is gone.
    QDir::setCurrent(previousCurrent_);
    current_.reset();
    fx_.reset();
}

void TstLists::readDestinationList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("entries");

    QByteArray lines31;
    QStringList first30;
    for (int i = 1; i <= 31; ++i) {
        // At i = 31 the file gains a line and the expected list does not.
        lines31 += "\"e" + QByteArray::number(i) + "\"\r\n";
        if (i <= 30)
            first30.append(QStringLiteral("e%1").arg(i));
    }
    QTest::newRow("31 lines: the 31st is never read") << lines31 << first30;

    // 12 filled, the rest empty, as written and as bare empty lines.
    QByteArray twelve;
    QStringList twelveEntries;
    for (int i = 1; i <= 30; ++i) {
        // Picks 1, 3, 6, 8, 11, 13 and so on to 28: two in each block of five, which makes 12 in
        // 30.
        if (i % 5 == 1 || i % 5 == 3) {
            twelve += "\"d" + QByteArray::number(i) + "\"\r\n";
            twelveEntries.append(QStringLiteral("d%1").arg(i));
        } else {
            // Odd numbers such as 5, 7 and 9 get a bare line end, even ones such as 2, 4 and 10 a
            // pair of quotes. Both forms must give an empty entry, or the entries after them would
            // move up.
            twelve += i % 2 ? "\r\n" : "\"\"\r\n";
            twelveEntries.append(QString());
        }
    }
    QTest::newRow("30 lines, 12 non-empty") << twelve << twelveEntries;
    // Three lines give three entries: the reader does not pad to thirty as the writer does, and
    // the empty line in the middle keeps its place.
    QTest::newRow("short list") << QByteArray("\"") + Kaigishitsu + "\"\r\n\"\"\r\n\"" + Shokudo + "\"\r\n"
                                << QStringList{"会議室", "", "食堂"};
    QTest::newRow("entry with comma and space") << QByteArray("\"") + Honsha + ", 3F\"\r\n"
                                                << QStringList{"本社, 3F"};
    // The same entries as in the short list, but in another encoding and with other line ends; the
    // result has to be equal.
    QTest::newRow("edited in a Linux editor: UTF-8, LF")
        << QString("\"会議室\"\n\"\"\n\"食堂\"\n").toUtf8() << QStringList{"会議室", "", "食堂"};
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TstLists::readDestinationList()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    QVERIFY(WriteBytes(DatPath(), file));
    const QStringList read = ReadDestinationList();
    QCOMPARE(read, entries);
    QCOMPARE(int(std::count_if(read.begin(), read.end(), [](const QString &e) { return !e.isEmpty(); })),
             int(std::count_if(entries.begin(), entries.end(), [](const QString &e) { return !e.isEmpty(); })));
}

// Having no list is a normal state: the result is empty, no desktop event is recorded, and reading
// does not create the file.
void TstLists::destinationListMissing()
{
    QCOMPARE(ReadDestinationList(), QStringList());
    QVERIFY(fx_->desktop.events.isEmpty());
    QVERIFY(!QFileInfo::exists(DatPath()));
}

// Pins the format byte for byte: an entry in quotes, then CR LF, with empty entries up to the
// thirtieth line. Three entries are given, so the loop from 4 to 30 adds the other 27 lines.
void TstLists::writeDestinationListBytes()
{
    QVERIFY(WriteDestinationList({QStringLiteral("会議室"), QString(), QStringLiteral("食堂")}));
    QByteArray expected = QByteArray::fromHex("22 89 EF 8B 63 8E BA 22 0D 0A")  // "会議室"
                          + QByteArray::fromHex("22 22 0D 0A")                  // ""
                          + "\"" + Shokudo + "\"\r\n";
    for (int i = 4; i <= 30; ++i)
        expected += QByteArray::fromHex("22 22 0D 0A");
    // Compared as spaced hex, so that a failure prints something readable instead of raw two-byte
    // characters.
    QCOMPARE(ReadBytes(DatPath()).toHex(' '), expected.toHex(' '));
    QVERIFY(fx_->desktop.events.isEmpty());

    // More than thirty: the extra ones are dropped.
    QStringList many;
    for (int i = 1; i <= 35; ++i)
        many.append(QStringLiteral("x%1").arg(i));
    QVERIFY(WriteDestinationList(many));
    const QByteArray bytes = ReadBytes(DatPath());
    // Counting CR LF counts the lines, as x1 to x35 hold no line break. With x30 last, the cut is
    // known to be at the end of the list and not at its front.
    QCOMPARE(bytes.count("\r\n"), 30);
    QVERIFY(bytes.endsWith("\"x30\"\r\n"));
}

// The old file has 50 lines and is longer than the new one, so a write over it without shortening
// would leave old lines at the end. One entry and 29 empty ones make the thirty.
void TstLists::writeDestinationListReplacesOld()
{
    QByteArray old;
    for (int i = 0; i < 50; ++i)
        old += "\"old" + QByteArray::number(i) + "\"\r\n";
    QVERIFY(WriteBytes(DatPath(), old));
    QVERIFY(WriteDestinationList({QStringLiteral("a")}));
    QCOMPARE(ReadBytes(DatPath()), "\"a\"\r\n" + QByteArray("\"\"\r\n").repeated(29));
    // A temporary file left behind by the write would show up here.
    QCOMPARE(EntriesOf(fx_->dir.path()), QStringList{"pelmoria.dat"});
}

// Quotes protect what the last destination file loses: the blanks around 打合せ come back, and 外出,直帰
// stays one entry in spite of its comma.
void TstLists::destinationRoundTrip()
{
    const QStringList entries = Padded({QStringLiteral("会議室"), QString(), QStringLiteral("本社, 3F"),
                                        QStringLiteral("  打合せ  "), QStringLiteral("外出,直帰")});
    QVERIFY(WriteDestinationList(entries));
    QCOMPARE(ReadDestinationList(), entries);
}

void TstLists::readTimeList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("entries");

    // The empty third line stays an entry of its own, so the result has five entries and not four.
    QTest::newRow("five lines, one empty")
        << QByteArray("10:00\r\n13:30\r\n\r\n") + QByteArray::fromHex("975B95FB") + "\r\n17:00\r\n"
        << QStringList{"10:00", "13:30", "", "夕方", "17:00"};
    QTest::newRow("written in a Linux editor: UTF-8, LF")
        << QString("10:00\n夕方\n明朝\n").toUtf8() << QStringList{"10:00", "夕方", "明朝"};
    // The mark must be taken off, or the first entry would start with an invisible character and
    // compare unequal.
    QTest::newRow("UTF-8 with a byte order mark")
        << "\xEF\xBB\xBF" + QString("夕方\r\n").toUtf8() << QStringList{"夕方"};
    // Entries are not the same as lines: one line with a comma gives two of them, unless quotes
    // enclose it as in the next row.
    QTest::newRow("comma splits") << QByteArray("12:00,13:00\r\n") << QStringList{"12:00", "13:00"};
    QTest::newRow("quotes keep the comma") << QByteArray("\"12:00,13:00\"\r\n") << QStringList{"12:00,13:00"};
    // A last line without a line end still counts. In the other rows the final line end adds no
    // empty entry.
    QTest::newRow("no line end at the end") << QByteArray("9:00\r\n10:00") << QStringList{"9:00", "10:00"};
    QTest::newRow("empty file") << QByteArray() << QStringList();

    // All of 0 to 99 must come back: the limit of thirty in the destination list does not hold for
    // this one.
    QByteArray many;
    QStringList manyEntries;
    for (int i = 0; i < 100; ++i) {
        many += QByteArray::number(i) + "\r\n";
        manyEntries.append(QString::number(i));
    }
    QTest::newRow("more than thirty") << many << manyEntries;
}

void TstLists::readTimeList()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    QVERIFY(WriteBytes(current_->filePath(TimeListFileName), file));
    QCOMPARE(ReadTimeList(), entries);
    QVERIFY(fx_->desktop.events.isEmpty());
}

// Three states that build on each other: no file in either folder, then one beside the program,
// then one in both. The second must still read as empty, and a missing file records no desktop
// event.
void TstLists::timeListFromCurrentDirectory()
{
    QCOMPARE(ReadTimeList(), QStringList());
    // Beside the program is not where it is looked for.
    QVERIFY(WriteBytes(fx_->Path(TimeListFileName), "beside\r\n"));
    QCOMPARE(ReadTimeList(), QStringList());
    QVERIFY(WriteBytes(current_->filePath(TimeListFileName), "here\r\n"));
    QCOMPARE(ReadTimeList(), QStringList{"here"});
    QVERIFY(fx_->desktop.events.isEmpty());
}

void TstLists::saveLastDestination_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("phone");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("会議室, calls allowed") << "会議室" << 1 << QByteArray::fromHex("89 EF 8B 63 8E BA 0D 0A 20 31 20 0D 0A");
    QTest::newRow("会議室, no calls") << "会議室" << 0 << QByteArray::fromHex("89 EF 8B 63 8E BA 0D 0A 20 30 20 0D 0A");
    // The destination goes into the file without quotes, so its comma will later be read as a
    // separator; the last row of lastDestinationRoundTrip_data() shows the result.
    QTest::newRow("unquoted with comma") << "本社,0" << 1 << Honsha + ",0\r\n 1 \r\n";
    QTest::newRow("spaces kept in the file") << "  本社  " << 1 << "  " + Honsha + "  \r\n 1 \r\n";
}

void TstLists::saveLastDestination()
{
    QFETCH(QString, destination);
    QFETCH(int, phone);
    QFETCH(QByteArray, bytes);
    // Older content longer than the expected results, so a write that fails to shorten the file
    // leaves a tail of it.
    QVERIFY(WriteBytes(PrvPath(), QByteArray(300, 'o')));
    QVERIFY(SaveLastDestination(destination, phone));
    QCOMPARE(ReadBytes(PrvPath()).toHex(' '), bytes.toHex(' '));
    QCOMPARE(EntriesOf(fx_->dir.path()), QStringList{"pelmoria.prv"});
    QVERIFY(fx_->desktop.events.isEmpty());
    // The file beside the program, not in the current directory.
    QVERIFY(EntriesOf(current_->path()).isEmpty());
}

// Saving an empty destination reports success and touches nothing. No file appears where there was
// none, and an existing one keeps its 1 although 0 is passed.
void TstLists::emptyDestinationWritesNothing()
{
    QCOMPARE(ReadLastDestination(), QStringList());
    QVERIFY(SaveLastDestination(QString(), 1));
    QVERIFY(!QFileInfo::exists(PrvPath()));

    const QByteArray old = Kaigishitsu + "\r\n 1 \r\n";
    QVERIFY(WriteBytes(PrvPath(), old));
    QVERIFY(SaveLastDestination(QString(), 0));
    QCOMPARE(ReadBytes(PrvPath()), old);
    QVERIFY(fx_->desktop.events.isEmpty());
}

void TstLists::readLastDestination_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("会議室 and 1") << Kaigishitsu + "\r\n 1 \r\n" << QStringList{"会議室", "1"};
    // The 0 after the comma takes the second place and the 1 on the next line is dropped, so a
    // part of the destination ends up as the phone value.
    QTest::newRow("comma cuts the destination") << Honsha + ",0\r\n 1 \r\n" << QStringList{"本社", "0"};
    QTest::newRow("spaces lost") << "  " + Honsha + "  \r\n 0 \r\n" << QStringList{"本社", "0"};
    // Gives one item, not a padded pair, so a caller has to check the size before it takes the
    // second.
    QTest::newRow("destination only") << Kaigishitsu + "\r\n" << QStringList{"会議室"};
    QTest::newRow("quoted destination") << QByteArray("\"a, b\"\r\n 1 \r\n") << QStringList{"a, b", "1"};
    QTest::newRow("0 bytes") << QByteArray() << QStringList();
}

void TstLists::readLastDestination()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, items);
    QVERIFY(WriteBytes(PrvPath(), file));
    QCOMPARE(ReadLastDestination(), items);
    QVERIFY(fx_->desktop.events.isEmpty());
}

void TstLists::lastDestinationRoundTrip_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("phone");
    QTest::addColumn<QString>("restored");
    QTest::addColumn<int>("restoredPhone");
    QTest::newRow("会議室, checked") << "会議室" << 1 << "会議室" << 1;
    QTest::newRow("食堂, not checked") << "食堂" << 0 << "食堂" << 0;
    QTest::newRow("本社,0 whatever the box") << "本社,0" << 1 << "本社" << 0;
}

void TstLists::lastDestinationRoundTrip()
{
    QFETCH(QString, destination);
    QFETCH(int, phone);
    QFETCH(QString, restored);
    QFETCH(int, restoredPhone);
    QVERIFY(SaveLastDestination(destination, phone));
    const QStringList items = ReadLastDestination();
    // Checked before items[1] is used below; QCOMPARE leaves the test when the size differs.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0], restored);
    QCOMPARE(PhoneValueFromItem(items[1]), restoredPhone);

    // Read from beside the program even when the current directory holds one.
    QVERIFY(WriteBytes(current_->filePath(QStringLiteral("pelmoria.prv")), "elsewhere\r\n 0 \r\n"));
    QCOMPARE(ReadLastDestination().value(0), restored);
}

void TstLists::phoneValueFromItem_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("value");
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("0.5 half to even") << "0.5" << 0;
    QTest::newRow("1.5 half to even") << "1.5" << 2;
    QTest::newRow("2.5 half to even") << "2.5" << 2;
    QTest::newRow("0.6") << "0.6" << 1;
    QTest::newRow("2.6 rounds to 3") << "2.6" << 0;
    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("7") << "7" << 0;
    QTest::newRow("-1") << "-1" << 0;
    QTest::newRow("empty") << "" << 0;
    // The number at the front is taken and the rest ignored; abc has no number in front and gives
    // 0.
    QTest::newRow("1 with text after") << "1x" << 1;
    // Far outside the range of int, where a conversion from double is undefined in C++, so the
    // range has to be checked before the cast.
    QTest::newRow("huge") << "1e300" << 0;
}

void TstLists::phoneValueFromItem()
{
    QFETCH(QString, item);
    QFETCH(int, value);
    QCOMPARE(PhoneValueFromItem(item), value);
}

// Starts a QCoreApplication without a GUI, so no display is needed. The .moc include has to follow
// the class, because Q_OBJECT stands in a .cpp file here.
QTEST_GUILESS_MAIN(TstLists)
#include "tst_lists.moc"
