/*
 * Shows a single small warning window that paints its own border and caption and closes on its OK
 * button. ShowWarning makes the window or finds the open one through the OneWindow slot, and an
 * accepted close empties that slot. The frame is part of the widget, so the constructor and
 * CaptionRect both place things by Border and Top. Painting and dragging share CaptionRect, which
 * keeps the area that moves the window equal to the caption drawn.
 */
#include "main/dialogs/keikoku_non_kyoyu.h"

#include "controls/controls.h"
#include "controls/onewindow.h"
#include "desktop/center.h"
#include "desktop/fonts.h"
#include "desktop/taskbar.h"
#include "desktop/twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {
constexpr double ClientWidth = 3330;
constexpr double ClientHeight = 1125;
constexpr double OuterWidth = 3450;
constexpr double OuterHeight = 1530;
const QColor Orange(255, 128, 0);

// The frame around the client area: a border alike on three sides, and the
// caption above.
int Border()
{
    // Each size is converted before the subtraction, so the result fits the pixel sizes the
    // constructor sets. At 15 twips a pixel it is (230 - 222) / 2 = 4.
    return (TwipsToPixels(OuterWidth, Axis::X) - TwipsToPixels(ClientWidth, Axis::X)) / 2;
}
int Top()
{
    // The bottom border comes off too, leaving the caption and the border above it: 102 - 75 - 4 =
    // 23 at 15 twips a pixel.
    return TwipsToPixels(OuterHeight, Axis::Y) - TwipsToPixels(ClientHeight, Axis::Y) - Border();
}

} // namespace

TwipsPoint WarningOrigin(double screenWidth, double screenHeight, double width, double height)
{
    // On a screen of 28800 by 16200 twips the 3450 by 1530 window goes to 9600 - 1725 = 7875 and
    // 5400 - 765 = 4635.
    return {screenWidth / 3 - width / 2, screenHeight / 3 - height / 2};
}

keikoku_non_kyoyu::keikoku_non_kyoyu()
    // The splash type is the one a window manager gives no caption buttons
    // and no frame of its own.
    : QWidget(nullptr, Qt::SplashScreen)
{
    setObjectName(QStringLiteral("keikoku_non_kyoyu"));
    setWindowTitle(QStringLiteral("！警告！Pelmoria"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    // The frame in the desktop's colours.
    setPalette(QPalette());
    setFixedSize(TwipsToPixels(OuterWidth, Axis::X), TwipsToPixels(OuterHeight, Axis::Y));
    KeepOffTaskbar(this);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientArea->setGeometry(Border(), Top(), TwipsToPixels(ClientWidth, Axis::X), TwipsToPixels(ClientHeight, Axis::Y));
    QPalette palette = ClientArea->palette();
    palette.setColor(QPalette::Window, Orange);
    palette.setColor(QPalette::Button, Orange);
    ClientArea->setPalette(palette);
    // Without this a plain child widget paints no background, and the frame's fill would show
    // instead of the orange.
    ClientArea->setAutoFillBackground(true);

    Label1 = Place(new QLabel(QStringLiteral("共有ディレクトリが有りません"), ClientArea), "Label1", 120, 240, 3015, 255);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75));
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(labelPalette);

    kakunin = Place(MakeButton(ClientArea, QStringLiteral("OK")), "kakunin", 120, 600, 3135, 375);
    connect(kakunin, &QPushButton::clicked, this, &QWidget::close);

    const TwipsPoint origin = WarningOrigin(ScreenWidthTwips(), ScreenHeightTwips(), OuterWidth, OuterHeight);
    move(TwipsToPixels(origin.left, Axis::X), TwipsToPixels(origin.top, Axis::Y));
}

QRect keikoku_non_kyoyu::CaptionRect() const
{
    const int b = Border();
    // With a border of 4, a top of 23 and a width of 230 this is 222 by 18 pixels at (4, 4); one
    // row stays free above the client area.
    return QRect(b, b, width() - 2 * b, Top() - b - 1);
}

void keikoku_non_kyoyu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    const QRect r = rect();
    // The fill covers the whole widget, so it must come before the edge and the caption.
    p.fillRect(r, pal.color(QPalette::Button));
    // A raised edge, two lines deep.
    p.setPen(pal.color(QPalette::Light));
    // QRect's right() and bottom() are the last pixels inside. The light lines end two short of
    // them, leaving the outer two columns and rows to the darker lines.
    p.drawLine(r.left() + 1, r.top() + 1, r.right() - 2, r.top() + 1);
    p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 2);
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());

    const QRect caption = CaptionRect();
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    p.fillRect(caption, pal.color(group, QPalette::Highlight));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(pal.color(group, QPalette::HighlightedText));
    p.drawText(caption.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, windowTitle());
}

void keikoku_non_kyoyu::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        update();  // the caption's colours
}

// windowHandle() is null until the widget has a native window, hence the check before the move
// starts.
void keikoku_non_kyoyu::mousePressEvent(QMouseEvent *event)
{
    // The caption moves the window, as a caption does.
    if (event->button() == Qt::LeftButton && CaptionRect().contains(event->position().toPoint()) && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

keikoku_non_kyoyu *keikoku_non_kyoyu::Open()
{
    return OneWindow<keikoku_non_kyoyu>();
}

keikoku_non_kyoyu *keikoku_non_kyoyu::ShowWarning()
{
    // A reference to the slot itself, so the assignment below is what Open finds afterwards.
    QPointer<keikoku_non_kyoyu> &window = OneWindow<keikoku_non_kyoyu>();
    if (!window) {
        window = new keikoku_non_kyoyu;
        window->show();
    }
    BringToFront(window);
    return window;
}

void keikoku_non_kyoyu::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Gone from now on, though Qt deletes it only later: a showing meanwhile
    // makes a new one.
    if (event->isAccepted())
        ForgetOneWindow(this);
}
