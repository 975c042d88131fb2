/*
 * Drives the editor of the thirty destinations as a user would, then compares its boxes, the list
 * file and the messages shown. A new DialogFixture is built before each test function or data row,
 * OpenEditor goes through the main window's menu item, and a null ikisakiform::Open() afterwards
 * tells that the editor has closed. Command1 saves and closes, while Command2 and the caption's
 * close button leave the file as it was. Numbered and ListBytes supply the expected texts and
 * bytes, and fx_->desktop.messages collects what the user would have been told.
 */
#include "support/dialogfixture.h"

#include "common/destinationlist.h"
#include "controls/dropdowncombo.h"
#include "desktop/fonts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Counts from 1 while the boxes count from 0, so box 12 holds 行先13. A count of 0 gives an empty
// list.
QStringList Numbered(int count)
{
    QStringList entries;
    for (int i = 1; i <= count; ++i)
        entries << QStringLiteral("行先%1").arg(i);
    return entries;
}

// The list file as WriteDestinationList writes entries: one quoted text a line.
QByteArray ListBytes(const QStringList &entries)
{
    // The result has thirty lines however many entries come in, because value(i) past the end
    // gives an empty string: 12 entries make 12 quoted texts and then 18 lines of two quotes.
    QByteArray bytes;
    for (int i = 0; i < 30; ++i)
        bytes += '"' + EncodeCp932(entries.value(i)) + "\"\r\n";
    return bytes;
}

} // namespace

class TestIkisakiform : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void windowItself();
    void roundTrip_data();
    void roundTrip();
    void clearedBoxLeavesAnEmptyEntry();
    void discard();
    void showingAgainKeepsTheEdits();
    void aFailedWriteKeepsTheEdits();
    void refusesWhatTheFileCannotHold_data();
    void refusesWhatTheFileCannotHold();

private:
    // Null when the menu item opened nothing. With the editor already open it hands back that
    // window, edits included.
    ikisakiform *OpenEditor()
    {
        fx_->main->ikisaki_Click->trigger();
        return ikisakiform::Open();
    }
    std::unique_ptr<DialogFixture> fx_;
};

void TestIkisakiform::init()
{
    // QtTest calls init and cleanup around each data row as well, so the rows of one test don't
    // see each other's files or windows.
    fx_ = std::make_unique<DialogFixture>();
}

void TestIkisakiform::cleanup()
{
    fx_.reset();
}

void TestIkisakiform::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("caption");
    // Ten boxes to a column: box i stands at x = 16 + 96 * (i / 10), y = 24 + 24 * (i % 10). Box
    // 19 gives 16 + 96 = 112 and 24 + 216 = 240. The boxes are 26 high on a step of 24.
    QTest::newRow("Text1(0)") << "Text1(0)" << QRect(16, 24, 89, 26) << "";
    QTest::newRow("Text1(1)") << "Text1(1)" << QRect(16, 48, 89, 26) << "";
    QTest::newRow("Text1(9)") << "Text1(9)" << QRect(16, 240, 89, 26) << "";
    QTest::newRow("Text1(10)") << "Text1(10)" << QRect(112, 24, 89, 26) << "";
    QTest::newRow("Text1(19)") << "Text1(19)" << QRect(112, 240, 89, 26) << "";
    QTest::newRow("Text1(20)") << "Text1(20)" << QRect(208, 24, 89, 26) << "";
    QTest::newRow("Text1(29)") << "Text1(29)" << QRect(208, 240, 89, 26) << "";
    QTest::newRow("Command2") << "Command2" << QRect(312, 112, 113, 65) << "終了(保管無し)";
    QTest::newRow("Command1") << "Command1" << QRect(312, 184, 113, 81) << "保存＆終了";
}

void TestIkisakiform::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(QString, caption);
    ikisakiform *f = OpenEditor();
    QVERIFY(f);
    auto *control = f->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), pixels);
    // One table serves buttons and text boxes; the caption column is compared for buttons and
    // ignored for the rest.
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        QCOMPARE(button->text(), caption);
        // In a QDialog a default or auto-default button would take the Enter key pressed in a text
        // box.
        QVERIFY(!button->isDefault() && !button->autoDefault());
    } else {
        QCOMPARE(control->font().family(), QStringLiteral("ＭＳ 明朝"));
        QCOMPARE(control->font().pointSizeF(), 9.75);
    }
}

void TestIkisakiform::windowItself()
{
    ikisakiform *f = OpenEditor();
    QVERIFY(f);
    QCOMPARE(f->objectName(), QStringLiteral("ikisakiform"));
    QCOMPARE(f->windowTitle(), QStringLiteral("行き先メンテ"));
    QCOMPARE(f->size(), QSize(430, 295));
    QVERIFY(!(f->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!f->isModal());
    QCOMPARE(f->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Base));
    // Neighbours in a column overlap by 2 pixels; the lower box lies on top.
    const QPoint overlap(f->Text1[3]->geometry().left() + 5, f->Text1[4]->geometry().top());
    // Box 3 covers y 96 to 121 and box 4 begins at 120, so the point (21, 120) lies in both, and
    // childAt answers with the upper one.
    QVERIFY(f->Text1[3]->geometry().contains(overlap));
    QCOMPARE(f->childAt(overlap), f->Text1[4]);
    for (int i = 0; i < 30; ++i)
        QCOMPARE(f->Text1[i]->objectName(), QStringLiteral("Text1(%1)").arg(i));
}

void TestIkisakiform::roundTrip_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("shown");
    QTest::newRow("30 items back as they were") << 30 << 30;
    QTest::newRow("40 items: the first 30") << 40 << 30;
    QTest::newRow("12 items: the other boxes empty") << 12 << 12;
    // -1 means that no file is written at all, which is not the same as a file without entries.
    QTest::newRow("no file") << -1 << 0;
}

void TestIkisakiform::roundTrip()
{
    QFETCH(int, items);
    QFETCH(int, shown);
    QStringList file = Numbered(std::max(items, 0));
    if (file.size() > 2)
        file[2] = QString();  // an empty entry keeps its place
    if (items >= 0) {
        // Built by hand and not with ListBytes, which would cut or pad the 40 and 12 item cases to
        // thirty lines before the editor sees them.
        QByteArray bytes;
        for (const QString &entry : file)
            bytes += '"' + EncodeCp932(entry) + "\"\r\n";
        QVERIFY(WriteBytes(DestinationListPath(), bytes));
    }
    ikisakiform *f = OpenEditor();
    QVERIFY(f);
    for (int i = 0; i < 30; ++i)
        QCOMPARE(f->Text1[i]->text(), i < shown ? file.at(i) : QString());
    if (shown > 10)
        QCOMPARE(f->Text1[10]->text(), QStringLiteral("行先11"));  // the top of the middle column
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QVERIFY(!ikisakiform::Open());
    // Saving normalises the file to thirty lines: of 40 items the last ten are dropped, 12 items
    // are filled up with empty entries, and without a file thirty empty entries are written.
    QCOMPARE(ReadBytes(DestinationListPath()), ListBytes(file.mid(0, shown)));
    QCOMPARE(fx_->desktop.messages.size(), 0);
}

void TestIkisakiform::clearedBoxLeavesAnEmptyEntry()
{
    QVERIFY(WriteDestinationList(Numbered(30)));
    ikisakiform *f = OpenEditor();
    // Two edits in one save: an emptied box must keep its line, or the later entries would move
    // up, and blanks around a text must not be trimmed.
    f->Text1[5]->clear();
    f->Text1[7]->setText(QStringLiteral("  blanks stay  "));
    f->Command1->click();
    QStringList expected = Numbered(30);
    expected[5] = QString();
    expected[7] = QStringLiteral("  blanks stay  ");
    QCOMPARE(ReadBytes(DestinationListPath()), ListBytes(expected));
    // The main window's list leaves the empty one out.
    fx_->main->message->showPopup();
    // Thirty entries less the cleared one. 行先7 was at index 6 and moves up to 5 in this list,
    // though not in the file.
    QCOMPARE(fx_->main->message->count(), 29);
    QCOMPARE(fx_->main->message->itemText(5), QStringLiteral("行先7"));
    fx_->main->message->hidePopup();
}

void TestIkisakiform::discard()
{
    QVERIFY(WriteDestinationList(Numbered(30)));
    const QByteArray file = ReadBytes(DestinationListPath());
    ikisakiform *f = OpenEditor();
    f->Text1[0]->setText(QStringLiteral("edited"));
    QTest::mouseClick(f->Command2, Qt::LeftButton);
    QVERIFY(!ikisakiform::Open());
    QCOMPARE(ReadBytes(DestinationListPath()), file);
    // A new opening reads the file again, so the first box is back at its stored text.
    f = OpenEditor();
    QCOMPARE(f->Text1[0]->text(), QStringLiteral("行先1"));
    f->Text1[0]->setText(QStringLiteral("edited"));
    QVERIFY(f->close());  // the caption's close button
    QCOMPARE(ReadBytes(DestinationListPath()), file);
}

void TestIkisakiform::showingAgainKeepsTheEdits()
{
    QVERIFY(WriteDestinationList(Numbered(30)));
    ikisakiform *f = OpenEditor();
    f->Text1[3]->setText(QStringLiteral("edited"));
    // The file shrinks to two entries behind the open editor. Had showing it again reloaded the
    // boxes, box 20 would be empty and box 3 would have lost its edit.
    QVERIFY(WriteDestinationList(Numbered(2)));
    fx_->main->Command3->click();  // the button does as the menu item
    QCOMPARE(ikisakiform::Open(), f);
    QCOMPARE(f->Text1[3]->text(), QStringLiteral("edited"));
    QCOMPARE(f->Text1[20]->text(), QStringLiteral("行先21"));
}

void TestIkisakiform::aFailedWriteKeepsTheEdits()
{
    QVERIFY(WriteDestinationList(Numbered(30)));
    const QByteArray file = ReadBytes(DestinationListPath());
    ikisakiform *f = OpenEditor();
    f->Text1[3]->setText(QStringLiteral("edited"));
    InjectWriteFailure();
    f->Command1->click();
    // Cleared ahead of the checks because a failing QCOMPARE returns from the function at once and
    // would skip this call.
    ClearWriteFailure();
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages.first().title, QStringLiteral("File ERROR!"));
    // The editor stays open with the edit in place, so the user can try again, and the old list
    // file is still whole.
    QCOMPARE(ikisakiform::Open(), f);
    QCOMPARE(f->Text1[3]->text(), QStringLiteral("edited"));
    QCOMPARE(ReadBytes(DestinationListPath()), file);
}

void TestIkisakiform::refusesWhatTheFileCannotHold_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prompt");  // empty: taken and read back alike
    const QString quoteOrBreak = QStringLiteral("に「\"」や改行は使えません。");
    // The message counts boxes from 1: box 0 is reported as 行先1 and box 29 as 行先30.
    QTest::newRow("a double quote") << 0 << "a\"b" << QStringLiteral("行先1") + quoteOrBreak;
    QTest::newRow("a line break") << 12 << "a\nb" << QStringLiteral("行先13") + quoteOrBreak;
    QTest::newRow("a carriage return") << 29 << "a\rb" << QStringLiteral("行先30") + quoteOrBreak;
    // In a QString this character takes two code units; the message has to show it whole, with its
    // one code point U+1F600.
    QTest::newRow("an emoji") << 5 << "会議😀" << "行先6の「😀」(U+1F600)は保存できない文字です。";
    QTest::newRow("a wave dash that reads back as another") << 5 << "9時〜" << "行先6の「〜」(U+301C)は保存できない文字です。";
    // Taken, because the quotes around each entry keep a comma from splitting it.
    QTest::newRow("a comma") << 7 << "a,b" << "";
    QTest::newRow("a full-width tilde") << 7 << "9時～" << "";
    QTest::newRow("a yen sign that reads back as a backslash") << 7 << "¥100" << "行先8の「¥」(U+00A5)は保存できない文字です。";
    QTest::newRow("characters of code page 932 only") << 7 << "①髙 ＼" << "";
}

void TestIkisakiform::refusesWhatTheFileCannotHold()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, prompt);
    QVERIFY(WriteDestinationList(Numbered(30)));
    const QByteArray file = ReadBytes(DestinationListPath());
    ikisakiform *f = OpenEditor();
    // A second edit, in a box none of the rows uses, shows that a save is all or nothing: it is
    // written together with an accepted text and held back together with a refused one.
    f->Text1[2]->setText(QStringLiteral("edited"));
    f->Text1[box]->setText(text);
    f->Command1->click();
    if (prompt.isEmpty()) {
        QCOMPARE(fx_->desktop.messages.size(), 0);
        QVERIFY(!ikisakiform::Open());
        QStringList expected = Numbered(30);
        expected[2] = QStringLiteral("edited");
        expected[box] = text;
        // Read back as texts, not bytes, so the row proves that the characters survive encoding
        // and decoding unchanged.
        QCOMPARE(ReadDestinationList(), expected);
        return;
    }
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages.first().prompt, prompt);
    QCOMPARE(fx_->desktop.messages.first().title, QStringLiteral("入力 ERROR!"));
    QCOMPARE(ikisakiform::Open(), f);
    QCOMPARE(f->Text1[box]->text(), text);
    QCOMPARE(f->Text1[2]->text(), QStringLiteral("edited"));
    QCOMPARE(ReadBytes(DestinationListPath()), file);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // QTEST_MAIN leaves no room for this call, which goes after the application exists and before
    // a test creates windows with the fonts they name.
    InstallFontSubstitutions();
    TestIkisakiform test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ikisakiform.moc"
