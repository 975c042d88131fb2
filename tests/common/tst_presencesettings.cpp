/*
 * Checks how presence settings travel to presence.ini and back, and which typed values are
 * accepted. The write rows compare the saved file byte for byte, then load it again; the read rows
 * place raw bytes and compare the loaded record, where missing or unusable values give the
 * defaults. AwayTextFits and IdleMinutesOf are tested on their own, with the same limits that
 * loading applies: text that code page 932 can hold, and whole minutes from 1 to 240. Each row
 * works in the folder of a new BoardFixture.
 */
#include "common/presencesettings.h"
#include "support/fixture.h"

#include <QTest>

namespace {

// The arguments follow the order of the lines in the file; home is the one stored under
// logout_home.
PresenceSettings With(bool lock, bool idle, int minutes, bool home, const QString &text)
{
    PresenceSettings s;
    s.lockAway = lock;
    s.idleAway = idle;
    s.idleMinutes = minutes;
    s.sessionEndHome = home;
    s.awayText = text;
    return s;
}

// The file as written for the defaults, byte for byte.
const QByteArray DefaultBytes = "\"lock_away\",#TRUE#\r\n"
                                "\"idle_away\",#FALSE#\r\n"
                                "\"idle_minutes\",10\r\n"
                                "\"logout_home\",#TRUE#\r\n"
                                "\"away_text\",\""
                                + QByteArray::fromHex("97A390C89286") + "\"\r\n";

} // namespace

// Lets the record serve as a column type in the data tables. The macro has to stand outside any
// namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(PresenceSettings)

class TstPresenceSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void defaults();
    void write_data();
    void write();
    void read_data();
    void read();
    void failedWriteKeepsTheFile();
    void awayTextFits_data();
    void awayTextFits();
    void idleMinutes_data();
    void idleMinutes();

private:
    std::unique_ptr<BoardFixture> fx_;
};

void TstPresenceSettings::init()
{
    fx_ = std::make_unique<BoardFixture>();
}

void TstPresenceSettings::cleanup()
{
    fx_.reset();
}

void TstPresenceSettings::defaults()
{
    const PresenceSettings s;
    QVERIFY(s.lockAway);
    QVERIFY(!s.idleAway);
    QCOMPARE(s.idleMinutes, 10);
    QVERIFY(s.sessionEndHome);
    QCOMPARE(s.awayText, QStringLiteral("離席中"));
    // PresenceFilePath may use the platform's own separators, while the fixture's path has forward
    // slashes.
    QCOMPARE(QDir::fromNativeSeparators(PresenceFilePath()), fx_->Path(QStringLiteral("presence.ini")));
}

void TstPresenceSettings::write_data()
{
    QTest::addColumn<PresenceSettings>("settings");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("defaults") << PresenceSettings{} << DefaultBytes;
    // Every value differs from its default, so a field that is skipped on saving or loading shows
    // up. The text is expected in code page 932, two bytes for each of its three characters.
    QTest::newRow("every switch turned") << With(false, true, 240, false, QStringLiteral("会議中"))
                                         << QByteArray("\"lock_away\",#FALSE#\r\n"
                                                       "\"idle_away\",#TRUE#\r\n"
                                                       "\"idle_minutes\",240\r\n"
                                                       "\"logout_home\",#FALSE#\r\n"
                                                       "\"away_text\",\"")
                                                + QByteArray::fromHex("89EF8B639286") + "\"\r\n";
    // An empty text is a value of its own and must not come back as the default 離席中.
    QTest::newRow("an empty text") << With(true, false, 1, true, QString())
                                   << QByteArray("\"lock_away\",#TRUE#\r\n"
                                                 "\"idle_away\",#FALSE#\r\n"
                                                 "\"idle_minutes\",1\r\n"
                                                 "\"logout_home\",#TRUE#\r\n"
                                                 "\"away_text\",\"\"\r\n");
    // Inside the quotes a comma does not separate and the outer blanks are kept.
    QTest::newRow("a comma and blanks") << With(true, false, 10, true, QStringLiteral(" a, b "))
                                        << QByteArray("\"lock_away\",#TRUE#\r\n"
                                                      "\"idle_away\",#FALSE#\r\n"
                                                      "\"idle_minutes\",10\r\n"
                                                      "\"logout_home\",#TRUE#\r\n"
                                                      "\"away_text\",\" a, b \"\r\n");
}

void TstPresenceSettings::write()
{
    QFETCH(PresenceSettings, settings);
    QFETCH(QByteArray, bytes);
    // Known bytes in the main settings file reveal whether saving the presence settings touches
    // it.
    QVERIFY(WriteBytes(SettingsFilePath(), "pelmoria.ini\r\n"));
    QVERIFY(SavePresenceSettings(settings));
    QCOMPARE(ReadBytes(PresenceFilePath()), bytes);
    // Read back as written; pelmoria.ini and the folder untouched.
    QCOMPARE(LoadPresenceSettings(), settings);
    QCOMPARE(ReadBytes(SettingsFilePath()), QByteArray("pelmoria.ini\r\n"));
    // The exact listing also catches a temporary file left behind by the save.
    QCOMPARE(EntriesOf(fx_->dir.path()), QStringList({"pelmoria.ini", "presence.ini"}));
    QVERIFY(fx_->desktop.events.isEmpty());
}

void TstPresenceSettings::read_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PresenceSettings>("expected");
    const PresenceSettings defaults;
    const QByteArray cp932Text = QByteArray::fromHex("89EF8B639286"); // 会議中
    QTest::newRow("missing") << false << QByteArray() << defaults;
    QTest::newRow("empty") << true << QByteArray() << defaults;
    QTest::newRow("as written") << true << DefaultBytes << defaults;
    // The length is given because the data starts with a zero byte; without it the array would end
    // up empty.
    QTest::newRow("broken: binary") << true << QByteArray("\x00\xff\x81\r\n\x1a,,\"", 9) << defaults;
    // With no value after the key, idle_away stays at its default of off.
    QTest::newRow("broken: a key without its value") << true << QByteArray("\"idle_away\"") << defaults;
    // As in pelmoria.ini, the end of the file ends the item.
    QTest::newRow("a quote never closed")
        << true << QByteArray("\"away_text\",\"会議") << With(true, false, 10, true, QStringLiteral("会議"));
    QTest::newRow("cp932, every value") << true
                                        << QByteArray("\"lock_away\",#FALSE#\r\n\"idle_away\",#TRUE#\r\n"
                                                      "\"idle_minutes\",30\r\n\"logout_home\",#FALSE#\r\n"
                                                      "\"away_text\",\"")
                                               + cp932Text + "\"\r\n"
                                        << With(false, true, 30, false, QStringLiteral("会議中"));
    // True and 0 are read as truth values, the blanks around 45 are dropped and the order of keys
    // is free. logout_home is absent and keeps its default of on.
    QTest::newRow("hand-written UTF-8, LF, other truth forms")
        << true << QByteArray("\"away_text\",\"会議中\"\n\"idle_away\",True\n\"lock_away\",0\n\"idle_minutes\", 45 \n")
        << With(false, true, 45, true, QStringLiteral("会議中"));
    // The mark comes right before the first key, so unless it is skipped, away_text would not be
    // recognised.
    QTest::newRow("UTF-8 with a byte order mark") << true << QByteArray("\xEF\xBB\xBF\"away_text\",\"打合せ\"\r\n")
                                                  << With(true, false, 10, true, QStringLiteral("打合せ"));
    // The later of two equal keys wins, so 25 replaces 20. LOCK_AWAY takes effect too: keys are
    // matched without regard to case.
    QTest::newRow("unknown keys and a key twice")
        << true
        << QByteArray("\"Endsave\",#TRUE#\r\n\"idle_minutes\",20\r\n\"idle_minutes\",25\r\n\"LOCK_AWAY\",#FALSE#\r\n")
        << With(true, false, 25, true, QStringLiteral("離席中"));
    // Out of range means the default of 10, not the nearest limit: 0 does not become 1, nor does
    // 241 become 240.
    QTest::newRow("minutes 0") << true << QByteArray("\"idle_minutes\",0\r\n") << defaults;
    QTest::newRow("minutes 1") << true << QByteArray("\"idle_minutes\",1\r\n") << With(true, false, 1, true, "離席中");
    QTest::newRow("minutes 240") << true << QByteArray("\"idle_minutes\",240\r\n")
                                 << With(true, false, 240, true, "離席中");
    QTest::newRow("minutes 241") << true << QByteArray("\"idle_minutes\",241\r\n") << defaults;
    QTest::newRow("minutes -5") << true << QByteArray("\"idle_minutes\",-5\r\n") << defaults;
    // A fraction is refused as a whole, neither rounded to 13 nor cut to 12.
    QTest::newRow("minutes 12.5") << true << QByteArray("\"idle_minutes\",12.5\r\n") << defaults;
    QTest::newRow("minutes abc") << true << QByteArray("\"idle_minutes\",abc\r\n") << defaults;
    // Too large for a 32-bit int, and handled like any other number out of range.
    QTest::newRow("minutes 99999999999") << true << QByteArray("\"idle_minutes\",99999999999\r\n") << defaults;
    QTest::newRow("a switch neither true nor false")
        << true << QByteArray("\"logout_home\",maybe\r\n\"lock_away\",yes\r\n") << defaults;
    // One character that cannot be stored drops the whole text, so the result is 離席中 and not the
    // 離席 in front of the emoji.
    QTest::newRow("a text code page 932 lacks")
        << true << QByteArray("\"away_text\",\"離席\xF0\x9F\x98\x80\"\r\n") << defaults;
    QTest::newRow("a text holding a quote") << true << QByteArray("\"away_text\",ab\"cd\r\n") << defaults;
}

void TstPresenceSettings::read()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    QFETCH(PresenceSettings, expected);
    if (present)
        QVERIFY(WriteBytes(PresenceFilePath(), bytes));
    QCOMPARE(LoadPresenceSettings(), expected);
    // Damaged content falls back silently; loading must not bother the user with a message.
    QVERIFY(fx_->desktop.events.isEmpty());
}

void TstPresenceSettings::failedWriteKeepsTheFile()
{
    // Differs from the defaults being saved, so even a partial replacement would be noticed.
    const QByteArray old = "\"idle_away\",#TRUE#\r\n";
    QVERIFY(WriteBytes(PresenceFilePath(), old));
    InjectWriteFailure();
    QVERIFY(!SavePresenceSettings(PresenceSettings{}));
    ClearWriteFailure();
    QCOMPARE(ReadBytes(PresenceFilePath()), old);
    // The user is told once, in a message that begins with the path of the file.
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QVERIFY(fx_->desktop.messages.first().prompt.startsWith(PresenceFilePath()));
    // A failed save must not leave a half-written file next to the old one.
    QCOMPARE(EntriesOf(fx_->dir.path()), QStringList{"presence.ini"});
}

void TstPresenceSettings::awayTextFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::newRow("離席中") << QStringLiteral("離席中") << true;
    QTest::newRow("empty") << QString() << true;
    // Half-width kana are part of code page 932, so they pass.
    QTest::newRow("half-width kana") << QStringLiteral("ｶｲｷﾞ") << true;
    // A quote would end the quoted item early, and a CR or LF would break its line.
    QTest::newRow("a quote") << QStringLiteral("\"会議\"") << false;
    QTest::newRow("CR") << QStringLiteral("会\r議") << false;
    QTest::newRow("LF") << QStringLiteral("会\n議") << false;
    QTest::newRow("an emoji") << QStringLiteral("会議😀") << false;
    // This is U+301C. Windows code page 932 maps its wave dash to U+FF5E instead, so this
    // look-alike has no place there.
    QTest::newRow("wave dash look-alike") << QStringLiteral("〜") << false;
    QTest::newRow("a hangul syllable") << QStringLiteral("회의") << false;
}

void TstPresenceSettings::awayTextFits()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QCOMPARE(AwayTextFits(text), fits);
}

void TstPresenceSettings::idleMinutes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minutes"); // 0: refused
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("240") << "240" << 240;
    QTest::newRow("blanks around") << " 15 " << 15;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("241") << "241" << 0;
    QTest::newRow("-1") << "-1" << 0;
    QTest::newRow("2.5") << "2.5" << 0;
    // Accepted because the value is whole, whereas 2.5 is refused and not rounded.
    QTest::newRow("10.0") << "10.0" << 10;
    // Trailing text refuses the entire input; the leading 10 is not taken on its own.
    QTest::newRow("10分") << "10分" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("full-width digits") << "１０" << 0;
}

void TstPresenceSettings::idleMinutes()
{
    QFETCH(QString, text);
    QFETCH(int, minutes);
    const std::optional<int> got = IdleMinutesOf(text);
    // Zero lies below the smallest accepted value, so it can stand for an empty result without
    // hiding a valid one.
    QCOMPARE(got.value_or(0), minutes);
}

QTEST_GUILESS_MAIN(TstPresenceSettings)
#include "tst_presencesettings.moc"
