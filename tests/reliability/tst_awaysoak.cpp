// The away display left running: a hundred thousand ticks of the real
// window, its picture moved and repainted, must not make the process grow.

#include "common/settings.h"
#include "common/statusfile.h"
#include "main/away/pelmoriablack.h"
#include "desktop/fonts.h"
#include "support/fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PELMORIA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELMORIA_ASAN 1
#endif
#endif

namespace {

constexpr int Ticks = 100000;
constexpr int WarmUpTicks = 1000;
constexpr int TicksBetweenEvents = 50;
constexpr qint64 Tolerance = 1024 * 1024;

qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

} // namespace

class TstAwaySoak : public QObject {
    Q_OBJECT
private slots:
    void residentMemoryStaysFlat();
    void hugeFontSizeStaysBounded_data();
    void hugeFontSizeStaysBounded();
};

void TstAwaySoak::residentMemoryStaysFlat()
{
    BoardFixture fx;
    QVERIFY(QDir().mkpath(fx.Path(QStringLiteral("share"))));
    Settings = ExampleSettings(fx.Path(QStringLiteral("share")));
    QVERIFY(SaveSettings());

    QWidget main;
    main.setObjectName(QStringLiteral("pelmoria_fast"));
    main.show();
    QPointer<pelmoriablack> away = new pelmoriablack(&main);
    QVERIFY(away->Load());
    away->PrepareMessagePicture(
        ComposeStatusText(QStringLiteral("その辺り"), QStringLiteral("そのうち"), true, false));
    away->show();
    QVERIFY(QTest::qWaitForWindowExposed(away));

    const auto tick = [&away] {
        QMetaObject::invokeMethod(away->Timer1, "timeout", Qt::DirectConnection);
    };
    QElapsedTimer clock;
    clock.start();
    qint64 afterWarmUp = 0;
    float minLeft = 1e9f, maxLeft = -1e9f, minTop = 1e9f, maxTop = -1e9f;
    for (int i = 1; i <= Ticks; ++i) {
        tick();
        const BounceBox &box = away->PictureTwips();
        minLeft = std::min(minLeft, box.left);
        maxLeft = std::max(maxLeft, box.left);
        minTop = std::min(minTop, box.top);
        maxTop = std::max(maxTop, box.top);
        // Let the moves reach the screen as they would between real ticks.
        if (i % TicksBetweenEvents == 0)
            QCoreApplication::processEvents();
        if (i == WarmUpTicks)
            afterWarmUp = ResidentBytes();
    }
    QCoreApplication::processEvents();
    const qint64 atEnd = ResidentBytes();
    const qint64 ms = clock.elapsed();

    std::printf("away display: %d ticks in %lld ms; resident after %d ticks %lld KiB, at the end %lld KiB "
                "(%+lld KiB); picture between left %.0f..%.0f, top %.0f..%.0f twips\n",
                Ticks, static_cast<long long>(ms), WarmUpTicks, static_cast<long long>(afterWarmUp / 1024),
                static_cast<long long>(atEnd / 1024), static_cast<long long>((atEnd - afterWarmUp) / 1024),
                minLeft, maxLeft, minTop, maxTop);
    std::fflush(stdout);

    QVERIFY(afterWarmUp > 0 && atEnd > 0);
    // The picture kept bouncing inside the screen all along.
    QVERIFY(away);
    QVERIFY(away->isVisible());
    QVERIFY(minLeft > -100 && minTop > -100);
    QVERIFY(maxLeft > 1000 && maxTop > 1000);
#ifdef PELMORIA_ASAN
    // AddressSanitizer keeps freed memory in quarantine, so the resident
    // size grows without a leak; LeakSanitizer judges leaks there instead.
    std::printf("built with AddressSanitizer: resident size not compared\n");
#else
    QVERIFY2(atEnd - afterWarmUp <= Tolerance,
             qPrintable(QStringLiteral("grew by %1 KiB").arg((atEnd - afterWarmUp) / 1024)));
#endif

    // Ending it still works after the long run.
    away->endofblackveiw();
    QVERIFY(main.isVisible());
}

void TstAwaySoak::hugeFontSizeStaysBounded_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("48 pt") << 48;
    QTest::newRow("1000 pt") << 1000;
    QTest::newRow("3000 pt") << 3000;
    QTest::newRow("32767 pt") << 32767;
}

// A hand-edited F_size: the display holds no more than a picture of twice the
// screen, whatever the size asks for (1000 pt held 329 MB, 3000 pt 2.6 GB).
void TstAwaySoak::hugeFontSizeStaysBounded()
{
    QFETCH(int, points);
    BoardFixture fx;
    QVERIFY(QDir().mkpath(fx.Path(QStringLiteral("share"))));
    Settings = ExampleSettings(fx.Path(QStringLiteral("share")));
    Settings.F_size = points;
    QVERIFY(SaveSettings());

    QWidget main;
    main.show();
    const qint64 before = ResidentBytes();
    QPointer<pelmoriablack> away = new pelmoriablack(&main);
    QVERIFY(away->Load());
    away->PrepareMessagePicture(
        ComposeStatusText(QStringLiteral("その辺り"), QStringLiteral("そのうち"), true, false));
    away->show();
    QVERIFY(QTest::qWaitForWindowExposed(away));
    QMetaObject::invokeMethod(away->Timer1, "timeout", Qt::DirectConnection);
    QCoreApplication::processEvents();
    const qint64 grown = ResidentBytes() - before;
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The picture twice, as image and pixmap, and the window's backing store,
    // with room to spare.
    const qint64 bound = qint64(2 * screen.width()) * (2 * screen.height()) * 4 * 3 + 32 * 1024 * 1024;
    std::printf("F_size %d: resident grew by %lld KiB (bound %lld KiB); picture %d x %d pixels\n", points,
                static_cast<long long>(grown / 1024), static_cast<long long>(bound / 1024),
                away->Mes_pic->Picture().width(), away->Mes_pic->Picture().height());
    std::fflush(stdout);
    QCOMPARE(Settings.F_size, points);
#ifndef PELMORIA_ASAN
    QVERIFY2(grown <= bound, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown / 1024)));
#endif
    away->endofblackveiw();
    delete away;
}

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    TstAwaySoak test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_awaysoak.moc"
