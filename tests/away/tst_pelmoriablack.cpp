/*
 * Takes the away display through its life: settings are saved to a file and read back, the display
 * is loaded, shown, ticked, clicked and ended, and the outcome is read from its widgets, the
 * settings file and the status file. The tests share a clock that stands still until SetTime moves
 * it, so a wait of seconds costs none. Moving the clock is not enough by itself: a Tick must
 * follow before the display acts on the new time. Open does the loading steps in the order they
 * need, and away_ turning null is how a test sees that the display has ended.
 */
#include "common/screenpassword.h"
#include "common/settings.h"
#include "main/away/captionframe.h"
#include "main/away/messagepicture.h"
#include "main/away/passwordwait.h"
#include "main/away/pelmoriablack.h"
#include "desktop/fonts.h"
#include "desktop/screenlock.h"
#include "desktop/twips.h"
#include "support/fixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

// The away display over a fresh program directory, its main window a plain
// widget, the clock in the test's hand.
class AwayDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadCoversTheScreen();
    void pictureSizeAndColour_data();
    void pictureSizeAndColour();
    void boldAtEverySize_data();
    void boldAtEverySize();
    void ticksMoveThePicture();
    void bounceReadsTheClientSize();
    void hugeFontIsBounded_data();
    void hugeFontIsBounded();
    void shownRule_data();
    void shownRule();
    void missingValuesShowVisibleText_data();
    void missingValuesShowVisibleText();
    void clickWithoutPasswordEnds_data();
    void clickWithoutPasswordEnds();
    void clickWithPasswordShowsFrame();
    void wrongPasswordEmptiesAndHides();
    void waitAfterWrongPasswords_data();
    void waitAfterWrongPasswords();
    void wrongPasswordMakesTheFrameWait();
    void rightPasswordEnds_data();
    void rightPasswordEnds();
    void enterDoesNotPressOk();
    void frameCaptionClearsTheBorder();
    void frameHidesAfterThirtySeconds();
    void frameShownBeforeMidnightStays();
    void closeRequestIsAClick();
    void otherWindowActiveShowsFrame();
    void lockHidesTheOtherWindows_data();
    void lockHidesTheOtherWindows();
    void messageAtLoadIsNotHidden();
    void letGoLeavesTheStatus();

private:
    // Saves example settings with these values to the file and then clears Settings, so a test has
    // to go through Open, or LoadSettings itself, to get them back.
    void WriteSettings(const QString &password, bool sharing = true, int fontSize = 48);
    // Gives nullptr if the settings or the display fail to load. After a failed Load the object
    // stays in away_, where cleanup deletes it.
    pelmoriablack *Open(const QString &text = QStringLiteral("行先: 会議室"));
    void SetTime(const QTime &time);
    // Emits the timer's timeout directly, so the tick's work is done on return and the test need
    // not wait for the 20 ms interval.
    void Tick(pelmoriablack *away) { QMetaObject::invokeMethod(away->Timer1, "timeout", Qt::DirectConnection); }
    // The status file is named after the name in the settings. rightPasswordEnds writes a file
    // with the name x and so looks at share/x.txt instead.
    QString StatusFile() const { return fx_->Path(QStringLiteral("share/私.txt")); }

    std::unique_ptr<BoardFixture> fx_;
    std::unique_ptr<QWidget> main_;
    // Becomes null when the display is deleted, also when it deletes itself, so it can be checked
    // after a plain pointer from Open has gone stale.
    QPointer<pelmoriablack> away_;
    QTime now_;
};

// Runs before each test function and each data row. The fixture comes first because the share
// directory and the settings live under its paths; the settings saved here have no password, and a
// test that needs one calls WriteSettings again before Open.
void AwayDisplayTest::init()
{
    fx_ = std::make_unique<BoardFixture>();
    QVERIFY(QDir().mkpath(fx_->Path(QStringLiteral("share"))));
    SetTime(QTime(10, 0, 0));
    // The lambda reads now_ at each call, so a later SetTime takes effect without setting the
    // clock again. The date stays the same even when a test moves the time past midnight.
    SetClock([this] { return QDateTime(QDate(2026, 12, 20), now_); });
    main_ = std::make_unique<QWidget>();
    main_->setObjectName(QStringLiteral("pelmoria_fast"));
    main_->show();
    WriteSettings(QString());
}

void AwayDisplayTest::cleanup()
{
    // The display goes before the main window it was built with, and the fixture goes last. Where
    // the display has already ended, away_ is null and the delete does nothing.
    delete away_;
    main_.reset();
    fx_.reset();
}

void AwayDisplayTest::SetTime(const QTime &time)
{
    now_ = time;
}

void AwayDisplayTest::WriteSettings(const QString &password, bool sharing, int fontSize)
{
    Settings = ExampleSettings(fx_->Path(QStringLiteral("share")));
    Settings.dir_ckeck = sharing;
    Settings.F_size = fontSize;
    Settings.Screen_PASS = password;
    QVERIFY(SaveSettings());
    // With the global record emptied, a value the display shows later can only have come from the
    // file.
    Settings = SettingsRecord{};
}

pelmoriablack *AwayDisplayTest::Open(const QString &text)
{
    // As Execute does, the settings are read just before.
    if (!LoadSettings())
        return nullptr;
    away_ = new pelmoriablack(main_.get());
    if (!away_->Load())
        return nullptr;
    // The picture is prepared after Load and before the window is shown, so the display comes up
    // with its text already in place.
    away_->PrepareMessagePicture(text);
    away_->show();
    return away_;
}

void AwayDisplayTest::loadCoversTheScreen()
{
    pelmoriablack *away = Open();
    QVERIFY(away);
    QVERIFY(!main_->isVisible());
    QCOMPARE(away->objectName(), QStringLiteral("pelmoriablack"));
    QCOMPARE(away->windowTitle(), QStringLiteral("pelmoriablack"));
    QVERIFY(away->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(away->windowFlags() & Qt::WindowStaysOnTopHint));  // no password
    QCOMPARE(away->geometry(), QGuiApplication::primaryScreen()->geometry());
    QCOMPARE(away->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(away->Mes_pic->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(away->PictureTwips().left, 10.f);
    QCOMPARE(away->PictureTwips().top, 0.f);
    QCOMPARE(away->move.move_x, 12);
    QCOMPARE(away->move.move_y, 12);
    QCOMPARE(away->Timer1->interval(), 20);
    QVERIFY(away->Timer1->isActive());
    // Qt's default coarse timer may be off by about 5 percent, which would make the movement
    // uneven; a precise one keeps to the millisecond.
    QCOMPARE(away->Timer1->timerType(), Qt::PreciseTimer);
    QVERIFY(!away->Passwd_Frame->isVisible());
    QVERIFY(!away->Passwd_Frame->isEnabled());

    // Stays on top only with a password: the display is built a second time with one. The main
    // window is shown again first, since the first Load hid it.
    delete away_;
    WriteSettings(QStringLiteral("abc"));
    main_->show();
    away = Open();
    QVERIFY(away->windowFlags() & Qt::WindowStaysOnTopHint);
}

void AwayDisplayTest::pictureSizeAndColour_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("red");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("one line") << "行先: 会議室" << 255 << QColor(255, 255, 0);
    // A colour part outside 0 to 255 is brought to the nearer end: 300 becomes 255 here, and -5
    // becomes 0 in the next row.
    QTest::newRow("four lines, red above 255") << "私  は下記にいます\r\n行先: 会議室\r\n着席予定: 3時\r\n　電話はＯＫです"
                                               << 300 << QColor(255, 255, 0);
    QTest::newRow("red below 0") << "x" << -5 << QColor(0, 255, 0);
}

void AwayDisplayTest::pictureSizeAndColour()
{
    QFETCH(QString, text);
    QFETCH(int, red);
    QFETCH(QColor, colour);
    QCOMPARE(MessageColour(red, 255, 0), colour);

    const QFont font = MakeFont(QStringLiteral("ＭＳ ゴシック"), 48, true);
    const PrintedMessage printed = PrintMessage(text, colour, font, 96, 96);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QImage probe(1, 1, QImage::Format_RGB32);
    // 3780 dots a metre are 96 dots an inch (3780 x 0.0254 = 96.01), so the probe measures the
    // font at the resolution PrintMessage is given.
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    const QFontMetricsF metrics(font, &probe);
    qreal widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // At 96 dots an inch a pixel is 1440 / 96 = 15 twips. The height has 5 percent to spare and
    // the width 1 percent: two lines of 64 pixels would give 128 x 15 x 1.05 = 2016 twips.
    QCOMPARE(printed.heightTwips, float(metrics.lineSpacing() * lines.size() * 15 * 1.05));
    QCOMPARE(printed.widthTwips, float(widest * 15 * 1.01));
    // Printed from the top-left corner in the colour, on black.
    QCOMPARE(printed.image.pixelColor(printed.image.width() - 1, printed.image.height() - 1), QColor(Qt::black));
    // Only the left quarter is searched, so text printed further right would fail. The match is
    // exact, so it takes a pixel the letter covers in full, not one blended at its edge.
    bool coloured = false;
    for (int y = 0; y < printed.image.height() && !coloured; ++y)
        for (int x = 0; x < printed.image.width() / 4 && !coloured; ++x)
            coloured = printed.image.pixelColor(x, y) == colour;
    QVERIFY(coloured);
}

void AwayDisplayTest::boldAtEverySize_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("36 pt") << 36;
    QTest::newRow("48 pt, 64 pixels: where Qt drops its made-up bold") << 48;
    QTest::newRow("60 pt") << 60;
}

void AwayDisplayTest::boldAtEverySize()
{
    QFETCH(int, points);
    // Draws the text in yellow on black and counts the bright pixels, a measure of how thick the
    // strokes are.
    const auto lit = [points](bool bold) {
        const QImage image = PrintMessage(QStringLiteral("行先: 会議室"), Qt::yellow,
                                          MakeFont(QStringLiteral("ＭＳ ゴシック"), points, bold), 96, 96)
                                 .image;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y).red() > 128;
        return count;
    };
    const int regular = lit(false);
    const int bold = lit(true);
    // Bold has to light over 30 percent more pixels than regular: with 1000 regular ones, at least
    // 1301. A font that silently fell back to regular would give about the same count twice.
    QVERIFY2(bold > regular * 13 / 10, qPrintable(QStringLiteral("%1 against %2").arg(bold).arg(regular)));
}

void AwayDisplayTest::ticksMoveThePicture()
{
    pelmoriablack *away = Open();
    const QPoint start = away->Mes_pic->pos();
    // The test does not go back to the event loop here, so the running Timer1 adds no steps of its
    // own: 10 + 10 x 12 = 130 twips across and 120 down.
    for (int i = 0; i < 10; ++i)
        Tick(away);
    QCOMPARE(away->PictureTwips().left, 130.f);
    QCOMPARE(away->PictureTwips().top, 120.f);
    // 130 / 15 = 8.67 rounds to 9 pixels and 120 / 15 is 8; the start, 10 / 15 = 0.67, rounds to
    // 1.
    QCOMPARE(away->Mes_pic->pos(), QPoint(9, 8));  // 130 and 120 twips
    QCOMPARE(start, QPoint(1, 0));
}

void AwayDisplayTest::bounceReadsTheClientSize()
{
    pelmoriablack *away = Open(QStringLiteral("x"));
    // A window manager gives the display less than the screen: a panel, a
    // dock. The picture turns at the window's edge, not the screen's.
    away->setWindowState(Qt::WindowNoState);
    // One pixel narrower than the picture, so its right edge is outside and the next tick has to
    // turn: 10 - 12 = -2. The 300 pixels of height hold the single line, which is why move_y keeps
    // its 12.
    const int width = away->Mes_pic->width() - 1;
    away->setGeometry(0, 0, width, 300);
    QTRY_COMPARE(away->width(), width);
    Tick(away);  // left 10 + picture > client width
    QCOMPARE(away->move.move_x, -12);
    QCOMPARE(away->move.move_y, 12);
    QCOMPARE(away->PictureTwips().left, -2.f);
}

void AwayDisplayTest::hugeFontIsBounded_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("1000 pt") << 1000;
    QTest::newRow("3000 pt") << 3000;
    QTest::newRow("32767 pt") << 32767;
}

void AwayDisplayTest::hugeFontIsBounded()
{
    QFETCH(int, points);
    const QSize limit = PictureLimit(QSize(1280, 1024));
    // The drawn picture may be twice the screen each way. For a screen 1024 high that is 2048
    // pixels, and at 96 dots an inch 2048 x 72 / 96 = 1536 points: 1000 pt passes unchanged, 3000
    // and 32767 are drawn at 1536.
    QCOMPARE(limit, QSize(2560, 2048));
    QCOMPARE(DrawnPointSize(48, limit, 96), 48.0);
    QCOMPARE(DrawnPointSize(points, limit, 96), std::min(points, 1536) * 1.0);

    WriteSettings(QString(), true, points);
    // Kept to prove at the end that the bound applies to the drawing alone and is not written
    // back.
    const QByteArray ini = ReadBytes(SettingsFilePath());
    pelmoriablack *away = Open(QStringLiteral("私  は下記にいます\r\n行先: 会議室\r\n着席予定: 3時\r\n　電話はＯＫです"));
    QVERIFY(away);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QSize picture = away->Mes_pic->Picture().size();
    QVERIFY2(picture.width() <= 2 * screen.width() && picture.height() <= 2 * screen.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height())));
    // The picture's size in twips is still the text's, drawn at the bound.
    QVERIFY(away->PictureTwips().width > PixelsToTwips(screen.width(), Axis::X));
    // The stored value is not touched.
    QCOMPARE(Settings.F_size, points);
    QCOMPARE(ReadBytes(SettingsFilePath()), ini);
}

// A colour too dark to see on black is replaced by yellow, and the limit is not one value for
// every channel: a blue of 90 alone is replaced while a red of 80 alone is kept. For sizes, 0 or
// less gives 48, anything above 0 but under 5 gives 5, and from 5 up the size stays, fractions
// included.
void AwayDisplayTest::shownRule_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("shownPoints");
    const QColor yellow(255, 255, 0);
    QTest::newRow("black, size 0: the first colour and size") << QColor(0, 0, 0) << yellow << 0.0 << 48.0;
    QTest::newRow("grey 29, a negative size") << QColor(29, 29, 29) << yellow << -3.0 << 48.0;
    QTest::newRow("grey 30, 0.5 pt: the smallest offered") << QColor(30, 30, 30) << QColor(30, 30, 30) << 0.5 << 5.0;
    QTest::newRow("dark blue, 4 pt") << QColor(0, 0, 90) << yellow << 4.0 << 5.0;
    QTest::newRow("full blue, 5 pt") << QColor(0, 0, 255) << QColor(0, 0, 255) << 5.0 << 5.0;
    QTest::newRow("dark red 80, 12.5 pt") << QColor(80, 0, 0) << QColor(80, 0, 0) << 12.5 << 12.5;
    QTest::newRow("yellow, 1000 pt") << yellow << yellow << 1000.0 << 1000.0;
}

void AwayDisplayTest::shownRule()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, shown);
    QFETCH(double, points);
    QFETCH(double, shownPoints);
    QCOMPARE(ShownColour(colour), shown);
    QCOMPARE(ShownPointSize(points), shownPoints);
}

void AwayDisplayTest::missingValuesShowVisibleText_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("an empty file: every value 0") << QByteArray() << 48.0 << false;
    QTest::newRow("only the share and the name, as a defaults file gave them")
        << QByteArray("\"dir_ckeck\",#TRUE#\r\n\"ikisaki_dir\",\"/srv\"\r\n\"name\",\"\x8E\x84\"\r\n") << 48.0 << false;
    QTest::newRow("near black at 2 pt, bold")
        << QByteArray("\"red_txt\",10\r\n\"green_txt\",10\r\n\"bule_txt\",10\r\n\"F_size\",2\r\n\"F_bold\",#TRUE#\r\n")
        << 5.0 << true;
}

// Values a file lacks read as 0, as they always have; the display shows
// its text all the same, in the first colour and size, and stores nothing.
void AwayDisplayTest::missingValuesShowVisibleText()
{
    QFETCH(QByteArray, ini);
    QFETCH(double, points);
    QFETCH(bool, bold);
    // Replaces the file that init saved, so what the row leaves out really is missing when Open
    // reads it.
    QVERIFY(WriteBytes(SettingsFilePath(), ini));
    const QString text = QStringLiteral("私  は下記にいます\r\n行先: 会議室");
    pelmoriablack *away = Open(text);
    QVERIFY(away);
    // Copied after Load and compared at the end of the test: the colour and size put in for the
    // display must not find their way into Settings.
    const SettingsRecord read = Settings;
    // Makes sure that the row really gave a colour too dark to show; otherwise the yellow found
    // below would prove nothing.
    QVERIFY(read.red_txt <= 10 && read.green_txt <= 10 && read.bule_txt <= 10);
    QCOMPARE(away->move.move_x, read.speed);  // 0: the picture stays where it starts

    // Two QImages in different formats do not compare equal, so the picture is brought to RGB32
    // before it is compared with the expected one.
    const QImage picture = away->Mes_pic->Picture().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = PrintMessage(text, QColor(255, 255, 0), MakeFont(read.F_name, points, bold), 96, 96).image;
    QCOMPARE(picture, expected);
    // Bright red and green with little blue; the limit on blue keeps white and grey pixels from
    // counting as yellow.
    const auto yellow = [](const QColor &c) { return c.red() > 128 && c.green() > 128 && c.blue() < 64; };
    int lit = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            lit += yellow(picture.pixelColor(x, y));
    QVERIFY2(lit > 20, qPrintable(QStringLiteral("%1 yellow pixels").arg(lit)));
    // On the screen too: the window shows the picture's yellow.
    QVERIFY(QTest::qWaitForWindowExposed(away));
    const QImage shown = away->grab().toImage();
    int litOnScreen = 0;
    // The picture starts one pixel from the left at 10 twips, so the area searched is two pixels
    // larger than the picture each way.
    for (int y = 0; y < std::min(shown.height(), picture.height() + 2); ++y)
        for (int x = 0; x < std::min(shown.width(), picture.width() + 2); ++x)
            litOnScreen += yellow(shown.pixelColor(x, y));
    QVERIFY2(litOnScreen > 20, qPrintable(QStringLiteral("%1 yellow pixels on the screen").arg(litOnScreen)));

    QCOMPARE(Settings, read);
    QCOMPARE(ReadBytes(SettingsFilePath()), ini);
}

void AwayDisplayTest::clickWithoutPasswordEnds_data()
{
    QTest::addColumn<bool>("onPicture");
    QTest::newRow("on the window") << false;
    QTest::newRow("on the picture") << true;
}

void AwayDisplayTest::clickWithoutPasswordEnds()
{
    QFETCH(bool, onPicture);
    QVERIFY(WriteBytes(StatusFile(), "away\r\n"));
    pelmoriablack *away = Open();
    if (onPicture)
        QTest::mouseClick(away->Mes_pic, Qt::LeftButton, {}, QPoint(2, 2));
    else
        QTest::mouseClick(away, Qt::LeftButton, {}, QPoint(away->width() - 5, away->height() - 5));
    // The test runs the event loop until the display is gone; from here on the pointer in away
    // must not be used.
    QTRY_VERIFY(!away_);
    QVERIFY(main_->isVisible());
    // The file held "away" before the click; its new content shows that ending the display also
    // writes the status.
    QCOMPARE(ReadBytes(StatusFile()), QByteArray::fromHex("8E84202082CD8EA990C882C982A282DC82B70D0A"));
}

void AwayDisplayTest::clickWithPasswordShowsFrame()
{
    WriteSettings(QStringLiteral("abc"));
    QVERIFY(WriteBytes(StatusFile(), "away\r\n"));
    pelmoriablack *away = Open();
    QTest::mouseClick(away, Qt::LeftButton, {}, QPoint(5, away->height() - 5));
    QVERIFY(away_);
    QVERIFY(!main_->isVisible());
    QVERIFY(away->Passwd_Frame->isVisible());
    QVERIFY(away->Passwd_Frame->isEnabled());
    // Halving an odd and an even size can put the two centres a pixel apart each way, so a
    // distance of 2 is accepted.
    QVERIFY((away->Passwd_Frame->geometry().center() - away->rect().center()).manhattanLength() <= 2);
    QCOMPARE(away->Passwd_Frame->size(), QSize(169, 97));
    // Seconds since midnight: 10:00:00 is 10 x 3600 = 36000.
    QCOMPARE(away->frame_shown_at, 36000);
    QTRY_COMPARE(QApplication::focusWidget(), away->input_PASSWD);
    // Asking for the password is not yet coming back: the status is left alone until the right one
    // is given.
    QCOMPARE(ReadBytes(StatusFile()), QByteArray("away\r\n"));
    // A click on the frame is no click on the display.
    QTest::mouseClick(away->Passwd_Frame, Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(away->Passwd_Frame->isVisible());
}

void AwayDisplayTest::wrongPasswordEmptiesAndHides()
{
    WriteSettings(QStringLiteral("abc"));
    pelmoriablack *away = Open();
    away->paswordshow();
    QTest::keyClicks(away->input_PASSWD, QStringLiteral("abd"));
    QCOMPARE(away->input_PASSWD->displayText(), QStringLiteral("***"));
    QTest::mouseClick(away->Command1, Qt::LeftButton);
    QVERIFY(away_);
    QCOMPARE(away->input_PASSWD->text(), QString());
    QVERIFY(!away->Passwd_Frame->isVisible());
    QVERIFY(!away->Passwd_Frame->isEnabled());
    // The clock has not moved, so the wait after the wrong password is still on. The click brings
    // the frame up all the same.
    QTest::mouseClick(away, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(away->Passwd_Frame->isVisible());
    QCOMPARE(away->input_PASSWD->text(), QString());
}

// One second for each wrong password in a row, up to ten: 9 gives 9, while 10, 11 and 1000 all
// give 10.
void AwayDisplayTest::waitAfterWrongPasswords_data()
{
    QTest::addColumn<int>("wrongInARow");
    QTest::addColumn<int>("seconds");
    QTest::newRow("none yet") << 0 << 0;
    QTest::newRow("the first") << 1 << 1;
    QTest::newRow("the second") << 2 << 2;
    QTest::newRow("the ninth") << 9 << 9;
    QTest::newRow("the tenth") << 10 << 10;
    QTest::newRow("the eleventh") << 11 << 10;
    QTest::newRow("a thousand") << 1000 << 10;
}

void AwayDisplayTest::waitAfterWrongPasswords()
{
    QFETCH(int, wrongInARow);
    QFETCH(int, seconds);
    QCOMPARE(WrongPasswordWaitSeconds(wrongInARow), seconds);
}

void AwayDisplayTest::wrongPasswordMakesTheFrameWait()
{
    WriteSettings(QStringLiteral("abc"));
    pelmoriablack *away = Open();
    QTime at(10, 0, 0);
    // count wrong passwords in a row, each tried as soon as the frame takes it.
    auto tryWrong = [&](int count) {
        for (int i = 0; i < count; ++i) {
            away->paswordshow();
            QTest::keyClicks(away->input_PASSWD, QStringLiteral("abd"));
            QTest::mouseClick(away->Command1, Qt::LeftButton);
            QVERIFY(away->Waiting());
            // The waits add up, as each try starts when the one before has run out: 1 second after
            // the first, 2 more after the second. The count must start at zero, or the time set
            // here would come too early.
            at = at.addSecs(WrongPasswordWaitSeconds(i + 1));
            SetTime(at);
            Tick(away);
            QVERIFY(!away->Waiting());
        }
    };
    away->paswordshow();
    QTest::keyClicks(away->input_PASSWD, QStringLiteral("abd"));
    QTest::mouseClick(away->Command1, Qt::LeftButton);
    QVERIFY(!away->Passwd_Frame->isVisible());
    // The wrong password hid the frame. Shown again during the wait, it tells the seconds left and
    // its button is off.
    away->paswordshow();
    QCOMPARE(away->passwd_label->text(), QStringLiteral("お待ちください（1秒）"));
    QVERIFY(!away->Command1->isEnabled());
    // Typed while it waits: dropped, not kept for later; the right one
    // ends nothing.
    QTest::keyClicks(away->input_PASSWD, QStringLiteral("abc"));
    QCOMPARE(away->input_PASSWD->text(), QString());
    QTest::mouseClick(away->Command1, Qt::LeftButton);
    // One millisecond short of the full second still waits, so the wait is not counted in whole
    // clock seconds.
    SetTime(QTime(10, 0, 0, 999));
    Tick(away);
    QVERIFY(away->Waiting());
    QTest::keyClicks(away->input_PASSWD, QStringLiteral("abc"));
    QCOMPARE(away->input_PASSWD->text(), QString());
    SetTime(QTime(10, 0, 1));
    Tick(away);
    QVERIFY(!away->Waiting());
    QCOMPARE(away->passwd_label->text(), QStringLiteral("パスワード入力"));
    QVERIFY(away->Command1->isEnabled());
    QVERIFY(away_);
    // The clock now stands at the end of the first wait; the later waits are counted on from here.
    at = QTime(10, 0, 1);

    // The second in a row: two seconds, shown as they run out.
    away->paswordshow();
    QTest::keyClicks(away->input_PASSWD, QStringLiteral("abd"));
    QTest::mouseClick(away->Command1, Qt::LeftButton);
    away->paswordshow();
    QCOMPARE(away->passwd_label->text(), QStringLiteral("お待ちください（2秒）"));
    // Half a second is left of the two, and the label rounds it up to 1, so it does not show 0
    // while the frame still refuses input.
    SetTime(at.addMSecs(1500));
    Tick(away);
    QCOMPARE(away->passwd_label->text(), QStringLiteral("お待ちください（1秒）"));
    at = at.addSecs(2);
    SetTime(at);
    Tick(away);
    QVERIFY(!away->Waiting());

    // Up to the tenth in a row, ten seconds, and no longer after it.
    for (int wrong = 3; wrong <= 11; ++wrong) {
        away->paswordshow();
        QTest::keyClicks(away->input_PASSWD, QStringLiteral("abd"));
        QTest::mouseClick(away->Command1, Qt::LeftButton);
        away->paswordshow();
        const int seconds = std::min(wrong, 10);
        QCOMPARE(away->passwd_label->text(), QStringLiteral("お待ちください（%1秒）").arg(seconds));
        SetTime(at.addMSecs(seconds * 1000 - 1));
        Tick(away);
        QVERIFY2(away->Waiting(), qPrintable(QString::number(wrong)));
        at = at.addSecs(seconds);
        SetTime(at);
        Tick(away);
        QVERIFY(!away->Waiting());
    }

    // The right one ends it; a display of its own counts afresh.
    away->paswordshow();
    QTest::keyClicks(away->input_PASSWD, QStringLiteral("abc"));
    QTest::mouseClick(away->Command1, Qt::LeftButton);
    QTRY_VERIFY(!away_);
    main_->show();
    away = Open();
    // One second is enough again. Had the count of eleven been carried over, the new display would
    // wait ten, and the check in tryWrong that the wait is over would fail.
    tryWrong(1);
}

void AwayDisplayTest::rightPasswordEnds_data()
{
    QTest::addColumn<bool>("hashed");
    QTest::newRow("hash") << true;
    QTest::newRow("clear, from an earlier version") << false;
}

void AwayDisplayTest::rightPasswordEnds()
{
    QFETCH(bool, hashed);
    if (hashed) {
        WriteSettings(QStringLiteral("Secret1"));  // the save hashes it
        // Shows that this row does test a hash: the save must have put an Argon2id string in the
        // file rather than the password as typed.
        QVERIFY(ReadBytes(SettingsFilePath()).contains("$argon2id$"));
    } else {
        // Written by hand, because SaveSettings would hash the password. The values left out read
        // as 0.
        QVERIFY(WriteBytes(SettingsFilePath(), "\"Screen_PASS\",\"Secret1\"\r\n\"dir_ckeck\",#TRUE#\r\n\"name\",\"x\"\r\n"
                                               "\"ikisaki_dir\",\"" + fx_->Path("share").toUtf8() + "\"\r\n"));
    }
    // Both possible status files say "away" beforehand; which of them is rewritten depends on the
    // name in the row's settings.
    QVERIFY(WriteBytes(fx_->Path("share/x.txt"), "away\r\n"));
    QVERIFY(WriteBytes(StatusFile(), "away\r\n"));
    pelmoriablack *away = Open();
    away->paswordshow();
    QTest::keyClicks(away->input_PASSWD, QStringLiteral("secret1"));
    QTest::mouseClick(away->Command1, Qt::LeftButton);
    QVERIFY(away_);  // letter case counts
    SetTime(QTime(10, 0, 1));  // the wait after a wrong password
    Tick(away);
    away->paswordshow();
    QTest::keyClicks(away->input_PASSWD, QStringLiteral("Secret1"));
    QTest::mouseClick(away->Command1, Qt::LeftButton);
    QTRY_VERIFY(!away_);
    QVERIFY(main_->isVisible());
    const QString status = hashed ? StatusFile() : fx_->Path("share/x.txt");
    QVERIFY(ReadBytes(status).endsWith("\x82\xcd\x8e\xa9\x90\xc8\x82\xc9\x82\xa2\x82\xdc\x82\xb7\r\n"));
}

void AwayDisplayTest::enterDoesNotPressOk()
{
    WriteSettings(QStringLiteral("abc"));
    pelmoriablack *away = Open();
    away->paswordshow();
    QTest::keyClicks(away->input_PASSWD, QStringLiteral("abc"));
    // Qt has two codes for this key, Key_Return for the main block and Key_Enter for the keypad,
    // so both are tried.
    QTest::keyClick(away->input_PASSWD, Qt::Key_Return);
    QTest::keyClick(away->input_PASSWD, Qt::Key_Enter);
    QVERIFY(away_);
    QCOMPARE(away->input_PASSWD->text(), QStringLiteral("abc"));
}

void AwayDisplayTest::frameCaptionClearsTheBorder()
{
    WriteSettings(QStringLiteral("abc"));
    pelmoriablack *away = Open();
    away->paswordshow();
    CaptionFrame *frame = away->Passwd_Frame;
    const QImage image = frame->grab().toImage();
    const QRect caption = frame->CaptionRect();
    const int top = frame->BorderTop();
    const QColor border = frame->palette().color(QPalette::Dark);
    QVERIFY(frame->rect().contains(caption));
    // The caption lies across the top border, above and below its line, which is why the line has
    // to be broken there.
    QVERIFY(caption.top() < top && caption.bottom() > top);
    // The border's top line is broken behind the caption (its margins hold
    // no letter), whole beside it.
    for (int x : {caption.left(), caption.left() + 1, caption.right() - 1, caption.right()})
        QVERIFY2(image.pixel(x, top) != border.rgb(), qPrintable(QString::number(x)));
    // The last two columns, where the border turns down the side, are left out.
    for (int x = caption.right() + 1; x < image.width() - 2; ++x)
        QCOMPARE(image.pixel(x, top), border.rgb());
    // The caption's letters are inside their own place.
    int inked = 0;
    // Dark pixels count as letters. More than 20 of them rule out an empty or badly clipped
    // caption, whatever the font draws.
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            inked += image.pixelColor(x, y).lightness() < 96;
    QVERIFY(inked > 20);
    // The controls stand inside the border, clear of its two lines.
    for (QWidget *control : {static_cast<QWidget *>(away->passwd_label), static_cast<QWidget *>(away->input_PASSWD),
                             static_cast<QWidget *>(away->Command1)}) {
        QVERIFY2(control->geometry().top() > top + 1, qPrintable(control->objectName()));
        QVERIFY(control->geometry().left() > 1 && control->geometry().right() < frame->width() - 2);
        QVERIFY(control->geometry().bottom() < frame->height() - 2);
    }
}

void AwayDisplayTest::frameHidesAfterThirtySeconds()
{
    WriteSettings(QStringLiteral("abc"));
    pelmoriablack *away = Open();
    // The stamp is 36000 seconds. At 10:00:30 exactly 30 have passed and the frame stays; half a
    // second later it is over the limit and goes.
    SetTime(QTime(10, 0, 0, 400));  // rounds to 36000
    away->paswordshow();
    QTest::keyClicks(away->input_PASSWD, QStringLiteral("ab"));
    SetTime(QTime(10, 0, 30));
    Tick(away);
    QVERIFY(away->Passwd_Frame->isVisible());
    SetTime(QTime(10, 0, 30, 500));
    Tick(away);
    QVERIFY(!away->Passwd_Frame->isVisible());
    away->paswordshow();
    // Unlike a wrong password, running out of time keeps what was typed.
    QCOMPARE(away->input_PASSWD->text(), QStringLiteral("ab"));
}

// The time of day starts again at 0 at midnight, so the seconds since the stamp turn negative:
// 86390 for 23:59:50, then 300 for 0:05:00, a difference of -86090 that is not over 30. The frame
// therefore stays until it is shown again, which sets the stamp to 300; at 0:05:31 the difference
// is 31 and it hides.
void AwayDisplayTest::frameShownBeforeMidnightStays()
{
    WriteSettings(QStringLiteral("abc"));
    pelmoriablack *away = Open();
    SetTime(QTime(23, 59, 50));
    away->paswordshow();
    for (const QTime &t : {QTime(23, 59, 59), QTime(0, 0, 0), QTime(0, 5, 0)}) {
        SetTime(t);
        Tick(away);
        QVERIFY2(away->Passwd_Frame->isVisible(), qPrintable(t.toString()));
    }
    away->paswordshow();  // a new stamp: the 30 seconds count again
    SetTime(QTime(0, 5, 31));
    Tick(away);
    QVERIFY(!away->Passwd_Frame->isVisible());
}

void AwayDisplayTest::closeRequestIsAClick()
{
    WriteSettings(QStringLiteral("abc"));
    pelmoriablack *away = Open();
    // close() gives false because the display refuses to go; with a password it only shows the
    // frame, as a click would. Without one, further down, the same request ends the display.
    QVERIFY(!away->close());
    QVERIFY(away_);
    QVERIFY(away->Passwd_Frame->isVisible());
    QVERIFY(!main_->isVisible());

    delete away_;
    WriteSettings(QString());
    main_->show();
    away = Open();
    away->close();
    QTRY_VERIFY(!away_);
    QVERIFY(main_->isVisible());
}

void AwayDisplayTest::otherWindowActiveShowsFrame()
{
    WriteSettings(QStringLiteral("abc"));
    pelmoriablack *away = Open();
    // The display has to be active first: only then does activating the other window take the
    // focus away from it.
    QVERIFY(QTest::qWaitForWindowActive(away));
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(away->Passwd_Frame->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), away);
}

void AwayDisplayTest::lockHidesTheOtherWindows_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("with a password: hidden, then back") << "abc";
    QTest::newRow("without: nothing changes") << "";
}

void AwayDisplayTest::lockHidesTheOtherWindows()
{
    QFETCH(QString, password);
    WriteSettings(password);
    // The settings window, left open before 実行, and one closed.
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("その他の設定"));
    settings.show();
    // Shown once and hidden before the lock starts. It must still be hidden at the end, which
    // proves that the lock brings back the windows it hid itself and not every window it knows of.
    QWidget closed;
    closed.show();
    closed.hide();
    pelmoriablack *away = Open();
    QCOMPARE(settings.isVisible(), password.isEmpty());
    QCOMPARE(away->Lock() != nullptr, !password.isEmpty());
    if (password.isEmpty())
        return;
    // One that comes up while the display runs is hidden at the next check.
    QWidget later;
    later.show();
    // Calls the check directly instead of waiting CheckMs for it to come round.
    away->Lock()->Check();
    QVERIFY(!later.isVisible());
    QVERIFY(away->isVisible());
    QVERIFY(away->windowState() & Qt::WindowFullScreen);
    QCOMPARE(away->input_PASSWD->contextMenuPolicy(), Qt::NoContextMenu);

    away->paswordshow();
    QTest::keyClicks(away->input_PASSWD, password);
    QTest::mouseClick(away->Command1, Qt::LeftButton);
    QTRY_VERIFY(!away_);
    QVERIFY(main_->isVisible());
    QVERIFY(settings.isVisible());
    QVERIFY(later.isVisible());
    QVERIFY(!closed.isVisible());
}

// A desktop whose message box is a real window, left up for a while as a
// person would read it.
class ShowingDesktop final : public Desktop {
public:
    // Keeps the event loop running for three of the lock's check intervals while the box is up, so
    // a lock already at work would have time to hide it. stayedUp holds what became of the box.
    void ShowMessage(const QString &prompt, const QString &) override
    {
        QWidget box;
        box.setWindowTitle(prompt);
        box.show();
        QTest::qWait(3 * ScreenLock::CheckMs);
        stayedUp = box.isVisible();
        ++messages;
    }
    void EndProgram() override {}
    void AfterLoad() override {}
    void MissingDirectory() override {}
    bool stayedUp = false;
    int messages = 0;
};

void AwayDisplayTest::messageAtLoadIsNotHidden()
{
    WriteSettings(QStringLiteral("abc"));
    // Leaves the password in Settings, so the display has what it needs to lock when its own read
    // fails. Open cannot be used here: it would read the settings again after the file is gone and
    // stop before Load.
    QVERIFY(LoadSettings());
    // The settings file goes between Execute's read and the display's.
    QVERIFY(QFile::remove(SettingsFilePath()));
    ShowingDesktop desktop;
    BindDesktop(&desktop);
    away_ = new pelmoriablack(main_.get());
    const bool loaded = away_->Load();
    // The fixture's desktop is bound again before the first check, since a failing QVERIFY returns
    // at once and would leave a pointer to the local desktop behind.
    BindDesktop(&fx_->desktop);
    QVERIFY(!loaded);
    QCOMPARE(desktop.messages, 1);
    QVERIFY(desktop.stayedUp);
}

void AwayDisplayTest::letGoLeavesTheStatus()
{
    WriteSettings(QStringLiteral("abc"));
    const QByteArray away = "away\r\n";
    QVERIFY(WriteBytes(StatusFile(), away));
    QVERIFY(Open());
    QVERIFY(away_->Lock());
    // Drops what setting up the display recorded, so an empty list at the end speaks for
    // LetGoOfTheDesktop alone.
    fx_->desktop.events.clear();
    // Before a logout or a kill ends the program: the desktop goes free, the
    // person is still away, and the display itself ends nothing.
    away_->LetGoOfTheDesktop();
    QVERIFY(!away_->Lock());
    QCOMPARE(ReadBytes(StatusFile()), away);
    QVERIFY(fx_->desktop.events.isEmpty());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Done before any test runs, because the picture tests ask for a font by name and compare what
    // it draws.
    InstallFontSubstitutions();
    AwayDisplayTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pelmoriablack.moc"
