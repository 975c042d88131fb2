#pragma once

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

// The rules of the settings window's boxes, apart from the window.

// What the size box's rule makes of a text of the box.
struct SizeRuleResult {
    double preview;  // the preview's size in points
    QString text;    // the box's text afterwards
    bool barTo12;    // the size bar is set to 12
};
SizeRuleResult ApplySizeRule(const QString &text);

// Whether the screen-password box may hold text: empty, or from "0" to "z"
// by character code.
bool ScreenPasswordAccepted(const QString &text);
inline const QString ScreenPasswordPrompt = QStringLiteral("パスワードはアルファベットで入力して下さい。");

// The shared-directory box on losing the focus: one separator at its end,
// blanks after it included, goes. A text that is the separator alone (a
// root) stays.
QString WithoutTrailingSeparator(const QString &text, QChar separator);

inline const QString InputErrorTitle = QStringLiteral("入力 ERROR!");
// The password's hash could not be made: nothing is saved.
inline const QString PasswordNotSetPrompt =
    QStringLiteral("スクリーンパスワードを設定できません。設定は保存されていません。");
inline const QString DirWarningTitle = QStringLiteral("Dir WARNING!");

// Why the save refuses a name, or empty when it takes it. The name names
// the status file, so it must be a file name on every PC of the office.
QString NameRefusal(const QString &name);

// Why the save refuses the text of a field that the settings file stores
// (field names it in the prompt), or empty: the file cannot carry a double
// quote, a line break or a character code page 932 lacks; such a character
// is named by its code point too ("(U+20BB7)").
QString TextFieldRefusal(const QString &field, const QString &text);

// The size and speed boxes read at the save: a number with blanks around
// it, rounded to the nearest whole number, a half to the even one; nullopt
// for anything else and for a number outside -32768 to 32767.
std::optional<std::int16_t> WholeNumber(const QString &text);
QString WholeNumberPrompt(const QString &field);

// The idle minutes at the save: a whole number from 1 to 240.
inline const QString IdleMinutesPrompt = QStringLiteral("無操作の時間には 1 から 240 までの数値を入力して下さい。");
