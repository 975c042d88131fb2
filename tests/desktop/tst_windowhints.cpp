/*
 * Checks three window helpers by what Qt reports afterwards: a window kept above the others, the
 * input method mode of a box, and a masked text box. For the input method, Query puts to the box
 * the question the platform's input context would ask, and the test reads the enabled state and
 * the hints from the answer. Two of the tests run from data rows, and each row builds its own
 * widget, so nothing carries over from one row to the next.
 */
#include "desktop/inputmethod.h"
#include "controls/maskedbox.h"
#include "desktop/topmost.h"

#include <QComboBox>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// What the desktop's input method learns from the box with the focus.
struct ImeView {
    bool enabled;
    Qt::InputMethodHints hints;
};

ImeView Query(QWidget *box)
{
    // sendEvent delivers before it returns, so the box has filled in its answers by the time they
    // are read from this local event.
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
    QCoreApplication::sendEvent(box, &query);
    return {query.value(Qt::ImEnabled).toBool(),
            Qt::InputMethodHints(query.value(Qt::ImHints).toInt())};
}

} // namespace

class TestWindowHints : public QObject {
    Q_OBJECT
private slots:
    void keepAboveOthers_data();
    void keepAboveOthers();
    void imeMode_data();
    void imeMode();
    void maskBox();
};

void TestWindowHints::keepAboveOthers_data()
{
    QTest::addColumn<bool>("shownBefore");
    QTest::newRow("shown") << true;
    QTest::newRow("not shown yet") << false;
}

void TestWindowHints::keepAboveOthers()
{
    QFETCH(bool, shownBefore);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    const QRect place(40, 30, 320, 200);
    window.setGeometry(place);
    if (shownBefore) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    KeepAboveOthers(&window);
    // The flag alone would prove little: in Qt, setWindowFlags hides a shown widget. In the row
    // "not shown yet" the test itself never calls show, so the helper has to.
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.geometry(), place);

    KeepAboveOthers(&window);  // again: nothing moves, it stays shown
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), place);
}

void TestWindowHints::imeMode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("modes");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("latin");
    const int on = static_cast<int>(ImeMode::On), off = static_cast<int>(ImeMode::Off);
    QTest::newRow("text box, on") << "edit" << QList<int>{on} << true << false;
    QTest::newRow("text box, off") << "edit" << QList<int>{off} << true << true;
    // The modes are applied in turn to one box, so this row shows that On takes away the Latin
    // hint that Off left.
    QTest::newRow("text box, off then on") << "edit" << QList<int>{off, on} << true << false;
    QTest::newRow("combo box, on") << "combo" << QList<int>{on} << true << false;
    QTest::newRow("combo box, off") << "combo" << QList<int>{off} << true << true;
    QTest::newRow("combo box, off then on") << "combo" << QList<int>{off, on} << true << false;
    // A box in Password echo mode reports its input method as disabled whichever mode is asked
    // for; the Latin hint still follows the mode.
    QTest::newRow("masked box, off") << "masked" << QList<int>{off} << false << true;
    QTest::newRow("masked box, asked on") << "masked" << QList<int>{on} << false << false;
}

void TestWindowHints::imeMode()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, modes);
    QFETCH(bool, enabled);
    QFETCH(bool, latin);
    std::unique_ptr<QWidget> box;
    if (kind == QLatin1String("combo")) {
        auto combo = std::make_unique<QComboBox>();
        combo->setEditable(true);
        box = std::move(combo);
    } else {
        auto edit = std::make_unique<QLineEdit>();
        if (kind == QLatin1String("masked"))
            edit->setEchoMode(QLineEdit::Password);
        box = std::move(edit);
    }
    for (int mode : modes)
        SetImeMode(box.get(), static_cast<ImeMode>(mode));
    const ImeView view = Query(box.get());
    QCOMPARE(view.enabled, enabled);
    QCOMPARE(bool(view.hints & Qt::ImhLatinOnly), latin);
    // Off is expressed by ImhLatinOnly; the weaker ImhPreferLatin stays clear in either mode.
    QCOMPARE(bool(view.hints & Qt::ImhPreferLatin), false);
}

void TestWindowHints::maskBox()
{
    QLineEdit box;
    MaskBox(&box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClicks(&box, QStringLiteral("aB3"));
    QCOMPARE(box.text(), QStringLiteral("aB3"));
    // The text itself stays readable to the program; the display has one star for each of the
    // three characters.
    QCOMPARE(box.displayText(), QStringLiteral("***"));
    QVERIFY(!Query(&box).enabled);
}

QTEST_MAIN(TestWindowHints)
#include "tst_windowhints.moc"
