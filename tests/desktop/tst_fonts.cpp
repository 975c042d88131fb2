/*
 * Checks that Japanese font names resolve to the fonts meant for them, that fonts are built with
 * the size and style asked for, and that lists of families come out without repeats. The
 * substitutions are installed once, before the tests run, and the tests then build fonts with
 * MakeFont and compare what was asked for with what Qt found. Rows come from the function whose
 * name ends in _data. Checks that need the IPA fonts skip where those are not installed.
 */
#include "desktop/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class TestFonts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void substitution_data();
    void substitution();
    void makeFont_data();
    void makeFont();
    void screenFontNames();
    void uniqueFamilies_data();
    void uniqueFamilies();
};

void TestFonts::initTestCase()
{
    // Qt Test runs initTestCase before the other slots, so the substitutions are in place when the
    // later tests resolve a name.
    InstallFontSubstitutions();
}

void TestFonts::substitution_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
#ifdef Q_OS_WIN
    // A Japanese Windows PC has these fonts by name: nothing stands in.
    for (const QString &name : WindowsFontNames())
        QTest::newRow(qPrintable(name + QStringLiteral(", native"))) << name << name;
#else
    // The full-width and the ASCII spelling are different strings, so both need rows: ＭＳ ゴシック and
    // MS Gothic must each lead to IPAGothic.
    QTest::newRow("MS Gothic, full-width") << QStringLiteral("ＭＳ ゴシック") << QStringLiteral("IPAGothic");
    QTest::newRow("MS PGothic, full-width") << QStringLiteral("ＭＳ Ｐゴシック") << QStringLiteral("IPAPGothic");
    QTest::newRow("MS Mincho, full-width") << QStringLiteral("ＭＳ 明朝") << QStringLiteral("IPAMincho");
    QTest::newRow("MS PMincho, full-width") << QStringLiteral("ＭＳ Ｐ明朝") << QStringLiteral("IPAPMincho");
    QTest::newRow("MS Gothic") << QStringLiteral("MS Gothic") << QStringLiteral("IPAGothic");
    QTest::newRow("MS PGothic") << QStringLiteral("MS PGothic") << QStringLiteral("IPAPGothic");
    QTest::newRow("MS Mincho") << QStringLiteral("MS Mincho") << QStringLiteral("IPAMincho");
    QTest::newRow("MS PMincho") << QStringLiteral("MS PMincho") << QStringLiteral("IPAPMincho");
#endif
}

void TestFonts::substitution()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
#ifndef Q_OS_WIN
    // QSKIP leaves just the current row, so with only some of the IPA families installed the rows
    // for those still run.
    if (!QFontDatabase::hasFamily(family))
        QSKIP("fonts-ipafont is not installed");
#endif
    const QFont font = MakeFont(name, 9.75);
    // QFontInfo tells which family was really matched, while QFont::family() returns the name
    // asked for. The substitution must show in the first and leave the second alone.
    QCOMPARE(QFontInfo(font).family(), family);
    QCOMPARE(font.family(), name);  // what is stored stays
}

void TestFonts::makeFont_data()
{
    QTest::addColumn<double>("points");
    // A column of its own, because it differs from points when points is not above 0: then it is
    // the size of a default QFont, read at run time.
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::newRow("9.75 pt") << 9.75 << 9.75 << false << false << false;
    QTest::newRow("14.25 pt bold") << 14.25 << 14.25 << true << false << false;
    QTest::newRow("48 pt italic underlined") << 48.0 << 48.0 << false << true << true;
    // Not above 0: the default size, and no warning from Qt.
    QTest::newRow("0 pt") << 0.0 << QFont().pointSizeF() << false << false << false;
    QTest::newRow("negative") << -3.0 << QFont().pointSizeF() << false << false << false;
}

void TestFonts::makeFont()
{
    QFETCH(double, points);
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    const QFont font = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), points, bold, italic, underline);
    // pointSizeF() keeps the fraction; the whole-number pointSize() would turn 9.75 into 10 and
    // hide a lost quarter point.
    QCOMPARE(font.pointSizeF(), size);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.underline(), underline);
    QVERIFY(!font.strikeOut());
}

void TestFonts::screenFontNames()
{
#ifndef Q_OS_WIN
    if (!QFontDatabase::hasFamily(QStringLiteral("IPAGothic")))
        QSKIP("fonts-ipafont is not installed");
#endif
    const QStringList names = ScreenFontNames();
#ifndef Q_OS_WIN
    QVERIFY(names.contains(QStringLiteral("IPAGothic")));
#endif
    // On Windows the desktop's own family, not added a second time.
    QVERIFY(names.contains(QStringLiteral("ＭＳ ゴシック")));
    QCOMPARE(names.count(QStringLiteral("ＭＳ ゴシック")), 1);
    // Each family once, without a foundry, whatever fonts this machine has.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // Qt writes "Family [Foundry]" when several foundries offer one family, so a closing bracket
    // at the end marks a name that was not shortened.
    for (const QString &name : names)
        QVERIFY2(!name.endsWith(u']'), qPrintable(name));
}

void TestFonts::uniqueFamilies_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QStringList>("names");
    // Both C059 entries shorten to C059, so four families give three names.
    QTest::newRow("two foundries of one family")
        << QStringList{"Arial", "C059 [UKWN]", "C059 [URW]", "IPAGothic"} << QStringList{"Arial", "C059", "IPAGothic"};
    QTest::newRow("the plain name and a foundry")
        << QStringList{"Foo", "Foo [Bar]"} << QStringList{"Foo"};
    // "Z [a]" becomes Z and takes the first place, A follows, and "Z [b]" becomes a second Z and
    // is dropped. Sorting the result would break this row.
    QTest::newRow("order kept, first place wins")
        << QStringList{"Z [a]", "A", "Z [b]"} << QStringList{"Z", "A"};
    // Only brackets at the very end are a foundry: these names end in "Sans" and "2".
    QTest::newRow("brackets inside a name stay")
        << QStringList{"[x] Sans", "Mono [Pro] 2"} << QStringList{"[x] Sans", "Mono [Pro] 2"};
    QTest::newRow("letter case is another family") << QStringList{"ipam", "IPAM"} << QStringList{"ipam", "IPAM"};
}

void TestFonts::uniqueFamilies()
{
    QFETCH(QStringList, families);
    QFETCH(QStringList, names);
    QCOMPARE(UniqueFamilies(families), names);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
