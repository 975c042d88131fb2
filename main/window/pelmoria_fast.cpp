/*
 * Builds the yellow board where the user gives a destination and return time, and keeps its
 * controls in step with the settings. The constructor lays out the controls, sets their start
 * values and routes buttons and menu entries to the commands. Load has to succeed before the
 * window first shows: it reads the settings, fills in saved values and posts the at-seat status.
 * After that the sharing flag and the trip check box change captions and what is enabled. Closing
 * the window ends the program through the desktop object, and Esc presses Command2.
 */
#include "main/window/pelmoria_fast.h"

#include "common/desktop.h"
#include "common/destinationlist.h"
#include "common/lastdestination.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "common/timelist.h"
#include "main/away/pelmoriablack.h"
#include "main/window/captions.h"
#include "main/window/help.h"
#include "controls/controls.h"
#include "desktop/center.h"
#include "controls/checkvalue.h"
#include "controls/dropdowncombo.h"
#include "desktop/fonts.h"
#include "desktop/inputmethod.h"
#include "desktop/normalstate.h"
#include "desktop/twips.h"
#include "controls/vbcolor.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QKeyEvent>

namespace {

// The bytes run blue, green, red: 0x0000FFFF is full green and red, so yellow, and 0x00800000 is
// half-strength blue. The top bit in WindowText picks a system colour by its index instead.
constexpr std::uint32_t Yellow = 0x0000FFFF;
constexpr std::uint32_t WindowText = 0x80000008;
constexpr std::uint32_t Black = 0x00000000;
constexpr std::uint32_t FocusBlue = 0x00800000;

void SetColours(QWidget *widget, std::uint32_t back, std::uint32_t text)
{
    // Starts from the widget's present palette, so that roles other than these two keep what they
    // had.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, VbColor(back));
    palette.setColor(QPalette::WindowText, VbColor(text));
    widget->setPalette(palette);
    // A check box paints its background in the button colour unless told.
    widget->setBackgroundRole(QPalette::Window);
    // A child widget does not paint its own background by default; without this the Window colour
    // would not show.
    widget->setAutoFillBackground(true);
}

QAction *MakeMenuItem(QMenuBar *bar, const char *name, const QString &caption)
{
    QAction *action = bar->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

pelmoria_fast::pelmoria_fast(QWidget *parent) : QMainWindow(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("pelmoria_fast"));
    setWindowTitle(QStringLiteral("行き先表示板  Ver2.1"));
    setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    QMenuBar *bar = menuBar();
    jikkou_Click = MakeMenuItem(bar, "jikkou_Click", QStringLiteral("実行"));
    ikisaki_Click = MakeMenuItem(bar, "ikisaki_Click", QStringLiteral("行先メンテ"));
    iro_click = MakeMenuItem(bar, "iro_click", QStringLiteral("その他の設定"));
    kitaku_Click = MakeMenuItem(bar, "kitaku_Click", QStringLiteral("帰宅"));
    syuryou_Click = MakeMenuItem(bar, "syuryou_Click", QStringLiteral("終了"));
    non = MakeMenuItem(bar, "non", QString());
    non2 = MakeMenuItem(bar, "non2", QString());
    non3 = MakeMenuItem(bar, "non3", QString());
    Help_click = MakeMenuItem(bar, "Help_click", QStringLiteral("Help"));

    // Yellow below the menu bar only: the bar keeps the desktop's menu colours.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    SetColours(client, Yellow, WindowText);
    // Qt draws the focus in a light tint of the highlight that hardly shows
    // on yellow; the desktop's classic dark blue does.
    QPalette focus = client->palette();
    // The controls made below are children of client and inherit this highlight. SetColours
    // changes two other roles in their palettes and leaves it alone.
    focus.setColor(QPalette::Highlight, VbColor(FocusBlue));
    client->setPalette(focus);
    setCentralWidget(client);

    const QFont labelFont = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75);
    const QFont buttonFont = MakeFont(QStringLiteral("ＭＳ ゴシック"), 14.25);

    // The numbers are twips, like the client area below: left, top, width, height. Command1 starts
    // at 360 and is 6375 wide, so it ends at 6735, the same right edge as to_icon (4320 + 2415),
    // inside the width of 7035.
    Label1 = Place(new QLabel(QStringLiteral("行　先"), client), "Label1", 360, 240, 735, 255);
    message = Place(new DropDownComboBox(client), "message", 2040, 120, 2655, 300);
    Command3 = Place(MakeButton(client, QStringLiteral("行先メンテ")), "Command3", 5040, 120, 1215, 375);
    Label2 = Place(new QLabel(QStringLiteral("着席予定時刻"), client), "Label2", 360, 600, 1575, 255);
    to_time = Place(new DropDownComboBox(client), "to_time", 2040, 600, 2655, 300);
    Check1 = Place(new CheckBox(QStringLiteral("電話OK"), client), "Check1", 2040, 960, 975, 375);
    syuttyo = Place(new CheckBox(QStringLiteral("出張モード"), client), "syuttyo", 3360, 960, 1455, 375);
    Command1 = Place(MakeButton(client, QStringLiteral("実行")), "Command1", 360, 1440, 6375, 525);
    Command2 = Place(MakeButton(client, LeaveCaption), "Command2", 360, 2040, 6375, 495);
    to_icon = Place(MakeButton(client, QStringLiteral("最小化")), "to_icon", 4320, 2640, 2415, 375);

    for (QLabel *label : {Label1, Label2}) {
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetColours(label, Yellow, WindowText);
    }
    SetColours(Check1, Yellow, Black);
    SetColours(syuttyo, Yellow, WindowText);
    Command1->setFont(buttonFont);
    Command2->setFont(buttonFont);
    // Enter presses the button that has the focus, as on the desktop the
    // board comes from; none is the default while the focus is elsewhere.
    for (QPushButton *button : {Command1, Command2, Command3, to_icon})
        button->setAutoDefault(true);

    // Start texts for a first run. Load may replace the destination with the saved one, but puts
    // this return time back after filling the list.
    message->setEditText(QStringLiteral("その辺り"));
    to_time->setEditText(QStringLiteral("そのうち"));
    SetImeMode(message, ImeMode::On);
    SetImeMode(to_time, ImeMode::On);
    SetCheckValue(Check1, 1);
    SetCheckValue(syuttyo, 0);

    // Each call links one pair, so the calls follow the chain in order, and the last one closes
    // the ring back to Command1. Without them Tab would follow the order of creation, starting at
    // the destination box.
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, to_icon);
    setTabOrder(to_icon, message);
    setTabOrder(message, Command3);
    setTabOrder(Command3, to_time);
    setTabOrder(to_time, Check1);
    setTabOrder(Check1, syuttyo);
    setTabOrder(syuttyo, Command1);
    // The focus is kept until the window becomes active; with autoDefault set above, Enter right
    // after the start runs Execute.
    Command1->setFocus();
    // Keyboard users start here: the focus shows before the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);

    // 7035 x 3120 twips is the client area; the menu bar comes on top of it.
    const int width = TwipsToPixels(7035, Axis::X);
    // The bar's height comes from its entries, so they must be in it by now. At 96 dots per inch
    // the client area is 469 x 208 pixels.
    resize(width, TwipsToPixels(3120, Axis::Y) + bar->heightForWidth(width));

    connect(message, &DropDownComboBox::aboutToDropDown, this, &pelmoria_fast::FillDestinationDropDown);
    // Connected after the start values are set, so setting them runs no handler; the captions
    // given above are already those for trip mode off.
    connect(syuttyo, &QCheckBox::stateChanged, this, &pelmoria_fast::ApplyTripCaptions);
    connect(Command1, &QPushButton::clicked, this, &pelmoria_fast::Execute);
    connect(jikkou_Click, &QAction::triggered, this, &pelmoria_fast::Execute);
    connect(Command2, &QPushButton::clicked, this, &pelmoria_fast::LeaveOrMinimise);
    connect(to_icon, &QPushButton::clicked, this, &pelmoria_fast::GoHomeOrMinimise);
    connect(kitaku_Click, &QAction::triggered, this, &pelmoria_fast::GoHomeFromMenu);
    connect(syuryou_Click, &QAction::triggered, this, [] { TheDesktop().EndProgram(); });
    connect(Help_click, &QAction::triggered, this, [] { ShowHelp(); });
    // The function is looked up at the click, not here, so it can be set after construction. While
    // it is unset the click does nothing.
    const auto destinationEditor = [this] {
        if (showDestinationEditor)
            showDestinationEditor();
    };
    connect(Command3, &QPushButton::clicked, this, destinationEditor);
    connect(ikisaki_Click, &QAction::triggered, this, destinationEditor);
    connect(iro_click, &QAction::triggered, this, [this] {
        if (showSettingsWindow)
            showSettingsWindow();
    });
}

pelmoria_fast::~pelmoria_fast()
{
    // away_ is a QPointer and turns null when the display is deleted elsewhere, so nothing is
    // deleted twice.
    delete away_;
}

// The order matters: the saved destination and the sharing mode depend on the settings, and a
// failed LoadSettings returns before the at-seat status is posted.
bool pelmoria_fast::Load()
{
    CenterOnScreen(this);
    if (!LoadSettings())
        return false;
    if (Settings.Endsave) {
        const QStringList last = ReadLastDestination();
        if (last.size() >= 1)
            message->setEditText(last.at(0));
        // With only one saved item the destination is restored and the phone box keeps the
        // constructor's 1.
        if (last.size() >= 2)
            SetCheckValue(Check1, PhoneValueFromItem(last.at(1)));
    }
    // Adding to an empty list makes Qt select the first item and show it in the edit field. The
    // text is saved here and put back last, because setting the index to -1 empties the field too.
    const QString returnTime = to_time->currentText();
    to_time->addItems(ReadTimeList());
    to_time->setCurrentIndex(-1);
    to_time->setEditText(returnTime);
    ApplySharingMode(Settings.dir_ckeck);
    PostAtSeat();
    return true;
}

// Runs from Load and again whenever the flag may have changed, so it sets both states in full and
// can be repeated freely.
void pelmoria_fast::ApplySharingMode(bool sharing)
{
    syuttyo->setEnabled(sharing);
    kitaku_Click->setEnabled(sharing);
    const SharingCaptions captions = SharingModeCaptions(sharing);
    Command2->setText(captions.command2);
    to_icon->setText(captions.to_icon);
}

// Reads the list afresh at each opening, so edits to the destinations show without a restart.
// Whatever was typed in the box is dropped.
void pelmoria_fast::FillDestinationDropDown()
{
    message->clear();
    message->clearEditText();
    for (const QString &entry : ReadDestinationList()) {
        // Blank entries would be empty rows to pick: three entries with a blank one in the middle
        // give two items.
        if (!entry.isEmpty())
            message->addItem(entry);
    }
    // Nothing is picked until the user picks: closing the list leaves the box empty.
    message->setCurrentIndex(-1);
    message->clearEditText();
}

void pelmoria_fast::ApplyTripCaptions()
{
    const TripCaptions captions = TripModeCaptions(CheckValue(syuttyo));
    Label2->setText(captions.label2);
    Command1->setText(captions.command1);
}

void pelmoria_fast::closeEvent(QCloseEvent *event)
{
    // An accepted close would only hide the window, and the program would run on, since it does
    // not quit with its last window.
    event->ignore();
    TheDesktop().EndProgram();
}

// Only a change from hidden to shown resets the state; a call on a visible window leaves it as it
// is. The request has to come before the base call, which does the showing.
void pelmoria_fast::setVisible(bool visible)
{
    // Back from the away display (or any later showing) in the normal state,
    // even when it was minimised before.
    if (visible && !isVisible())
        ShowNextInNormalState(this);
    QMainWindow::setVisible(visible);
}

void pelmoria_fast::keyPressEvent(QKeyEvent *event)
{
    // Esc presses the cancel button. It comes here only when no control took
    // it: an open drop-down list takes it to close itself, and that is all.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Going through click() runs whatever the button is connected to, and does nothing while
        // the button is disabled.
        Command2->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
