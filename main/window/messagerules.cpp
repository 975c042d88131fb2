/*
 * Turns stored messages into the texts and the order in which MessageWindow shows them, and
 * decides whether a look opens that window. The functions keep no state: MessageKeeper sorts with
 * NewestFirst, passes the file names to OpensMessageWindow and hands the messages to the window,
 * which gets its title, rows and memo here.
 */
#include "main/window/messagerules.h"

#include <algorithm>

namespace {
const QString ListTimeForm = QStringLiteral("yyyy/MM/dd HH:mm");
const QString MemoTimeForm = QStringLiteral("yyyy/MM/dd HH:mm:ss");
} // namespace

QString UnreadTitle(int count)
{
    return QStringLiteral("伝言があります（%1件）").arg(count);
}

QStringList MessageColumns()
{
    return {QStringLiteral("日時"), QStringLiteral("相手"), QStringLiteral("用件"), QStringLiteral("本文")};
}

QStringList MessageRowTexts(const Message &message)
{
    return {message.when.toString(ListTimeForm), message.from, message.subjects.join(MessageForms::SubjectSeparator),
            FirstTextLine(message.text)};
}

QString FirstTextLine(const QString &text)
{
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}

QString MemoText(const Message &message)
{
    using namespace MessageForms;
    QString memo = FromLead + message.from + u'\n' + SubjectLead + message.subjects.join(SubjectSeparator) + u'\n'
                   + PhoneLead + message.phone + u'\n' + TakerLead + message.taker + u'\n' + WhenLead
                   + message.when.toString(MemoTimeForm) + u'\n';
    // The lines above end in a newline already, so this one leaves a blank line before the text;
    // without text the memo ends after the time.
    if (!message.text.isEmpty())
        memo += u'\n' + message.text;
    return memo;
}

QList<StoredMessage> NewestFirst(QList<StoredMessage> messages)
{
    std::sort(messages.begin(), messages.end(), [](const StoredMessage &a, const StoredMessage &b) {
        if (a.message.when != b.message.when)
            return a.message.when > b.message.when;
        // The tie is broken here because std::sort promises no order among equals.
        return a.fileName > b.fileName;
    });
    return messages;
}

QList<QByteArray> FileNames(const QList<StoredMessage> &messages)
{
    QList<QByteArray> names;
    names.reserve(messages.size());
    for (const StoredMessage &stored : messages)
        names.append(stored.fileName);
    return names;
}

bool OpensMessageWindow(MessageCheck why, const QList<QByteArray> &unread, const QSet<QByteArray> &shownBefore)
{
    if (why == MessageCheck::Shown)
        return !unread.isEmpty();
    // With a and b shown before, unread a and b give false, while a, b and c give true; an empty
    // list gives false.
    return std::any_of(unread.begin(), unread.end(),
                       [&shownBefore](const QByteArray &name) { return !shownBefore.contains(name); });
}
