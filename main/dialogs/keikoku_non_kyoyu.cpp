#include "main/dialogs/keikoku_non_kyoyu.h"

#include "platform/onewindow.h"
#include "platform/center.h"
#include "platform/fonts.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr double ClientWidth = 3330;
constexpr double ClientHeight = 1125;
constexpr double OuterWidth = 3450;
constexpr double OuterHeight = 1530;
const QColor Orange(255, 128, 0);

} // namespace

TwipsPoint WarningOrigin(double screenWidth, double screenHeight, double width, double height)
{
    return {screenWidth / 3 - width / 2, screenHeight / 3 - height / 2};
}

keikoku_non_kyoyu::keikoku_non_kyoyu()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("keikoku_non_kyoyu"));
    setWindowTitle(QStringLiteral("！警告！Pelmoria"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Orange);
    palette.setColor(QPalette::Button, Orange);
    setPalette(palette);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("共有ディレクトリが有りません"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(TwipsRect(120, 240, 3015, 255));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75));
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(labelPalette);

    kakunin = new QPushButton(QStringLiteral("OK"), this);
    kakunin->setObjectName(QStringLiteral("kakunin"));
    kakunin->setGeometry(TwipsRect(120, 600, 3135, 375));
    kakunin->setAutoDefault(false);
    connect(kakunin, &QPushButton::clicked, this, &QWidget::close);

    // The outer size is that of this client area in a Windows frame; the
    // place is worked out from the outer size.
    resize(TwipsToPixels(ClientWidth, Axis::X), TwipsToPixels(ClientHeight, Axis::Y));
    const TwipsPoint origin = WarningOrigin(ScreenWidthTwips(), ScreenHeightTwips(), OuterWidth, OuterHeight);
    move(TwipsToPixels(origin.left, Axis::X), TwipsToPixels(origin.top, Axis::Y));
}

keikoku_non_kyoyu *keikoku_non_kyoyu::Open()
{
    return OneWindow<keikoku_non_kyoyu>();
}

keikoku_non_kyoyu *keikoku_non_kyoyu::ShowWarning()
{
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
