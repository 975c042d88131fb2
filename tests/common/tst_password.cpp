/*
 * Checks the screen password through one global, Settings.Screen_PASS, which holds either an
 * Argon2id hash or a clear text. The cases fill it through SetScreenPassword, by direct assignment
 * or through LoadSettings, then ask VerifyScreenPassword, which takes only the typed text and
 * judges it against that global. Saving turns a clear text into a hash, both in memory and in the
 * file. A hash asking for more work than the program's own costs counts as clear text and must be
 * refused quickly.
 */
#include "common/screenpassword.h"
#include "common/settings.h"
#include "support/fixture.h"

#include <QElapsedTimer>
#include <QTest>

#include <sodium.h>

namespace {

const QString HashPrefix = QStringLiteral("$argon2id$");

// The value of the Screen_PASS line as it stands in the file.
QByteArray StoredPasswordLine(const QByteArray &file)
{
    // Splitting at LF alone leaves the CR on the line, so the callers expect a trailing \r.
    for (const QByteArray &line : file.split('\n'))
        if (line.startsWith("\"Screen_PASS\","))
            return line;
    return QByteArray();
}

} // namespace

class TstPassword : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hashForm();
    void verifyHash_data();
    void verifyHash();
    void freshSalt();
    void verifyClear_data();
    void verifyClear();
    void saveHashesClearPassword();
    void emptyClears();
    void brokenHashUnlocksNothing();
    void costlyHashIsDamaged_data();
    void costlyHashIsDamaged();
    void cheaperHashStaysAHash();

private:
    // Rebuilt before and dropped after every test function and every data row, so no row finds
    // files left by another.
    std::unique_ptr<BoardFixture> fx_;
};

void TstPassword::init()
{
    fx_ = std::make_unique<BoardFixture>();
    QVERIFY(fx_->dir.isValid());
}

void TstPassword::cleanup()
{
    fx_.reset();
}

void TstPassword::hashForm()
{
    QVERIFY(!HasScreenPassword());
    QVERIFY(SetScreenPassword(QStringLiteral("abc")));
    const QString stored = Settings.Screen_PASS;
    QVERIFY2(stored.startsWith(HashPrefix), qPrintable(stored));
    // The value is stored between quotes on a single line of the settings file, so a quote, CR or
    // LF inside the hash would cut it short.
    QVERIFY(!stored.contains(QLatin1Char('"')));
    QVERIFY(!stored.contains(QLatin1Char('\r')));
    QVERIFY(!stored.contains(QLatin1Char('\n')));
    QVERIFY(IsPasswordHash(stored));
    QVERIFY(HasScreenPassword());
    QVERIFY(fx_->desktop.events.isEmpty());
}

void TstPassword::verifyHash_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::newRow("right") << "abc" << "abc" << true;
    QTest::newRow("wrong") << "abc" << "abd" << false;
    QTest::newRow("other case") << "abc" << "ABC" << false;
    QTest::newRow("prefix") << "abc" << "ab" << false;
    // The trailing blank counts: typed text is not trimmed before the comparison.
    QTest::newRow("longer") << "abc" << "abc " << false;
    QTest::newRow("empty") << "abc" << "" << false;
    // The hash is not known until set has been hashed, so the row carries a marker that verifyHash
    // replaces.
    QTest::newRow("the hash itself") << "abc" << "<hash>" << false;
    QTest::newRow("japanese right") << "秘密の鍵" << "秘密の鍵" << true;
    QTest::newRow("japanese wrong") << "秘密の鍵" << "秘密" << false;
}

void TstPassword::verifyHash()
{
    QFETCH(QString, set);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QVERIFY(SetScreenPassword(set));
    if (typed == u"<hash>")
        typed = Settings.Screen_PASS;
    QCOMPARE(VerifyScreenPassword(typed), ok);
}

void TstPassword::freshSalt()
{
    QVERIFY(SetScreenPassword(QStringLiteral("abc")));
    const QString first = Settings.Screen_PASS;
    QVERIFY(SetScreenPassword(QStringLiteral("abc")));
    const QString second = Settings.Screen_PASS;
    // Each call draws a new salt, so the same password gives two different strings.
    QVERIFY(first != second);
    QVERIFY(VerifyScreenPassword(QStringLiteral("abc")));
    // The salt and costs travel inside the string, so the earlier hash still verifies once put
    // back.
    Settings.Screen_PASS = first;
    QVERIFY(VerifyScreenPassword(QStringLiteral("abc")));
}

void TstPassword::verifyClear_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::newRow("exact") << "Secret1" << true;
    QTest::newRow("lower case") << "secret1" << false;
    QTest::newRow("upper case") << "SECRET1" << false;
    QTest::newRow("prefix") << "Secret" << false;
    QTest::newRow("longer") << "Secret12" << false;
    QTest::newRow("leading space") << " Secret1" << false;
    QTest::newRow("trailing space") << "Secret1 " << false;
    QTest::newRow("empty") << "" << false;
}

void TstPassword::verifyClear()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    // Assigned directly, because SetScreenPassword would store a hash instead.
    Settings.Screen_PASS = QStringLiteral("Secret1");
    QVERIFY(!IsPasswordHash(Settings.Screen_PASS));
    QVERIFY(HasScreenPassword());
    QCOMPARE(VerifyScreenPassword(typed), ok);
    // Verifying does not rewrite the stored form.
    QCOMPARE(Settings.Screen_PASS, QStringLiteral("Secret1"));
}

void TstPassword::saveHashesClearPassword()
{
    const QString ini = fx_->Path(QStringLiteral("pelmoria.ini"));
    QVERIFY(WriteBytes(ini, "\"name\",\"a\"\r\n\"Screen_PASS\",\"Secret1\"\r\n"));
    LoadSettings();
    // Loading alone keeps the clear text; the hashing happens in SaveSettings.
    QCOMPARE(Settings.Screen_PASS, QStringLiteral("Secret1"));
    QVERIFY(VerifyScreenPassword(QStringLiteral("Secret1")));

    QVERIFY(SaveSettings());
    QVERIFY2(Settings.Screen_PASS.startsWith(HashPrefix), qPrintable(Settings.Screen_PASS));
    const QByteArray file = ReadBytes(ini);
    const QByteArray line = StoredPasswordLine(file);
    QVERIFY2(line.startsWith("\"Screen_PASS\",\"$argon2id$"), line.constData());
    QVERIFY(line.endsWith("\"\r"));
    // Searches the whole file, not just the password line, for a leftover of the clear text.
    QVERIFY(!file.contains("Secret1"));

    // Empties the record so that the password checked below can only come from the file.
    Settings = SettingsRecord{};
    LoadSettings();
    QVERIFY(IsPasswordHash(Settings.Screen_PASS));
    QVERIFY(VerifyScreenPassword(QStringLiteral("Secret1")));
    QVERIFY(!VerifyScreenPassword(QStringLiteral("secret1")));
}

void TstPassword::emptyClears()
{
    QVERIFY(SetScreenPassword(QStringLiteral("abc")));
    QVERIFY(HasScreenPassword());
    // An empty password removes the stored value; it is not hashed, or HasScreenPassword would
    // stay true.
    QVERIFY(SetScreenPassword(QString()));
    QVERIFY(Settings.Screen_PASS.isEmpty());
    QVERIFY(!HasScreenPassword());

    QVERIFY(SaveSettings());
    QCOMPARE(StoredPasswordLine(ReadBytes(fx_->Path(QStringLiteral("pelmoria.ini")))),
             QByteArray("\"Screen_PASS\",\"\"\r"));
}

void TstPassword::brokenHashUnlocksNothing()
{
    // The costs are acceptable but the rest is no salt and hash. The damage must not count as
    // having no password, so an empty entry fails too.
    Settings.Screen_PASS = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$broken");
    QVERIFY(HasScreenPassword());
    QVERIFY(!VerifyScreenPassword(QStringLiteral("x")));
    QVERIFY(!VerifyScreenPassword(QString()));
    QVERIFY(!VerifyScreenPassword(QStringLiteral("broken")));
}

void TstPassword::costlyHashIsDamaged_data()
{
    // Shared by every row but the last, so those rows differ only in their parameters.
    const QString tail = QStringLiteral("$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g");
    QTest::addColumn<QString>("stored");
    // m counts KiB: 4194304 KiB is 4 GiB, and t is the largest 32-bit value.
    QTest::newRow("4 GB and no end") << "$argon2id$v=19$m=4194304,t=4294967295,p=1" + tail;
    QTest::newRow("memory one KiB above ours") << "$argon2id$v=19$m=65537,t=2,p=1" + tail;
    QTest::newRow("one pass more") << "$argon2id$v=19$m=65536,t=3,p=1" + tail;
    QTest::newRow("two lanes") << "$argon2id$v=19$m=65536,t=2,p=2" + tail;
    // With t=1 and p=1 only m can cause the refusal. It exceeds 64 bits, so a parser that wrapped
    // around could take it for a small number.
    QTest::newRow("digits beyond 64 bits") << "$argon2id$v=19$m=99999999999999999999999,t=1,p=1" + tail;
    // A check that looked only at the first m would see 8 KiB and miss the 4 GiB behind it.
    QTest::newRow("a key twice") << "$argon2id$v=19$m=8,m=4194304,t=1,p=1" + tail;
    // The costs equal the program's own, so the refusal has to come from the length of the salt.
    QTest::newRow("a salt of 4 KB") << "$argon2id$v=19$m=65536,t=2,p=1$" + QString(4096, u'A') + "$aGFzaA";
}

void TstPassword::costlyHashIsDamaged()
{
    QFETCH(QString, stored);
    Settings.Screen_PASS = stored;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!IsPasswordHash(stored));
    QVERIFY(!VerifyScreenPassword(QStringLiteral("abc")));
    // Damaged, so it is what any damaged hash is: a clear text, typed whole.
    QVERIFY(VerifyScreenPassword(stored));
    // One second covers all three calls above, so the parameters must be judged before any Argon2
    // work begins.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    std::printf("costly hash refused in %lld ms: %s\n", static_cast<long long>(clock.elapsed()),
                qPrintable(QString(QTest::currentDataTag())));
}

void TstPassword::cheaperHashStaysAHash()
{
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    QVERIFY(sodium_init() >= 0);
    char hash[crypto_pwhash_STRBYTES];
    // The smallest costs libsodium accepts. The program's costs are a ceiling, not an exact match,
    // so this hash must still be recognised.
    QVERIFY(crypto_pwhash_str(hash, "abc", 3, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) == 0);
    Settings.Screen_PASS = QString::fromLatin1(hash);
    QVERIFY(IsPasswordHash(Settings.Screen_PASS));
    QVERIFY(VerifyScreenPassword(QStringLiteral("abc")));
    // A recognised hash does not open when typed itself, unlike the damaged ones above, which do.
    QVERIFY(!VerifyScreenPassword(Settings.Screen_PASS));
}

QTEST_GUILESS_MAIN(TstPassword)
#include "tst_password.moc"
