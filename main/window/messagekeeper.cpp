#include "main/window/messagekeeper.h"

#include "common/clock.h"
#include "common/desktop.h"
#include "common/paths.h"
#include "common/settings.h"
#include "main/window/messagewindow.h"
#include "main/window/pelmoria_fast.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

MessageKeeper::MessageKeeper(pelmoria_fast *window, QObject *parent)
    : QObject(parent), main_(window), timer_(new QTimer(this))
{
    timer_->setInterval(PollMs);
    connect(timer_, &QTimer::timeout, this, [this] { Check(MessageCheck::Poll); });
    main_->installEventFilter(this);
}

MessageKeeper::~MessageKeeper()
{
    main_->removeEventFilter(this);
    delete list_;
}

bool MessageKeeper::Polling() const
{
    return timer_->isActive();
}

MessageWindow *MessageKeeper::Window() const
{
    return list_;
}

bool MessageKeeper::eventFilter(QObject *watched, QEvent *event)
{
    // A minimised main window still waits (the window system's own hide
    // and show of it come as spontaneous events).
    if (watched != main_ || event->spontaneous())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show) {
        timer_->start();
        // After the main window is on screen, so that the messages come
        // above it even without a window manager.
        QMetaObject::invokeMethod(
            this, [this] { Check(MessageCheck::Shown); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::Hide) {
        // The away display comes: no window of ours above or beside it.
        timer_->stop();
        if (list_)
            list_->close();
        list_ = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

void MessageKeeper::Check(MessageCheck why)
{
    // A look while a box waits for its answer (ours, or the question
    // before 削除, which the list's closing would take with it) waits for
    // the next. The away display hides the main window; an ending one is
    // hidden first and deleted only later.
    const pelmoriablack *away = main_->Away();
    if (checking_ || QApplication::activeModalWidget() || !main_->isVisible() || (away && away->isVisible()))
        return;
    const QString share = Settings.ikisaki_dir;
    const QString name = Settings.name;
    if (!Settings.dir_ckeck || name.isEmpty() || DirExists(share) != 1)
        return;
    checking_ = true;
    Prepare(share, name);
    QList<StoredMessage> unread;
    QString error;
    if (!UnreadMessages(share, name, &unread, &error)) {
        // Said once, not every 30 s while the share stays so.
        if (error != lastError_) {
            lastError_ = error;
            TheDesktop().ShowMessage(QStringLiteral("伝言を読めませんでした。\n") + error, FileErrorTitle);
        }
        checking_ = false;
        return;
    }
    lastError_.clear();
    unread = NewestFirst(unread);
    // Another name or share saved meanwhile: the old list goes.
    if (list_ && !list_->Lists(share, name)) {
        list_->close();
        list_ = nullptr;
    }
    if (list_) {
        list_->SetMessages(unread);
    } else if (OpensMessageWindow(why, FileNames(unread), shown_)) {
        if (main_->isMinimized())
            main_->showNormal();
        list_ = new MessageWindow(share, name, main_);
        connect(list_, &MessageWindow::listed, this, &MessageKeeper::Listed);
        connect(list_, &QDialog::finished, this, [this] { list_ = nullptr; });
        list_->SetMessages(unread);
        list_->show();
        list_->raise();
        list_->activateWindow();
    }
    checking_ = false;
}

void MessageKeeper::Prepare(const QString &share, const QString &name)
{
    const QString key = share + u'\n' + name;
    if (prepared_ == key)
        return;
    // Without its folder the person gets no message, and the board says so
    // to whoever tries to leave one; no box here, on every start, for a
    // share that does not let this PC make it. Tried again at the next look.
    QString error;
    if (!PrepareOwnMessageFolder(share, name, &error))
        return;
    prepared_ = key;
    RemoveOldReadMessages(share, name, Now());
}

void MessageKeeper::Listed(const QList<QByteArray> &files)
{
    for (const QByteArray &file : files)
        shown_.insert(file);
}
