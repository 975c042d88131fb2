/*
 * Builds the memo form and carries it to the share. On OK, accept() stamps the time, Composed
 * gathers the fields into a Message, and LeaveMessageOn first asks for a refusal and then writes.
 * An empty string means success all along this path, and only then is left emitted and the dialog
 * closed. OpenMessageDialog ties that signal to the board's poll, and BoardTaker supplies the
 * first text of the taker's box.
 */
#include "board/window/messagedialog.h"

#include "board/core/boardlive.h"
#include "common/clock.h"
#include "common/desktop.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/settings.h"
#include "os/userfolder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The boxes are created without a parent; installing the layout on the dialog makes them its
// children, which then own them.
MessageDialog::MessageDialog(const QString &share, const QString &to, QWidget *parent)
    : QDialog(parent), share_(share), to_(to), from_(new QLineEdit), phone_(new QLineEdit), text_(new QPlainTextEdit),
      room_(new QLabel), taker_(new QLineEdit)
{
    setObjectName(QStringLiteral("message"));
    setWindowTitle(MessageDialogTitle(to));

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    from_->setObjectName(QStringLiteral("from"));
    from_->setAccessibleName(QStringLiteral("相手"));
    from_->setPlaceholderText(QStringLiteral("お名前・会社名"));
    form->addRow(QStringLiteral("相手(&A):"), from_);

    auto *boxes = new QWidget;
    boxes->setAccessibleName(QStringLiteral("用件"));
    auto *grid = new QGridLayout(boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    for (const QString &subject : MessageForms::Subjects) {
        auto *box = new QCheckBox(subject);
        // Taken before the append, so it is this box's own place: the third box has i = 2 and goes
        // to row 1, column 0. The list keeps the order of MessageForms::Subjects, which Composed
        // relies on.
        const int i = int(subjects_.size());
        grid->addWidget(box, i / 2, i % 2);
        subjects_.append(box);
    }
    form->addRow(QStringLiteral("用件:"), boxes);

    phone_->setObjectName(QStringLiteral("phone"));
    phone_->setAccessibleName(QStringLiteral("電話番号"));
    form->addRow(QStringLiteral("電話番号(&P):"), phone_);

    text_->setObjectName(QStringLiteral("text"));
    text_->setAccessibleName(QStringLiteral("本文"));
    // Tab moves on to the next field instead of typing a tab character, so the tab order set below
    // does not end here.
    text_->setTabChangesFocus(true);
    text_->setMinimumHeight(fontMetrics().lineSpacing() * 6);
    room_->setObjectName(QStringLiteral("room"));
    auto *textColumn = new QVBoxLayout;
    textColumn->addWidget(text_);
    textColumn->addWidget(room_, 0, Qt::AlignRight);
    auto *textLabel = new QLabel(QStringLiteral("本文(&T):"));
    // The row's field is a layout, not a widget, so the label needs its buddy named for Alt+T to
    // reach the text.
    textLabel->setBuddy(text_);
    form->addRow(textLabel, textColumn);
    connect(text_, &QPlainTextEdit::textChanged, this, &MessageDialog::ShowTextRoom);
    // textChanged has not fired for the empty text, so the first count is shown by hand.
    ShowTextRoom();

    taker_->setObjectName(QStringLiteral("taker"));
    taker_->setAccessibleName(QStringLiteral("受付者"));
    taker_->setText(BoardTaker());
    form->addRow(QStringLiteral("受付者(&R):"), taker_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MessageDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MessageDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Down the form as it reads, whatever order the layouts took.
    QList<QWidget *> order{from_};
    for (QCheckBox *box : subjects_)
        order.append(box);
    order << phone_ << text_ << taker_ << buttons->button(QDialogButtonBox::Ok)
          << buttons->button(QDialogButtonBox::Cancel);
    // Must follow the layouts: setTabOrder needs both widgets in the same window.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    from_->setFocus();
    // At least thirty full-width characters wide, or wider if the layout asks for it.
    resize(std::max(sizeHint().width(), fontMetrics().horizontalAdvance(QStringLiteral("あ")) * 30), sizeHint().height());
}

Message MessageDialog::Composed(const QDateTime &when) const
{
    Message m;
    m.to = to_;
    m.when = when;
    m.from = from_->text();
    // The form's own words, not the box's text, which a style may mark.
    for (qsizetype i = 0; i < subjects_.size(); ++i) {
        if (subjects_[i]->isChecked())
            m.subjects.append(MessageForms::Subjects[i]);
    }
    m.phone = phone_->text();
    // The same conversion as in ShowTextRoom, so the length shown is the length of the text handed
    // on.
    m.text = WithPlainLineBreaks(text_->toPlainText());
    m.taker = taker_->text();
    return m;
}

void MessageDialog::ShowTextRoom()
{
    // Typing past the limit is not stopped, only counted: three characters over gives left = -3
    // and the label 「3 文字多すぎます」.
    const int left = MessageTextLimit - int(WithPlainLineBreaks(text_->toPlainText()).size());
    room_->setText(left >= 0 ? QStringLiteral("あと %1 文字").arg(left)
                             : QStringLiteral("%1 文字多すぎます").arg(-left));
}

void MessageDialog::accept()
{
    QDateTime when = Now();
    // Drops the milliseconds: 14:05:09.730 becomes 14:05:09.
    when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
    const QString refusal = LeaveMessageOn(share_, Composed(when));
    if (!refusal.isEmpty()) {
        // The form stays as typed, to be mended.
        TheDesktop().ShowMessage(refusal, MessageRefusedTitle);
        return;
    }
    emit left(to_);
    QDialog::accept();
}

QString MessageDialogTitle(const QString &to)
{
    return QStringLiteral("伝言 — %1 さんへ").arg(to);
}

// Each name is trimmed before it is judged, so one of only spaces falls through to the next. With
// all three blank the result is empty.
QString DefaultTaker(const QString &pcName, const QString &fullName, const QString &loginName)
{
    const QString pc = pcName.trimmed();
    if (!pc.isEmpty() && pc != FirstSettings().name)
        return pc;
    const QString full = fullName.trimmed();
    return full.isEmpty() ? loginName.trimmed() : full;
}

QString BoardTaker()
{
    SettingsRecord settings;
    const QString path = SettingsFilePath();
    // The checks run left to right, so a missing file is never read. If any fails the name is
    // cleared, so that nothing already in settings passes for the PC's name.
    if (ProgramDir.isEmpty() || !FileExists(path) || !ReadSettingsFile(path, settings))
        settings.name.clear();
    return DefaultTaker(settings.name, AccountFullName(), AccountLoginName());
}

QString LeaveMessageOn(const QString &share, const Message &message)
{
    QString why = MessageRefusal(message);
    if (!why.isEmpty())
        return why;
    if (LeaveMessage(share, message, &why))
        return {};
    // An empty result would read as success, so a failure without a reason gets a general one.
    return why.isEmpty() ? QStringLiteral("伝言を書けませんでした。") : why;
}

// Returns at once with the form still open. The pointer is good only until the form closes, so
// callers must not keep it beyond that.
MessageDialog *OpenMessageDialog(BoardLive *live, const QString &to, QWidget *parent)
{
    auto *dialog = new MessageDialog(live->Directory(), to, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &MessageDialog::left, live, &BoardLive::PollNow);
    dialog->open();
    return dialog;
}
