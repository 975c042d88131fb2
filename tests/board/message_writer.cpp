// Leaves messages for one person as the board's form does, through the same
// store, for the tests of many writers at once:
//   message_writer SHARE TO COUNT TAG
// The texts are "TAG 1" to "TAG COUNT"; exits 1 at the first refusal.
#include "common/clock.h"
#include "common/messages.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    bool ok = false;
    const int count = a.size() == 5 ? a[3].toInt(&ok) : 0;
    if (!ok || count < 1) {
        std::fprintf(stderr, "usage: message_writer SHARE TO COUNT TAG\n");
        return 2;
    }
    for (int i = 1; i <= count; ++i) {
        Message m;
        m.to = a[2];
        QDateTime now = Now();
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        m.when = now;
        m.subjects = QStringList{MessageForms::Subjects[0]};
        m.text = QStringLiteral("%1 %2").arg(a[4]).arg(i);
        m.taker = a[4];
        QString why;
        if (!LeaveMessage(a[1], m, &why)) {
            std::fprintf(stderr, "message_writer: %s\n", why.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
