/*
 * Checks the settings window's text rules as plain functions, with no window: limiting a size,
 * judging a password, cutting a trailing separator, refusing names and field texts, and reading
 * whole numbers. QtTest runs a slot once for each row that its _data slot adds, and QFETCH takes
 * the columns by name. No row depends on another. The refusal functions return the message to
 * show, and an empty text means accepted.
 */
#include "main/dialogs/settingsrules.h"

#include <QtTest>

class TestSettingsRules : public QObject {
    Q_OBJECT
private slots:
    void sizeRule_data();
    void sizeRule();
    void screenPassword_data();
    void screenPassword();
    void trailingSeparator_data();
    void trailingSeparator();
    void nameRefusal_data();
    void nameRefusal();
    void nameRefusalPrompt_data();
    void nameRefusalPrompt();
    void textFieldRefusal_data();
    void textFieldRefusal();
    void wholeNumber_data();
    void wholeNumber();
};

// The number at the front of the text decides: "20pt" counts as 20 and keeps its letters, while
// "abc" counts as 0 and stays. Below 0 the text becomes "12", above 62 it becomes "62", and
// anything between is left as typed.
void TestSettingsRules::sizeRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    // True only when the text was replaced by "12"; cutting to 62 leaves it false.
    QTest::addColumn<bool>("barTo12");
    QTest::addColumn<double>("preview");
    QTest::newRow("empty") << "" << "12" << true << 12.0;
    QTest::newRow("-5") << "-5" << "12" << true << 12.0;
    QTest::newRow("0") << "0" << "0" << false << 0.0;
    QTest::newRow("30") << "30" << "30" << false << 30.0;
    QTest::newRow("12.5") << "12.5" << "12.5" << false << 12.5;
    QTest::newRow("62") << "62" << "62" << false << 62.0;
    QTest::newRow("63") << "63" << "62" << false << 62.0;
    QTest::newRow("100") << "100" << "62" << false << 62.0;
    QTest::newRow("abc") << "abc" << "abc" << false << 0.0;
    QTest::newRow("20pt") << "20pt" << "20pt" << false << 20.0;
    QTest::newRow("blanks ahead") << "  24" << "  24" << false << 24.0;
    QTest::newRow("62.01") << "62.01" << "62" << false << 62.0;
    QTest::newRow("exponent over 62") << "1e3" << "62" << false << 62.0;
    // The sign counts before any rounding: rounded first, -0.5 would be 0 and stay.
    QTest::newRow("-0.5") << "-0.5" << "12" << true << 12.0;
    // A blank is not trimmed to an empty text, which would become "12".
    QTest::newRow("a blank alone") << " " << " " << false << 0.0;
}

void TestSettingsRules::sizeRule()
{
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(bool, barTo12);
    QFETCH(double, preview);
    const SizeRuleResult result = ApplySizeRule(text);
    QCOMPARE(result.text, after);
    QCOMPARE(result.barTo12, barTo12);
    QCOMPARE(result.preview, preview);
    // The rule's own texts change nothing more when it runs on them again.
    const SizeRuleResult again = ApplySizeRule(result.text);
    // barTo12 is not compared again, since it reports a replacement: "" gives "12" and true, but
    // the second run starts from "12", which is in range.
    QCOMPARE(again.text, result.text);
    QCOMPARE(again.preview, result.preview);
}

// The rows fit a comparison of the whole text with the range "0" to "z" by character code. "z"
// equals the top and passes, "za" sorts after it and fails, and "y~" sorts before it whatever
// follows the y.
void TestSettingsRules::screenPassword_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("abc") << "abc" << true;
    QTest::newRow("Abc") << "Abc" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("9z") << "9z" << true;
    QTest::newRow("y~") << "y~" << true;
    QTest::newRow("z") << "z" << true;
    // Empty would sort below "0", so it is a case of its own: it means no password.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("@ (40)") << "@x" << true;
    QTest::newRow("` (60)") << "`" << true;
    QTest::newRow(": (3A)") << ":" << true;
    QTest::newRow("za") << "za" << false;
    QTest::newRow("{") << "{" << false;
    QTest::newRow("~") << "~" << false;
    QTest::newRow("!x") << "!x" << false;
    QTest::newRow("/ (2F)") << "/" << false;
    QTest::newRow("a leading blank") << " abc" << false;
    QTest::newRow("a Japanese first character") << "あabc" << false;
    QTest::newRow("a full-width letter") << "ａ" << false;
    QTest::newRow("Japanese after the first") << "aあ" << true;
}

void TestSettingsRules::screenPassword()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(ScreenPasswordAccepted(text), accepted);
}

// One separator at the end goes, together with the blanks behind it. Blanks with no separator
// before them stay. The separator is a parameter, so the cases of both systems run on either.
void TestSettingsRules::trailingSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("after");
    const QChar back = u'\\', slash = u'/';
    QTest::newRow("C:\\data\\") << "C:\\data\\" << back << "C:\\data";
    QTest::newRow("C:\\data\\ and two blanks") << "C:\\data\\  " << back << "C:\\data";
    QTest::newRow("C:\\data\\\\") << "C:\\data\\\\" << back << "C:\\data\\";
    QTest::newRow("C:\\data") << "C:\\data" << back << "C:\\data";
    QTest::newRow("C:\\data and a blank") << "C:\\data " << back << "C:\\data ";
    QTest::newRow("blanks ahead stay") << "  C:\\data\\" << back << "  C:\\data";
    // A drive's root is cut like other paths because "C:" remains, whereas cutting "/" below would
    // leave nothing.
    QTest::newRow("a drive's root") << "C:\\" << back << "C:";
    QTest::newRow("/srv/board/") << "/srv/board/" << slash << "/srv/board";
    QTest::newRow("/srv/board/ and a blank") << "/srv/board/ " << slash << "/srv/board";
    QTest::newRow("a backslash is no separator here") << "/srv/board\\" << slash << "/srv/board\\";
    QTest::newRow("the root stays") << "/" << slash << "/";
    QTest::newRow("the root with blanks stays") << " / " << slash << " / ";
    QTest::newRow("empty") << "" << slash << "";
}

void TestSettingsRules::trailingSeparator()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QString, after);
    QCOMPARE(WithoutTrailingSeparator(text, separator), after);
}

// Only whether a name is refused is checked here; the wording has its own table below. The name
// becomes part of a file name, hence the Windows rules on every system.
void TestSettingsRules::nameRefusal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("私") << "私" << false;
    QTest::newRow("山田 太郎") << "山田 太郎" << false;
    QTest::newRow("髙橋") << "髙橋" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a comma") << "山田,太郎" << false;
    QTest::newRow("dots inside") << "a.b" << false;
    QTest::newRow("three dots") << "..." << false;
    // Each character stands between two plain letters, so it alone can cause the refusal.
    for (const char *c : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
        QTest::newRow(qPrintable(QStringLiteral("holding %1").arg(QLatin1String(c)))) << QStringLiteral("a%1b").arg(QLatin1String(c)) << true;
    QTest::newRow("a tab") << "a\tb" << true;
    QTest::newRow("a line break") << "a\r\nb" << true;
    // Built from a QChar, because a "\0" literal would arrive as an empty text, which is accepted.
    QTest::newRow("NUL") << QString(QChar(0)) << true;
    QTest::newRow("DEL") << "a\x7f" << true;
    QTest::newRow(".") << "." << true;
    QTest::newRow("..") << ".." << true;
    QTest::newRow("an emoji code page 932 lacks") << "山田😀" << true;
    QTest::newRow("a Windows device name") << "nul.txt" << true;
    QTest::newRow("COM1") << "COM1" << true;
}

void TestSettingsRules::nameRefusal()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QCOMPARE(!NameRefusal(name).isEmpty(), refused);
}

// The prompt names the first character that cannot be stored. A surrogate pair is joined first:
// D842 DFB7 is shown as U+20BB7.
void TestSettingsRules::nameRefusalPrompt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prompt");
    // A character the font may not draw: its code point says which it is.
    QTest::newRow("outside the first plane, no glyph") << "𠮷野" << "氏名の「𠮷」(U+20BB7)は保存できない文字です。";
    QTest::newRow("an emoji") << "田中😀" << "氏名の「😀」(U+1F600)は保存できない文字です。";
    QTest::newRow("Hangul") << "김" << "氏名の「김」(U+AE40)は保存できない文字です。";
    QTest::newRow("a Latin letter") << "Zoë" << "氏名の「ë」(U+00EB)は保存できない文字です。";
    QTest::newRow("the first of two") << "𠮷😀" << "氏名の「𠮷」(U+20BB7)は保存できない文字です。";
    // The blank at the end does not hide the device name, and the prompt quotes the name as typed.
    QTest::newRow("a Windows device name") << "Con "
                                           << "氏名を「Con 」にはできません。\nWindows の装置の名前です。";
}

void TestSettingsRules::nameRefusalPrompt()
{
    QFETCH(QString, name);
    QFETCH(QString, prompt);
    QCOMPARE(NameRefusal(name), prompt);
}

// Looser than the name rule, since paths need separators and colons. A double quote or a line
// break would end the quoted text in the file too early.
void TestSettingsRules::textFieldRefusal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("a font name") << "ＭＳ Ｐゴシック" << "";
    QTest::newRow("a Windows path") << "\\\\server\\share\\board" << "";
    QTest::newRow("a blank and a comma") << "/srv/a b,c" << "";
    QTest::newRow("a double quote") << "/srv/\"board\"" << "共有ディレクトリに「\"」や改行は使えません。";
    QTest::newRow("a line feed") << "/srv/a\nb" << "共有ディレクトリに「\"」や改行は使えません。";
    QTest::newRow("a carriage return") << "/srv/a\rb" << "共有ディレクトリに「\"」や改行は使えません。";
    QTest::newRow("a character code page 932 lacks") << "/srv/한" << "共有ディレクトリの「한」(U+D55C)は保存できない文字です。";
    // Having a code in the page is not enough; the character must come back unchanged. U+301C
    // would return as the U+FF5E of the next row.
    QTest::newRow("one it reads back as another") << "/srv/〜" << "共有ディレクトリの「〜」(U+301C)は保存できない文字です。";
    QTest::newRow("the Windows wave dash") << "/srv/～" << "";
    QTest::newRow("outside the first plane") << "/srv/😀" << "共有ディレクトリの「😀」(U+1F600)は保存できない文字です。";
}

void TestSettingsRules::textFieldRefusal()
{
    QFETCH(QString, text);
    QFETCH(QString, prompt);
    QCOMPARE(TextFieldRefusal(QStringLiteral("共有ディレクトリ"), text), prompt);
}

// The whole text must be a number, unlike in the size rule, and halves go to the even neighbour.
void TestSettingsRules::wholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");  // -99999: refused
    QTest::newRow("30") << "30" << 30;
    QTest::newRow("12.5 to even") << "12.5" << 12;
    QTest::newRow("13.5 to even") << "13.5" << 14;
    QTest::newRow("-2.5") << "-2.5" << -2;
    QTest::newRow("blanks around") << "  48  " << 48;
    QTest::newRow("a sign") << "+7" << 7;
    QTest::newRow("an exponent") << "1e2" << 100;
    QTest::newRow("the top") << "32767" << 32767;
    QTest::newRow("the bottom") << "-32768" << -32768;
    // The range is checked after rounding: 32767.5 rounds to 32768, one over the top.
    QTest::newRow("rounds over the top") << "32767.5" << -99999;
    QTest::newRow("over the top") << "40000" << -99999;
    QTest::newRow("empty") << "" << -99999;
    QTest::newRow("abc") << "abc" << -99999;
    QTest::newRow("20pt") << "20pt" << -99999;
    QTest::newRow("a blank inside") << "1 2" << -99999;
}

void TestSettingsRules::wholeNumber()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    const auto number = WholeNumber(text);
    QCOMPARE(number ? int(*number) : -99999, value);
}

// This main makes no application object, so the rules tested here must work without one.
QTEST_APPLESS_MAIN(TestSettingsRules)
#include "tst_settingsrules.moc"
