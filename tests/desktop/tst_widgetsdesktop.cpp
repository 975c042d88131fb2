/*
 * Checks the message boxes, the two steps a program can hook into, and how the program ends.
 * Showing a box blocks until it is closed, so the test looks at it and closes it from a timer that
 * fires inside the box's own event loop. What it saw is stored in local variables and compared
 * after the call has returned. Ending the program is tried in a helper process, since it would end
 * the test as well.
 */
#include "desktop/widgetsdesktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QtTest>

namespace {

// Finds the box by its object name among the top-level windows, or returns null. A box that exists
// but is hidden does not count as open.
QMessageBox *OpenBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == MessageBoxName && widget->isVisible())
            return qobject_cast<QMessageBox *>(widget);
    }
    return nullptr;
}

} // namespace

class TestWidgetsDesktop : public QObject {
    Q_OBJECT
private slots:
    void messageBox_data();
    void messageBox();
    void steps();
    void endProgram();
};

void TestWidgetsDesktop::messageBox_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("onTop");  // ShowMessageOnTop, a second start's box
    QTest::newRow("OK clicked") << "click" << false;
    QTest::newRow("Enter") << "enter" << false;
    QTest::newRow("Esc") << "escape" << false;
    QTest::newRow("on top, Enter") << "enter" << true;
    QTest::newRow("on top, OK clicked") << "click" << true;
}

void TestWidgetsDesktop::messageBox()
{
    QFETCH(QString, how);
    QFETCH(bool, onTop);
    WidgetsDesktop desktop;
    // Starts as the opposite of what is expected, so a box that was never looked at cannot pass.
    // The values below start out wrong for the same reason.
    bool staysOnTop = !onTop;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    qsizetype buttons = -1;
    QMessageBox::StandardButtons standard;
    bool seen = false;
    // Set before the box is shown, because the call that shows it does not return until the box is
    // closed. The timer fires on the first turn of the event loop inside that call.
    QTimer::singleShot(0, [&] {
        QMessageBox *box = OpenBox();
        if (!box)
            return;
        // Checked after the box has closed: a failing check in here would leave only the lambda.
        seen = true;
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        buttons = box->buttons().size();
        standard = box->standardButtons();
        staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (how == QLatin1String("click"))
            box->button(QMessageBox::Ok)->click();
        else
            QTest::keyClick(box, how == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Escape);
    });
    // Whatever the check above did, the box must not stay open for ever.
    QTimer guard;
    connect(&guard, &QTimer::timeout, [] {
        if (QMessageBox *box = OpenBox())
            box->done(0);
    });
    guard.start(5000);

    // The <b> must stay visible as text. With Qt::AutoText, Qt could take it for markup, which is
    // why the format is compared too.
    if (onTop)
        desktop.ShowMessageOnTop(QStringLiteral("すでにpelmoriaは起動されています <b>"), QStringLiteral("PELMORIA"));
    else
        desktop.ShowMessage(QStringLiteral("すでにpelmoriaは起動されています <b>"), QStringLiteral("PELMORIA"));

    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("PELMORIA"));
    QCOMPARE(text, QStringLiteral("すでにpelmoriaは起動されています <b>"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(buttons, 1);
    QCOMPARE(standard, QMessageBox::Ok);
    QCOMPARE(staysOnTop, onTop);
    // Enter, Esc or the click must have closed the box by the time the call returns.
    QVERIFY(!OpenBox());
}

void TestWidgetsDesktop::steps()
{
    WidgetsDesktop desktop;
    desktop.AfterLoad();  // none set: nothing happens
    desktop.MissingDirectory();
    int afterLoad = 0, missing = 0;
    desktop.SetAfterLoad([&] { ++afterLoad; });
    desktop.SetMissingDirectory([&] { ++missing; });
    BindDesktop(&desktop);
    TheDesktop().AfterLoad();
    TheDesktop().MissingDirectory();
    // Called twice on purpose: the handler runs each time, not just the first, so missing ends at
    // 2.
    TheDesktop().MissingDirectory();
    // The desktop is a local object, so it is unbound before it goes; TheDesktop() must not keep
    // pointing to it.
    BindDesktop(nullptr);
    QCOMPARE(afterLoad, 1);
    QCOMPARE(missing, 2);
}

void TestWidgetsDesktop::endProgram()
{
    // The helper prints "before" without a line end, queues an event and
    // ends; it has an open window, an atexit handler and a static object
    // that would each print if they ran.
    QProcess helper;
    helper.start(QStringLiteral(PLATFORM_HELPER), {QStringLiteral("end")});
    QVERIFY(helper.waitForFinished(30000));
    // A crash would also stop the handlers from running, so a normal exit with code 0 is asked for
    // as well.
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    // An exact match checks two things: the text without a line end was still written out, and
    // nothing was printed after it.
    QCOMPARE(helper.readAllStandardOutput(), QByteArray("before"));
}

QTEST_MAIN(TestWidgetsDesktop)
#include "tst_widgetsdesktop.moc"
