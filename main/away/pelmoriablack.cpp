#include "main/away/pelmoriablack.h"

#include "common/clock.h"
#include "common/desktop.h"
#include "common/screenpassword.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "main/away/captionframe.h"
#include "main/away/messagepicture.h"
#include "main/away/passwordwait.h"
#include "desktop/fonts.h"
#include "controls/maskedbox.h"
#include "desktop/screenlock.h"
#include "desktop/serverpicture.h"
#include "desktop/topmost.h"
#include "desktop/twips.h"
#include "controls/controls.h"
#include "controls/vbcolor.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {
constexpr double FrameWidth = 2535;
constexpr double FrameHeight = 1455;
constexpr int FrameSeconds = 30;
const QString PasswordLabel = QStringLiteral("パスワード入力");
} // namespace

pelmoriablack::pelmoriablack(QWidget *mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("pelmoriablack"));
    setWindowTitle(QStringLiteral("pelmoriablack"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
    setPalette(palette);
    setAutoFillBackground(true);
    setCursor(Qt::IBeamCursor);

    Mes_pic = Place(new MessagePictureBox(this), "Mes_pic", 480, 240, 2895, 1335);
    connect(Mes_pic, &MessagePictureBox::clicked, this, &pelmoriablack::ClickHandling);

    Passwd_Frame = Place(new CaptionFrame(QStringLiteral("SCREEN PASSWORD"), this), "Passwd_Frame", 2640, 1800,
                         FrameWidth, FrameHeight);
    // A frame in the desktop's button face, not in the display's black and yellow.
    QPalette framePalette = Passwd_Frame->palette();
    framePalette.setColor(QPalette::Window, VbColor(0x8000000F));
    framePalette.setColor(QPalette::WindowText, Qt::black);
    Passwd_Frame->setPalette(framePalette);
    Passwd_Frame->setAutoFillBackground(true);
    Passwd_Frame->setCursor(Qt::ArrowCursor);
    // A click on the frame is not a click on the display.
    Passwd_Frame->setAttribute(Qt::WA_NoMousePropagation);
    // A window of its own where the picture may be one, else the picture
    // passes over it; from the start, as one made while it shows would not.
    if (ServerPicture::Offered())
        Passwd_Frame->setAttribute(Qt::WA_NativeWindow);
    Passwd_Frame->hide();
    Passwd_Frame->setEnabled(false);

    passwd_label = Place(new QLabel(PasswordLabel, Passwd_Frame), "passwd_label", 240, 240, 1935, 255);
    passwd_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    passwd_label->setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75));
    QPalette labelPalette = passwd_label->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::black);
    passwd_label->setPalette(labelPalette);

    input_PASSWD = Place(new QLineEdit(Passwd_Frame), "input_PASSWD", 240, 600, 1935, 270);
    MaskBox(input_PASSWD, u'*');

    Command1 = Place(MakeButton(Passwd_Frame, QStringLiteral("ＯＫ")), "Command1", 240, 960, 1935, 375);
    connect(Command1, &QPushButton::clicked, this, &pelmoriablack::PasswordCheck);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &pelmoriablack::Tick);

    connect(qApp, &QGuiApplication::focusWindowChanged, this, &pelmoriablack::OtherWindowActivated);
}

bool pelmoriablack::Load()
{
    mainWindow_->hide();
    const bool password = HasScreenPassword();
    if (password)
        KeepAboveOthers(this);
    picture_.left = 10;
    picture_.top = 0;
    PlacePicture();
    if (!LoadSettings())
        return false;
    // Only now: a message of LoadSettings must stay on screen and take its
    // click.
    if (password)
        HoldTheDesktop();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    setGeometry(QRect(0, 0, screen.width(), screen.height()));
    setWindowState(Qt::WindowFullScreen);
    move.move_x = Settings.speed;
    move.move_y = Settings.speed;
    Timer1->start(20);
    return true;
}

void pelmoriablack::PrepareMessagePicture(const QString &text)
{
    const QColor colour = ShownColour(MessageColour(Settings.red_txt, Settings.green_txt, Settings.bule_txt));
    // Settings.F_size stays as the file has it; only what is drawn is bounded.
    const QSize limit = PictureLimit(QGuiApplication::primaryScreen()->size());
    const QFont font = MakeFont(Settings.F_name,
                                DrawnPointSize(ShownPointSize(Settings.F_size), limit, LogicalDpi(Axis::Y)),
                                Settings.F_bold, Settings.F_italic, Settings.F_underline);
    PrintedMessage printed = PrintMessage(text, colour, font, LogicalDpi(Axis::X), LogicalDpi(Axis::Y), limit);
    picture_.width = printed.widthTwips;
    picture_.height = printed.heightTwips;
    Mes_pic->SetPicture(QPixmap::fromImage(std::move(printed.image)));
    PlacePicture();
}

void pelmoriablack::PlacePicture()
{
    Mes_pic->Place(QRect(TwipsToPixels(picture_.left, Axis::X), TwipsToPixels(picture_.top, Axis::Y),
                               std::max(1, TwipsToPixels(picture_.width, Axis::X)),
                               std::max(1, TwipsToPixels(picture_.height, Axis::Y))));
}

void pelmoriablack::Tick()
{
    // The client size as it is now: a window manager may give the display
    // less than the screen, or change it while it runs.
    BounceStep(picture_, static_cast<float>(PixelsToTwips(width(), Axis::X)),
               static_cast<float>(PixelsToTwips(height(), Axis::Y)), move);
    Mes_pic->MoveTo(QPoint(TwipsToPixels(picture_.left, Axis::X), TwipsToPixels(picture_.top, Axis::Y)));
    if (Passwd_Frame->isEnabled() && SecondsSinceMidnight() > frame_shown_at + FrameSeconds)
        paswordhide();
    if (Waiting())
        KeepWaiting();
}

void pelmoriablack::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        ClickHandling();
}

void pelmoriablack::ClickHandling()
{
    if (HasScreenPassword())
        paswordshow();
    else
        endofblackveiw();
}

void pelmoriablack::closeEvent(QCloseEvent *event)
{
    // A close from the desktop is taken as a click: it never ends the display
    // past the password, nor leaves the main window hidden for good.
    event->ignore();
    ClickHandling();
}

void pelmoriablack::OtherWindowActivated(QWindow *now)
{
    if (ending_ || !now || now == windowHandle() || !isVisible() || !HasScreenPassword())
        return;
    paswordshow();
}

void pelmoriablack::HoldTheDesktop()
{
    // Nothing of the program may take input behind the display: no other
    // window, no menu of the password box.
    input_PASSWD->setContextMenuPolicy(Qt::NoContextMenu);
    others_.HideShown();
    lock_ = new ScreenLock(this);
    lock_->afterCheck = [this] { others_.HideShown(); };
}

void pelmoriablack::LetGoOfTheDesktop()
{
    delete lock_;
    lock_ = nullptr;
}

void pelmoriablack::paswordshow()
{
    frame_shown_at = static_cast<int>(std::nearbyint(SecondsSinceMidnight()));
    Passwd_Frame->setVisible(true);
    Passwd_Frame->setEnabled(true);
    Passwd_Frame->setGeometry(TwipsRect(ScreenWidthTwips() / 2 - FrameWidth / 2,
                                        ScreenHeightTwips() / 2 - FrameHeight / 2, FrameWidth, FrameHeight));
    Passwd_Frame->raise();
    activateWindow();
    input_PASSWD->setFocus();
}

void pelmoriablack::paswordhide()
{
    Passwd_Frame->setVisible(false);
    Passwd_Frame->setEnabled(false);
}

void pelmoriablack::PasswordCheck()
{
    if (Waiting())
        return;
    if (VerifyScreenPassword(input_PASSWD->text())) {
        wrongInARow_ = 0;
        endofblackveiw();
        return;
    }
    input_PASSWD->clear();
    paswordhide();
    ++wrongInARow_;
    StartWaiting();
}

void pelmoriablack::StartWaiting()
{
    // Keys typed meanwhile, those that came during the check too, are
    // dropped by the read-only box, not kept for later.
    waitUntil_ = Now().toMSecsSinceEpoch() + 1000LL * WrongPasswordWaitSeconds(wrongInARow_);
    input_PASSWD->setReadOnly(true);
    Command1->setEnabled(false);
    KeepWaiting();
}

void pelmoriablack::KeepWaiting()
{
    const qint64 now = Now().toMSecsSinceEpoch();
    // A clock put back waits no longer than the longest wait.
    waitUntil_ = std::min(waitUntil_, now + 1000LL * LongestWaitSeconds);
    const qint64 left = waitUntil_ - now;
    if (left > 0) {
        const QString text = WaitingText(static_cast<int>((left + 999) / 1000));
        if (passwd_label->text() != text)
            passwd_label->setText(text);
        return;
    }
    waitUntil_ = 0;
    passwd_label->setText(PasswordLabel);
    input_PASSWD->setReadOnly(false);
    Command1->setEnabled(true);
}

void pelmoriablack::endofblackveiw()
{
    if (ending_)
        return;
    ending_ = true;
    LetGoOfTheDesktop();
    PostAtSeat();
    Timer1->stop();
    // Not close(): this may run inside a close request, which must not nest.
    hide();
    deleteLater();
    mainWindow_->show();
    others_.ShowAgain();
}
