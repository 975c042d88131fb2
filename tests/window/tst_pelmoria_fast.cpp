/*
 * Exercises the main window inside the test process and compares what it shows, what it writes to
 * disk and what it asks of the desktop. A test first puts its settings and data files in place,
 * then calls Window(), which builds the window on first use, and usually Load() before it acts.
 * Results are read back from the controls, from the raw bytes of the status and last-destination
 * files, and from the events and messages recorded by the fixture's desktop. The global Settings
 * record is shared with the program code, so helpers blank it after saving and the values under
 * test have to come from the file.
 */
#include "common/destinationlist.h"
#include "common/lastdestination.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "main/away/pelmoriablack.h"
#include "main/dialogs/keikoku_non_kyoyu.h"
#include "main/window/help.h"
#include "main/window/pelmoria_fast.h"
#include "controls/checkvalue.h"
#include "controls/dropdowncombo.h"
#include "desktop/fonts.h"
#include "support/controltext.h"
#include "support/fixture.h"
#include "support/uncshare.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// Matches the clock pinned in init(): QTime(4, 25, 50) gives "4:25:50", with no leading zero on
// the hour. It is the last line of the status files that Execute() and going home write; a changed
// clock needs a changed stamp.
const QByteArray Stamp = "2026/12/20 4:25:50\r\n";

// Expected file lines are given as hex because the files are CP932 while the literals in this
// source are not. For example "89EF8B638EBA" gives the six bytes of 会議室, then CR LF is added.
QByteArray Cp932Line(const char *hex)
{
    return QByteArray::fromHex(hex) + "\r\n";
}

} // namespace

// The main window over a fresh program directory with a settings file, the
// clock pinned, and the window's after-load step bound as the program binds it.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name: init() and cleanup() run around each data row, not once
    // per test function, so a row never sees files or a window left by the row before.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the suffix;
    // renaming one without the other leaves the test without its rows.
    void layout_data();
    void layout();
    void windowAndMenu();
    void everyControlInsideTheWindow();
    void tabOrderStartsOnExecute();
    void focusShowsOnYellow();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();

    void loadRestoresLastDestination_data();
    void loadRestoresLastDestination();
    void shadedPhoneBoxClicksTwoWays();
    void loadFillsTimeList();
    void loadTurnsStatusBackToSeat();
    void sharingMode_data();
    void sharingMode();
    void dropDownOffersNonEmptyEntries();
    void emptyListDropsDown_data();
    void emptyListDropsDown();
    void tripCaptions();

    void executeWithSharing_data();
    void executeWithSharing();
    void executeWithoutSharing();
    void executeThatFailsKeepsTheWindow_data();
    void executeThatFailsKeepsTheWindow();
    void executeTripWritesAndEnds();
    void executeWithoutSettingsEnds();
    void leaveWritesLastDestination_data();
    void leaveWritesLastDestination();
    void minimiseWritesNothing();
    void goHomeButton();
    void goHomeMenu();
    void escapePressesCommand2();
    void escapeOnOpenListOnlyClosesIt();
    void backFromAwayInNormalState();
    void helpThatCannotStartSaysSo_data();
    void helpThatCannotStartSaysSo();

private:
    // Saves to the settings file and leaves the global record blank. Call it before Load(); a
    // window that is already loaded needs LoadSettings() to take up the new values, as
    // minimiseWritesNothing() does.
    void WriteSettings(bool sharing, bool endsave = true);
    pelmoria_fast &Window();
    // Uses native separators because the result is compared with paths and messages that the
    // program builds, where a forward slash on Windows would not match.
    QString Share() const { return QDir::toNativeSeparators(fx_->Path(QStringLiteral("share"))); }
    QString StatusFile() const { return Share() + DirSeparator() + QStringLiteral("私.txt"); }

    // Declared before window_ so that it is destroyed after it; cleanup() keeps the same order
    // explicitly.
    std::unique_ptr<BoardFixture> fx_;
    std::unique_ptr<pelmoria_fast> window_;
};

void MainWindowTest::init()
{
    // The fixture has to exist first, because Share() on the next line asks it for the path.
    fx_ = std::make_unique<BoardFixture>();
    QVERIFY(QDir().mkpath(Share()));
    // A fixed time makes the stamp line of the status file predictable to the byte.
    SetClock([] { return QDateTime(QDate(2026, 12, 20), QTime(4, 25, 50)); });
    WriteSettings(true);
}

void MainWindowTest::cleanup()
{
    // The window goes before the fixture, since the fixture's desktop holds the hooks and its
    // directory holds the files the window works with.
    window_.reset();
    // The warning is a separate window that the test does not own, so one opened by a missing
    // directory would otherwise still be open in the next row. With none open, deleting a null
    // pointer does nothing.
    delete keikoku_non_kyoyu::Open();
    fx_.reset();
}

void MainWindowTest::WriteSettings(bool sharing, bool endsave)
{
    // The record is filled, saved and then blanked. Without the last step a Load() that failed to
    // read the file could still pass on values left in memory.
    Settings = ExampleSettings(Share());
    Settings.Endsave = endsave;
    Settings.dir_ckeck = sharing;
    QVERIFY(SaveSettings());
    Settings = SettingsRecord{};
}

pelmoria_fast &MainWindowTest::Window()
{
    // Built on first use, so a test can write its files before any window code runs; later calls
    // in the same row return the same window.
    if (!window_) {
        window_ = std::make_unique<pelmoria_fast>();
        // The hook reads Settings.dir_ckeck when it is called, not when it is bound, so it sees
        // the values just loaded from the file. It also reaches the window through window_, which
        // must therefore be set by then.
        fx_->desktop.onAfterLoad = [this] { window_->ApplySharingMode(Settings.dir_ckeck); };
        fx_->desktop.onMissingDirectory = [] { keikoku_non_kyoyu::ShowWarning(); };
    }
    return *window_;
}

void MainWindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("pixels");  // at 96 dpi, 15 twips a pixel

    QTest::newRow("Label1") << "Label1" << "行　先" << QRect(24, 16, 49, 17);
    QTest::newRow("message") << "message" << "その辺り" << QRect(136, 8, 177, 20);
    QTest::newRow("Command3") << "Command3" << "行先メンテ" << QRect(336, 8, 81, 25);
    QTest::newRow("Label2") << "Label2" << "着席予定時刻" << QRect(24, 40, 105, 17);
    QTest::newRow("to_time") << "to_time" << "そのうち" << QRect(136, 40, 177, 20);
    QTest::newRow("Check1") << "Check1" << "電話OK" << QRect(136, 64, 65, 25);
    QTest::newRow("syuttyo") << "syuttyo" << "出張モード" << QRect(224, 64, 97, 25);
    QTest::newRow("Command1") << "Command1" << "実行" << QRect(24, 96, 425, 35);
    // These are the captions before Load(). Although init() saves settings with sharing on,
    // layout() does not load them, so Command2 still reads 終了 here and not the 最小化 it gets in
    // sharing mode.
    QTest::newRow("Command2") << "Command2" << "終了" << QRect(24, 136, 425, 33);
    QTest::newRow("to_icon") << "to_icon" << "最小化" << QRect(288, 176, 161, 25);
}

void MainWindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, pixels);
    pelmoria_fast &w = Window();
    // The lookup is by object name, so the names are part of what is tested. geometry() is
    // relative to the parent, the central widget, so the y values start below the menu bar.
    QWidget *control = w.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), pixels);
    const QString text = ControlText(control);
    QCOMPARE(text, caption);
}

void MainWindowTest::windowAndMenu()
{
    // The window is checked as constructed, with no Load(). Its size follows from 15 twips a
    // pixel: 7035 / 15 = 469 wide and 3120 / 15 = 208 high, plus whatever height the menu bar
    // takes at that width.
    pelmoria_fast &w = Window();
    QCOMPARE(w.objectName(), QStringLiteral("pelmoria_fast"));
    QCOMPARE(w.windowTitle(), QStringLiteral("行き先表示板  Ver2.1"));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    // 7035 x 3120 twips below the menu bar.
    QCOMPARE(w.size(), QSize(469, 208 + w.menuBar()->heightForWidth(469)));
    QCOMPARE(w.centralWidget()->palette().color(QPalette::Window), QColor(255, 255, 0));
    QVERIFY(w.centralWidget()->autoFillBackground());
    // The menu bar in the desktop's menu colours, not in the window's yellow.
    const QPalette menuColours = QApplication::palette(w.menuBar());
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::WindowText, QPalette::ButtonText})
        QCOMPARE(w.menuBar()->palette().color(role), menuColours.color(role));
    // The comparison above would also hold if the desktop's own menu colour were the window's
    // yellow, so the difference is checked separately.
    QVERIFY(w.menuBar()->palette().color(QPalette::Window) != QColor(255, 255, 0));
    QCOMPARE(CheckValue(w.Check1), 1);
    QCOMPARE(CheckValue(w.syuttyo), 0);
    // The size is taken from QFontInfo, the font really chosen, but the family from font(), the
    // name asked for. With font substitution the chosen family may have another name, so asking
    // QFontInfo for it would make the test depend on the fonts installed.
    QCOMPARE(QFontInfo(w.Command1->font()).pointSizeF(), 14.25);
    QCOMPARE(w.Command1->font().family(), QStringLiteral("ＭＳ ゴシック"));

    QStringList names, captions;
    for (QAction *action : w.menuBar()->actions()) {
        names << action->objectName();
        captions << action->text();
        // No entry may open a submenu: a click on the bar itself has to trigger the action.
        QVERIFY(!action->menu());
    }
    QCOMPARE(names, QStringList({"jikkou_Click", "ikisaki_Click", "iro_click", "kitaku_Click", "syuryou_Click",
                                 "non", "non2", "non3", "Help_click"}));
    QCOMPARE(captions, QStringList({"実行", "行先メンテ", "その他の設定", "帰宅", "終了", "", "", "", "Help"}));
}

void MainWindowTest::everyControlInsideTheWindow()
{
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The area left for controls in window coordinates, starting where the menu bar ends. The
    // bar's height depends on the style, so it is measured and not written as a number.
    const QRect client(0, w.menuBar()->height(), 469, 208);
    QCOMPARE(w.centralWidget()->geometry(), client);
    QCOMPARE(w.menuBar()->geometry(), QRect(0, 0, 469, client.top()));
    const QList<QWidget *> controls = w.centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Ten direct children, the same ten that layout_data() lists. A new control has to be added in
    // both places.
    QCOMPARE(controls.size(), 10);
    for (QWidget *control : controls) {
        // Positions are mapped from the central widget to the window, because the rectangle they
        // are tested against is in window coordinates.
        const QRect place(control->mapTo(&w, QPoint(0, 0)), control->size());
        QVERIFY2(client.contains(place), qPrintable(control->objectName()));
    }
}

void MainWindowTest::tabOrderStartsOnExecute()
{
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.Command1);
    QStringList order;
    QWidget *widget = w.Command1;
    // Eight controls take part, and the ninth name has to be Command1 again, which shows that the
    // chain closes on itself.
    while (order.size() < 9) {
        // An inner widget without a name, such as a combo box's edit field, is counted as its
        // nearest named ancestor. The climb ends at the window at the latest, since that has a
        // name.
        QWidget *owner = widget;
        while (owner && owner->objectName().isEmpty())
            owner = owner->parentWidget();
        // A combo box's edit field follows the box itself.
        if (order.isEmpty() || order.last() != owner->objectName())
            order << owner->objectName();
        // The focus chain also holds labels, containers and hidden widgets; the walk steps over
        // whatever the Tab key would not stop at.
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&w));
    }
    QCOMPARE(order, QStringList({"Command1", "Command2", "to_icon", "message", "Command3", "to_time", "Check1",
                                 "syuttyo", "Command1"}));
}

namespace {
// The darkest lightness in the leftmost columns of a control, where the
// style draws a button's frame.
int DarkestOnLeftEdge(QWidget *control, int width)
{
    const QImage image = control->grab().toImage();
    // Starts at the lightest value, so each sampled pixel can only lower it. The top two and
    // bottom two rows are left out, which keeps the corners and the horizontal frame lines from
    // deciding the result.
    int darkest = 255;
    for (int x = 0; x < width; ++x)
        for (int y = 2; y < image.height() - 2; ++y)
            darkest = std::min(darkest, image.pixelColor(x, y).lightness());
    return darkest;
}
} // namespace

void MainWindowTest::focusShowsOnYellow()
{
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // At start, before any Tab, 実行 has the focus and its frame shows it.
    QCOMPARE(QApplication::focusWidget(), w.Command1);
    // Both buttons are measured in the same state of the window, and the focused edge must be
    // darker by more than 25 of 255 steps. Edges of 60 and 90 pass, since 85 < 90; edges of 70 and
    // 90 do not.
    const int focused = DarkestOnLeftEdge(w.Command1, 2);
    const int unfocused = DarkestOnLeftEdge(w.Command2, 2);
    QVERIFY2(focused + 25 < unfocused, qPrintable(QStringLiteral("%1 %2").arg(focused).arg(unfocused)));
    QTest::keyClick(&w, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.Command2);
    // After one Tab the two values must have changed places exactly, so the dark frame goes with
    // the focus and does not belong to one button.
    QCOMPARE(DarkestOnLeftEdge(w.Command2, 2), focused);
    QCOMPARE(DarkestOnLeftEdge(w.Command1, 2), unfocused);
}

void MainWindowTest::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("pressed");  // what Enter did, "" for nothing
    QTest::newRow("実行") << "Command1" << "away";
    // init() saves settings with sharing on, so Command2 minimises and to_icon goes home and ends.
    // The row names are the captions the buttons carry in that mode.
    QTest::newRow("最小化") << "Command2" << "minimised";
    QTest::newRow("行先メンテ") << "Command3" << "editor";
    QTest::newRow("帰宅終了") << "to_icon" << "end";
    QTest::newRow("destination box: no default button") << "message" << "";
    QTest::newRow("phone box") << "Check1" << "";
}

void MainWindowTest::enterPressesTheFocusedButton()
{
    QFETCH(QString, focus);
    QFETCH(QString, pressed);
    pelmoria_fast &w = Window();
    int editor = 0;
    // Counting in place of opening an editor lets the result of Enter on Command3 be read from a
    // number.
    w.showDestinationEditor = [&editor] { ++editor; };
    QVERIFY(w.Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget *control = w.findChild<QWidget *>(focus);
    control->setFocus(Qt::TabFocusReason);
    // A widget with a focus proxy passes the focus on to it, so the expected holder is worked out
    // in the same way.
    QCOMPARE(QApplication::focusWidget(), control->focusProxy() ? control->focusProxy() : control);
    // The default button has to follow the focus. With a combo box or check box focused, no button
    // may be the default, or Enter there would press it.
    const auto buttons = w.findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        QVERIFY2(button->isDefault() == (button == control), qPrintable(button->objectName()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // Each possible effect is looked for, not just the expected one. A key that both opened the
    // away display and ended the program would give "away end" and fail against "away".
    QStringList happened;
    if (w.Away())
        happened << "away";
    if (w.isMinimized())
        happened << "minimised";
    if (editor)
        happened << "editor";
    if (fx_->desktop.events.contains("end"))
        happened << "end";
    QCOMPARE(happened.join(' '), pressed);
}

void MainWindowTest::loadRestoresLastDestination_data()
{
    QTest::addColumn<bool>("endsave");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("phone");

    const QByteArray meeting = QByteArray::fromHex("89EF8B638EBA0D0A2030200D0A");  // 会議室 / " 0 "
    QTest::newRow("restored") << true << meeting << "会議室" << 0;
    // The window's own values, その辺り and 1, differ from the file's 会議室 and 0, so a file read by
    // mistake would show in both columns.
    QTest::newRow("Endsave false: not read") << false << meeting << "その辺り" << 1;
    QTest::newRow("empty file: nothing") << true << QByteArray() << "その辺り" << 1;
    // The comma ends the first value, so the second is the 0 after it on the same line. The phone
    // column expects that 0; the 1 on the next line is not reached.
    QTest::newRow("comma cuts the destination") << true << QByteArray("\x96\x7b\x8e\xd0,0\r\n 1 \r\n") << "本社" << 0;
}

void MainWindowTest::loadRestoresLastDestination()
{
    QFETCH(bool, endsave);
    QFETCH(QByteArray, file);
    QFETCH(QString, destination);
    QFETCH(int, phone);
    // Replaces the settings file from init() before the window loads it.
    WriteSettings(true, endsave);
    QVERIFY(WriteBytes(LastDestinationPath(), file));
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    QCOMPARE(w.message->currentText(), destination);
    QCOMPARE(CheckValue(w.Check1), phone);
}

void MainWindowTest::shadedPhoneBoxClicksTwoWays()
{
    // A stored phone value of 2 is the shaded state, which Qt calls partially checked.
    QVERIFY(WriteBytes(LastDestinationPath(), "\x89\xef\x8b\x63\x8e\xba\r\n 2 \r\n"));
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.show();
    QCOMPARE(CheckValue(w.Check1), 2);
    QCOMPARE(w.Check1->checkState(), Qt::PartiallyChecked);
    // Starting from 2, four clicks give 1, 0, 1, 0 and the space bar then gives 1. The shaded
    // state can be loaded from a file but does not come back by clicking, as it would in a plain
    // three-state cycle.
    QList<int> values;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(w.Check1, Qt::LeftButton);
        values << CheckValue(w.Check1);
    }
    w.Check1->setFocus();
    QTest::keyClick(w.Check1, Qt::Key_Space);
    values << CheckValue(w.Check1);
    QCOMPARE(values, QList<int>({1, 0, 1, 0, 1}));
}

void MainWindowTest::loadFillsTimeList()
{
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(fx_->dir.path());
    QVERIFY(WriteBytes(fx_->Path("time.ini"), "10:00\r\n13:30\r\n\r\n\x97\x5b\x95\xfb\r\n12:00,13:00\r\n"));
    pelmoria_fast &w = Window();
    // The result is kept and checked later, because a failing QVERIFY returns at once and would
    // leave the current directory changed for the tests that follow.
    const bool loaded = w.Load();
    QDir::setCurrent(oldCurrent);
    QVERIFY(loaded);
    QStringList items;
    for (int i = 0; i < w.to_time->count(); ++i)
        items << w.to_time->itemText(i);
    // Five lines in the file give six entries: the blank line stays as an empty entry, and
    // "12:00,13:00" is split at the comma. Filling the list leaves the text in the edit field
    // alone.
    QCOMPARE(items, QStringList({"10:00", "13:30", "", "夕方", "12:00", "13:00"}));
    QCOMPARE(w.to_time->currentText(), QStringLiteral("そのうち"));
}

void MainWindowTest::loadTurnsStatusBackToSeat()
{
    // Old content shows that Load() replaces the file and does not append to it. The expected
    // result is a single line with no stamp, unlike the files written by Execute().
    QVERIFY(WriteBytes(StatusFile(), "old\r\n"));
    QVERIFY(Window().Load());
    QCOMPARE(ReadBytes(StatusFile()), Cp932Line("8E84202082CD8EA990C882C982A282DC82B7"));
    QCOMPARE(fx_->desktop.messages.size(), 0);
}

void MainWindowTest::sharingMode_data()
{
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<QString>("command2");
    QTest::addColumn<QString>("toIcon");
    QTest::newRow("off") << false << "終了" << "最小化";
    QTest::newRow("on") << true << "最小化" << "帰宅終了";
}

void MainWindowTest::sharingMode()
{
    QFETCH(bool, sharing);
    QFETCH(QString, command2);
    QFETCH(QString, toIcon);
    WriteSettings(sharing);
    pelmoria_fast &w = Window();
    // Ticked before Load(), so the last check covers both rows: neither loading nor disabling the
    // box may clear the tick.
    SetCheckValue(w.syuttyo, 1);
    QVERIFY(w.Load());
    QCOMPARE(w.syuttyo->isEnabled(), sharing);
    QCOMPARE(w.kitaku_Click->isEnabled(), sharing);
    QCOMPARE(w.Command2->text(), command2);
    QCOMPARE(w.to_icon->text(), toIcon);
    QCOMPARE(CheckValue(w.syuttyo), 1);  // disabling keeps the tick
}

void MainWindowTest::dropDownOffersNonEmptyEntries()
{
    QStringList entries(30);
    const QStringList filled = {"会議室", "食堂", "外出", "打合せ", "本社, 3F", "銀行",
                                "郵便局", "来客", "休憩", "倉庫", "工場", "役所"};
    // The twelve names go to indexes 1, 3, up to 23 of 30, with gaps between them, so the list has
    // to skip empty entries and keep the order. "本社, 3F" shows that a comma does not split an
    // entry in this file.
    for (int i = 0; i < filled.size(); ++i)
        entries[i * 2 + 1] = filled.at(i);
    QVERIFY(WriteDestinationList(entries));
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.show();
    // Typed text is put in first because opening the list is expected to clear it.
    w.message->setEditText(QStringLiteral("typed"));
    w.message->showPopup();
    QStringList shown;
    for (int i = 0; i < w.message->count(); ++i)
        shown << w.message->itemText(i);
    QCOMPARE(shown, filled);
    QCOMPARE(w.message->currentText(), QString());
    w.message->hidePopup();

    // Read afresh at every opening.
    entries[0] = QStringLiteral("新しい行先");
    QVERIFY(WriteDestinationList(entries));
    w.message->showPopup();
    QCOMPARE(w.message->itemText(0), QStringLiteral("新しい行先"));
    // Twelve names plus the one now at index 0, which also has to come first.
    QCOMPARE(w.message->count(), 13);
    w.message->hidePopup();
}

void MainWindowTest::emptyListDropsDown_data()
{
    QTest::addColumn<bool>("listFile");
    QTest::newRow("30 empty entries") << true;
    QTest::newRow("no destination list") << false;
}

void MainWindowTest::emptyListDropsDown()
{
    QFETCH(bool, listFile);
    if (listFile)
        QVERIFY(WriteDestinationList(QStringList(30)));
    else
        QFile::remove(DestinationListPath());
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.message->setEditText(QStringLiteral("typed"));
    w.message->showPopup();
    // The list is drawn in a popup window of its own, so visibility is asked of that window and
    // not of the combo box.
    QWidget *list = w.message->view()->window();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(w.message->currentText(), QString());
    // QComboBox opens no popup when it has no items, so a row may stand in while the list is open.
    // Such a row must not be selectable, and after closing the count has to be 0 again.
    for (int i = 0; i < w.message->count(); ++i)
        QVERIFY(!(w.message->model()->flags(w.message->model()->index(i, 0)) & Qt::ItemIsEnabled));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(w.message->count(), 0);
    QCOMPARE(w.message->currentText(), QString());

    // The return-time box, with no time list, drops down empty and keeps its text.
    w.to_time->showPopup();
    QTRY_VERIFY(w.to_time->view()->window()->isVisible());
    QCOMPARE(w.to_time->currentText(), QStringLiteral("そのうち"));
    w.to_time->hidePopup();
    QTRY_VERIFY(!w.to_time->view()->window()->isVisible());
    QCOMPARE(w.to_time->count(), 0);
    QCOMPARE(w.to_time->currentText(), QStringLiteral("そのうち"));
}

void MainWindowTest::tripCaptions()
{
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    // Set through the control's value, not by a click; the captions have to follow the state and
    // go back when it is cleared.
    SetCheckValue(w.syuttyo, 1);
    QCOMPARE(w.Label2->text(), QStringLiteral("出社日"));
    QCOMPARE(w.Command1->text(), QStringLiteral("出張モード実行（プログラムは終了）"));
    SetCheckValue(w.syuttyo, 0);
    QCOMPARE(w.Label2->text(), QStringLiteral("着席予定時刻"));
    QCOMPARE(w.Command1->text(), QStringLiteral("実行"));
}

void MainWindowTest::executeWithSharing_data()
{
    QTest::addColumn<bool>("unc");
    QTest::newRow("a local directory") << false;
#ifdef Q_OS_WIN
    QTest::newRow("a share by its UNC name") << true;
#endif
}

void MainWindowTest::executeWithSharing()
{
    QFETCH(bool, unc);
    // Has to live until the end of the test, since the status file is written to and read from its
    // path.
    UncShare share;
    QString statusFile = StatusFile();
    if (unc) {
        if (!share.isValid())
            QSKIP("no network share named by UNC here");
        // Points the settings at the share in place of the local directory, then blanks the record
        // as WriteSettings() does.
        Settings = ExampleSettings(share.Path());
        QVERIFY(SaveSettings());
        Settings = SettingsRecord{};
        statusFile = share.Path() + QStringLiteral("\\私.txt");
    }
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.show();
    // Takes the menu route; executeWithoutSharing() presses Command1, so the two tests cover both
    // ways in.
    w.jikkou_Click->trigger();
    QCOMPARE(StatusFilePath(), statusFile);
    // Five lines in order: heading, destination, return time, phone, stamp. Destination and time
    // are the window's untouched defaults. The phone line is the one for a ticked Check1; its
    // counterpart for an unticked box is in executeThatFailsKeepsTheWindow().
    QCOMPARE(ReadBytes(statusFile),
             Cp932Line("8E84202082CD89BA8B4C82C982A282DC82B7") + Cp932Line("8D7390E63A2082BB82CC95D382E8")
                 + Cp932Line("928590C8975C92E83A2082BB82CC82A482BF") + Cp932Line("81409364986282CD826E826A82C582B7")
                 + Stamp);
    QVERIFY(w.Away());
    QVERIFY(w.Away()->isVisible());
    QVERIFY(!w.isVisible());
    QVERIFY(!fx_->desktop.events.contains("end"));
}

void MainWindowTest::executeWithoutSharing()
{
    WriteSettings(false);
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.show();
    SetCheckValue(w.Check1, 0);
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    // With sharing off no status is published, yet the away display still opens.
    QVERIFY(!QFile::exists(StatusFile()));
    QVERIFY(w.Away());
    QVERIFY(w.Away()->isVisible());
}

namespace {
enum class Failure { None, UnwritableDirectory, MissingShare, WriteFault, RenameFault };
}
// Lets the enum be stored in a QVariant, which addColumn() and QFETCH need. The macro specialises
// a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Failure)

void MainWindowTest::executeThatFailsKeepsTheWindow_data()
{
    QTest::addColumn<Failure>("failure");
    // The row without a failure runs the same steps, so the bytes it checks are known to be
    // reachable before the other rows expect them from a second try.
    QTest::newRow("written: the away display") << Failure::None;
    QTest::newRow("a directory that takes no file") << Failure::UnwritableDirectory;
    QTest::newRow("the shared directory missing") << Failure::MissingShare;
    QTest::newRow("the write fails") << Failure::WriteFault;
    QTest::newRow("the rename fails") << Failure::RenameFault;
}

void MainWindowTest::executeThatFailsKeepsTheWindow()
{
    QFETCH(Failure, failure);
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.show();
    // None of the three values is the window's default, so a window that was reset after a failure
    // would be noticed.
    w.message->setEditText(QStringLiteral("会議室"));
    w.to_time->setEditText(QStringLiteral("15:00"));
    SetCheckValue(w.Check1, 0);
    const QByteArray old = "old status\r\n";
    const QByteArray away = Cp932Line("8E84202082CD89BA8B4C82C982A282DC82B7") + Cp932Line("8D7390E63A2089EF8B638EBA")
                            + Cp932Line("928590C8975C92E83A2031353A3030")
                            + Cp932Line("81408BD98B7D8E9E88C88A4F82CC54454C82CD826D8266") + Stamp;
    // A directory that takes no new file: no status file yet, nothing to
    // rewrite in place.
    bool locked = false, immutable = false;
    // With true it returns whether the directory now refuses new files; with false it undoes only
    // what was done and clears the flags, so calling it again has no effect.
    const auto lockShare = [&](bool lock) {
        if (!lock) {
            // The immutable mark comes off first, because a directory that carries it does not
            // accept a change of permissions.
            if (immutable)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), Share()});
            if (locked)
                QFile::setPermissions(Share(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            locked = immutable = false;
            return true;
        }
        locked = true;
        QFile::setPermissions(Share(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
        // Tries to create a file instead of reading the permission bits, which root ignores and
        // which do not stop new files in a directory on every system.
        const auto takesFiles = [this] {
            QFile probe(Share() + QStringLiteral("/probe"));
            return probe.open(QIODevice::WriteOnly) && probe.remove();
        };
        if (takesFiles())  // root: marked immutable instead
            immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), Share()}) == 0;
        // Probed again after both attempts. If the directory still takes a file, the caller skips
        // the row, since there would be no failure to observe.
        return !takesFiles();
    };
    // A failing check returns from the middle of the test; the guard still unlocks the directory,
    // so the fixture can delete it afterwards.
    const auto unlock = qScopeGuard([&] { lockShare(false); });
    WriteFault fault;
    fault.pathPrefix = Share();
    fault.error = EIO;
    switch (failure) {
    case Failure::None:
        QVERIFY(WriteBytes(StatusFile(), old));
        break;
    case Failure::UnwritableDirectory:
        // Holds whether or not Load() left a status file; what counts is that there is none now,
        // so that the write has to create one.
        QVERIFY(QFile::remove(StatusFile()) || !QFile::exists(StatusFile()));
        if (!lockShare(true))
            QSKIP("no directory here can be kept from taking a file");
        break;
    case Failure::MissingShare:
        QVERIFY(QDir(Share()).removeRecursively());
        break;
    case Failure::WriteFault:
    case Failure::RenameFault:
        QVERIFY(WriteBytes(StatusFile(), old));
        fault.step = failure == Failure::WriteFault ? WriteFault::Step::Write : WriteFault::Step::Rename;
        SetWriteFault(fault);
        break;
    }
    const QByteArray before = ReadBytes(StatusFile());
    // Drops what Load() recorded, because the lists below are compared whole. The "afterload" they
    // begin with therefore comes from the click, which reads the settings again before it writes.
    fx_->desktop.events.clear();
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    // Cleared straight after the click and before any check, so an early return cannot carry the
    // fault into later tests and the second try below runs without it.
    ClearWriteFailure();
    QVERIFY(!fx_->desktop.events.contains("end"));
    if (failure == Failure::None) {
        QCOMPARE(ReadBytes(StatusFile()), away);
        QVERIFY(w.Away());
        QVERIFY(w.Away()->isVisible());
        QVERIFY(!w.isVisible());
        QCOMPARE(fx_->desktop.messages.size(), 0);
        return;
    }

    // Told, the file as it was, and the window up with what was typed.
    QCOMPARE(ReadBytes(StatusFile()), before);
    if (failure == Failure::MissingShare) {
        QCOMPARE(fx_->desktop.events, (QStringList{"afterload", "missingdir"}));
        QVERIFY(keikoku_non_kyoyu::Open());
        QVERIFY(keikoku_non_kyoyu::Open()->isVisible());
        // The warning is shown, but the program must not create the shared directory itself.
        QVERIFY(!QFileInfo::exists(Share()));
    } else {
        QCOMPARE(fx_->desktop.events, (QStringList{"afterload", "message"}));
        QCOMPARE(fx_->desktop.messages.first().title, QStringLiteral("File ERROR!"));
        // Only the beginning is compared: the path and the fixed sentence. The text after the line
        // break is left open.
        QVERIFY(fx_->desktop.messages.first().prompt.startsWith(StatusFile() + QStringLiteral("に書き込めません。\n")));
    }
    QVERIFY(!w.Away());
    QVERIFY(w.isVisible());
    QCOMPARE(w.message->currentText(), QStringLiteral("会議室"));
    QCOMPARE(w.to_time->currentText(), QStringLiteral("15:00"));
    QCOMPARE(CheckValue(w.Check1), 0);
    if (failure != Failure::MissingShare)  // no temporary file left either
        QCOMPARE(EntriesOf(Share()), before.isEmpty() ? QStringList{} : QStringList{QStringLiteral("私.txt")});

    // Put right, the same window tries again.
    if (failure == Failure::MissingShare)
        QVERIFY(QDir().mkpath(Share()));
    // Does nothing in rows that never locked the directory.
    lockShare(false);
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    QCOMPARE(ReadBytes(StatusFile()), away);
    // The status file is the sole entry, so neither the failed try nor the successful one leaves a
    // temporary file behind.
    QCOMPARE(EntriesOf(Share()), QStringList{QStringLiteral("私.txt")});
    QVERIFY(w.Away());
    QVERIFY(w.Away()->isVisible());
    QVERIFY(!w.isVisible());
}

void MainWindowTest::executeTripWritesAndEnds()
{
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    SetCheckValue(w.syuttyo, 1);
    w.to_time->setEditText(QStringLiteral("明日"));
    // A trip writes three lines and the stamp, with no phone line, and then ends instead of
    // opening the away display.
    w.Execute();
    QCOMPARE(ReadBytes(StatusFile()), Cp932Line("8E84814082CD8F6F92A3928682C582B7")
                                          + Cp932Line("8D7390E63A2082BB82CC95D382E8")
                                          + Cp932Line("96BE93FA814082C982CD8F6F8ED082B582DC82B7") + Stamp);
    // The desktop records "end" and the process goes on, which is what lets the checks run after
    // the program would have finished.
    QCOMPARE(fx_->desktop.events.last(), QStringLiteral("end"));
    QVERIFY(!w.Away());
    QVERIFY(!QFile::exists(LastDestinationPath()));
}

void MainWindowTest::executeWithoutSettingsEnds()
{
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    // Removed after a successful Load(), so the message can only come from Execute() reading the
    // settings again.
    QVERIFY(QFile::remove(SettingsFilePath()));
    w.Execute();
    QCOMPARE(fx_->desktop.events.last(), QStringLiteral("end"));
    QCOMPARE(fx_->desktop.messages.last().prompt, SettingsFilePath() + QStringLiteral("がありません。"));
    QVERIFY(!QFile::exists(StatusFile()));
    QVERIFY(!w.Away());
}

void MainWindowTest::leaveWritesLastDestination_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("会議室, calls allowed") << "会議室" << QByteArray::fromHex("89EF8B638EBA0D0A2031200D0A");
    // Check1 is ticked in both rows, so a rewritten file would hold " 1 "; the " 0 " that remains
    // shows that an empty destination writes nothing at all.
    QTest::newRow("empty: the old file stays") << "" << QByteArray("old\r\n 0 \r\n");
}

void MainWindowTest::leaveWritesLastDestination()
{
    QFETCH(QString, destination);
    QFETCH(QByteArray, file);
    // With sharing off Command2 is the button that ends the program.
    WriteSettings(false);
    QVERIFY(WriteBytes(LastDestinationPath(), "old\r\n 0 \r\n"));
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.message->setEditText(destination);
    SetCheckValue(w.Check1, 1);
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    QCOMPARE(ReadBytes(LastDestinationPath()), file);
    QCOMPARE(fx_->desktop.events.last(), QStringLiteral("end"));
}

void MainWindowTest::minimiseWritesNothing()
{
    pelmoria_fast &w = Window();  // sharing on: Command2 minimises
    QVERIFY(w.Load());
    w.show();
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    QVERIFY(!QFile::exists(LastDestinationPath()));
    QVERIFY(!fx_->desktop.events.contains("end"));

    WriteSettings(false);  // sharing off: to_icon minimises
    // WriteSettings() left the record blank, so it has to be filled again before the same window
    // is clicked.
    QVERIFY(LoadSettings());
    QTest::mouseClick(w.to_icon, Qt::LeftButton);
    QVERIFY(!QFile::exists(LastDestinationPath()));
    // to_icon goes home when sharing is on, and that would write a status file; its absence shows
    // that the other branch was taken.
    QVERIFY(!QFile::exists(StatusFile()));
    QVERIFY(!fx_->desktop.events.contains("end"));
}

void MainWindowTest::goHomeButton()
{
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.message->setEditText(QStringLiteral("会議室"));
    QTest::mouseClick(w.to_icon, Qt::LeftButton);
    QCOMPARE(ReadBytes(StatusFile()), Cp932Line("8E84814082CD") + Cp932Line("8B4191EE82B582DC82B582BD") + Stamp);
    // The button also remembers the destination and phone value. The menu entry in goHomeMenu()
    // writes the same status but no last-destination file.
    QCOMPARE(ReadBytes(LastDestinationPath()), QByteArray::fromHex("89EF8B638EBA0D0A2031200D0A"));
    QCOMPARE(fx_->desktop.events.last(), QStringLiteral("end"));
}

void MainWindowTest::goHomeMenu()
{
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.message->setEditText(QStringLiteral("会議室"));
    w.kitaku_Click->trigger();
    QCOMPARE(ReadBytes(StatusFile()), Cp932Line("8E84814082CD") + Cp932Line("8B4191EE82B582DC82B582BD") + Stamp);
    QVERIFY(!QFile::exists(LastDestinationPath()));
    QCOMPARE(fx_->desktop.events.last(), QStringLiteral("end"));
}

void MainWindowTest::escapePressesCommand2()
{
    WriteSettings(false);
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Sent to the combo box and not to the window, so the key has to get past a control that
    // handles Esc itself while its list is open.
    QTest::keyClick(w.message, Qt::Key_Escape);
    QCOMPARE(fx_->desktop.events.last(), QStringLiteral("end"));
}

void MainWindowTest::escapeOnOpenListOnlyClosesIt()
{
    WriteSettings(false);  // Esc on the window itself would end the program
    QVERIFY(WriteDestinationList({QStringLiteral("会議室"), QStringLiteral("食堂")}));
    pelmoria_fast &w = Window();
    QVERIFY(w.Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (DropDownComboBox *box : {w.message, w.to_time}) {
        box->setFocus();
        // Alt+Down opens the list as a user would, and Esc then goes to the popup, which holds the
        // keyboard while it is open.
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY2(!fx_->desktop.events.contains("end"), qPrintable(box->objectName()));
    }
    // With no list open, the same key on the same box ends the program, so closing a list has not
    // disabled it.
    QTest::keyClick(w.to_time, Qt::Key_Escape);
    QCOMPARE(fx_->desktop.events.last(), QStringLiteral("end"));
}

void MainWindowTest::backFromAwayInNormalState()
{
    pelmoria_fast &w = Window();  // sharing on: Command2 minimises
    QVERIFY(w.Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The second round repeats the steps on a window that has already been hidden and brought back
    // once.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(w.Command2, Qt::LeftButton);
        QVERIFY(w.isMinimized());
        w.Execute();
        QVERIFY(w.Away());
        QVERIFY(!w.isVisible());
        w.Away()->endofblackveiw();
        QVERIFY(w.isVisible());
        QVERIFY2(!w.isMinimized(), qPrintable(QString::number(round)));
        // The away window goes a little after it has closed, so this waits. Going on at once could
        // let the next round mistake the old window for a new one.
        QTRY_VERIFY(!w.Away());
    }
}

void MainWindowTest::helpThatCannotStartSaysSo_data()
{
    QTest::addColumn<bool>("winhelp");
    QTest::addColumn<bool>("hlp");
    QTest::addColumn<bool>("document");
    QTest::addColumn<QString>("prompt");  // %1 the help document; "" for no message
    QTest::addColumn<bool>("alsoCurrent");  // another winhelp in the current directory
    const QString noViewer = "ヘルプを表示できません。winhelp も、%1を開くプログラム（ブラウザなど）も起動できません。";
    // winhelp is used only when both it and its help file are there. Otherwise the document
    // decides the message: if it exists, nothing could open it; if not, the document itself is
    // reported as missing.
    QTest::newRow("no viewer") << false << false << true << noViewer << false;
    QTest::newRow("no document") << false << false << false << "%1がありません。ヘルプを表示できません。" << false;
    QTest::newRow("winhelp") << true << true << false << "" << false;
    // winhelp would only say that its file is missing.
    QTest::newRow("winhelp, no help file") << true << false << true << noViewer << false;
#ifdef Q_OS_WIN
    // Windows looks in the current directory before the search path.
    QTest::newRow("winhelp, and another in the current directory") << true << true << false << "" << true;
#endif
}

void MainWindowTest::helpThatCannotStartSaysSo()
{
    QFETCH(bool, winhelp);
    QFETCH(bool, hlp);
    QFETCH(bool, document);
    QFETCH(QString, prompt);
    QFETCH(bool, alsoCurrent);
    // Nothing on the search path but what the row puts there, and no
    // browser named in the environment: no xdg-open, no browser.
    const QString bin = fx_->Path(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
#ifdef Q_OS_WIN
    // A copy of this program stands in for winhelp.exe (see main).
    const QString ran = bin + QStringLiteral("/winhelp-ran");
    // The copy recognises itself by its name in main() and writes winhelp-ran beside itself, which
    // is why the path expected here lies in bin.
    if (winhelp)
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), bin + QStringLiteral("/winhelp.exe")));
    if (alsoCurrent)
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), fx_->Path(QStringLiteral("winhelp.exe"))));
#else
    const QString ran = fx_->Path(QStringLiteral("winhelp-ran"));
    if (winhelp) {
        // The script writes its arguments to a file. It needs nothing from the search path, since
        // the shell is named in full and echo is built in.
        QVERIFY(WriteBytes(bin + "/winhelp", "#!/bin/sh\necho \"$@\" > '" + ran.toUtf8() + "'\n"));
        QVERIFY(QFile::setPermissions(bin + "/winhelp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
#endif
    const QString oldCurrent = QDir::currentPath();
    if (alsoCurrent)
        QDir::setCurrent(fx_->dir.path());
    if (hlp)
        QVERIFY(WriteBytes(ProgramDir + "pelmoria.hlp", "?_\x03\0"));
    if (document)
        QVERIFY(WriteBytes(HelpDocumentPath(), "<html></html>\r\n"));
    // The environment belongs to the whole process, so the old values are kept and put back before
    // the first check that could return early.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8());
    const QByteArray browser = qgetenv("BROWSER"), defaultBrowser = qgetenv("DEFAULT_BROWSER");
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    Window().Help_click->trigger();
    QDir::setCurrent(oldCurrent);
    qputenv("PATH", path);
    // A null array means that the variable was not set; it then stays unset, which is not the same
    // as being set to an empty value.
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    if (!defaultBrowser.isNull())
        qputenv("DEFAULT_BROWSER", defaultBrowser);

    if (prompt.isEmpty()) {
        QCOMPARE(fx_->desktop.messages.size(), 0);
        // winhelp runs as a process of its own, so its output may take a moment. It must have been
        // given the bare file name and nothing else.
        QTRY_COMPARE(ReadBytes(ran), QByteArray("pelmoria.hlp\n"));
        if (alsoCurrent)  // the current directory's never ran
            QVERIFY(!QFile::exists(fx_->Path(QStringLiteral("winhelp-ran"))));
        return;
    }
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages.last().title, HelpErrorTitle);
    QCOMPARE(fx_->desktop.messages.last().prompt, prompt.arg(HelpDocumentPath()));
    // In the row where winhelp exists but its help file does not, this shows that it was not even
    // started.
    QVERIFY(!QFile::exists(ran));
}

#ifdef Q_OS_WIN
// As winhelp.exe: writes what it was given to winhelp-ran beside itself.
static int RecordAsWinhelp(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile ran(QCoreApplication::applicationDirPath() + QStringLiteral("/winhelp-ran"));
    if (!ran.open(QIODevice::WriteOnly))
        return 1;
    // Leaves out the program name and ends with a line feed, the same form as the shell script's
    // echo, so one expected value serves both.
    ran.write(QCoreApplication::arguments().mid(1).join(u' ').toUtf8() + '\n');
    return 0;
}
#endif

int main(int argc, char **argv)
{
#ifdef Q_OS_WIN
    // Comes before the application and the tests are created; otherwise the copy named winhelp.exe
    // would run the whole test suite when Help starts it.
    if (QFileInfo(QString::fromLocal8Bit(argv[0])).baseName().compare(u"winhelp", Qt::CaseInsensitive) == 0)
        return RecordAsWinhelp(argc, argv);
#endif
    // Set before QApplication is constructed, because Qt takes up the locale from the environment
    // at that point.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    // Done before the first window is built, so that its fonts are looked up with the
    // substitutions in place.
    InstallFontSubstitutions();
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pelmoria_fast.moc"
