// Run by hand: the cost of one bounce step and of one whole tick of the away
// display (step, move of the picture, frame check), in nanoseconds.
#include "common/paths.h"
#include "common/settings.h"
#include "main/away/bouncestep.h"
#include "main/away/pelmoriablack.h"
#include "desktop/fonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The figure includes the loop and the indirect call through std::function, which weigh on work of
// only a few nanoseconds; rounds must not be zero.
double NanosecondsPer(int rounds, const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        work();
    // The cast keeps fractions: 125,000,000 ns over 50,000,000 rounds gives 2.5, not 2.
    return double(timer.nsecsElapsed()) / rounds;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();

    BounceBox picture{10, 0, 4500, 2600};
    BounceSteps steps{12, 12};
    // Writing to a volatile each round keeps the optimizer from dropping the steps as unused work.
    volatile float sink = 0;
    const double step = NanosecondsPer(50'000'000, [&] {
        BounceStep(picture, 19200, 15360, steps);
        sink = picture.left;
    });
    std::printf("BounceStep: %.2f ns\n", step);

    QTemporaryDir dir;
    SetProgramDir(dir.path());
    Settings.red_txt = 255;
    Settings.green_txt = 255;
    Settings.F_size = 48;
    Settings.speed = 12;
    Settings.F_bold = true;
    Settings.F_name = QStringLiteral("ＭＳ ゴシック");
    if (!SaveSettings())
        return 1;
    QWidget main;
    auto *away = new pelmoriablack(&main);
    if (!away->Load())
        return 1;
    away->PrepareMessagePicture(QStringLiteral("山田  は下記にいます\r\n行先: 会議室\r\n着席予定: 15:00\r\n　電話はＯＫです"));
    away->show();
    // With the timer stopped, ticks come only from the loop below; the events that show() queued
    // are then handled before timing starts.
    away->Timer1->stop();
    app.processEvents();
    const int ticks = 200'000;
    // Invoked on the same thread, the signal runs directly connected slots before it returns; no
    // event loop turns between rounds, so queued repaints stay out of the figure.
    const double tick = NanosecondsPer(ticks, [&] { QMetaObject::invokeMethod(away->Timer1, "timeout"); });
    std::printf("whole tick (step and move, without painting): %.0f ns\n", tick);
    delete away;
    return 0;
}
