#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The new screen password once more, before the save stores it: a typing
// slip in a masked box would otherwise lock the person out of their own PC.
class PasswordAgain : public QDialog {
    Q_OBJECT
public:
    explicit PasswordAgain(QWidget *parent);

    QLabel *Label1;
    QLineEdit *Text1;
    QPushButton *Command1;  // OK, the default
    QPushButton *Command2;  // 取消, as Esc
};

// Shows the box, modal over parent, until it is answered: the text typed,
// or nullopt when it was cancelled.
std::optional<QString> AskPasswordAgain(QWidget *parent);

inline const QString PasswordAgainTitle = QStringLiteral("パスワードの確認");
inline const QString PasswordAgainPrompt = QStringLiteral("確認のため、もう一度パスワードを入力して下さい。");
inline const QString PasswordMismatchPrompt = QStringLiteral("パスワードが一致しません。設定は保存されていません。");
