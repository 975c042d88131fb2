// status_helper SHARE NAME OP: one step of the main program on its status
// file, in a process of its own, so that a test can run it as another user,
// bound it in time, or kill it part way. The step's messages go to stdout,
// one a line as "title<TAB>prompt" (line ends in the prompt as "/").
//   away    PostStatus of the worked example's away text (Execute)
//   atseat  PostAtSeat (start-up, and the end of the away display)
//   home    PostStatus of the went-home text (帰宅終了)
//   crash   the away text, killed (SIGKILL) between making the temporary
//           file and renaming it
//   session one run: away or atseat for each line of stdin, "done" after
//           each, so that the share can change between a run's steps
#include "common/clock.h"
#include "common/desktop.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "os/safewrite.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

#include <csignal>
#include <cstdio>

namespace {

class PrintingDesktop final : public Desktop {
public:
    void ShowMessage(const QString &prompt, const QString &title) override
    {
        std::printf("%s\t%s\n", qPrintable(title), qPrintable(QString(prompt).replace(u'\n', u'/')));
    }
    void EndProgram() override { std::printf("end\n"); }
    void AfterLoad() override {}
    void MissingDirectory() override { std::printf("missingdir\n"); }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: status_helper SHARE NAME away|atseat|home|crash|session\n");
        return 2;
    }
    PrintingDesktop desktop;
    BindDesktop(&desktop);
    SetClock([] { return QDateTime(QDate(2026, 12, 20), QTime(4, 25, 50)); });
    Settings.dir_ckeck = true;
    Settings.ikisaki_dir = args[1];
    Settings.name = args[2];
    const QString op = args[3];
    const QString away = ComposeStatusText(QStringLiteral("その辺り"), QStringLiteral("そのうち"), true, false);
    if (op == u"away") {
        PostStatus(away);
    } else if (op == u"atseat") {
        PostAtSeat();
    } else if (op == u"home") {
        PostStatus(WentHomeText());
    } else if (op == u"crash") {
        WriteFault fault;
        fault.step = WriteFault::Step::Rename;
        fault.atStep = [] {
            std::fflush(stdout);
            std::raise(SIGKILL);
        };
        SetWriteFault(fault);
        PostStatus(away);
    } else if (op == u"session") {
        for (std::string line; std::getline(std::cin, line);) {
            if (line == "away")
                PostStatus(away);
            else if (line == "atseat")
                PostAtSeat();
            std::printf("done\n");
            std::fflush(stdout);
        }
    } else {
        std::fprintf(stderr, "unknown step %s\n", qPrintable(op));
        return 2;
    }
    std::fflush(stdout);
    BindDesktop(nullptr);
    return 0;
}
