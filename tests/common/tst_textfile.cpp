/*
 * Tests the text files the program reads and writes: how bytes split into items, how the encoding
 * is settled, what the writers put on disk, and how the readers cope with FIFOs, links, huge lines
 * and binary noise. A typical test takes a scratch folder from BoardFixture, writes raw bytes
 * there, reads them back through TextFileIn and ReadItem or through a whole reader such as
 * LoadSettings, and compares the items. The write tests go the other way and compare bytes after
 * Close(). Settings, ProgramDir and the working directory are process-wide state that several
 * tests change.
 */
#include "os/cp932.h"
#include "common/destinationlist.h"
#include "common/fileencoding.h"
#include "common/lastdestination.h"
#include "common/textfile.h"
#include "common/timelist.h"
#include "support/fifo.h"
#include "support/fixture.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <optional>

#include <sys/stat.h>

using Writer = std::function<void(TextFileOut &)>;
// Lets a Writer travel inside a QVariant, which write_data() needs to use it as a column type.
Q_DECLARE_METATYPE(Writer)

namespace {

// Every item of the file as a reader loops over it: test for the end, then
// read. nullopt when the reader stops making progress.
std::optional<QStringList> ReadAllItems(const QString &path, qsizetype maxItems)
{
    TextFileIn in(path);
    // A file that does not open gives the same empty list as an empty file, so callers verify that
    // the file was written before they come here.
    if (!in.IsOpen())
        return QStringList();
    QStringList items;
    while (!in.AtEnd()) {
        // The bound is tested before the read, so a file of exactly maxItems items still passes:
        // AtEnd() ends the loop first. Without the bound a reader that hands out items but does
        // not move on would loop for ever.
        if (items.size() >= maxItems)
            return std::nullopt;
        items.append(ReadItem(in));
    }
    return items;
}

// A file of size bytes: lead, then filler up to the size, then tail.
bool WriteLargeFile(const QString &path, const QByteArray &lead, char filler, qint64 size, const QByteArray &tail)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(lead) != lead.size())
        return false;
    const QByteArray chunk(1 << 20, filler);
    // size includes lead and tail. For EightMegabytes with a lead of 1 byte and a tail of 6 this
    // leaves 8388608 - 1 - 6 = 8388601 filler bytes: seven full chunks of 1048576 and a last one
    // of 1048569. If lead and tail alone reach size, no filler is written.
    qint64 left = size - lead.size() - tail.size();
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, chunk.size());
        if (file.write(chunk.constData(), n) != n)
            return false;
        left -= n;
    }
    return file.write(tail) == tail.size();
}

constexpr qint64 HundredMegabytes = 100LL * 1024 * 1024;
constexpr qint64 EightMegabytes = 8LL * 1024 * 1024;

} // namespace

// Qt Test runs the private slots as tests, except that init() and cleanup() go around each test
// function and each of its data rows, and a slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TstTextFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readItem_data();
    void readItem();
    void encoding_data();
    void encoding();
    void atEndRightAfterLastItem();
    void missingFileIsNotOpen();
    void programFilesNeverWaitOnAFifo_data();
    void programFilesNeverWaitOnAFifo();
    void linkToAProgramFileIsRead();

    void write_data();
    void write();
    void closeReplacesWholeFile();

    void largeOneLineFile_data();
    void largeOneLineFile();
    void largeSettingsFile();
    void binaryFileEveryReader();

    void existence();
    void programDir_data();
    void programDir();

private:
    // Made anew by init() for each row and dropped by cleanup(), so a file left by one row cannot
    // be seen by the next.
    std::unique_ptr<BoardFixture> fx_;
};

void TstTextFile::init()
{
    fx_ = std::make_unique<BoardFixture>();
    QVERIFY(fx_->dir.isValid());
}

void TstTextFile::cleanup()
{
    fx_.reset();
}

// Each row gives the raw bytes of a file and the items expected from it. Commas and line ends
// separate items alike, so the expected list is flat and does not show where a line ended.
void TstTextFile::readItem_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("items");

    // No bytes means no items at all, whereas the "empty line" row below, with only a line end,
    // gives one empty item.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("one plain item") << QByteArray("abc\r\n") << QStringList{"abc"};
    QTest::newRow("leading spaces skipped") << QByteArray("   abc\r\n") << QStringList{"abc"};
    QTest::newRow("trailing spaces dropped") << QByteArray("abc   ,def  \r\n") << QStringList{"abc", "def"};
    QTest::newRow("inner spaces kept") << QByteArray("a b  c  \r\n") << QStringList{"a b  c"};
    QTest::newRow("key and truth value") << QByteArray("\"Endsave\",#TRUE#\r\n") << QStringList{"Endsave", "#TRUE#"};
    QTest::newRow("#FALSE# is text") << QByteArray("#FALSE#\r\n") << QStringList{"#FALSE#"};
    QTest::newRow("quoted keeps comma and spaces") << QByteArray("\" a, b \"\r\n") << QStringList{" a, b "};
    QTest::newRow("spaces before a quote") << QByteArray("   \"x y\",z\r\n") << QStringList{"x y", "z"};
    QTest::newRow("after closing quote up to comma passed over")
        << QByteArray("\"ab\"xyz,next\r\n") << QStringList{"ab", "next"};
    QTest::newRow("after closing quote up to line end passed over")
        << QByteArray("\"ab\" junk \r\nnext\r\n") << QStringList{"ab", "next"};
    QTest::newRow("spaces around comma after quote") << QByteArray("\"a\" , b\r\n") << QStringList{"a", "b"};
    QTest::newRow("empty quoted") << QByteArray("\"\"\r\n") << QStringList{""};
    QTest::newRow("empty line") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("line of spaces") << QByteArray("   \r\n") << QStringList{""};
    QTest::newRow("empty line between") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
    QTest::newRow("nothing between commas") << QByteArray("a,,b\r\n") << QStringList{"a", "", "b"};
    QTest::newRow("records across lines") << QByteArray("\"name\"\r\n\"x\"\r\n") << QStringList{"name", "x"};
    // The end of the file closes the last item just as a line end would, and no empty item follows
    // it.
    QTest::newRow("no line end at the end") << QByteArray("a,b") << QStringList{"a", "b"};
    QTest::newRow("quoted, no line end at the end") << QByteArray("\"a,b\"") << QStringList{"a,b"};
    QTest::newRow("open quote runs to the end") << QByteArray("\"abc") << QStringList{"abc"};
    QTest::newRow("quote inside a plain item") << QByteArray("ab\"c,d\r\n") << QStringList{"ab\"c", "d"};
    // The bytes are 8E84, a comma, then a quoted 89EF 2C 8B63 8EBA. The first 2C separates two
    // items and the second, inside the quotes, stays in the text.
    QTest::newRow("code page 932") << QByteArray::fromHex("8E842C2289EF2C8B638EBA220D0A")
                                   << QStringList{"私", "会,議室"};
    // The third character is 975C, whose second byte is the ASCII code of a backslash. The reader
    // has to keep the two bytes together, or the character would be torn apart.
    QTest::newRow("trail byte 5C is no separator") << QByteArray::fromHex("928590C8975C92E80D0A")
                                                   << QStringList{"着席予定"};
    QTest::newRow("bad byte reads as U+FFFD") << QByteArray::fromHex("61FF620D0A") << QStringList{"a\uFFFDb"};
}

void TstTextFile::readItem()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, items);
    const QString path = fx_->Path("items.txt");
    QVERIFY(WriteBytes(path, file));
    const auto read = ReadAllItems(path, 1000);
    QVERIFY2(read.has_value(), "the reader made no progress");
    QCOMPARE(*read, items);
}

// Hand-written files: UTF-8 when the whole file is valid UTF-8 with a
// multi-byte sequence in it, or begins with a byte order mark; else code
// page 932. The decision is the file's, not each item's.
void TstTextFile::encoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("items");

    const QByteArray utf8Evening = QString("夕方").toUtf8();
    const QByteArray cp932Evening = QByteArray::fromHex("975B95FB");
    const QByteArray bom(Utf8Bom);
    // ASCII lines of size bytes in all, and their items.
    const auto asciiLines = [](qsizetype size, QStringList *items) {
        QByteArray bytes;
        while (bytes.size() < size) {
            // A line is 1000 bytes with its CR LF, and the last one takes what remains. For 65535
            // bytes that makes 65 full lines and one of 535, which is 533 letters and the line
            // end. A remainder of a single byte would not work, as the line end alone needs two.
            const QByteArray line(std::min<qsizetype>(size - bytes.size(), 1000) - 2, 'a');
            bytes += line + "\r\n";
            items->append(QString::fromLatin1(line));
        }
        return bytes;
    };
    QStringList chunkItems;
    // One byte short of 64 KiB, so that of the three UTF-8 bytes of 夕 (E5 A4 95) appended in a row
    // below, the first falls before the 64 KiB mark and the other two after it.
    const QByteArray chunkOfAscii = asciiLines(64 * 1024 - 1, &chunkItems);
    QStringList headItems;
    // The same trick at the end of the head: the next byte appended is the last one within
    // HeadBytes.
    const QByteArray headOfAscii = asciiLines(TextFileIn::HeadBytes - 1, &headItems);

    QTest::newRow("pure ASCII") << QByteArray("\"Time\",\"12:00\"\r\n") << QStringList{"Time", "12:00"};
    QTest::newRow("code page 932 Japanese") << "\"" + cp932Evening + "\"\r\n" << QStringList{"夕方"};
    QTest::newRow("UTF-8 Japanese") << "\"" + utf8Evening + "\"\r\n" << QStringList{"夕方"};
    QTest::newRow("UTF-8 Japanese, LF only") << utf8Evening + "\n17:00\n" << QStringList{"夕方", "17:00"};
    QTest::newRow("UTF-8 Japanese after ASCII lines")
        << "12:00\r\n13:00\r\n" + utf8Evening + "\r\n" << QStringList{"12:00", "13:00", "夕方"};
    QTest::newRow("UTF-8 with BOM") << bom + "\"" + utf8Evening + "\"\r\n" << QStringList{"夕方"};
    QTest::newRow("BOM before ASCII is no part of the first item") << bom + "abc,def\r\n" << QStringList{"abc", "def"};
    QTest::newRow("BOM before a quoted item") << bom + "\"a b\"\r\n" << QStringList{"a b"};
    QTest::newRow("BOM alone") << bom << QStringList();
    // The byte order mark settles the encoding by itself. The bad byte becomes U+FFFD and does not
    // send the file back to code page 932, where the mark would turn up as text.
    QTest::newRow("BOM, then a bad byte") << bom + "a\xFF" << QStringList{"a\uFFFD"};
    // Half-width katakana ﾃｽ in code page 932 are the bytes of ý in UTF-8:
    // the rule reads them as UTF-8, a price of reading hand-written files.
    QTest::newRow("code page 932 that is valid UTF-8") << QByteArray::fromHex("C3BD0D0A") << QStringList{"ý"};
    QTest::newRow("code page 932 kanji, not valid UTF-8")
        << QByteArray::fromHex("8E842C975B95FB0D0A") << QStringList{"私", "夕方"};
    QTest::newRow("broken bytes: code page 932, one U+FFFD each") << QByteArray::fromHex("61FFFE620D0A")
                                                                  << QStringList{"a\uFFFD\uFFFDb"};
    // The first line is valid UTF-8 on its own, yet it comes out decoded as code page 932, because
    // the lone FF on the second line decides for the whole file.
    QTest::newRow("UTF-8 with one bad byte: the whole file is code page 932")
        << utf8Evening + "\r\n\xFF\r\n" << QStringList{DecodeCp932(utf8Evening), "\uFFFD"};
    // left(2) is E5 A4, a 夕 without its last byte. At the real end of a file an incomplete
    // sequence counts as invalid; the row about the head's end shows the contrast, where the
    // missing bytes do follow.
    QTest::newRow("UTF-8 cut at the end of the file: code page 932")
        << utf8Evening + utf8Evening.left(2) << QStringList{DecodeCp932(utf8Evening + utf8Evening.left(2))};
    // C0 AF is a two-byte spelling of the slash, which UTF-8 allows only as the single byte 2F, so
    // a strict check has to reject it.
    QTest::newRow("overlong form: code page 932") << QByteArray::fromHex("C0AF0D0A")
                                                   << QStringList{DecodeCp932(QByteArray::fromHex("C0AF"))};
    // ED A0 80 would encode U+D800, half of a surrogate pair, which is not valid in UTF-8.
    QTest::newRow("surrogate: code page 932") << QByteArray::fromHex("EDA0800D0A")
                                               << QStringList{DecodeCp932(QByteArray::fromHex("EDA080"))};
    QTest::newRow("UTF-8 across the first chunk's end")
        << chunkOfAscii + utf8Evening + "\r\n" << chunkItems + QStringList{"夕方"};
    // The head ends after the first byte of 夕. The check must take this as a sequence cut by the
    // head and not as a bad one, or the file would be read as code page 932.
    QTest::newRow("UTF-8 cut at the head's end, the file longer")
        << headOfAscii + utf8Evening + "\r\n" << headItems + QStringList{"夕方"};
    // The extra CR LF fills the head with ASCII alone, CR being its last byte. Nothing there
    // speaks for UTF-8, so the later Japanese line is decoded as code page 932. The same CR LF is
    // an empty line and accounts for the empty item.
    QTest::newRow("past the head the head decides")
        << headOfAscii + "\r\n" + utf8Evening + "\r\n" << headItems + QStringList{"", DecodeCp932(utf8Evening)};

    // Notepad's "Unicode" and "Unicode big endian".
    const auto utf16 = [](const QString &text, bool littleEndian) {
        // The mark goes first, then the two bytes of each UTF-16 unit in the chosen order: 夕 is
        // U+5915, so 15 59 in little endian and 59 15 in big endian. Characters outside the first
        // plane are two units in a QString and so come out as a surrogate pair.
        QByteArray bytes(littleEndian ? Utf16LeBom : Utf16BeBom);
        for (QChar c : text) {
            const char low = char(c.unicode() & 0xFF);
            const char high = char(c.unicode() >> 8);
            bytes += littleEndian ? QByteArray{1, low} + high : QByteArray{1, high} + low;
        }
        return bytes;
    };
    const QString record = QStringLiteral("\"夕方\",\"17:00\"\r\n\"会議室〜二階\",#TRUE#\r\n");
    const QStringList recordItems{"夕方", "17:00", "会議室〜二階", "#TRUE#"};
    QTest::newRow("UTF-16 LE with BOM") << utf16(record, true) << recordItems;
    QTest::newRow("UTF-16 BE with BOM") << utf16(record, false) << recordItems;
    QTest::newRow("UTF-16 LE, LF only") << utf16(QStringLiteral("夕方\n17:00\n"), true) << QStringList{"夕方", "17:00"};
    QTest::newRow("UTF-16 LE BOM alone") << QByteArray(Utf16LeBom) << QStringList();
    // The lambda has already written one mark, so the U+FEFF in the text is the second. Only the
    // first may be taken off.
    QTest::newRow("UTF-16 LE, a second BOM is text")
        << utf16(QStringLiteral("\uFEFFa\r\n"), true) << QStringList{"\uFEFFa"};
    // 𠮷 is U+20BB7, stored as the pair D842 DFB7, so the reader has to keep both units of it.
    QTest::newRow("UTF-16 LE outside the first plane")
        << utf16(QStringLiteral("𠮷野\r\n"), true) << QStringList{"𠮷野"};
    // Here ASCII takes two bytes a letter, so with the mark the Japanese starts 2 * HeadBytes
    // bytes into the file. Unlike the row where the head decides against UTF-8, the mark holds for
    // the whole file.
    QTest::newRow("UTF-16 LE past the head")
        << utf16(QString::fromLatin1(headOfAscii) + QStringLiteral("𠮷野\r\n"), true)
        << headItems + QStringList{"𠮷野"};
    QTest::newRow("UTF-16 BE past the head")
        << utf16(QString::fromLatin1(headOfAscii) + QStringLiteral("夕方\r\n"), false)
        << headItems + QStringList{"夕方"};
}

void TstTextFile::encoding()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, items);
    const QString path = fx_->Path("time.ini");
    QVERIFY(WriteBytes(path, file));
    const auto read = ReadAllItems(path, 1000);
    QVERIFY2(read.has_value(), "the reader made no progress");
    QCOMPARE(*read, items);
}

// Checks that reading the last item also uses up its line end. If the CR LF after b were left
// over, AtEnd() would still be false and the usual loop would collect one empty item too many.
void TstTextFile::atEndRightAfterLastItem()
{
    const QString path = fx_->Path("end.txt");
    QVERIFY(WriteBytes(path, "\"a\",1\r\nb\r\n"));
    TextFileIn in(path);
    QVERIFY(in.IsOpen());
    QVERIFY(!in.AtEnd());
    QCOMPARE(ReadItem(in), QStringLiteral("a"));
    QCOMPARE(ReadItem(in), QStringLiteral("1"));
    QVERIFY(!in.AtEnd());
    QCOMPARE(ReadItem(in), QStringLiteral("b"));
    QVERIFY(in.AtEnd());
    // Reading on at the end gives nothing and does not fail.
    QCOMPARE(ReadItem(in), QString());
    QVERIFY(in.AtEnd());
}

void TstTextFile::missingFileIsNotOpen()
{
    TextFileIn in(fx_->Path("absent.txt"));
    QVERIFY(!in.IsOpen());
    // A file that is not open counts as being at its end, so a loop that tests AtEnd() first ends
    // at once even if its caller did not ask IsOpen().
    QVERIFY(in.AtEnd());
    QCOMPARE(ReadItem(in), QString());
}

// Someone (or a broken copy) leaves a FIFO where the program keeps a file
// of its own: start-up reads on as if the file could not be read, and never
// waits for a writer.
void TstTextFile::programFilesNeverWaitOnAFifo_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("settings") << QStringLiteral("pelmoria.ini");
    QTest::newRow("destinations") << QStringLiteral("pelmoria.dat");
    QTest::newRow("last destination") << QStringLiteral("pelmoria.prv");
    QTest::newRow("return times") << TimeListFileName;
}

void TstTextFile::programFilesNeverWaitOnAFifo()
{
    QFETCH(QString, name);
    const QString fifo = fx_->Path(name);
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, and this
    // test provides no writer.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Everything else in place, so only the FIFO can make a difference.
    for (const QString &other : {QStringLiteral("pelmoria.ini"), QStringLiteral("pelmoria.dat"),
                                 QStringLiteral("pelmoria.prv"), TimeListFileName}) {
        if (other != name)
            QVERIFY(WriteBytes(fx_->Path(other), "\"name\",\"\x8e\x84\"\r\n"));
    }
    // The readers below take no path, so the working directory is moved to the scratch folder as
    // well, and put back before cleanup() removes that folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(fx_->dir.path()));
    // None of the files written above contains a speed, so the 7 must survive the load whether the
    // settings could be read or not.
    Settings.speed = 7;

    QStringList destinations, last, times;
    QElapsedTimer timer;
    timer.start();
    {
        // The inner block limits the watchdog's life to the reads, and Fired() has to be asked
        // before the block ends. LoadSettings() is expected to return true even when the settings
        // file is the FIFO.
        const FifoWatchdog watchdog({QFile::encodeName(fifo)}, std::chrono::seconds(5));
        QVERIFY(LoadSettings());
        destinations = ReadDestinationList();
        last = ReadLastDestination();
        times = ReadTimeList();
        QVERIFY2(!watchdog.Fired(), "a reader waited on the FIFO");
    }
    QDir::setCurrent(previous);
    QVERIFY(timer.elapsed() < 5000);

    const bool settings = name == QLatin1String("pelmoria.ini");
    // The settings file is there (a file, not a directory) but cannot be
    // read: said so, the record kept, the after-load step run all the same.
    if (settings) {
        // The order matters: the message comes first, then the after-load step.
        QCOMPARE(fx_->desktop.events, (QStringList{"message", "afterload"}));
        QCOMPARE(fx_->desktop.messages[0].prompt, fifo + QStringLiteral("を読めません。"));
        QCOMPARE(fx_->desktop.messages[0].title, QStringLiteral("File ERROR!"));
        QCOMPARE(Settings.name, QString());
    } else {
        QCOMPARE(fx_->desktop.events, QStringList{"afterload"});
        QCOMPARE(Settings.name, QStringLiteral("私"));
    }
    QCOMPARE(int(Settings.speed), 7);
    // The 8E 84 in the files is 私 in code page 932, so a readable list gives these two items. The
    // list whose file is the FIFO must be empty while the others are unaffected.
    const QStringList one = {QStringLiteral("name"), QStringLiteral("私")};
    QCOMPARE(destinations, name == QLatin1String("pelmoria.dat") ? QStringList() : one);
    QCOMPARE(last, name == QLatin1String("pelmoria.prv") ? QStringList() : one);
    QCOMPARE(times, name == TimeListFileName ? QStringList() : one);
}

// The program's folder is its user's: a link they made there is theirs to
// make, and it is read.
void TstTextFile::linkToAProgramFileIsRead()
{
    QVERIFY(WriteBytes(fx_->Path("elsewhere.ini"), "\"name\",\"\x8e\x84\"\r\n"));
    QVERIFY(QFile::link(fx_->Path("elsewhere.ini"), fx_->Path("pelmoria.ini")));
    // The settings are reached through the link, and the event list shows that no message was
    // raised on the way.
    QVERIFY(LoadSettings());
    QCOMPARE(Settings.name, QStringLiteral("私"));
    QCOMPARE(fx_->desktop.events, QStringList{"afterload"});
}

// Covers two ways of writing. PrintLine puts text out as it is and gives a number a space behind
// it and, unless negative, one in front, in place of the sign. WriteItemLine puts commas between
// items, quotes around text and no padding around numbers.
void TstTextFile::write_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("integer 1") << Writer([](TextFileOut &f) { PrintLine(f, 1); }) << QByteArray(" 1 \r\n");
    QTest::newRow("integer 0") << Writer([](TextFileOut &f) { PrintLine(f, 0); }) << QByteArray(" 0 \r\n");
    QTest::newRow("integer -5") << Writer([](TextFileOut &f) { PrintLine(f, -5); }) << QByteArray("-5 \r\n");
    QTest::newRow("integer -32768") << Writer([](TextFileOut &f) { PrintLine(f, -32768); })
                                    << QByteArray("-32768 \r\n");
    // The comma and the quotes inside the text are neither escaped nor wrapped. fromHex() skips
    // the spaces in its input, so they merely group the digits.
    QTest::newRow("text unchanged")
        << Writer([](TextFileOut &f) { PrintLine(f, QStringLiteral("会議室, \"x\"")); })
        << QByteArray::fromHex("89EF8B638EBA 2C 20 22 78 22 0D0A");
    QTest::newRow("empty text") << Writer([](TextFileOut &f) { PrintLine(f, QString()); }) << QByteArray("\r\n");
    QTest::newRow("multi-line text")
        << Writer([](TextFileOut &f) { PrintLine(f, QStringLiteral("a\r\nb")); }) << QByteArray("a\r\nb\r\n");
    // The number line is 20 31 20 0D 0A: space, 1, space and the line end.
    QTest::newRow("destination and phone value")
        << Writer([](TextFileOut &f) {
               PrintLine(f, QStringLiteral("会議室"));
               PrintLine(f, 1);
           })
        << QByteArray::fromHex("89EF8B638EBA0D0A2031200D0A");

    QTest::newRow("quoted text") << Writer([](TextFileOut &f) { WriteItemLine(f, {Item::Text(QStringLiteral("a b,c"))}); })
                                 << QByteArray("\"a b,c\"\r\n");
    QTest::newRow("empty quoted text") << Writer([](TextFileOut &f) { WriteItemLine(f, {Item::Text(QString())}); })
                                       << QByteArray("\"\"\r\n");
    QTest::newRow("quoted 会議室")
        << Writer([](TextFileOut &f) { WriteItemLine(f, {Item::Text(QStringLiteral("会議室"))}); })
        << QByteArray::fromHex("2289EF8B638EBA220D0A");
    QTest::newRow("#TRUE#")
        << Writer([](TextFileOut &f) { WriteItemLine(f, {Item::Text(QStringLiteral("Endsave")), Item::Truth(true)}); })
        << QByteArray::fromHex("22 45 6E 64 73 61 76 65 22 2C 23 54 52 55 45 23 0D 0A");
    QTest::newRow("#FALSE#")
        << Writer([](TextFileOut &f) { WriteItemLine(f, {Item::Text(QStringLiteral("k")), Item::Truth(false)}); })
        << QByteArray("\"k\",#FALSE#\r\n");
    QTest::newRow("negative integer")
        << Writer([](TextFileOut &f) { WriteItemLine(f, {Item::Text(QStringLiteral("k")), Item::Integer(-5)}); })
        << QByteArray("\"k\",-5\r\n");
    QTest::newRow("integer without spaces")
        << Writer([](TextFileOut &f) { WriteItemLine(f, {Item::Text(QStringLiteral("k")), Item::Integer(255)}); })
        << QByteArray("\"k\",255\r\n");
    QTest::newRow("three kinds in one line")
        << Writer([](TextFileOut &f) {
               WriteItemLine(f, {Item::Integer(0), Item::Text(QStringLiteral("x")), Item::Truth(true)});
           })
        << QByteArray("0,\"x\",#TRUE#\r\n");
    // Close() without a single write must still leave an empty file, which write() checks with its
    // exists() test.
    QTest::newRow("nothing written") << Writer([](TextFileOut &) {}) << QByteArray();
}

void TstTextFile::write()
{
    QFETCH(Writer, writer);
    QFETCH(QByteArray, bytes);
    const QString path = fx_->Path("out.txt");
    TextFileOut out(path);
    writer(out);
    QVERIFY(out.Close());
    // Compared after Close(), when the file must be complete. Both sides are turned into hex so
    // that a mismatch in control characters or code page 932 bytes can be read in the test output.
    QCOMPARE(ReadBytes(path).toHex(' '), bytes.toHex(' '));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(fx_->desktop.messages.isEmpty());
}

void TstTextFile::closeReplacesWholeFile()
{
    const QString path = fx_->Path("out.txt");
    // Much longer than the new content of five bytes, so that any part of the old file that
    // survived would show in the comparison.
    QVERIFY(WriteBytes(path, QByteArray(5000, 'z')));
    TextFileOut out(path);
    PrintLine(out, 1);
    QVERIFY(out.Close());
    QCOMPARE(ReadBytes(path), QByteArray(" 1 \r\n"));
    // Nothing but the file itself is left in the directory.
    QCOMPARE(EntriesOf(fx_->dir.path()), QStringList{"out.txt"});
}

void TstTextFile::largeOneLineFile_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("lead");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QStringList>("after");

    // The tail has 8 bytes, so the plain item is 104857600 - 8 = 104857592 letters long before its
    // line end.
    QTest::newRow("100 MB line then a short one")
        << HundredMegabytes << QByteArray() << QByteArray("\r\nnext\r\n") << QStringList{"next"};
    // With no closing quote the item takes in the rest of the file, so nothing may come after it.
    QTest::newRow("open quote to the end") << EightMegabytes << QByteArray("\"") << QByteArray() << QStringList();
    QTest::newRow("quoted then a comma")
        << EightMegabytes << QByteArray("\"") << QByteArray("\",last") << QStringList{"last"};
}

void TstTextFile::largeOneLineFile()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, lead);
    QFETCH(QByteArray, tail);
    QFETCH(QStringList, after);

    const QString path = fx_->Path("large.txt");
    QVERIFY(WriteLargeFile(path, lead, 'x', size, tail));

    QElapsedTimer timer;
    timer.start();
    TextFileIn in(path);
    QVERIFY(in.IsOpen());
    QVERIFY(!in.AtEnd());
    // The long item keeps its first MaxItemBytes bytes; the rest is passed over.
    QCOMPARE(ReadItem(in), QString(MaxItemBytes, QLatin1Char('x')));
    QStringList rest;
    // Stops at 10 items, so a reader stuck before the end fails the comparison below and does not
    // hang the test.
    while (!in.AtEnd() && rest.size() < 10)
        rest.append(ReadItem(in));
    QCOMPARE(rest, after);
    QVERIFY(in.AtEnd());
    QVERIFY2(timer.elapsed() < 60000, "reading one long line took more than a minute");
}

void TstTextFile::largeSettingsFile()
{
    // A key far longer than any item, then a value: nothing applied, no crash.
    QVERIFY(WriteLargeFile(SettingsFilePath(), "\"", 'x', EightMegabytes, "\",\"value\"\r\n\"speed\",3\r\n"));
    Settings.name = QStringLiteral("unchanged");
    LoadSettings();
    QCOMPARE(Settings.name, QStringLiteral("unchanged"));
    QCOMPARE(int(Settings.speed), 3);
    QCOMPARE(fx_->desktop.events, QStringList{"afterload"});
}

void TstTextFile::binaryFileEveryReader()
{
    // Four megabytes of bytes that mean something to the readers, NUL among them.
    static const char alphabet[] = {'\0', '"', ',', '\r', '\n', ' ', 'a', '\x81', '\xFF', '\x8E', '#', '0'};
    QByteArray bytes;
    bytes.reserve(4 << 20);
    quint32 seed = 12345;
    while (bytes.size() < (4 << 20)) {
        // A fixed seed gives the same bytes on each run. The index uses the upper 16 bits because
        // the low bits of such a generator repeat after short cycles. The first step turns 12345
        // into 3554416254; shifted by 16 that is 54236, and modulo 12 it is 8, so the file starts
        // with FF.
        seed = seed * 1103515245u + 12345u;
        bytes.append(alphabet[(seed >> 16) % sizeof alphabet]);
    }
    // A long run of NUL bytes with no separator in it.
    bytes.append(QByteArray(1 << 20, '\0'));

    const QString path = fx_->Path("binary.txt");
    QVERIFY(WriteBytes(path, bytes));
    // Items that use up at least one byte each cannot outnumber the bytes, so reaching this bound
    // means that some reads did not advance.
    const auto items = ReadAllItems(path, bytes.size() + 1);
    QVERIFY2(items.has_value(), "the reader made no progress");
    for (const QString &item : *items)
        QVERIFY(item.size() <= MaxItemBytes);

    for (const QString &name : {QStringLiteral("pelmoria.ini"), QStringLiteral("pelmoria.dat"),
                                QStringLiteral("pelmoria.prv"), TimeListFileName}) {
        // QFile::copy() refuses to replace an existing file, so the name has to be free first.
        QFile::remove(fx_->Path(name));
        QVERIFY(QFile::copy(path, fx_->Path(name)));
    }
    LoadSettings();
    // What the noise does to the settings is left open, as is the return value. The after-load
    // step must have run exactly once.
    QCOMPARE(fx_->desktop.Count("afterload"), 1);
    // The lists have fixed upper bounds, which must hold even though the file offers far more
    // items than that.
    QVERIFY(ReadDestinationList().size() <= DestinationCount);
    QVERIFY(ReadLastDestination().size() <= 2);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(fx_->dir.path()));
    const QStringList times = ReadTimeList();
    QDir::setCurrent(previous);
    QVERIFY(!times.isEmpty());
    QVERIFY(times.size() <= MaxTimeListItems);
}

void TstTextFile::existence()
{
    const QString file = fx_->Path("f.txt");
    const QString dir = fx_->Path("sub");
    QVERIFY(WriteBytes(file, "x"));
    QVERIFY(QDir().mkdir(dir));

    // The two functions exclude each other: a directory is no file and a file is no directory. A
    // missing path and an empty one give 0 from both.
    QCOMPARE(FileExists(file), 1);
    QCOMPARE(DirExists(file), 0);
    QCOMPARE(FileExists(dir), 0);
    QCOMPARE(DirExists(dir), 1);
    QCOMPARE(FileExists(fx_->Path("none")), 0);
    QCOMPARE(DirExists(fx_->Path("none")), 0);
    QCOMPARE(FileExists(QString()), 0);
    QCOMPARE(DirExists(QString()), 0);
    // A separator at the end must not keep a directory from being found.
    QCOMPARE(DirExists(dir + QLatin1Char('/')), 1);
}

void TstTextFile::programDir_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no separator") << QStringLiteral("/opt/pelmoria") << QStringLiteral("/opt/pelmoria/");
    QTest::newRow("separator kept single") << QStringLiteral("/opt/pelmoria/") << QStringLiteral("/opt/pelmoria/");
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
}

// The file paths are ProgramDir with a name appended, so ProgramDir must end in exactly one
// separator; "/opt/pelmoria" without it would give "/opt/pelmoriapelmoria.ini". Nothing is opened
// here, so the folders need not exist.
void TstTextFile::programDir()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    SetProgramDir(given);
    QCOMPARE(ProgramDir, expected);
    QCOMPARE(SettingsFilePath(), expected + QStringLiteral("pelmoria.ini"));
    QCOMPARE(DestinationListPath(), expected + QStringLiteral("pelmoria.dat"));
    QCOMPARE(LastDestinationPath(), expected + QStringLiteral("pelmoria.prv"));
}

// This main creates a QCoreApplication, so the tests run without a display. The .moc include below
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstTextFile)
#include "tst_textfile.moc"
