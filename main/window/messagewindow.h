#pragma once

#include "common/messages.h"

#include <QDialog>
#include <QList>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The person's unread messages (伝言): the list newest first, the selected
// memo in full below it, and what the person does with them. A window of
// the main window's, so that it stays on top of it; it closes when nothing
// unread is left.
class MessageWindow : public QDialog {
    Q_OBJECT
public:
    MessageWindow(const QString &share, const QString &name, QWidget *mainWindow);

    // The messages as a look found them, newest first. The selection stays
    // on the messages still there; none left closes the window.
    void SetMessages(const QList<StoredMessage> &messages);
    const QList<StoredMessage> &Messages() const { return messages_; }
    // Reads the folder again; a failure is said.
    void Refresh();

    // The buttons.
    void MarkSelectedRead();
    void MarkAllRead();
    void RemoveSelected();

    QList<QByteArray> SelectedFiles() const;
    // Whether the window lists this person's messages on this share.
    bool Lists(const QString &share, const QString &name) const { return share == share_ && name == name_; }

    QTreeWidget *List;
    QPlainTextEdit *Memo;
    QPushButton *ReadButton;
    QPushButton *ReadAllButton;
    QPushButton *RemoveButton;
    QPushButton *CloseButton;

signals:
    // The file names the list now shows.
    void listed(const QList<QByteArray> &files);

private:
    enum class Act { Read, Remove };
    void ActOn(const QList<QByteArray> &files, Act act);
    void ShowCurrent();
    void FitColumns();
    void UpdateButtons();

    QString share_;
    QString name_;
    QList<StoredMessage> messages_;
};

// The question before 削除; true for 削除.
bool AskRemoveMessages(QWidget *parent, int count);
