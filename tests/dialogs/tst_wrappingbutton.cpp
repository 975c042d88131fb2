/*
 * Checks how a caption is broken into lines, first as plain text and then as pixels on a button.
 * The table-driven test passes WrapCaption a measure that counts characters, so its expected lines
 * depend on no font. The other test gives a real button a font and a size, compares its lines,
 * then subtracts the picture of a captionless twin to find where each line was drawn. A
 * QApplication must exist before either button is built, so the file has its own main.
 */
#include "main/dialogs/wrappingbutton.h"

#include "desktop/fonts.h"
#include "desktop/twips.h"

#include <QApplication>
#include <QImage>
#include <QtTest>

namespace {

// One unit a character: widths are counted in characters.
int Characters(const QString &text)
{
    return int(text.size());
}

// The columns of the image's rows top..bottom that differ from the
// background: first and last, or -1 -1.
QPair<int, int> InkColumns(const QImage &image, int top, int bottom, QRgb background)
{
    // Both stay -1 when no column in the band has ink, which the caller tests before using them.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = top; y <= bottom; ++y) {
            if (image.pixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                // One differing pixel settles the column, so the scan moves on to the next x.
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs wrap_data with wrap by name,
// running wrap once for each row.
class TestWrappingButton : public QObject {
    Q_OBJECT
private slots:
    void wrap_data();
    void wrap();
    void settingsWindowsCaption();
};

void TestWrappingButton::wrap_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits on one line") << "ab cd" << 5 << QStringList{"ab cd"};
    QTest::newRow("blanks at the break dropped") << "ab   cd" << 4 << QStringList{"ab", "cd"};
    QTest::newRow("leading blanks kept, trailing dropped") << "  ab   cd  " << 5 << QStringList{"  ab", "cd"};
    // Seven blanks and two characters make 9, within the 10; the six of the bracketed part no
    // longer fit.
    QTest::newRow("the settings window's caption, in characters")
        << "       終了         (保管無し)" << 10 << QStringList{"       終了", "(保管無し)"};
    QTest::newRow("three lines") << "aa bb cc" << 2 << QStringList{"aa", "bb", "cc"};
    QTest::newRow("two words a line") << "a b c d e" << 3 << QStringList{"a b", "c d", "e"};
    // The word is cut after four characters; "ef gh" would be 5 wide, so "gh" gets its own line.
    QTest::newRow("a word wider than the line") << "abcdef gh" << 4 << QStringList{"abcd", "ef", "gh"};
    QTest::newRow("no room at all: a character a line") << "ab" << 0 << QStringList{"a", "b"};
    QTest::newRow("only blanks: nothing to show") << "   " << 2 << QStringList{};
    QTest::newRow("empty") << "" << 5 << QStringList{};
}

void TestWrappingButton::wrap()
{
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    QCOMPARE(WrapCaption(caption, width, Characters), lines);
}

// The settings window's 終了 (保管無し): two lines, each centred on the
// button, the first with its leading blanks as the caption has them.
void TestWrappingButton::settingsWindowsCaption()
{
    WrappingButton button(QStringLiteral("       終了         (保管無し)"));
    button.setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    button.setGeometry(TwipsRect(5520, 1440, 1215, 975));
    QCOMPARE(button.CaptionLines(), (QStringList{"       終了", "(保管無し)"}));

    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, Qt::black);
    button.setPalette(palette);
    // The face without its caption, to tell the ink from it.
    WrappingButton blank;
    blank.setFont(button.font());
    blank.setPalette(palette);
    // The same font, palette and size leave the caption as the intended difference, and keep both
    // images the same size for the pixel loop.
    blank.setGeometry(button.geometry());
    const QImage face = blank.grab().toImage();
    QImage shown = button.grab().toImage();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            shown.setPixel(x, y, shown.pixel(x, y) == face.pixel(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }

    const QFontMetrics metrics(button.font());
    const int lineHeight = metrics.height();
    const int middle = shown.height() / 2;
    // Two lines centred vertically meet at the middle row, so each band is one line high on its
    // side of it.
    const auto [first2, last2] = InkColumns(shown, middle, middle + lineHeight - 1, qRgb(255, 255, 255));
    const auto [first1, last1] = InkColumns(shown, middle - lineHeight, middle - 1, qRgb(255, 255, 255));
    QVERIFY2(first1 >= 0 && first2 >= 0, "not two lines");
    // The +1 counts the last column whole: ink in columns 10 to 19 gives 15.
    const int centre1 = (first1 + last1 + 1) / 2;
    const int centre2 = (first2 + last2 + 1) / 2;
    // The second line in the middle, the first right of it by half its
    // leading blanks.
    const int blanks = metrics.horizontalAdvance(QStringLiteral("       "));
    QVERIFY2(qAbs(centre2 - shown.width() / 2) <= 2, qPrintable(QString::number(centre2)));
    // The blanks count in the centred width but leave no ink: with a button 80 wide and blanks of
    // 20, the ink centres on 50.
    QVERIFY2(qAbs(centre1 - (shown.width() / 2 + blanks / 2)) <= 2, qPrintable(QString::number(centre1)));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    TestWrappingButton test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wrappingbutton.moc"
