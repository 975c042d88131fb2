/*
 * Builds the settings window on nine tabs, fills it from the global Settings record and the
 * presence settings, and stores it all again on saving. ShowWindow makes the window and runs Load;
 * the constructor has connected the signals by then, so the values Load puts in already run the
 * preview and rule slots. The bars, boxes and checkboxes drive a live preview, while Save checks
 * the fields, writes the record and closes. NameAtOpen and SharedDirAtOpen keep the values of the
 * opening, and placeholderIntact_ tells a stored password shown as a mask from a newly typed one.
 */
#include "main/dialogs/Where_coler.h"

#include "common/desktop.h"
#include "common/paths.h"
#include "common/screenpassword.h"
#include "common/settings.h"
#include "main/away/messagepicture.h"
#include "main/dialogs/list_F.h"
#include "main/dialogs/passwordagain.h"
#include "main/dialogs/previewbox.h"
#include "main/dialogs/settingsrules.h"
#include "main/dialogs/statusmove.h"
#include "main/dialogs/wrappingbutton.h"
#include "controls/onewindow.h"
#include "controls/controls.h"
#include "desktop/center.h"
#include "desktop/fonts.h"
#include "desktop/inputmethod.h"
#include "controls/maskedbox.h"
#include "controls/multirowtabs.h"
#include "desktop/twips.h"
#include "controls/vbcolor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// VB colours hold red in the low byte and blue in the third, the reverse of the usual RGB order:
// the caption 赤 (red) below takes 0x000000FF and 青 (blue) 0x00FF0000.
constexpr std::uint32_t PaleGreen = 0x00C0FFC0;
// With the high bit set a VB colour is no mix of red, green and blue but the index of a system
// colour, so it has to go through VbColor as well.
constexpr std::uint32_t WindowText = 0x80000008;
const QString PGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString Gothic = QStringLiteral("ＭＳ ゴシック");


QLabel *MakeLabel(QWidget *parent, const QString &caption, std::uint32_t colour, const QFont &font)
{
    auto *label = new QLabel(caption, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // palette() gives a read-only reference, so the colour is changed in a copy and the copy set
    // back.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VbColor(colour));
    label->setPalette(palette);
    return label;
}

// A scroll bar the keyboard works as the desktop's does. Qt turns Left and
// Right round with the inverted controls a bar needs for the wheel; here
// Left, Up and PageUp go toward the minimum, Home and End to the ends. The
// focus shows on the thumb.
class ClassicScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Arrows on the number pad carry KeypadModifier; with it masked out they count as plain
        // arrows. Shift, Ctrl or Alt held down still leaves action empty.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        std::optional<SliderAction> action;
        if (modifiers == Qt::NoModifier) {
            switch (event->key()) {
            case Qt::Key_Left:
            case Qt::Key_Up:
                action = SliderSingleStepSub;
                break;
            case Qt::Key_Right:
            case Qt::Key_Down:
                action = SliderSingleStepAdd;
                break;
            case Qt::Key_PageUp:
                action = SliderPageStepSub;
                break;
            case Qt::Key_PageDown:
                action = SliderPageStepAdd;
                break;
            case Qt::Key_Home:
                action = SliderToMinimum;
                break;
            case Qt::Key_End:
                action = SliderToMaximum;
                break;
            default:
                break;
            }
        }
        // A key not handled above, or one with a modifier, keeps Qt's own handling.
        if (!action) {
            QScrollBar::keyPressEvent(event);
            return;
        }
        // triggerAction moves by the single or page step and stops at the range's ends: a colour
        // bar at 250 with a page step of 20 goes to 255. valueChanged follows only when the value
        // really changes.
        triggerAction(*action);
        event->accept();
    }

    void paintEvent(QPaintEvent *event) override
    {
        // The bar is painted first, so that the focus frame lands on top of it.
        QScrollBar::paintEvent(event);
        if (!hasFocus())
            return;
        QStyleOptionSlider bar;
        initStyleOption(&bar);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Shown however the focus came, by a click too: a bar has no other mark of it.
        focus.state |= QStyle::State_KeyboardFocusChange;
        // The style works out where the thumb is from the bar's present value and range, and the
        // frame is drawn two pixels inside it on each side.
        focus.rect = style()
                         ->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider, this)
                         .adjusted(2, 2, -2, -2);
        QStylePainter painter(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
};

// The parent owns the bar. A new bar stands at 0, and setRange pulls it into the range: the size
// bar, from 5 to 62, starts at 5. This happens before anything is connected to it, so no slot sees
// it.
QScrollBar *MakeBar(QWidget *parent, int minimum, int maximum, int largeStep)
{
    auto *bar = new ClassicScrollBar(Qt::Horizontal, parent);
    bar->setRange(minimum, maximum);
    bar->setPageStep(largeStep);
    bar->setSingleStep(1);
    // The desktop's colours, not the window's green.
    bar->setPalette(QPalette());
    // A bar the keyboard reaches: arrows, PageUp/PageDown, Home/End.
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

// An edit key, paste or deletion: what would change a box's text.
bool EditsText(const QKeyEvent *event)
{
    // These two count with any modifier held, and are tested by key because their text, where
    // there is one, is not printable.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    // Shortcuts are matched by the platform's own bindings. Ctrl+V, for one, has no printable text
    // and would slip past the last test.
    for (QKeySequence::StandardKey key : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
                                          QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
                                          QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine}) {
        if (event->matches(key))
            return true;
    }
    // What is left is ordinary typing. Arrows have no text, and Tab, Enter or Ctrl+C have at most
    // a control character, so moving and copying do not count as edits. The test for empty text
    // has to come before at(0).
    return !event->text().isEmpty() && event->text().at(0).isPrint();
}

// Runs a step when the mouse buttons come up again, before the release
// reaches its widget: a button pressed meanwhile is clicked after the step,
// not left pressed under it.
class ReleaseWaiter final : public QObject {
public:
    // The application is the parent, so a waiter whose release never comes goes with it; otherwise
    // the waiter deletes itself after its one run. Callers make it with new and keep no pointer.
    explicit ReleaseWaiter(std::function<void()> step) : QObject(QCoreApplication::instance()), step_(std::move(step))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // On a release, buttons() holds the buttons still down, without the one just let go. With
        // left and right both pressed, the first release still shows one button and the wait goes
        // on; the second shows none and runs the step.
        if (event->type() != QEvent::MouseButtonRelease || !step_
            || static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            return false;
        // The filter is taken off and step_ emptied before the step runs, because a step showing a
        // message may process further events, and another release must not start it again. The
        // callable lives on in the local copy, and deleteLater leaves the object in place while
        // its own eventFilter is still on the stack.
        QCoreApplication::instance()->removeEventFilter(this);
        const std::function<void()> step = std::move(step_);
        step_ = nullptr;
        deleteLater();
        step();
        // The release is not swallowed: it goes on to its widget once the step is done.
        return false;
    }

private:
    std::function<void()> step_;
};

} // namespace

// Eight characters no one types, each shown as the mask.
const QString Where_coler::Placeholder = QString(8, QChar(0xE000));

// The holder is a QPointer, so it turns null by itself when the window is deleted.
Where_coler *Where_coler::Open()
{
    return OneWindow<Where_coler>();
}

// The new window is put into the shared holder before Load runs, so that Open already finds it
// during the opening.
Where_coler *Where_coler::ShowWindow()
{
    QPointer<Where_coler> &window = OneWindow<Where_coler>();
    if (window) {
        BringToFront(window);
        return window;
    }
    window = new Where_coler;
    // After a failed Load the window is deleted at once instead of closed. The QPointer clears
    // with it, and the next call starts afresh.
    if (!window->Load()) {
        delete window;
        return nullptr;
    }
    return window;
}

// Makes the controls first and connects nearly all signals at the end, so that the starting texts
// and ranges set here run no slot that reaches for a control not made yet. The stored values come
// later, in Load.
Where_coler::Where_coler()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Where_coler"));
    setWindowTitle(QStringLiteral("その他の設定"));
    // Closing destroys the window, so pointers to it or its controls do not outlive a close;
    // closeEvent takes it out of the shared holder.
    setAttribute(Qt::WA_DeleteOnClose);
    const QFont windowFont = MakeFont(PGothic, 12);
    const QFont controlFont = MakeFont(PGothic, 9);
    setFont(windowFont);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VbColor(PaleGreen));
    setPalette(palette);
    setAutoFillBackground(true);
    // Of one size, as the window manager then offers no maximising either.
    setFixedSize(TwipsToPixels(6870, Axis::X), TwipsToPixels(3840, Axis::Y));

    // The numbers given to Place are left, top, width and height in twips, like the window's size
    // above: the tabs end at 120 + 5295 = 5415, and the buttons beside them start at 5520.
    Setting_w = Place(new MultiRowTabs(5, this), "Setting_w", 120, 120, 5295, 3615);
    Setting_w->setFont(controlFont);
    Setting_w->setTabFont(MakeFont(Gothic, 9.75));
    // The order has to match the enum Tab, whose values index the pages below and the tab Refuse
    // brings up. A new tab needs its caption here and its enum value at the same place.
    for (const char16_t *caption :
         {u"私", u"フォント", u"色", u"大きさ", u"移動量", u"終了時", u"共有", u"ScreenPASS", u"自動"})
        Setting_w->addTab(QString::fromUtf16(caption));

    QWidget *page = Setting_w->page(TabMe);
    Label8 = Place(MakeLabel(page, QStringLiteral("氏名"), WindowText, windowFont), "Label8", 360, 1095, 495, 255);
    P_name_txt = Place(new QLineEdit(page), "P_name_txt", 1080, 1050, 3495, 375);
    P_name_txt->setFont(windowFont);
    SetImeMode(P_name_txt, ImeMode::On);

    page = Setting_w->page(TabFont);
    p_ini_fname = Place(new QComboBox(page), "p_ini_fname", 480, 720, 3615, 315);
    p_ini_fname->setEditable(true);
    // Enter in the box does not add the typed name to the list.
    p_ini_fname->setInsertPolicy(QComboBox::NoInsert);
    // What is typed stays as typed: no completion to a listed name, nor
    // its letter case, and Enter picks an entry only when spelled alike.
    p_ini_fname->setCompleter(nullptr);
    p_ini_fname->setFont(MakeFont(Gothic, 9.75));
    P_ini_italic = Place(new QCheckBox(QStringLiteral("斜体(イタリック)"), page), "P_ini_italic", 720, 1170, 1575, 255);
    P_ini_underline = Place(new QCheckBox(QStringLiteral("アンダーライン"), page), "P_ini_underline", 2400, 1170, 1575, 255);
    P_ini_bold = Place(new QCheckBox(QStringLiteral("太字(ボールド)"), page), "P_ini_bold", 720, 1410, 1695, 255);

    page = Setting_w->page(TabColour);
    // The rows run red, blue, green, and Label1, Label9 and colourBars share that order.
    // MessageColour takes red, green, blue, so its callers name the bars one by one.
    Label1[0] = Place(MakeLabel(page, QStringLiteral("赤"), 0x000000FF, controlFont), "Label1(0)", 480, 735, 255, 255);
    hsbred = Place(MakeBar(page, 0, 255, 20), "hsbred", 840, 720, 3135, 270);
    Label1[1] = Place(MakeLabel(page, QStringLiteral("青"), 0x00FF0000, controlFont), "Label1(1)", 480, 1095, 255, 255);
    hsbBlue = Place(MakeBar(page, 0, 255, 20), "hsbBlue", 840, 1095, 3135, 270);
    Label1[2] = Place(MakeLabel(page, QStringLiteral("緑"), 0x0000FF00, controlFont), "Label1(2)", 480, 1455, 255, 255);
    hsbGreen = Place(MakeBar(page, 0, 255, 20), "hsbGreen", 840, 1455, 3135, 270);
    // In the room right of the bars, on their labels' lines.
    const std::array<QScrollBar *, 3> colourBars{hsbred, hsbBlue, hsbGreen};
    // The rows are 360 twips apart: 735, 1095 and 1455, the tops of the three colour captions.
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = "Label9(" + QByteArray::number(i) + ')';
        // The text starts as "0" like its bar. A stored value of 0 moves no bar and sends no
        // signal, so the label has to be right from the start.
        Label9[i] = Place(MakeLabel(page, QStringLiteral("0"), WindowText, controlFont), name.constData(), 4080,
                          735 + 360 * i, 375, 255);
        Label9[i]->setAlignment(Qt::AlignRight | Qt::AlignTop);
        QLabel *value = Label9[i];
        // The label is the connection's context object, so the connection ends when the label is
        // deleted.
        connect(colourBars[i], &QScrollBar::valueChanged, value, [value](int v) { value->setNum(v); });
    }

    page = Setting_w->page(TabSize);
    Label5 = Place(MakeLabel(page, QStringLiteral("小"), WindowText, controlFont), "Label5", 1080, 735, 255, 255);
    Label6 = Place(MakeLabel(page, QStringLiteral("大"), WindowText, controlFont), "Label6", 2760, 735, 255, 255);
    // The bar only reaches from 5 to 62, while the box below can hold other numbers. Save reads
    // the box, not the bar.
    text_size = Place(MakeBar(page, 5, 62, 10), "text_size", 1080, 960, 1935, 270);
    Label3 = Place(MakeLabel(page, QStringLiteral("point"), WindowText, controlFont), "Label3", 1680, 1455, 495, 255);
    text_Points = Place(new QLineEdit(page), "text_Points", 2160, 1440, 375, 270);
    SetImeMode(text_Points, ImeMode::Off);

    page = Setting_w->page(TabSpeed);
    Label7 = Place(MakeLabel(page, QStringLiteral("小"), WindowText, controlFont), "Label7", 1080, 735, 255, 255);
    Label4 = Place(MakeLabel(page, QStringLiteral("大"), WindowText, controlFont), "Label4", 2760, 735, 255, 255);
    text_speeds = Place(MakeBar(page, 0, 62, 10), "text_speeds", 1080, 975, 1935, 270);
    Label2 = Place(MakeLabel(page, QStringLiteral("移動量(point)"), WindowText, controlFont), "Label2", 1080, 1455, 1095,
                   255);
    // The bar writes into this box, but typing here does not move the bar. As with the size, Save
    // takes the number from the box.
    P_text_speed = Place(new QLineEdit(page), "P_text_speed", 2160, 1440, 375, 270);
    SetImeMode(P_text_speed, ImeMode::Off);

    page = Setting_w->page(TabAtEnd);
    P_endsave = Place(new QCheckBox(QStringLiteral("終了時の「行先」保存"), page), "P_endsave", 600, 1080, 2055, 255);

    page = Setting_w->page(TabSharing);
    P_kyoyu_check = Place(new QCheckBox(QStringLiteral("共有ディレクトリを使う"), page), "P_kyoyu_check", 600, 840, 2295, 375);
    P_ikisakitxt = Place(new QLineEdit(page), "P_ikisakitxt", 360, 1320, 3855, 270);
    Command3 = Place(MakeButton(page, QStringLiteral("...")), "Command3", 4200, 1320, 495, 285);
    Command3->setFont(controlFont);

    page = Setting_w->page(TabScreenPass);
    screenpassa = Place(new QLineEdit(page), "screenpassa", 360, 1080, 4335, 375);
    screenpassa->setFont(windowFont);
    MaskBox(screenpassa);  // the input method off with it
    // The tab's caption labels it on the screen; a screen reader has this.
    screenpassa->setAccessibleName(QStringLiteral("スクリーンパスワード"));
    // Edits go through the keys, where the placeholder is dropped first.
    screenpassa->setContextMenuPolicy(Qt::NoContextMenu);
    screenpassa->setAcceptDrops(false);

    // Above the preview, which covers the page's lower part on every tab.
    page = Setting_w->page(TabAuto);
    P_lock_away = Place(new QCheckBox(QStringLiteral("画面ロックで離席"), page), "P_lock_away", 360, 720, 2055, 255);
    Label12 = Place(MakeLabel(page, QStringLiteral("ロックは検出できません"), 0x000000C0, controlFont), "Label12", 2520,
                    735, 2655, 255);
    P_idle_away = Place(new QCheckBox(QStringLiteral("無操作で離席"), page), "P_idle_away", 360, 1080, 1695, 255);
    P_idle_minutes = Place(new QLineEdit(page), "P_idle_minutes", 2100, 1065, 495, 270);
    SetImeMode(P_idle_minutes, ImeMode::Off);
    P_idle_minutes->setAccessibleName(QStringLiteral("無操作の時間（分）"));
    Label10 = Place(MakeLabel(page, QStringLiteral("分後"), WindowText, controlFont), "Label10", 2655, 1080, 615, 255);
    Label11 = Place(MakeLabel(page, QStringLiteral("離席時の行先"), WindowText, controlFont), "Label11", 360, 1455,
                    1095, 255);
    P_away_text = Place(new QLineEdit(page), "P_away_text", 1500, 1425, 1695, 270);
    SetImeMode(P_away_text, ImeMode::On);
    P_away_text->setAccessibleName(QStringLiteral("離席時の行先"));
    P_logout_home =
        Place(new QCheckBox(QStringLiteral("ログアウトで帰宅"), page), "P_logout_home", 3360, 1440, 1815, 255);

    // Above the tab control, whichever tab is up.
    txtColor = Place(new PreviewBox(QStringLiteral("あア亜 Aa"), this), "txtColor", 360, 1920, 4695, 1575);
    txtColor->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtColor->setCursorPosition(0);  // its beginning in sight at any size
    // Yellow on black until Load puts in the stored text colour: 0x0000FFFF is full red and full
    // green.
    QPalette previewPalette = txtColor->palette();
    previewPalette.setColor(QPalette::Base, VbColor(0x00000000));
    previewPalette.setColor(QPalette::Text, VbColor(0x0000FFFF));
    txtColor->setPalette(previewPalette);
    txtColor->setPreviewFont(controlFont);

    Command2 = Place(MakeButton<WrappingButton>(this, QStringLiteral("       終了         (保管無し)")), "Command2", 5520,
                     1440, 1215, 975);
    Command2->setFont(controlFont);
    Command1 = Place(MakeButton(this, QStringLiteral("保存終了")), "Command1", 5520, 2520, 1215, 975);
    Command1->setFont(controlFont);

    Setting_w->setCurrentIndex(TabScreenPass);

    connect(hsbred, &QScrollBar::valueChanged, this, &Where_coler::UpdatePreviewColour);
    connect(hsbGreen, &QScrollBar::valueChanged, this, &Where_coler::UpdatePreviewColour);
    connect(hsbBlue, &QScrollBar::valueChanged, this, &Where_coler::UpdatePreviewColour);
    // One chain from bar to preview: the bar writes the box, the box's textChanged runs SizeRule,
    // and that sets the preview's size.
    connect(text_size, &QScrollBar::valueChanged, this,
            [this](int value) { text_Points->setText(QString::number(value)); });
    connect(text_Points, &QLineEdit::textChanged, this, &Where_coler::SizeRule);
    connect(text_speeds, &QScrollBar::valueChanged, this,
            [this](int value) { P_text_speed->setText(QString::number(value)); });
    connect(p_ini_fname, &QComboBox::editTextChanged, this, &Where_coler::UpdatePreviewFont);
    // Picking the entry whose name already stands in the box changes no text, but still sends
    // textActivated.
    connect(p_ini_fname, &QComboBox::textActivated, this, &Where_coler::UpdatePreviewFont);
    for (QCheckBox *box : {P_ini_bold, P_ini_italic, P_ini_underline})
        connect(box, &QCheckBox::toggled, this, &Where_coler::UpdatePreviewFont);
    connect(screenpassa, &QLineEdit::textChanged, this, &Where_coler::PasswordRule);
    // clicked comes only from the user, not from setChecked. With toggled, Load's setChecked could
    // switch the sharing mode and overwrite the stored directory.
    connect(P_kyoyu_check, &QCheckBox::clicked, this, &Where_coler::SharingClicked);
    connect(Command3, &QPushButton::clicked, this, [] { list_F::ShowWindow(); });
    connect(Command1, &QPushButton::clicked, this, &Where_coler::Save);
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
    // Both boxes report to eventFilter: this one for the focus leaving it, the password box for
    // the first edit of its placeholder.
    P_ikisakitxt->installEventFilter(this);
    screenpassa->installEventFilter(this);
}

// Call it once, right after the constructor. The signals are live, so the slots run on half-filled
// controls in between; that is why the preview is set from the record itself once the controls are
// filled.
bool Where_coler::Load()
{
    CenterOnScreen(this);
    show();

    p_ini_fname->addItems(ScreenFontNames());

    // Returning here leaves the controls unfilled; ShowWindow then deletes the window.
    if (!LoadSettings())
        return false;

    P_name_txt->setText(Settings.name);
    // Save overwrites Settings.name, yet still needs the old name to find the status file written
    // under it.
    NameAtOpen = Settings.name;

    // Filling an empty combo box selects its first font. The selection is dropped, and the stored
    // name goes in as free text, so a font not on this machine is still shown and kept.
    p_ini_fname->setCurrentIndex(-1);
    p_ini_fname->setEditText(Settings.F_name);

    P_ini_italic->setChecked(Settings.F_italic);
    P_ini_bold->setChecked(Settings.F_bold);
    P_ini_underline->setChecked(Settings.F_underline);

    hsbred->setValue(Settings.red_txt);
    hsbBlue->setValue(Settings.bule_txt);
    hsbGreen->setValue(Settings.green_txt);

    text_size->setValue(Settings.F_size);
    // The box is written after the bar, because the bar clamps. A stored 80 moves the bar to 62,
    // whose signal writes "62" into the box, and this line then hands the box the 80 itself. A
    // stored 5 does not move the bar at all, so the box would stay empty without it.
    text_Points->setText(QString::number(Settings.F_size));
    text_speeds->setValue(Settings.speed);
    // The same order as for the size: the bar's own signal may have written a clamped number, and
    // a stored 0 sends none.
    P_text_speed->setText(QString::number(Settings.speed));

    P_endsave->setChecked(Settings.Endsave);
    P_kyoyu_check->setChecked(Settings.dir_ckeck);

    P_ikisakitxt->setText(Settings.ikisaki_dir);
    // Kept for Save, which needs the old directory to move or remove the status file there.
    SharedDirAtOpen = Settings.ikisaki_dir;

    // The flag has to be set before the text: setText runs PasswordRule, which lets the
    // placeholder through only while the flag is true. Otherwise the mask would be checked like a
    // typed password.
    placeholderIntact_ = HasScreenPassword();
    screenpassa->setText(placeholderIntact_ ? Placeholder : QString());

    // The preview as stored, whatever the bars could show of it.
    txtColor->setPreviewFont(MakeFont(Settings.F_name, 0, Settings.F_bold, Settings.F_italic, Settings.F_underline));
    QPalette palette = txtColor->palette();
    palette.setColor(QPalette::Text, MessageColour(Settings.red_txt, Settings.green_txt, Settings.bule_txt));
    txtColor->setPalette(palette);
    // Comes after the font above, which was made with size 0: this call changes only the size of
    // the font the preview already has.
    SetPreviewSize(Settings.F_size);

    // setChecked did not run SharingClicked, so the two controls are enabled or disabled here.
    P_ikisakitxt->setEnabled(Settings.dir_ckeck);
    Command3->setEnabled(Settings.dir_ckeck);

    const PresenceSettings presence = LoadPresenceSettings();
    P_lock_away->setChecked(presence.lockAway);
    P_idle_away->setChecked(presence.idleAway);
    P_idle_minutes->setText(QString::number(presence.idleMinutes));
    P_away_text->setText(presence.awayText);
    P_logout_home->setChecked(presence.sessionEndHome);
    // An unset lockSources counts as no source at all, and the warning label then shows. Otherwise
    // the names go into the checkbox's tooltip, one to a line.
    const QStringList sources = lockSources ? lockSources() : QStringList();
    Label12->setVisible(sources.isEmpty());
    P_lock_away->setToolTip(sources.join(QLatin1Char('\n')));

    Command1->setFocus();
    return true;
}

QFont Where_coler::PreviewFont() const
{
    return txtColor->previewFont();
}

QColor Where_coler::PreviewColour() const
{
    return txtColor->palette().color(QPalette::Text);
}

// Reads all three bars whichever one moved, so a single slot serves them all.
void Where_coler::UpdatePreviewColour()
{
    QPalette palette = txtColor->palette();
    palette.setColor(QPalette::Text, MessageColour(hsbred->value(), hsbGreen->value(), hsbBlue->value()));
    txtColor->setPalette(palette);
}

void Where_coler::UpdatePreviewFont()
{
    QFont font = MakeFont(p_ini_fname->currentText(), 0, P_ini_bold->isChecked(), P_ini_italic->isChecked(),
                          P_ini_underline->isChecked());
    // MakeFont got size 0, so the size now in the preview is carried over; a change of name or
    // style leaves it alone.
    font.setPointSizeF(txtColor->previewFont().pointSizeF());
    txtColor->setPreviewFont(font);
}

// previewSize_ keeps the number as asked for, while the font may be given a larger one.
// PreviewSize() and the point size of PreviewFont() can therefore differ.
void Where_coler::SetPreviewSize(double points)
{
    previewSize_ = points;
    QFont font = txtColor->previewFont();
    // Shown as the away display shows it: never too small to see.
    font.setPointSizeF(ShownPointSize(points));
    txtColor->setPreviewFont(font);
}

// Runs at every change of the size box, whether typed, written by the bar or set by Load.
// ApplySizeRule decides; this method only carries out its result, and both setters below can call
// it again before it returns.
void Where_coler::SizeRule(const QString &text)
{
    const SizeRuleResult result = ApplySizeRule(text);
    if (result.text != text)
        text_Points->setText(result.text);  // runs the rule once more, to no further change
    if (result.barTo12)
        text_size->setValue(12);  // writes "12" into the box again
    // Comes last because the nested runs set preview sizes of their own; the outermost result is
    // the one that stays.
    SetPreviewSize(result.preview);
}

// Runs at every change of the password box, so a text that is not accepted is met as it is typed,
// not only at saving.
void Where_coler::PasswordRule(const QString &text)
{
    if (placeholderIntact_) {
        if (text == Placeholder)
            return;
        // Any other text ends the placeholder for good. Only Load sets the flag, so the same eight
        // characters coming back later are treated as a typed password.
        placeholderIntact_ = false;
    }
    if (ScreenPasswordAccepted(text))
        return;
    TheDesktop().ShowMessage(ScreenPasswordPrompt, InputErrorTitle);
    // Clearing the box runs this rule once more, with an empty text.
    screenpassa->setText(QString());
}

// Works at the click, without waiting for Save: the sharing mode and the record in memory change
// here, while the settings file does not.
void Where_coler::SharingClicked()
{
    const bool sharing = P_kyoyu_check->isChecked();
    P_ikisakitxt->setEnabled(sharing);
    Command3->setEnabled(sharing);
    if (applySharingMode)
        applySharingMode(sharing);
    // Ticking and unticking both replace what stood in the box. The current directory is read
    // after applySharingMode, so a change made by that step shows here.
    P_ikisakitxt->setText(QDir::toNativeSeparators(QDir::currentPath()));
    Settings.dir_ckeck = sharing;
}

// Only warns. A missing directory stays in the box, and the focus goes where the user sent it.
void Where_coler::CheckSharedDirectory()
{
    const QString text = WithoutTrailingSeparator(P_ikisakitxt->text(), DirSeparator());
    // The box is rewritten only if a trailing separator was cut off, as setText would also move
    // the cursor and drop the undo history.
    if (text != P_ikisakitxt->text())
        P_ikisakitxt->setText(text);
    if (DirExists(text) != 0)
        return;
    // A string of its own, which the waiter below copies: the message then needs nothing from this
    // window, which may be closed before it appears.
    const QString prompt = text + QStringLiteral("がありません。");
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        TheDesktop().ShowMessage(prompt, DirWarningTitle);
        return;
    }
    // The focus left at a mouse press: the message waits for the release.
    new ReleaseWaiter([prompt] { TheDesktop().ShowMessage(prompt, DirWarningTitle); });
}

bool Where_coler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == P_ikisakitxt && event->type() == QEvent::FocusOut) {
        // Only when the focus moves on within the program's windows: the
        // window losing the activation (to a message box, say) is no move.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            CheckSharedDirectory();
    } else if (watched == screenpassa && placeholderIntact_) {
        // An edit of the placeholder starts from an empty box.
        const bool edits = (event->type() == QEvent::KeyPress && EditsText(static_cast<QKeyEvent *>(event)))
                           || (event->type() == QEvent::MouseButtonRelease
                               && static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton);
        // A middle-button release counts as an edit because QLineEdit pastes the X11 selection on
        // it. This filter runs before the box gets the event.
        if (edits) {
            placeholderIntact_ = false;
            screenpassa->clear();
        }
    }
    // The event still reaches the box, now empty: typing "a" over the mask leaves "a", and
    // Backspace leaves nothing, which Save takes as a new, empty password.
    return QWidget::eventFilter(watched, event);
}

// Returns true when the save must stop. An empty prompt means nothing is wrong, so a caller that
// has already found a fault must pass a text that is not empty.
bool Where_coler::Refuse(const QString &prompt, int tab, QWidget *box)
{
    if (prompt.isEmpty())
        return false;
    TheDesktop().ShowMessage(prompt, InputErrorTitle);
    // The tab is brought up first, since a box on a hidden page cannot take the focus.
    Setting_w->setCurrentIndex(tab);
    box->setFocus();
    return true;
}

// Runs in a fixed order: all checks, the second typing of a password, the record, the password,
// the settings file, the presence file, the status file, the close. Each return before the close
// leaves the window open with what was typed.
void Where_coler::Save()
{
    // What the settings file could not carry, or a name that could not name
    // the status file, stops the save before anything is stored.
    if (Refuse(NameRefusal(P_name_txt->text()), TabMe, P_name_txt)
        || Refuse(TextFieldRefusal(QStringLiteral("フォント名"), p_ini_fname->currentText()), TabFont, p_ini_fname)
        || Refuse(TextFieldRefusal(QStringLiteral("共有ディレクトリ"), P_ikisakitxt->text()), TabSharing, P_ikisakitxt))
        return;
    // An empty result means the text is no whole number. The return below is what allows *size to
    // be read later on; speed and minutes follow the same pattern.
    const auto size = WholeNumber(text_Points->text());
    if (!size && Refuse(WholeNumberPrompt(QStringLiteral("大きさ")), TabSize, text_Points))
        return;
    const auto speed = WholeNumber(P_text_speed->text());
    if (!speed && Refuse(WholeNumberPrompt(QStringLiteral("移動量")), TabSpeed, P_text_speed))
        return;
    if (Refuse(TextFieldRefusal(QStringLiteral("離席時の行先"), P_away_text->text()), TabAuto, P_away_text))
        return;
    const auto minutes = IdleMinutesOf(P_idle_minutes->text());
    if (!minutes && Refuse(IdleMinutesPrompt, TabAuto, P_idle_minutes))
        return;
    // A new password is typed twice: the box masks every slip.
    const bool newPassword = !(placeholderIntact_ && screenpassa->text() == Placeholder);
    // An emptied box is not asked for twice, but it still counts as new and goes to
    // SetScreenPassword as an empty text.
    if (newPassword && !screenpassa->text().isEmpty()) {
        const std::optional<QString> again = AskPasswordAgain(this);
        // An optional without a value is unequal to any string, so a dialog that returned nothing
        // also stops the save. Only a second text that differs brings the mismatch message.
        if (again != screenpassa->text()) {
            if (again)
                TheDesktop().ShowMessage(PasswordMismatchPrompt, InputErrorTitle);
            Setting_w->setCurrentIndex(TabScreenPass);
            screenpassa->setFocus();
            screenpassa->selectAll();
            return;
        }
    }

    // A save that fails leaves the record as it was, so that nothing goes
    // by a name or directory the settings file does not hold.
    const SettingsRecord before = Settings;
    Settings.Endsave = P_endsave->isChecked();
    Settings.dir_ckeck = P_kyoyu_check->isChecked();
    Settings.ikisaki_dir = P_ikisakitxt->text();
    Settings.name = P_name_txt->text();
    // The bars run from 0 to 255, so the narrowing to 16 bits loses nothing.
    Settings.bule_txt = static_cast<std::int16_t>(hsbBlue->value());
    Settings.red_txt = static_cast<std::int16_t>(hsbred->value());
    Settings.green_txt = static_cast<std::int16_t>(hsbGreen->value());
    Settings.F_size = *size;
    Settings.speed = *speed;
    Settings.F_name = p_ini_fname->currentText();
    Settings.F_italic = P_ini_italic->isChecked();
    Settings.F_bold = P_ini_bold->isChecked();
    Settings.F_underline = P_ini_underline->isChecked();
    // An untouched placeholder must not get here, or the eight mask characters would be stored as
    // the password.
    if (newPassword) {
        if (!SetScreenPassword(screenpassa->text())) {
            // The record was filled in above, so it is put back before the message shows.
            Settings = before;
            TheDesktop().ShowMessage(PasswordNotSetPrompt, FileErrorTitle);
            return;
        }
    }

    // A settings file that could not be written has been reported; the
    // status file then stays where the file on disk says it is.
    if (!SaveSettings()) {
        Settings = before;
        return;
    }
    PresenceSettings presence;
    presence.lockAway = P_lock_away->isChecked();
    presence.idleAway = P_idle_away->isChecked();
    presence.idleMinutes = *minutes;
    presence.awayText = P_away_text->text();
    presence.sessionEndHome = P_logout_home->isChecked();
    // In a file of its own, so that pelmoria.ini keeps its fifteen lines. A
    // failure is reported and keeps the switches in force; the settings
    // file is written already and its save goes on.
    if (SavePresenceSettings(presence) && presenceSaved)
        presenceSaved(presence);
    // Settings already holds the new name and directory, so the old ones are passed along to find
    // the existing status file.
    if (Settings.dir_ckeck)
        MoveStatusFile(SharedDirAtOpen, NameAtOpen);
    else
        RemoveStatusFileWithoutSharing(SharedDirAtOpen, NameAtOpen);
    // The close runs closeEvent, and the window is deleted after that; nothing here may use it any
    // more.
    close();
}

void Where_coler::closeEvent(QCloseEvent *event)
{
    // The base class comes first, as whether the event is accepted is asked only afterwards; a
    // refused close keeps the window in the shared holder.
    QWidget::closeEvent(event);
    // Gone from now on, though Qt deletes it only later: a showing meanwhile
    // makes a new one.
    if (event->isAccepted())
        ForgetOneWindow(this);
}
