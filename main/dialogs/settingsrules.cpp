/*
 * Checks and corrects the texts of the settings boxes without touching a widget. The refusal
 * functions return the message to show, or an empty string when the text is accepted; NameRefusal
 * tests the file name rules first and then passes the name on to TextFieldRefusal. The number
 * rules build on ReadLeadingNumber, leniently for the preview size and strictly in WholeNumber.
 */
#include "main/dialogs/settingsrules.h"

#include "common/number.h"
#include "common/statusfile.h"
#include "os/cp932.h"

#include <cmath>
#include <limits>

namespace {

double LeadingValue(const QString &text)
{
    // A text without a leading number counts as 0, so ApplySizeRule treats it as a size of 0 and
    // not as an error.
    const auto number = ReadLeadingNumber(text);
    return number ? number->value : 0.0;
}

bool IsBlank(QChar c)
{
    // Only the ASCII space counts; a tab or a full-width space does not.
    return c == u' ';
}

// The character by its number as well: the font may draw it as a box.
QString CodePointText(const QString &character)
{
    // Two UTF-16 units are joined into one code point: D842 DFB7 gives U+20BB7. Shorter numbers
    // are padded to four digits, as in U+00E9.
    const char32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                                                : char32_t(character.at(0).unicode());
    return QStringLiteral("(U+%1)").arg(QString::number(code, 16).toUpper(), 4, QLatin1Char('0'));
}

} // namespace

SizeRuleResult ApplySizeRule(const QString &text)
{
    // Two steps: an empty or negative text becomes "12" and moves the bar, then anything above 62
    // becomes "62" without moving it. So "-3" gives 12, "70" gives 62, and "10.5" stays as typed.
    SizeRuleResult result{0, text, false};
    const double v = LeadingValue(text);
    if (!text.isEmpty() && v >= 0) {
        result.preview = v;
    } else {
        result.preview = 12;
        result.text = QStringLiteral("12");
        result.barTo12 = true;
    }
    const double again = LeadingValue(result.text);
    if (again <= 62) {
        result.preview = again;
    } else {
        result.preview = 62;
        result.text = QStringLiteral("62");
    }
    return result;
}

// Whole strings are compared, so the first character nearly settles it: "a-b" passes, "-ab" does
// not, and neither does "za", which ranks after "z".
bool ScreenPasswordAccepted(const QString &text)
{
    // By UTF-16 code, so every character beyond ASCII ranks above "z".
    return text.isEmpty() || (QStringLiteral("0") <= text && text <= QStringLiteral("z"));
}

QString WithoutTrailingSeparator(const QString &text, QChar separator)
{
    qsizetype end = text.size();
    while (end > 0 && IsBlank(text.at(end - 1)))
        --end;
    if (end == 0 || text.at(end - 1) != separator)
        return text;
    // The blanks after the separator go with it, so "share/  " becomes "share"; without a
    // separator the text keeps its blanks.
    const QString rest = text.left(end - 1);
    bool onlyBlanks = true;
    for (QChar c : rest)
        onlyBlanks = onlyBlanks && IsBlank(c);
    return onlyBlanks ? text : rest;
}

QString NameRefusal(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar c : name) {
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            return QStringLiteral("氏名に使えない文字があります。\n\\ / : * ? \" < > | と制御文字は使えません。");
    }
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("氏名を「.」や「..」にはできません。");
    if (IsWindowsDeviceName(name))
        return QStringLiteral("氏名を「%1」にはできません。\nWindows の装置の名前です。").arg(name);
    return TextFieldRefusal(QStringLiteral("氏名"), name);
}

QString TextFieldRefusal(const QString &field, const QString &text)
{
    if (text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n'))
        return field + QStringLiteral("に「\"」や改行は使えません。");
    // Code page 932 writes what it lacks as "?", and a few characters come
    // back as their Windows look-alikes (〜 as ～); either way the file would
    // give back another text.
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is tested as one character, since its halves mean nothing to the code
        // page alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (DecodeCp932(EncodeCp932(character)) != character)
            return field + QStringLiteral("の「") + character + QStringLiteral("」") + CodePointText(character)
                   + QStringLiteral("は保存できない文字です。");
        i += length;
    }
    return {};
}

std::optional<std::int16_t> WholeNumber(const QString &text)
{
    const auto number = ReadLeadingNumber(text);
    if (!number)
        return std::nullopt;
    // Only blanks and tabs may follow the number: "12 " is 12, "12pt" is refused.
    for (qsizetype i = number->length; i < text.size(); ++i) {
        if (!IsBlank(text.at(i)) && text.at(i) != u'\t')
            return std::nullopt;
    }
    const double rounded = std::nearbyint(number->value);  // half to even
    // The range is tested after rounding: 2.5 gives 2, but 32767.5 rounds to 32768 and is refused.
    // Written as a negation, the test also refuses NaN, and the cast below stays defined.
    if (!(rounded >= std::numeric_limits<std::int16_t>::min() && rounded <= std::numeric_limits<std::int16_t>::max()))
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

QString WholeNumberPrompt(const QString &field)
{
    return field + QStringLiteral("には -32768 から 32767 までの数値を入力して下さい。");
}
