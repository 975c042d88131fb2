/*
 * Checks the conversion between twips, 1440 to the inch, and pixels at a given dpi, in both
 * directions, for a rectangle and for the primary screen. Pixels come out whole and twips may have
 * a fraction, so the rounding rows belong to toPixels.
 */
#include "desktop/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class TestTwips : public QObject {
    Q_OBJECT
private slots:
    void toPixels_data();
    void toPixels();
    void toTwips_data();
    void toTwips();
    void rect();
    void screen();
};

void TestTwips::toPixels_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("pixels");
    // 7035 * 96 / 1440 = 469; at 96 dpi a pixel is 15 twips.
    QTest::newRow("main window width") << 7035.0 << 96.0 << 469;
    QTest::newRow("main window height") << 3120.0 << 96.0 << 208;
    QTest::newRow("one pixel") << 15.0 << 96.0 << 1;
    QTest::newRow("zero") << 0.0 << 96.0 << 0;
    // 7 / 15 is about 0.47 and gives 0, while 8 / 15 is about 0.53 and gives 1.
    QTest::newRow("under half a pixel") << 7.0 << 96.0 << 0;
    QTest::newRow("over half a pixel") << 8.0 << 96.0 << 1;
    QTest::newRow("left of 0, under half") << -7.0 << 96.0 << 0;
    QTest::newRow("left of 0, over half") << -8.0 << 96.0 << -1;
    QTest::newRow("single-precision position") << 10.5 << 96.0 << 1;
    QTest::newRow("120 dpi") << 7035.0 << 120.0 << 586;    // 586.25
    QTest::newRow("half upwards") << 1455.0 << 144.0 << 146;  // 145.5
    // -145.5 goes up to -145. std::round, which takes halves away from zero, would give -146.
    QTest::newRow("half upwards, negative") << -1455.0 << 144.0 << -145;
}

void TestTwips::toPixels()
{
    QFETCH(double, twips);
    QFETCH(double, dpi);
    QFETCH(int, pixels);
    QCOMPARE(TwipsToPixels(twips, dpi), pixels);
}

void TestTwips::toTwips_data()
{
    QTest::addColumn<double>("pixels");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("twips");
    QTest::newRow("96 dpi") << 469.0 << 96.0 << 7035.0;
    QTest::newRow("screen") << 1280.0 << 96.0 << 19200.0;
    QTest::newRow("120 dpi") << 1.0 << 120.0 << 12.0;
    // About 13.09: twips are not rounded to whole numbers.
    QTest::newRow("not whole") << 1.0 << 110.0 << 1440.0 / 110.0;
}

void TestTwips::toTwips()
{
    QFETCH(double, pixels);
    QFETCH(double, dpi);
    QFETCH(double, twips);
    QCOMPARE(PixelsToTwips(pixels, dpi), twips);
}

void TestTwips::rect()
{
    // Label1 of the main window, and the same at 120 across, 144 down.
    QCOMPARE(TwipsRect(360, 240, 735, 255, 96, 96), QRect(24, 16, 49, 17));
    // Each direction uses its own dpi. Across, a pixel is 12 twips: 735 / 12 = 61.25 gives 61.
    // Down, it is 10 twips: 255 / 10 = 25.5 gives 26.
    QCOMPARE(TwipsRect(360, 240, 735, 255, 120, 144), QRect(30, 24, 61, 26));
}

void TestTwips::screen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // Converted back to pixels, so that the check holds at whatever dpi the machine has.
    QCOMPARE(TwipsToPixels(ScreenWidthTwips(), Axis::X), screen->geometry().width());
    QCOMPARE(TwipsToPixels(ScreenHeightTwips(), Axis::Y), screen->geometry().height());
    // The factor 15 holds only at exactly 96 dpi.
    if (screen->logicalDotsPerInchX() == 96)
        QCOMPARE(ScreenWidthTwips(), screen->geometry().width() * 15.0);
}

QTEST_MAIN(TestTwips)
#include "tst_twips.moc"
