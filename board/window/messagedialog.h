#pragma once

#include "common/messageform.h"

#include <QDialog>
#include <QList>
#include <QString>

class BoardLive;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// 伝言を残す: the classic telephone memo for one person on the board,
// written to the share as one message file on OK. A refused input says
// why and keeps the form as it was typed; Esc and 取消 write nothing.
class MessageDialog : public QDialog {
    Q_OBJECT

public:
    MessageDialog(const QString &share, const QString &to, QWidget *parent = nullptr);

    QString To() const { return to_; }
    QLineEdit *FromBox() const { return from_; }
    const QList<QCheckBox *> &SubjectBoxes() const { return subjects_; }
    QLineEdit *PhoneBox() const { return phone_; }
    QPlainTextEdit *TextBox() const { return text_; }
    QLineEdit *TakerBox() const { return taker_; }

    // The message the form holds, left at when.
    Message Composed(const QDateTime &when) const;

public slots:
    void accept() override;

signals:
    // After the file is written.
    void left(const QString &to);

private:
    void ShowTextRoom();

    QString share_;
    QString to_;
    QLineEdit *from_;
    QList<QCheckBox *> subjects_;
    QLineEdit *phone_;
    QPlainTextEdit *text_;
    QLabel *room_;
    QLineEdit *taker_;
};

// 「伝言 — 山田 さんへ」
QString MessageDialogTitle(const QString &to);
// The title of the box that says why a message was not written.
inline const QString MessageRefusedTitle = QStringLiteral("伝言を残せません");

// Who took the message, as the form first says: the board PC's name from
// its settings, else the login's full name, else the login name. The name
// a new settings file starts with (私) names nobody and counts as none.
QString DefaultTaker(const QString &pcName, const QString &fullName, const QString &loginName);
// DefaultTaker of this PC: the name in ProgramDir's pelmoria.ini, if there
// is one, and the account's names.
QString BoardTaker();

// Writes message to the share: empty, or why it was not written.
QString LeaveMessageOn(const QString &share, const Message &message);

// Opens the form for to, modal for parent's window without an event loop
// of its own; it deletes itself when closed, and after a message was
// written polls live at once, so that the new count shows.
MessageDialog *OpenMessageDialog(BoardLive *live, const QString &to, QWidget *parent);

// The text of the action on a person's row.
inline const QString LeaveMessageText = QStringLiteral("伝言を残す");
