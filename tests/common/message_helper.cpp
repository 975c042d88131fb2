// message_helper SHARE OP ARGS: the message store's steps in a process of
// its own, so that tests can run two writers at once, kill one part way or
// work on a real SMB share. Each failure's reason goes to stdout.
//   prepare NAME            PrepareOwnMessageFolder
//   leave TO COUNT TAG      COUNT messages for TO, the texts "TAG 1"...
//   crash TO                a message for TO, killed (SIGKILL) before its
//                           temporary file gets its name
//   list NAME               the unread messages: "file<TAB>text", newest first
//   read NAME FILE          MarkMessageRead on 2026-12-22
//   count                   MessageCounter's counts: "name<TAB>count"
#include "common/messages.h"
#include "os/safewrite.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

Message MessageFor(const QString &to, const QString &text)
{
    Message m;
    m.to = to;
    m.when = QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9));
    m.from = QStringLiteral("山田商事 山田");
    m.subjects = {QStringLiteral("電話がありました")};
    m.phone = QStringLiteral("03-1234-5678");
    m.text = text;
    m.taker = QStringLiteral("受付");
    return m;
}

int Report(bool ok, const QString &error)
{
    if (ok)
        return 0;
    std::printf("%s\n", qPrintable(QString(error).replace(u'\n', u'/')));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: message_helper SHARE prepare|leave|crash|list|read|count ...\n");
        return 2;
    }
    const QString &share = args.at(1);
    const QString &op = args.at(2);
    QString error;
    if (op == QLatin1String("prepare") && args.size() == 4)
        return Report(PrepareOwnMessageFolder(share, args.at(3), &error), error);
    if (op == QLatin1String("leave") && args.size() == 6) {
        const int count = args.at(4).toInt();
        for (int i = 1; i <= count; ++i) {
            if (!LeaveMessage(share, MessageFor(args.at(3), args.at(5) + u' ' + QString::number(i)), &error))
                return Report(false, error);
        }
        return 0;
    }
    if (op == QLatin1String("crash") && args.size() == 4) {
        WriteFault fault;
        fault.step = WriteFault::Step::Rename;
        fault.atStep = [] {
#ifdef Q_OS_WIN
            std::_Exit(137);
#else
            std::raise(SIGKILL);
#endif
        };
        SetWriteFault(fault);
        return Report(LeaveMessage(share, MessageFor(args.at(3), QStringLiteral("killed")), &error), error);
    }
    if (op == QLatin1String("list") && args.size() == 4) {
        QList<StoredMessage> messages;
        if (!UnreadMessages(share, args.at(3), &messages, &error))
            return Report(false, error);
        for (const StoredMessage &m : messages)
            std::printf("%s\t%s\n", m.fileName.constData(), qPrintable(m.message.text));
        return 0;
    }
    if (op == QLatin1String("read") && args.size() == 5) {
        const QDateTime now(QDate(2026, 12, 22), QTime(9, 0));
        return Report(MarkMessageRead(share, args.at(3), args.at(4).toLatin1(), now, &error), error);
    }
    if (op == QLatin1String("count") && args.size() == 3) {
        MessageCounter counter(share);
        const QHash<QString, int> counts = counter.Counts();
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            std::printf("%s\t%d\n", qPrintable(it.key()), it.value());
        return 0;
    }
    std::fprintf(stderr, "message_helper: unknown step %s\n", qPrintable(op));
    return 2;
}
