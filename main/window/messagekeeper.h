#pragma once

#include "main/window/messagerules.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class MessageWindow;
class QTimer;
class pelmoria_fast;

// Looks for the person's unread messages (伝言) and shows them: when the
// main window comes up (at start, and when the away display ends), and
// every PollMs while it waits. Nothing is looked for, and no window shows,
// while the away display is up: the main window is hidden then, and the
// window of messages goes with it.
class MessageKeeper : public QObject {
    Q_OBJECT
public:
    // window outlives the keeper.
    explicit MessageKeeper(pelmoria_fast *window, QObject *parent = nullptr);
    ~MessageKeeper() override;

    // One look (the timer's tick, or the main window's coming up).
    void Check(MessageCheck why);

    static constexpr int PollMs = 30000;
    bool Polling() const;
    QTimer *PollTimer() const { return timer_; }

    // The open window of messages, else null.
    MessageWindow *Window() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Prepare(const QString &share, const QString &name);
    void Listed(const QList<QByteArray> &files);

    pelmoria_fast *main_;
    QTimer *timer_;
    QPointer<MessageWindow> list_;
    // The folder made for this share and name (and its old read messages
    // removed), once a run.
    QString prepared_;
    QSet<QByteArray> shown_;
    QString lastError_;
    bool checking_ = false;
};
