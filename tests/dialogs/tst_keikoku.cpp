/*
 * Checks the warning window shown when the shared directory is missing: where it is placed, how it
 * is drawn, and that there is one of it at a time. The placement is tested first as plain
 * arithmetic in twips through WarningOrigin, then on the real window after conversion to pixels.
 * ShowWarning creates the window or brings the open one to the front, and Open() gives the current
 * one or null. The window outlives the function that shows it, so cleanup deletes it between
 * tests.
 */
#include "main/dialogs/keikoku_non_kyoyu.h"

#include "desktop/fonts.h"
#include "desktop/twips.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestKeikoku : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void placement_data();
    void placement();
    void window();
    void onceAndToTheFront();
};

void TestKeikoku::cleanup()
{
    // Runs after a failed test too, so the next one starts without a window. Deleting null does
    // nothing when the test has already closed it.
    delete keikoku_non_kyoyu::Open();
}

void TestKeikoku::placement_data()
{
    QTest::addColumn<double>("screenWidth");  // twips
    QTest::addColumn<double>("screenHeight");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    // The window's centre goes to a third of the screen each way. Here left = 19200 / 3 - 3450 / 2
    // = 6400 - 1725 = 4675 and top = 15360 / 3 - 1530 / 2 = 5120 - 765 = 4355.
    QTest::newRow("1280 x 1024 at 96 dpi") << 19200.0 << 15360.0 << 4675.0 << 4355.0;
    QTest::newRow("1920 x 1080 at 96 dpi") << 28800.0 << 16200.0 << 7875.0 << 4635.0;
    QTest::newRow("640 x 480 at 96 dpi") << 9600.0 << 7200.0 << 1475.0 << 1635.0;
}

void TestKeikoku::placement()
{
    QFETCH(double, screenWidth);
    QFETCH(double, screenHeight);
    QFETCH(double, left);
    QFETCH(double, top);
    const TwipsPoint origin = WarningOrigin(screenWidth, screenHeight, 3450, 1530);
    QCOMPARE(origin.left, left);
    QCOMPARE(origin.top, top);
    // Its centre at the thirds: above and left of the screen's centre.
    QCOMPARE(origin.left + 3450 / 2.0, screenWidth / 3);
    QCOMPARE(origin.top + 1530 / 2.0, screenHeight / 3);
}

void TestKeikoku::window()
{
    keikoku_non_kyoyu *w = keikoku_non_kyoyu::ShowWarning();
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("keikoku_non_kyoyu"));
    QCOMPARE(w->windowTitle(), QStringLiteral("！警告！Pelmoria"));
    // No frame of the window manager's: the window is its outer size, its
    // own caption above a client area of 3330 x 1125 twips.
    QCOMPARE(w->windowType(), Qt::SplashScreen);
    // The 3450 x 1530 twips of the placement at 15 twips a pixel, as at 96 dpi: 3450 / 15 = 230
    // and 1530 / 15 = 102.
    QCOMPARE(w->size(), QSize(230, 102));
    // Equal limits mean that the window cannot be resized.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    const TwipsPoint origin = WarningOrigin(ScreenWidthTwips(), ScreenHeightTwips(), 3450, 1530);
    QCOMPARE(w->pos(), QPoint(TwipsToPixels(origin.left, Axis::X), TwipsToPixels(origin.top, Axis::Y)));
    QCOMPARE(w->ClientArea->geometry(), QRect(4, 23, 222, 75));
    QCOMPARE(w->CaptionRect(), QRect(4, 4, 222, 18));
    QCOMPARE(w->ClientArea->palette().color(QPalette::Window), QColor(255, 128, 0));
    QVERIFY(w->ClientArea->autoFillBackground());
    QCOMPARE(w->Label1->parentWidget(), w->ClientArea);
    QCOMPARE(w->kakunin->parentWidget(), w->ClientArea);

    // The caption: the title on the desktop's caption colour, no buttons.
    const QImage shot = w->grab().toImage();
    const QColor caption = w->palette().color(QPalette::Inactive, QPalette::Highlight);
    const QRect c = w->CaptionRect();
    // A pixel that is not exactly the caption colour counts as text, the softened edges of letters
    // included. The caption has 222 * 18 = 3996 pixels, of which more than 2997 must be plain.
    int captionPixels = 0, textPixels = 0;
    for (int y = c.top(); y <= c.bottom(); ++y) {
        for (int x = c.left(); x <= c.right(); ++x)
            (QColor(shot.pixel(x, y)) == caption ? captionPixels : textPixels)++;
    }
    QVERIFY2(captionPixels > c.width() * c.height() * 3 / 4, qPrintable(QString::number(captionPixels)));
    QVERIFY2(textPixels > 50, "no title in the caption");
    // Right of the title, where a close button would stand, only the colour.
    for (int y = c.top(); y <= c.bottom(); ++y) {
        for (int x = c.right() - 30; x <= c.right(); ++x)
            QCOMPARE(QColor(shot.pixel(x, y)), caption);
    }

    // These places are relative to ClientArea, the parent of both controls, and not to the window.
    QCOMPARE(w->Label1->geometry(), QRect(8, 16, 201, 17));
    QCOMPARE(w->Label1->text(), QStringLiteral("共有ディレクトリが有りません"));
    QVERIFY(w->Label1->alignment() & Qt::AlignHCenter);
    QCOMPARE(w->Label1->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(w->Label1->font().pointSizeF(), 9.75);
    QCOMPARE(w->Label1->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QCOMPARE(w->Label1->palette().color(QPalette::Window), QColor(255, 128, 0));
    QCOMPARE(w->kakunin->geometry(), QRect(8, 40, 209, 25));
    QCOMPARE(w->kakunin->text(), QStringLiteral("OK"));
    QCOMPARE(w->kakunin->palette().color(QPalette::Button), QColor(255, 128, 0));
}

void TestKeikoku::onceAndToTheFront()
{
    keikoku_non_kyoyu *w = keikoku_non_kyoyu::ShowWarning();
    QVERIFY(w->isVisible());
    // Moved off its computed place first; otherwise a second call that placed the window anew
    // would go unnoticed.
    w->move(w->pos() + QPoint(30, 20));
    const QPoint moved = w->pos();
    QCOMPARE(keikoku_non_kyoyu::ShowWarning(), w);
    QCOMPARE(w->pos(), moved);  // brought to the front, not moved
    QCOMPARE(QApplication::topLevelWidgets().count(w), 1);

    QTest::mouseClick(w->kakunin, Qt::LeftButton);
    QVERIFY(!keikoku_non_kyoyu::Open());
    // Once closed, the warning opens at the computed place again and does not remember where it
    // was dragged.
    keikoku_non_kyoyu *again = keikoku_non_kyoyu::ShowWarning();
    QVERIFY(again->isVisible());
    const TwipsPoint origin = WarningOrigin(ScreenWidthTwips(), ScreenHeightTwips(), 3450, 1530);
    QCOMPARE(again->pos(), QPoint(TwipsToPixels(origin.left, Axis::X), TwipsToPixels(origin.top, Axis::Y)));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The windows ask for their fonts by name, so the substitutions go in before the first one is
    // built.
    InstallFontSubstitutions();
    TestKeikoku test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keikoku.moc"
