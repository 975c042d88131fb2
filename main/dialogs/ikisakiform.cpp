#include "main/dialogs/ikisakiform.h"

#include "common/desktop.h"
#include "common/destinationlist.h"
#include "main/dialogs/settingsrules.h"
#include "controls/controls.h"
#include "controls/onewindow.h"
#include "desktop/center.h"
#include "desktop/fonts.h"
#include "desktop/inputmethod.h"
#include "desktop/twips.h"
#include "controls/vbcolor.h"

#include <QLineEdit>
#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr std::uint32_t SystemWindow = 0x80000005;
constexpr std::uint32_t SystemWindowText = 0x80000008;


// One of the buttons down the right-hand side, in the window's colour.
QPushButton *SideButton(QWidget *parent, const char *name, const QString &caption, double top, double height)
{
    auto *button = Place(MakeButton(parent, caption), name, 4680, top, 1692, height);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, VbColor(SystemWindow));
    button->setPalette(palette);
    return button;
}

} // namespace

ikisakiform *ikisakiform::Open()
{
    return OneWindow<ikisakiform>();
}

ikisakiform *ikisakiform::ShowWindow()
{
    QPointer<ikisakiform> &window = OneWindow<ikisakiform>();
    if (window) {
        BringToFront(window);
        return window;
    }
    window = new ikisakiform;
    window->Load();
    window->show();
    return window;
}

ikisakiform::ikisakiform()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ikisakiform"));
    setWindowTitle(QStringLiteral("行き先メンテ"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VbColor(SystemWindow));
    palette.setColor(QPalette::WindowText, VbColor(SystemWindowText));
    setPalette(palette);
    setAutoFillBackground(true);
    // Of one size, as the window manager then offers no maximising either.
    setFixedSize(TwipsToPixels(6450, Axis::X), TwipsToPixels(4425, Axis::Y));

    const QFont boxFont = MakeFont(QStringLiteral("ＭＳ 明朝"), 9.75);
    for (int i = 0; i < DestinationCount; ++i) {
        // Each box overlaps the one above it; the later one lies on top.
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        box->setGeometry(TwipsRect(240 + 1440 * (i / 10), 360 + 360 * (i % 10), 1335, 390));
        box->setFont(boxFont);
        SetImeMode(box, ImeMode::On);
        Text1[i] = box;
    }
    Command2 = SideButton(this, "Command2", QStringLiteral("終了(保管無し)"), 1680, 972);
    Command1 = SideButton(this, "Command1", QStringLiteral("保存＆終了"), 2760, 1212);

    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
    connect(Command1, &QPushButton::clicked, this, &ikisakiform::Save);
}

void ikisakiform::Load()
{
    CenterOnScreen(this);
    const QStringList entries = ReadDestinationList();
    for (qsizetype k = 0; k < entries.size() && k < DestinationCount; ++k)
        Text1[k]->setText(entries.at(k));
}

void ikisakiform::Save()
{
    QStringList entries;
    for (QLineEdit *box : Text1) {
        // What the list file would give back otherwise (a double quote ends
        // the entry, a missing character comes back as "?"): refused.
        const QString refusal = TextFieldRefusal(QStringLiteral("行先%1").arg(entries.size() + 1), box->text());
        if (!refusal.isEmpty()) {
            TheDesktop().ShowMessage(refusal, InputErrorTitle);
            box->setFocus();
            box->selectAll();
            return;
        }
        entries << box->text();
    }
    if (WriteDestinationList(entries))
        close();
}

void ikisakiform::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Gone from now on, though Qt deletes it only later: a showing meanwhile
    // makes a new one.
    if (event->isAccepted())
        ForgetOneWindow(this);
}
