/*
 * Runs BounceStep a given number of times from left 10, top 0 and compares the picture's place and
 * the two steps with a table. The rows fix when a step turns: a tick tests the position the tick
 * before it left, turns the step if an edge is outside, then moves.
 */
#include "main/away/bouncestep.h"

#include <QtTest>

class BounceStepTest : public QObject {
    Q_OBJECT
private slots:
    void path_data();
    void path();
};

void BounceStepTest::path_data()
{
    QTest::addColumn<float>("innerWidth");
    QTest::addColumn<float>("innerHeight");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");
    QTest::addColumn<int>("moveX");
    QTest::addColumn<int>("moveY");

    // From left 10, top 0 the picture runs 12 twips a tick down and right.
    QTest::newRow("tick 42: top 504, not yet turned") << 900.f << 600.f << 300.f << 100.f << 12 << 42 << 514.f << 504.f << 12 << 12;
    // Tick 42 left the bottom at 504 + 100 = 604, past 600, so this tick turns first and moves to
    // 504 - 12 = 492.
    QTest::newRow("tick 43 turns move_y: top 492") << 900.f << 600.f << 300.f << 100.f << 12 << 43 << 526.f << 492.f << 12 << -12;
    QTest::newRow("tick 50: left 610") << 900.f << 600.f << 300.f << 100.f << 12 << 50 << 610.f << 408.f << 12 << -12;
    QTest::newRow("tick 51 turns move_x: left 598") << 900.f << 600.f << 300.f << 100.f << 12 << 51 << 598.f << 396.f << -12 << -12;
    // After tick 1 the right edge is 22 + 300 = 322, equal to the inner width, and tick 2 still
    // moves right.
    QTest::newRow("touching an edge exactly does not turn") << 322.f << 600.f << 300.f << 100.f << 12 << 2 << 34.f << 24.f << 12 << 12;
    QTest::newRow("speed 0 stays at 10, 0") << 900.f << 600.f << 300.f << 100.f << 0 << 100 << 10.f << 0.f << 0 << 0;
    // Up and left first; the top edge turns move_y on tick 2, the left edge
    // move_x on the tick after the picture crossed it.
    QTest::newRow("negative speed, tick 2") << 900.f << 600.f << 300.f << 100.f << -5 << 2 << 0.f << 0.f << -5 << 5;
    QTest::newRow("negative speed, tick 4") << 900.f << 600.f << 300.f << 100.f << -5 << 4 << 0.f << 10.f << 5 << 5;
    QTest::newRow("wider, speed 5 shakes: tick 1") << 200.f << 600.f << 300.f << 100.f << 5 << 1 << 5.f << 5.f << -5 << 5;
    // Tick 1 left the picture at 5, so only its right edge is outside: one turn, back to 10. At
    // speed 12 it stands at -2, both edges are outside, and the two turns cancel out.
    QTest::newRow("wider, speed 5 shakes: tick 2") << 200.f << 600.f << 300.f << 100.f << 5 << 2 << 10.f << 10.f << 5 << 5;
    QTest::newRow("wider, speed 12 runs off left") << 200.f << 600.f << 300.f << 100.f << 12 << 10 << -110.f << 120.f << -12 << 12;
    // Both tests turn the step while the far edge stays outside: it runs on.
    QTest::newRow("taller runs up while its bottom is outside") << 900.f << 50.f << 300.f << 100.f << 12 << 4 << 58.f << -48.f << 12 << -12;
    // Tick 1 goes to -32758 and -32768, tick 2 comes back; a 16-bit step could not hold 32768.
    QTest::newRow("-32768 negates to 32768") << 900.f << 600.f << 300.f << 100.f << -32768 << 2 << 10.f << 0.f << 32768 << 32768;
}

void BounceStepTest::path()
{
    QFETCH(float, innerWidth);
    QFETCH(float, innerHeight);
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(int, speed);
    QFETCH(int, ticks);

    BounceBox picture{10, 0, width, height};
    BounceSteps steps{speed, speed};
    for (int i = 0; i < ticks; ++i)
        BounceStep(picture, innerWidth, innerHeight, steps);

    QFETCH(float, left);
    QFETCH(float, top);
    QFETCH(int, moveX);
    QFETCH(int, moveY);
    QCOMPARE(picture.left, left);
    QCOMPARE(picture.top, top);
    QCOMPARE(steps.move_x, moveX);
    QCOMPARE(steps.move_y, moveY);
    QCOMPARE(picture.width, width);
    QCOMPARE(picture.height, height);
}

QTEST_APPLESS_MAIN(BounceStepTest)
#include "tst_bouncestep.moc"
