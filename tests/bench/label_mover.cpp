// Run by hand: the plainest way to move the away text, for comparison. A
// full-screen black window moves a transparent label with the text every
// 20 ms.
#include "desktop/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

// Bounces a yellow text label around a full-screen black window, one pixel each way per tick,
// about 50 pixels a second. The timer's lambda holds main's locals by reference, which works
// because main stays in exec() while the ticks arrive.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("label_mover"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());

    auto *label = new QLabel(QStringLiteral("山田  は下記にいます\n行先: 会議室\n着席予定: 15:00\n　電話はＯＫです"), &window);
    label->setFont(MakeFont(QStringLiteral("ＭＳ ゴシック"), 48, true));
    QPalette text = label->palette();
    text.setColor(QPalette::WindowText, QColor(255, 255, 0));
    label->setPalette(text);
    label->adjustSize();

    int dx = 1, dy = 1;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QPoint p = label->pos() + QPoint(dx, dy);
        // The turn takes effect one tick later: in a 1920-wide window a 600-wide label reaches x =
        // 1321, one pixel over the edge, and the next tick takes it back to 1320.
        if (p.x() < 0 || p.x() + label->width() > window.width())
            dx = -dx;
        if (p.y() < 0 || p.y() + label->height() > window.height())
            dy = -dy;
        label->move(p);
    });
    timer.start(20);
    window.show();
    return app.exec();
}
