// Run by hand: the plainest Qt window program, the yardstick of the main
// program's start-up and memory in perf_report.sh. With --text the window
// also shows one line of Japanese in a label: the least that any window
// with text costs, fonts found and loaded.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal_window"));
    // The main window's size, so that both have as much to draw.
    window.resize(469, 208);
    if (app.arguments().contains(QStringLiteral("--text")))
        (new QLabel(QStringLiteral("行き先表示板"), &window))->move(24, 24);
    window.show();
    return app.exec();
}
