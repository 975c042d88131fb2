/*
 * Shows the unread messages of one name on one share as a list with a memo below, and marks them
 * read or removes them. SetMessages is the one way in for data: MessageKeeper calls it at its
 * looks, and Refresh after each action, so the rows and messages_ stay in the same order. The
 * buttons gather file names and pass them to ActOn, which works on the files, reads the share
 * again and then reports what failed. The signal listed tells the keeper which messages the person
 * has been shown.
 */
#include "main/window/messagewindow.h"

#include "common/clock.h"
#include "common/desktop.h"
#include "desktop/fonts.h"
#include "main/window/messagerules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column 0 of each row holds its message's file name under this role. Rows are recognised by it
// across a refresh, as row numbers shift when messages come and go.
constexpr int FileRole = Qt::UserRole;

QPushButton *Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(true);
    return button;
}

} // namespace

MessageWindow::MessageWindow(const QString &share, const QString &name, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      share_(share), name_(name)
{
    setObjectName(QStringLiteral("MessageWindow"));
    // close() deletes the window later, from the event loop. The keeper holds it by a QPointer,
    // which does not dangle then.
    setAttribute(Qt::WA_DeleteOnClose);
    // A modal window would count as the active modal widget, at which MessageKeeper::Check turns
    // back, so the open list would no longer be refreshed by the timer.
    setModal(false);
    setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 10.5));

    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setAccessibleName(QStringLiteral("未読の伝言"));
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setHeaderLabels(MessageColumns());
    List->header()->setStretchLastSection(true);
    List->header()->setSectionsMovable(false);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setAccessibleName(QStringLiteral("選択した伝言"));
    Memo->setReadOnly(true);
    // The box shows what the file says, however long its lines are.
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    ReadButton = Button(this, "ReadButton", QStringLiteral("確認しました"));
    ReadAllButton = Button(this, "ReadAllButton", QStringLiteral("すべて確認しました"));
    RemoveButton = Button(this, "RemoveButton", QStringLiteral("削除"));
    CloseButton = Button(this, "CloseButton", QStringLiteral("閉じる"));
    ReadButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ReadButton);
    buttons->addWidget(ReadAllButton);
    buttons->addWidget(RemoveButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(List, 3);
    layout->addWidget(Memo, 2);
    layout->addLayout(buttons);
    resize(640, 440);

    // The memo follows the current row, the buttons the selection. The two can differ: several
    // rows may be selected, or none while one is current.
    connect(List, &QTreeWidget::currentItemChanged, this, &MessageWindow::ShowCurrent);
    connect(List, &QTreeWidget::itemSelectionChanged, this, &MessageWindow::UpdateButtons);
    connect(ReadButton, &QPushButton::clicked, this, &MessageWindow::MarkSelectedRead);
    connect(ReadAllButton, &QPushButton::clicked, this, &MessageWindow::MarkAllRead);
    connect(RemoveButton, &QPushButton::clicked, this, &MessageWindow::RemoveSelected);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

void MessageWindow::SetMessages(const QList<StoredMessage> &messages)
{
    // Selection and current row are noted as file names before clear() destroys the items that
    // carry them.
    const QList<QByteArray> wasSelected = SelectedFiles();
    const QSet<QByteArray> selected(wasSelected.cbegin(), wasSelected.cend());
    const QByteArray current =
        List->currentItem() ? List->currentItem()->data(0, FileRole).toByteArray() : QByteArray();
    const bool first = List->topLevelItemCount() == 0;
    messages_ = messages;
    // With nothing left unread the window closes itself. The old rows stay in the list until it is
    // deleted, and listed is not emitted.
    if (messages_.isEmpty()) {
        close();
        return;
    }
    setWindowTitle(UnreadTitle(int(messages_.size())));

    // Keeps the list from calling ShowCurrent and UpdateButtons on a half-filled list. Both are
    // therefore called by hand once the rows stand.
    const QSignalBlocker blocker(List);
    List->clear();
    QTreeWidgetItem *currentItem = nullptr;
    for (const StoredMessage &stored : messages_) {
        auto *item = new QTreeWidgetItem(List, MessageRowTexts(stored.message));
        item->setData(0, FileRole, stored.fileName);
        if (selected.contains(stored.fileName))
            item->setSelected(true);
        if (stored.fileName == current)
            currentItem = item;
    }
    // A new list starts on the newest message; one that lost its current
    // message moves to the newest without selecting it.
    if (!currentItem) {
        currentItem = List->topLevelItem(0);
        if (first)
            currentItem->setSelected(true);
    }
    // NoUpdate moves the current row and leaves the selection alone. Otherwise a refresh would
    // select a message the person never picked, and the next click would act on it.
    List->setCurrentItem(currentItem, 0, QItemSelectionModel::NoUpdate);
    if (first)
        FitColumns();
    ShowCurrent();
    UpdateButtons();
    emit listed(FileNames(messages_));
}

void MessageWindow::FitColumns()
{
    int wanted = 0;
    for (int column = 0; column < List->columnCount(); ++column) {
        List->resizeColumnToContents(column);
        wanted += List->header()->sectionSize(column);
    }
    // A window already on screen keeps its size; only its columns are fitted.
    if (isVisible())
        return;
    // Before it first shows, wide enough for the rows as they are, within
    // the screen; a longer line is cut in the list and whole in the memo.
    const QMargins margins = layout()->contentsMargins();
    wanted += margins.left() + margins.right() + 2 * List->frameWidth()
              + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    const QScreen *on = parentWidget() ? parentWidget()->screen() : screen();
    // On a screen 1920 wide the limit is 1728: a wanted 2000 becomes 1728, a wanted 500 becomes
    // 640. The inner max keeps the upper bound from falling below 640 on a small screen, which
    // std::clamp does not allow.
    resize(std::clamp(wanted, 640, std::max(640, on->availableGeometry().width() * 9 / 10)), height());
}

void MessageWindow::Refresh()
{
    QList<StoredMessage> unread;
    QString error;
    // When reading fails, messages_ and the rows stay as they were.
    if (!UnreadMessages(share_, name_, &unread, &error)) {
        TheDesktop().ShowMessage(QStringLiteral("伝言を読めませんでした。\n") + error, FileErrorTitle);
        return;
    }
    SetMessages(NewestFirst(unread));
}

QList<QByteArray> MessageWindow::SelectedFiles() const
{
    QList<QByteArray> files;
    // In the list's order, not the order of the clicks.
    for (int row = 0; row < List->topLevelItemCount(); ++row)
        if (List->topLevelItem(row)->isSelected())
            files.append(List->topLevelItem(row)->data(0, FileRole).toByteArray());
    return files;
}

void MessageWindow::MarkSelectedRead()
{
    ActOn(SelectedFiles(), Act::Read);
}

void MessageWindow::MarkAllRead()
{
    ActOn(FileNames(messages_), Act::Read);
}

void MessageWindow::RemoveSelected()
{
    // Taken before the question, so that the number asked about and the files removed are the
    // same.
    const QList<QByteArray> files = SelectedFiles();
    if (files.isEmpty() || !AskRemoveMessages(this, int(files.size())))
        return;
    ActOn(files, Act::Remove);
}

// Tries every file even when an earlier one fails, and holds the errors back until the list has
// been read again.
void MessageWindow::ActOn(const QList<QByteArray> &files, Act act)
{
    QList<std::pair<QByteArray, QString>> failed;
    // Taken once, so that messages confirmed together are given the same time.
    const QDateTime now = Now();
    for (const QByteArray &file : files) {
        QString error;
        const bool done = act == Act::Read ? MarkMessageRead(share_, name_, file, now, &error)
                                           : RemoveMessage(share_, name_, file, &error);
        if (!done)
            failed.append({file, error});
    }
    Refresh();
    // A message gone meanwhile (read on another PC of the person's) is not
    // a failure; one still unread is. The window is still there: it is
    // deleted only later when the refresh closed it.
    const QList<QByteArray> unread = FileNames(messages_);
    // If Refresh could not read the share, messages_ is still the former list, and the failed
    // files count as unread. Equal errors are told once: five files failing for the same reason
    // give one line.
    const QSet<QByteArray> left(unread.cbegin(), unread.cend());
    QStringList reasons;
    for (const auto &[file, error] : failed)
        if (left.contains(file) && !reasons.contains(error))
            reasons.append(error);
    if (reasons.isEmpty())
        return;
    const QString what = act == Act::Read ? QStringLiteral("伝言を確認済みにできませんでした。\n")
                                          : QStringLiteral("伝言を削除できませんでした。\n");
    TheDesktop().ShowMessage(what + reasons.join(u'\n'), FileErrorTitle);
}

void MessageWindow::ShowCurrent()
{
    const QTreeWidgetItem *item = List->currentItem();
    // The row number serves as the index into messages_, which holds because SetMessages adds the
    // rows in that order. Without a current item the row is -1 and the memo is emptied.
    const int row = item ? List->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
    Memo->setPlainText(row >= 0 && row < messages_.size() ? MemoText(messages_.at(row).message) : QString());
}

void MessageWindow::UpdateButtons()
{
    // The button for all messages is left out, since it does not depend on the selection.
    const bool any = !SelectedFiles().isEmpty();
    ReadButton->setEnabled(any);
    RemoveButton->setEnabled(any);
}

// Asks before a removal and returns true only when the remove button was clicked.
bool AskRemoveMessages(QWidget *parent, int count)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("伝言の削除"),
                    QStringLiteral("選択した伝言（%1件）を削除しますか？\n削除した伝言は元に戻せません。").arg(count),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("RemoveQuestion"));
    QPushButton *remove = box.addButton(QStringLiteral("削除"), QMessageBox::AcceptRole);
    QPushButton *keep = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Enter at once and Esc both keep the messages, as a removal cannot be undone.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == remove;
}
