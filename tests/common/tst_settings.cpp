#include "common/screenpassword.h"
#include "common/settings.h"
#include "support/fixture.h"

#include <QDir>
#include <QTest>

namespace {

// Reads a field by its key in the file, so one test body can serve rows about different fields.
// The 16-bit fields come back as int, the type the tables hold, so both sides of a comparison
// carry the same type. A key without a field, such as F_strikethru, gives an invalid QVariant.
QVariant Field(const SettingsRecord &r, const QString &key)
{
    if (key == u"Endsave") return r.Endsave;
    if (key == u"dir_ckeck") return r.dir_ckeck;
    if (key == u"ikisaki_dir") return r.ikisaki_dir;
    if (key == u"name") return r.name;
    if (key == u"bule_txt") return int(r.bule_txt);
    if (key == u"red_txt") return int(r.red_txt);
    if (key == u"green_txt") return int(r.green_txt);
    if (key == u"F_size") return int(r.F_size);
    if (key == u"speed") return int(r.speed);
    if (key == u"F_name") return r.F_name;
    if (key == u"F_bold") return r.F_bold;
    if (key == u"F_italic") return r.F_italic;
    if (key == u"F_underline") return r.F_underline;
    if (key == u"Screen_PASS") return r.Screen_PASS;
    return {};
}

// The counterpart of Field: a field added to one needs adding to the other, since loadRecord and
// roundTrip write with this and read with that. An unknown key changes nothing and gives no sign
// of it. The casts to 16 bits lose nothing for the table values, which stay within -32768 to
// 32767.
void SetField(SettingsRecord &r, const QString &key, const QVariant &v)
{
    if (key == u"Endsave") r.Endsave = v.toBool();
    else if (key == u"dir_ckeck") r.dir_ckeck = v.toBool();
    else if (key == u"ikisaki_dir") r.ikisaki_dir = v.toString();
    else if (key == u"name") r.name = v.toString();
    else if (key == u"bule_txt") r.bule_txt = std::int16_t(v.toInt());
    else if (key == u"red_txt") r.red_txt = std::int16_t(v.toInt());
    else if (key == u"green_txt") r.green_txt = std::int16_t(v.toInt());
    else if (key == u"F_size") r.F_size = std::int16_t(v.toInt());
    else if (key == u"speed") r.speed = std::int16_t(v.toInt());
    else if (key == u"F_name") r.F_name = v.toString();
    else if (key == u"F_bold") r.F_bold = v.toBool();
    else if (key == u"F_italic") r.F_italic = v.toBool();
    else if (key == u"F_underline") r.F_underline = v.toBool();
    else if (key == u"Screen_PASS") r.Screen_PASS = v.toString();
}

// The user of the worked example: 私, sharing c:, yellow bold 48 pt.
SettingsRecord ExampleRecord()
{
    // Screen_PASS is left at its start value, which answers to the empty text in the last line of
    // ExampleFile.
    SettingsRecord r;
    r.Endsave = true;
    r.dir_ckeck = true;
    r.ikisaki_dir = QStringLiteral("c:");
    r.name = QStringLiteral("私");
    r.bule_txt = 0;
    r.red_txt = 255;
    r.green_txt = 255;
    r.F_size = 48;
    r.speed = 12;
    r.F_name = QStringLiteral("ＭＳ ゴシック");
    r.F_bold = true;
    r.F_italic = false;
    r.F_underline = false;
    return r;
}

// The same user as ExampleRecord, byte for byte as saved: fifteen records with CR LF line ends,
// texts in quotes, numbers bare and truth values between # signs. Japanese text is spelled as code
// page 932 bytes (8E 84 for 私), so the expectation does not depend on the encoding of this source.
QByteArray ExampleFile()
{
    // fromHex passes over the blanks between the digits. The sum has to begin with a QByteArray,
    // because + cannot join two plain literals.
    return QByteArray::fromHex("22 45 6E 64 73 61 76 65 22 2C 23 54 52 55 45 23 0D 0A")  // "Endsave",#TRUE#
           + "\"dir_ckeck\",#TRUE#\r\n"
             "\"ikisaki_dir\",\"c:\"\r\n"
           + QByteArray::fromHex("22 6E 61 6D 65 22 2C 22 8E 84 22 0D 0A")  // "name","私"
           + "\"bule_txt\",0\r\n"
             "\"red_txt\",255\r\n"
             "\"green_txt\",255\r\n"
             "\"F_size\",48\r\n"
             "\"speed\",12\r\n"
             "\"F_name\",\""
           + QByteArray::fromHex("826C827220835383568362834E")  // ＭＳ ゴシック
           + "\"\r\n"
             "\"F_bold\",#TRUE#\r\n"
             "\"F_italic\",#FALSE#\r\n"
             "\"F_underline\",#FALSE#\r\n"
             "\"F_strikethru\",0\r\n"
             "\"Screen_PASS\",\"\"\r\n";
}

// A record with every field off its start value, to see what a load leaves.
SettingsRecord FilledRecord()
{
    // The five numbers differ from one another, so a value that lands in the wrong integer field
    // shows up when whole records are compared.
    SettingsRecord r;
    r.Endsave = true;
    r.dir_ckeck = true;
    r.ikisaki_dir = QStringLiteral("/srv/board");
    r.name = QStringLiteral("before");
    r.bule_txt = 1;
    r.red_txt = 2;
    r.green_txt = 3;
    r.F_size = 4;
    r.speed = 5;
    r.F_name = QStringLiteral("IPAGothic");
    r.F_bold = true;
    r.F_italic = true;
    r.F_underline = true;
    r.Screen_PASS = QStringLiteral("Secret1");
    return r;
}

// Cuts at LF alone, so a CR stays at the end of its line and can be checked. "a\r\nb\r\n" gives
// "a\r" and "b\r".
QList<QByteArray> LinesOf(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    // The LF that closes the last line leaves one empty piece behind it. Dropping that piece makes
    // the list size the number of lines; an empty line further up would still count.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// QTest runs init and cleanup around every test function and around every row of a data table, so
// rows cannot lean on what an earlier row left in the directory.
class TstSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveExample();
    void loadExample();
    void loadRecord_data();
    void loadRecord();
    void emptyFileChangesNothing();
    void onlyFirst21Records();
    void requireFile();
    void missingFileEndsProgram();
    void saveWritesFifteenLines();
    void roundTrip_data();
    void roundTrip();
    void twoSavesIdentical_data();
    void twoSavesIdentical();

private:
    // The calls under test take no path, so this has to name the very file that SaveSettings and
    // LoadSettings use.
    QString IniPath() const { return fx_->Path(QStringLiteral("pelmoria.ini")); }
    // Holds the directory and the noted desktop events. It is set from init to cleanup, and
    // IniPath may be called just in between.
    std::unique_ptr<BoardFixture> fx_;
};

// Some tests, such as onlyFirst21Records, load without filling Settings first. They count on the
// record being at its start values once this has run.
void TstSettings::init()
{
    fx_ = std::make_unique<BoardFixture>();
    // When init fails, QTest skips the test function, so no test goes on without a directory.
    QVERIFY(fx_->dir.isValid());
}

void TstSettings::cleanup()
{
    // Without this, the assignment in init would build the next fixture before destroying the old
    // one, and two would be alive at once.
    fx_.reset();
}

// Saves the example and compares the file as a whole, so the order of the records, the quotes and
// the line ends count as much as the values.
void TstSettings::saveExample()
{
    Settings = ExampleRecord();
    QVERIFY(SaveSettings());
    const QByteArray bytes = ReadBytes(IniPath());
    // Hex on both sides keeps a failure readable: code page 932 bytes and line ends show up as
    // numbers.
    QCOMPARE(bytes.toHex(' '), ExampleFile().toHex(' '));
    QVERIFY(fx_->desktop.messages.isEmpty());
    // Nothing is read back: the record is as it was.
    QCOMPARE(Settings, ExampleRecord());
}

// The way back: the file is put in place first, then one load has to produce the whole record.
void TstSettings::loadExample()
{
    QVERIFY(WriteBytes(IniPath(), ExampleFile()));
    QVERIFY(LoadSettings());
    QCOMPARE(Settings, ExampleRecord());
    // Comparing the full list also rules out a message, an end of the program or a second
    // after-load step.
    QCOMPARE(fx_->desktop.events, QStringList{"afterload"});
    // The after-load step sees the record already read.
    QCOMPARE(fx_->desktop.settingsAtAfterLoad, ExampleRecord());
}

// A row holds the bytes of a file, the key to watch, and its value before and after the load.
// Where a value should be taken over, the two mostly differ, as with 99 for F_size; where a record
// should be passed over they are equal.
void TstSettings::loadRecord_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");

    // Values must be streamed in the order and types of the columns, hence the conversion of the
    // key to QString. A plain literal given as before or after becomes a QString inside the
    // QVariant.
    auto row = [](const char *name, const QByteArray &file, const char *key, QVariant before, QVariant after) {
        QTest::newRow(name) << file << QString::fromLatin1(key) << before << after;
    };

    // Integers: leading number, half to even, clamped to 16 bits.
    row("F_size 12.5", "\"F_size\",12.5\r\n", "F_size", 99, 12);
    // The pair 12.5 and 13.5 settles the rounding: cutting off the fraction would give 13 here,
    // and rounding halves up would give 13 for the row above.
    row("F_size 13.5", "\"F_size\",13.5\r\n", "F_size", 99, 14);
    // Text without a leading number sets an integer to 0 and does not keep the 99, unlike the
    // truth values further down.
    row("F_size abc", "\"F_size\",abc\r\n", "F_size", 99, 0);
    row("F_size -3", "\"F_size\",-3\r\n", "F_size", 99, -3);
    row("F_size 0.5", "\"F_size\",0.5\r\n", "F_size", 99, 0);
    row("F_size 1.5", "\"F_size\",1.5\r\n", "F_size", 99, 2);
    row("F_size 2.5", "\"F_size\",2.5\r\n", "F_size", 99, 2);
    row("F_size -2.5", "\"F_size\",-2.5\r\n", "F_size", 99, -2);
    row("F_size -0.5", "\"F_size\",-0.5\r\n", "F_size", 99, 0);
    // Reading stops at the first character that cannot continue the number. An exponent does
    // belong to it, so 1e2 in the next row is 100 and not 1.
    row("F_size 12abc", "\"F_size\",12abc\r\n", "F_size", 99, 12);
    row("F_size 1e2", "\"F_size\",1e2\r\n", "F_size", 99, 100);
    row("F_size 1.5e1", "\"F_size\",1.5e1\r\n", "F_size", 99, 15);
    row("F_size +4", "\"F_size\",+4\r\n", "F_size", 99, 4);
    row("F_size .5", "\"F_size\",.5\r\n", "F_size", 99, 0);
    row("F_size quoted 48", "\"F_size\",\"48\"\r\n", "F_size", 99, 48);
    row("F_size empty value", "\"F_size\",\r\n", "F_size", 99, 0);
    row("F_size #TRUE#", "\"F_size\",#TRUE#\r\n", "F_size", 99, 0);
    // Cutting 40000 down to 16 bits would wrap it to -25536; the expected result is the nearest
    // limit.
    row("F_size 40000 clamps", "\"F_size\",40000\r\n", "F_size", 99, 32767);
    row("F_size -99999 clamps", "\"F_size\",-99999\r\n", "F_size", 99, -32768);
    row("F_size 32767", "\"F_size\",32767\r\n", "F_size", 99, 32767);
    row("F_size -32768", "\"F_size\",-32768\r\n", "F_size", 99, -32768);
    // Half to even takes 32767.5 to 32768, one past the limit, so the clamp has to work on the
    // rounded value.
    row("F_size 32767.5 clamps", "\"F_size\",32767.5\r\n", "F_size", 99, 32767);
    // This does not fit a 32-bit int either, so the clamp must come before any conversion to int.
    row("F_size 1e10 clamps", "\"F_size\",1e10\r\n", "F_size", 99, 32767);
    // Different numbers for the three colours show that each key reaches its own field.
    row("bule_txt", "\"bule_txt\",200\r\n", "bule_txt", 0, 200);
    row("red_txt", "\"red_txt\",201\r\n", "red_txt", 0, 201);
    row("green_txt", "\"green_txt\",202\r\n", "green_txt", 0, 202);
    row("speed", "\"speed\",-7\r\n", "speed", 0, -7);

    // Truth values.
    row("dir_ckeck #FALSE#", "\"dir_ckeck\",#FALSE#\r\n", "dir_ckeck", true, false);
    // A number counts as true when it is not zero, whatever its sign, so -1 and 2 below are both
    // true.
    row("dir_ckeck 0", "\"dir_ckeck\",0\r\n", "dir_ckeck", true, false);
    row("dir_ckeck 0.0", "\"dir_ckeck\",0.0\r\n", "dir_ckeck", true, false);
    row("dir_ckeck -1", "\"dir_ckeck\",-1\r\n", "dir_ckeck", false, true);
    row("dir_ckeck 2", "\"dir_ckeck\",2\r\n", "dir_ckeck", false, true);
    row("dir_ckeck #TRUE#", "\"dir_ckeck\",#TRUE#\r\n", "dir_ckeck", false, true);
    row("dir_ckeck quoted #TRUE#", "\"dir_ckeck\",\"#TRUE#\"\r\n", "dir_ckeck", false, true);
    // The bare words are recognised in any mix of capitals, whereas the keys further down must
    // match exactly.
    row("dir_ckeck True", "\"dir_ckeck\",True\r\n", "dir_ckeck", false, true);
    row("dir_ckeck TRUE", "\"dir_ckeck\",TRUE\r\n", "dir_ckeck", false, true);
    row("dir_ckeck tRuE", "\"dir_ckeck\",tRuE\r\n", "dir_ckeck", false, true);
    row("dir_ckeck False", "\"dir_ckeck\",False\r\n", "dir_ckeck", true, false);
    row("dir_ckeck false", "\"dir_ckeck\",false\r\n", "dir_ckeck", true, false);
    row("dir_ckeck FALSE", "\"dir_ckeck\",FALSE\r\n", "dir_ckeck", true, false);
    // An unknown word leaves the field alone. It takes both rows to show this: the first would
    // also pass if yes were read as true, the second if it were read as false.
    row("dir_ckeck yes keeps true", "\"dir_ckeck\",yes\r\n", "dir_ckeck", true, true);
    row("dir_ckeck yes keeps false", "\"dir_ckeck\",yes\r\n", "dir_ckeck", false, false);
    // An empty value keeps a truth field, while the same empty value sets an integer to 0.
    row("dir_ckeck empty keeps true", "\"dir_ckeck\",\r\n", "dir_ckeck", true, true);
    row("Endsave", "\"Endsave\",True\r\n", "Endsave", false, true);
    row("F_bold", "\"F_bold\",#TRUE#\r\n", "F_bold", false, true);
    row("F_italic", "\"F_italic\",-1\r\n", "F_italic", false, true);
    row("F_underline", "\"F_underline\",true\r\n", "F_underline", false, true);

    // Texts.
    row("name with comma", QByteArray::fromHex("22 6E 61 6D 65 22 2C 22 8E52 9363 2C 20 91BE 9859 22 0D0A"), "name", "x", QStringLiteral("山田, 太郎"));
    row("name with leading spaces", QByteArray::fromHex("22 6E 61 6D 65 22 2C 22 20 20 8E84 22 0D0A"), "name", "x", QStringLiteral("  私"));
    row("name in code page 932", QByteArray("\"name\",\"") + QByteArray::fromHex("8E84") + "\"\r\n", "name", "x",
        QStringLiteral("私"));
    // Outside quotes the blanks around the value are dropped and the one inside stays. The row
    // with leading spaces shows that quotes preserve them.
    row("name unquoted", "\"name\",  abc def  \r\n", "name", "x", QStringLiteral("abc def"));
    row("name empty", "\"name\",\"\"\r\n", "name", "x", QString());
    // The file holds \\srv\board with single C++ escapes undone; a backslash has no special
    // meaning in a quoted text.
    row("ikisaki_dir", "\"ikisaki_dir\",\"\\\\srv\\board\"\r\n", "ikisaki_dir", "x",
        QStringLiteral("\\\\srv\\board"));
    row("F_name", "\"F_name\",\"IPAGothic\"\r\n", "F_name", "x", QStringLiteral("IPAGothic"));
    row("Screen_PASS", "\"Screen_PASS\",\"Secret1\"\r\n", "Screen_PASS", "", QStringLiteral("Secret1"));

    // Keys.
    row("lowercase key", "\"endsave\",#TRUE#\r\n", "Endsave", false, false);
    row("uppercase key", "\"ENDSAVE\",#TRUE#\r\n", "Endsave", false, false);
    row("key with trailing space", "\"Endsave \",#TRUE#\r\n", "Endsave", false, false);
    row("key twice, second wins", "\"Endsave\",#TRUE#\r\n\"Endsave\",#FALSE#\r\n", "Endsave", false, false);
    row("key twice, second wins (true)", "\"Endsave\",#FALSE#\r\n\"Endsave\",#TRUE#\r\n", "Endsave", false, true);
    row("integer key twice", "\"speed\",1\r\n\"speed\",2\r\n", "speed", 0, 2);
    row("unquoted key", "speed,7\r\n", "speed", 0, 7);
    // A line end separates items just as a comma does, so a key and its value may stand on
    // different lines.
    row("record across lines", "\"speed\"\r\n7\r\n", "speed", 0, 7);
    row("F_strikethru passed over", "\"F_strikethru\",1\r\n\"speed\",3\r\n", "speed", 0, 3);
    // Items are taken in pairs. "x" is paired with "speed", then 9 becomes a key with no value
    // after it, so speed keeps its 5.
    row("records pair by position", "\"x\"\r\n\"speed\",9\r\n", "speed", 5, 5);

    // The file ends between key and value: nothing for that key.
    row("end after key", "\"speed\"", "speed", 5, 5);
    row("end after key and line end", "\"speed\"\r\n", "speed", 5, 5);
    // Nothing at all follows the comma, so the field stays. In the row with an empty F_size a line
    // end follows, which makes an empty value, and that reads as 0.
    row("end after key and comma", "\"speed\",", "speed", 5, 5);
    row("end after text key", "\"name\"\r\n", "name", "old", "old");
    row("end after truth key", "\"dir_ckeck\"\r\n", "dir_ckeck", true, true);
    row("value at the end without line end", "\"speed\",8", "speed", 5, 8);
}

// Loads the row's file over a filled record. The expected record is the same start with the one
// field replaced, so a stray change to another field fails too.
void TstSettings::loadRecord()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);

    SettingsRecord start = FilledRecord();
    // Puts the row's own start value over the one from FilledRecord, so that a kept value can be
    // told from a written one.
    SetField(start, key, before);
    Settings = start;
    QVERIFY(WriteBytes(IniPath(), file));
    LoadSettings();

    QCOMPARE(Field(Settings, key), after);
    // No other field moves.
    SettingsRecord expected = start;
    SetField(expected, key, after);
    QCOMPARE(Settings, expected);
    QCOMPARE(fx_->desktop.events, QStringList{"afterload"});
}

// Loads the same empty file twice, first over the start values and then over a filled record. The
// first half alone could not tell a record left alone from one reset.
void TstSettings::emptyFileChangesNothing()
{
    QVERIFY(WriteBytes(IniPath(), QByteArray()));
    QVERIFY(LoadSettings());
    QCOMPARE(Settings, SettingsRecord{});
    QCOMPARE(fx_->desktop.events, QStringList{"afterload"});
    QCOMPARE(fx_->desktop.settingsAtAfterLoad.dir_ckeck, false);

    Settings = FilledRecord();
    LoadSettings();
    QCOMPARE(Settings, FilledRecord());
    // The events of both loads add up, since nothing clears them in between.
    QCOMPARE(fx_->desktop.Count("afterload"), 2);
    QVERIFY(fx_->desktop.messages.isEmpty());
}

// Reading stops after 21 records, whatever follows. The first 20 write the same field, so its
// final value tells how far the load came.
void TstSettings::onlyFirst21Records()
{
    QByteArray file;
    for (int i = 1; i <= 20; ++i)
        file += "\"bule_txt\"," + QByteArray::number(i) + "\r\n";
    file += "\"speed\",7\r\n";  // record 21
    // Records 22 to 25. If they were read, speed would end at 99 instead of 7, and name, F_bold
    // and red_txt would move as well.
    file += "\"name\",\"late\"\r\n\"speed\",99\r\n\"F_bold\",#TRUE#\r\n\"red_txt\",5\r\n";
    QVERIFY(WriteBytes(IniPath(), file));
    LoadSettings();

    SettingsRecord expected;
    expected.bule_txt = 20;
    expected.speed = 7;
    QCOMPARE(Settings, expected);
    QCOMPARE(fx_->desktop.events, QStringList{"afterload"});
}

void TstSettings::requireFile()
{
    QVERIFY(WriteBytes(IniPath(), "x"));
    QVERIFY(RequireFile(IniPath()));
    QVERIFY(fx_->desktop.events.isEmpty());

    const QString missing = fx_->Path(QStringLiteral("nothere.ini"));
    QVERIFY(!RequireFile(missing));
    // The order matters: the message has to be shown before the program ends.
    QCOMPARE(fx_->desktop.events, (QStringList{"message", "end"}));
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages[0].prompt, missing + QStringLiteral("がありません。"));
    QCOMPARE(fx_->desktop.messages[0].title, QStringLiteral("File ERROR!"));

    // A directory of that name is no file.
    fx_->desktop.events.clear();
    // The events were emptied just above because they pile up within a test. The messages were
    // not, so this part compares events alone.
    const QString dir = fx_->Path(QStringLiteral("sub"));
    QVERIFY(QDir().mkdir(dir));
    QVERIFY(!RequireFile(dir));
    QCOMPARE(fx_->desktop.events, (QStringList{"message", "end"}));
}

// No file is written here, so the load has to fail, leave the record as it was and skip the
// after-load step.
void TstSettings::missingFileEndsProgram()
{
    Settings = FilledRecord();
    QVERIFY(!LoadSettings());
    QCOMPARE(Settings, FilledRecord());
    QCOMPARE(fx_->desktop.events, (QStringList{"message", "end"}));
    // LoadSettings shows the path with the system's separators, whereas requireFile gets back the
    // path exactly as it passed it.
    QCOMPARE(fx_->desktop.messages[0].prompt, QDir::toNativeSeparators(IniPath()) + QStringLiteral("がありません。"));
    QCOMPARE(fx_->desktop.messages[0].title, QStringLiteral("File ERROR!"));
    QVERIFY(!QFileInfo::exists(IniPath()));
}

// Saves over a longer file of 40 lines, more than 8000 bytes. Any of it left behind the new
// content would raise the line count above 15.
void TstSettings::saveWritesFifteenLines()
{
    QByteArray old;
    for (int i = 0; i < 40; ++i)
        old += "\"junk" + QByteArray::number(i) + "\",\"" + QByteArray(200, 'j') + "\"\r\n";
    QVERIFY(WriteBytes(IniPath(), old));
    Settings = FilledRecord();
    // The last line is expected to hold an empty text, so the password of FilledRecord has to go
    // first.
    Settings.Screen_PASS.clear();
    QVERIFY(SaveSettings());

    const QByteArray bytes = ReadBytes(IniPath());
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = LinesOf(bytes);
    QCOMPARE(lines.size(), 15);
    const QList<QByteArray> keys = {"Endsave", "dir_ckeck", "ikisaki_dir", "name", "bule_txt",
                                    "red_txt", "green_txt", "F_size", "speed", "F_name",
                                    "F_bold", "F_italic", "F_underline", "F_strikethru", "Screen_PASS"};
    for (int i = 0; i < 15; ++i) {
        QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
        // Checks the fixed order of the keys, their quotes and the comma straight after.
        QVERIFY2(lines[i].startsWith('"' + keys[i] + "\","), lines[i].constData());
    }
    // F_strikethru has no field in the helpers above; it is written as 0 even though the other
    // three font styles are true here.
    QCOMPARE(lines[13], QByteArray("\"F_strikethru\",0\r"));
    QCOMPARE(lines[4], QByteArray("\"bule_txt\",1\r"));
    QCOMPARE(lines[14], QByteArray("\"Screen_PASS\",\"\"\r"));
}

// Values that an unquoted or narrower format would damage: outer blanks, commas, full-width text
// and both 16-bit limits. The colour -1 shows that no colour range is enforced.
void TstSettings::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("name with comma") << "name" << QVariant(QStringLiteral("山田, 太郎"));
    QTest::newRow("name with leading spaces") << "name" << QVariant(QStringLiteral("  私"));
    QTest::newRow("name with trailing spaces") << "name" << QVariant(QStringLiteral("私  "));
    QTest::newRow("dir with spaces and comma") << "ikisaki_dir" << QVariant(QStringLiteral("/srv/共有 dir,x/"));
    QTest::newRow("font name") << "F_name" << QVariant(QStringLiteral("ＭＳ Ｐゴシック"));
    QTest::newRow("largest integer") << "speed" << QVariant(32767);
    QTest::newRow("smallest integer") << "speed" << QVariant(-32768);
    QTest::newRow("negative colour") << "red_txt" << QVariant(-1);
    QTest::newRow("truth false") << "F_bold" << QVariant(false);
    QTest::newRow("truth true") << "F_italic" << QVariant(true);
}

void TstSettings::roundTrip()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    SettingsRecord record = FilledRecord();
    // With an empty Screen_PASS the comparison at the end does not depend on how a password is
    // stored.
    record.Screen_PASS.clear();
    SetField(record, key, value);
    Settings = record;
    QVERIFY(SaveSettings());
    // Clears the record between save and load, so what is compared afterwards must have come from
    // the file.
    Settings = SettingsRecord{};
    LoadSettings();
    QCOMPARE(Field(Settings, key), value);
    QCOMPARE(Settings, record);
}

void TstSettings::twoSavesIdentical_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("no password") << QString();
    QTest::newRow("clear password of an earlier version") << QStringLiteral("Secret1");
}

// The same record has to give the same bytes each time, so a date, a counter or a random part in
// the file would fail here. A save that appended instead of replacing would fail as well.
void TstSettings::twoSavesIdentical()
{
    QFETCH(QString, password);
    Settings = FilledRecord();
    Settings.Screen_PASS = password;
    QVERIFY(SaveSettings());
    const QByteArray first = ReadBytes(IniPath());
    QVERIFY(SaveSettings());
    QCOMPARE(ReadBytes(IniPath()), first);

    // A load and a save of what was loaded give the same bytes again.
    Settings = SettingsRecord{};
    LoadSettings();
    QVERIFY(SaveSettings());
    QCOMPARE(ReadBytes(IniPath()), first);
}

// Supplies a main with a QCoreApplication, so no display is needed. The moc file follows because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
