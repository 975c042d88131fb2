/*
 * Runs the viewer window for real against a shared directory made afresh for each test, and
 * compares what its list, text pane, size bar and message boxes come to hold. For each test, and
 * each row of a test's table, init() builds a program directory with a share of known status files
 * and settings that name it, and cleanup() takes the window down before that directory. A test
 * first changes files or settings where it needs to, opens the window through Open(), clicks names
 * through Select(), and then changes the share behind the window's back. Open() stops the poll
 * timer unless told otherwise, so a change on disk reaches the window when the test calls Poll()
 * or clicks again. Message boxes land in the fixture's recording desktop, which lets a test check
 * their number, text and order without anything waiting for an answer.
 */
#include "os/cp932.h"
#include "controls/directorychain.h"
#include "controls/directorylist.h"
#include "controls/filelist.h"
#include "desktop/fonts.h"
#include "desktop/twips.h"
#include "support/fifo.h"
#include "support/fixture.h"
#include "viewer/pelmoria_view.h"
#include "viewer/startup.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// 山田　は / 帰宅しました / 2026/12/20 4:25:50, as the main program writes it.
const QByteArray WentHome = QByteArray::fromHex("8e529363814082cd0d0a") + QByteArray::fromHex("8b4191ee82b582dc82b582bd0d0a")
                            + "2026/12/20 4:25:50\r\n";

// Fills in by hand what the style needs to work out where the bar's parts lie, since
// QScrollBar::initStyleOption() is protected. The state is set to horizontal outright, so this
// serves horizontal bars such as fontbar. The values are read at the call: after the thumb has
// moved, an option made earlier gives the old places.
QStyleOptionSlider BarOption(const QScrollBar *bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = false;
    option.state |= QStyle::State_Horizontal;
    return option;
}

// Asks the bar's own style for the part's rectangle, so the tests hold no pixel numbers that would
// change with the style or the font. The point is in the bar's coordinates, as SendMouse() wants
// it.
QPoint BarPart(const QScrollBar *bar, QStyle::SubControl part)
{
    const QStyleOptionSlider option = BarOption(bar);
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
}

// Delivers the event before returning, so the bar's value can be checked on the next line. held is
// the state of the buttons after the event: the left one for a press or a move during a drag, none
// for the release.
void SendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The point is taken once, before the press. The press may already move the thumb, and asking
// again for the release could give another place. Without the release the bar would count as still
// pressed and go on repeating the step once events run.
void ClickBarPart(QScrollBar *bar, QStyle::SubControl part)
{
    const QPoint at = BarPart(bar, part);
    SendMouse(bar, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Reads the font of the document, which is what the text is laid out in. Tests compare it with the
// bar's value, as one step of the bar is one point.
double PanePoints(const Pelmoria_view &view)
{
    return view.Viewikisaki->document()->defaultFont().pointSizeF();
}

} // namespace

// The viewer over a fresh program directory whose settings name a shared
// directory with sharing switched off, as at a reception desk.
class ViewerTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs initTestCase() once, then each test slot in the order declared here, with init()
    // and cleanup() around every run. A slot with a _data partner runs once for each row of the
    // table, each time with a new share and a new window.
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void window();
    void tabOrder();

    void startsInSharedDirectoryWithSharingOff();
    void missingDirectory_data();
    void missingDirectory();
    void missingSettingsEnds();

    void patternAppliedOnLeavingTheBox();
    void fontBarSteps_data();
    void fontBarSteps();
    void fontBarArrowsAndTrough();
    void dragResizesThenLoadsAtThatSize();

    void statusFileShownAsJapaneseText();
    void markupShownAsCharacters();
    void directoryChangeKeepsThePane();
    void unreadableFile_data();
    void unreadableFile();
    void rootDirectoryJoinsWithOneSeparator();
    void selectedFilePath_data();
    void selectedFilePath();
    void hugeFileCut_data();
    void hugeFileCut();
    void binaryFile();
    void longLinesInPieces_data();
    void longLinesInPieces();

    void fifoSwappedInNeverBlocks();
    void linksAreNeverFollowed_data();
    void linksAreNeverFollowed();
    void namesThatAreNotUtf8Open();
    void hiddenStatusFilesListed();

    void pollsEveryTwoSeconds();
    void pollAsideComesWhole();
    void listFollowsTheDirectory();
    void replacedShareShowsNothingOfTheOtherPlace();
    void shownFileFollowsItsChanges();
    void sameTextKeepsThePane();
    void shownFileGone_data();
    void shownFileGone();

private:
    // Goes through fx_, so it may be called only between init() and cleanup().
    QString Share() const { return fx_->Path(QStringLiteral("share")); }
    void WriteSettings(const QString &shared);
    // The reference is to the window view_ holds. It ends with cleanup() or with the next Open()
    // in the same test.
    Pelmoria_view &Open(bool polling = false);
    void Select(const QString &name);
    // Replaces the file as the main program does: a new file renamed over it.
    void Replace(const QString &name, const QByteArray &bytes);

    // Declared before view_, so that the window goes first when the members are destroyed too, in
    // the same order as cleanup() has it.
    std::unique_ptr<BoardFixture> fx_;
    std::unique_ptr<Pelmoria_view> view_;
};

// The substitutions are put in place before the first window exists, so every window of the run
// finds its fonts in the same way.
void ViewerTest::initTestCase()
{
    InstallFontSubstitutions();
}

// fx_ comes first because Share() and WriteSettings() need it. The default pattern *.txt shows two
// of these files; error.log is there for the tests that widen the pattern, and sub for those that
// change directory. If a check fails here, QtTest skips the test itself and goes on to cleanup().
void ViewerTest::init()
{
    fx_ = std::make_unique<BoardFixture>();
    QVERIFY(QDir().mkpath(Share() + QStringLiteral("/sub")));
    QVERIFY(WriteBytes(Share() + QStringLiteral("/山田.txt"), WentHome));
    QVERIFY(WriteBytes(Share() + QStringLiteral("/鈴木.txt"), EncodeCp932(QStringLiteral("鈴木　は\r\n帰宅しました\r\n"))));
    QVERIFY(WriteBytes(Share() + QStringLiteral("/error.log"), "log\r\n"));
    QVERIFY(WriteBytes(Share() + QStringLiteral("/sub/佐藤.txt"), EncodeCp932(QStringLiteral("佐藤\r\n"))));
    WriteSettings(Share());
}

// The window is closed while the desktop is still bound and the directory still exists. The
// fixture's destructor unbinds the one, clears the program directory and removes the other, which
// a living window could still be using.
void ViewerTest::cleanup()
{
    view_.reset();
    fx_.reset();
}

// Writes the settings over those of init(), so a test that wants another shared directory calls
// this before Open(). shared goes between the quotes as it is, with no escaping. A failed check
// leaves only this helper: the test is marked as failed but its own code runs on.
void ViewerTest::WriteSettings(const QString &shared)
{
    const QString text = QStringLiteral("\"Endsave\",#TRUE#\r\n\"dir_ckeck\",#FALSE#\r\n\"ikisaki_dir\",\"%1\"\r\n"
                                        "\"name\",\"受付\"\r\n")
                             .arg(shared);
    QVERIFY(WriteBytes(fx_->Path(QStringLiteral("pelmoria.ini")), EncodeCp932(text)));
}

// OpenViewer() gives nothing when the settings are missing, so missingSettingsEnds() calls it
// itself. Here an empty result ends the whole run with qFatal(): the function has to return a
// reference, and QVERIFY can only leave a function that returns nothing.
Pelmoria_view &ViewerTest::Open(bool polling)
{
    view_ = OpenViewer();
    if (!view_)
        qFatal("the viewer did not open");
    // Polls are run by hand where a test wants one, so none comes between.
    if (!polling)
        view_->pollTimer->stop();
    return *view_;
}

// Takes the name under share, also while the window shows another directory. The temporary file
// lies in the same directory, as rename() works only within one file system, and its name does not
// match *.txt, so a poll in between would not list it. A reader finds the old file or the new one
// whole, and the new one has another inode.
void ViewerTest::Replace(const QString &name, const QByteArray &bytes)
{
    const QString temporary = Share() + QStringLiteral("/.replace.tmp");
    QVERIFY(WriteBytes(temporary, bytes));
    QCOMPARE(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(Share() + u'/' + name).constData()), 0);
}

// Chooses a file as a user does, with a mouse click on its row, so the viewer's own path from
// click to pane is what runs. The name must be in the list as it stands now, even if the file has
// gone since: that is how the tests of unreadable files work. Nothing is scrolled, so the row must
// already be within view.
void ViewerTest::Select(const QString &name)
{
    FileList *files = view_->Pelmoriaviewfiles;
    const int row = int(files->Names().indexOf(name));
    QVERIFY2(row >= 0, qPrintable(name));
    if (!files->isVisible()) {
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }
    // Item views take mouse events on their viewport, and visualItemRect() is in the viewport's
    // coordinates. The check after it tells a click that missed the row from a viewer that did not
    // load the file.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(row)).center());
    QCOMPARE(files->FileName(), name);
}

// The QRect carries left, top, width and height in twips, 1440 to the inch. At 96 dots an inch a
// pixel is 15 twips, so the directory list's 120, 120, 2535, 1290 come to 8, 8, 169 and 86 pixels.
void ViewerTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("directory list") << "Pelmoriaviewdir" << "DirectoryList" << QRect(120, 120, 2535, 1290);
    QTest::newRow("file list") << "Pelmoriaviewfiles" << "FileList" << QRect(120, 1440, 2535, 2055);
    QTest::newRow("pattern label") << "Label2" << "QLabel" << QRect(120, 3720, 2535, 255);
    QTest::newRow("pattern box") << "Pattern_text" << "QLineEdit" << QRect(120, 3945, 2535, 270);
    QTest::newRow("text pane") << "Viewikisaki" << "QPlainTextEdit" << QRect(2760, 120, 4095, 3495);
    QTest::newRow("size label") << "Label1" << "QLabel" << QRect(2760, 3720, 735, 255);
    QTest::newRow("size bar") << "fontbar" << "QScrollBar" << QRect(2760, 3960, 4095, 255);
}

// The window is built but not shown, so the places must come from its constructor. findChild()
// also searches deeper levels, hence the check that the control sits directly in the window. The
// class name is compared as a whole: a plain QListWidget would not pass for a FileList.
void ViewerTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, twips);
    Pelmoria_view view;
    QWidget *control = view.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), &view);
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->geometry(), TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

// Builds the window directly instead of through Open(), to see it before any directory or size is
// loaded. That is why the bar stands at 1 and the pane at 9 points here, while
// startsInSharedDirectoryWithSharingOff() finds 12 for both.
void ViewerTest::window()
{
    Pelmoria_view view;
    QCOMPARE(view.objectName(), QStringLiteral("Pelmoria_view"));
    QCOMPARE(view.windowTitle(), QStringLiteral("Pelmoria View"));
    QVERIFY(view.isWindow());
    // 6975 by 4410 twips are 465 by 294 pixels at 96 dots an inch.
    QCOMPARE(view.size(), QSize(TwipsToPixels(6975, Axis::X), TwipsToPixels(4410, Axis::Y)));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // At its stored place, not centred.
    QCOMPARE(view.frameGeometry().topLeft(), QPoint(TwipsToPixels(1380, Axis::X), TwipsToPixels(1980, Axis::Y)));
    QVERIFY(!(view.windowFlags() & Qt::FramelessWindowHint));

    QCOMPARE(view.Label2->text(), QStringLiteral("Pattern (interval marking ; )"));
    QCOMPARE(view.Label1->text(), QStringLiteral("FontSize"));
    QCOMPARE(view.Pattern_text->text(), QStringLiteral("*.txt"));
    QCOMPARE(view.Pelmoriaviewfiles->Pattern(), QStringLiteral("*.txt"));

    const QColor lightYellow(255, 255, 192);
    QCOMPARE(view.Pelmoriaviewdir->palette().color(QPalette::Base), lightYellow);
    QCOMPARE(view.Pelmoriaviewfiles->palette().color(QPalette::Base), lightYellow);
    QCOMPARE(view.Pelmoriaviewfiles->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(view.Pelmoriaviewfiles->font().pointSizeF(), 14.25);
    QCOMPARE(view.Viewikisaki->font().family(), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(view.Viewikisaki->font().pointSizeF(), 9.0);
    QVERIFY(!view.Viewikisaki->font().bold());
    QCOMPARE(view.Viewikisaki->tabStopDistance(), double(TwipsToPixels(720, Axis::X)));
    QCOMPARE(view.Viewikisaki->toPlainText(), QString());

    // Read-only, wrapping, a vertical bar; nothing typed gets in.
    QVERIFY(view.Viewikisaki->isReadOnly());
    QCOMPARE(view.Viewikisaki->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(view.Viewikisaki->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    view.Viewikisaki->setFocus();
    // The keys go straight to the pane, whose text must still be empty afterwards: this checks the
    // behaviour as well as the flag.
    QTest::keyClicks(view.Viewikisaki, QStringLiteral("typed"));
    QCOMPARE(view.Viewikisaki->toPlainText(), QString());

    QCOMPARE(view.fontbar->orientation(), Qt::Horizontal);
    QCOMPARE(view.fontbar->minimum(), 1);
    QCOMPARE(view.fontbar->maximum(), 62);
    QCOMPARE(view.fontbar->pageStep(), 5);
    QCOMPARE(view.fontbar->singleStep(), 1);
    QCOMPARE(view.fontbar->value(), 1);
}

// Five Tabs from the directory list must pass each control once and come back to it, so the last
// entry of the list closes the circle. The window has to be active first, or focusWidget() is
// null. The step out of the pane counts too: a QPlainTextEdit that can be edited keeps Tab as a
// character unless it is told otherwise.
void ViewerTest::tabOrder()
{
    Pelmoria_view view;
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QCOMPARE(QApplication::focusWidget(), view.Pelmoriaviewdir);
    const QList<QWidget *> order = {view.Pelmoriaviewfiles, view.Viewikisaki, view.fontbar, view.Pattern_text,
                                    view.Pelmoriaviewdir};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// With dir_ckeck false the viewer must still use ikisaki_dir. The events hold one "afterload" and
// nothing else, so the start brought no message and went through the loading step exactly once.
void ViewerTest::startsInSharedDirectoryWithSharingOff()
{
    Pelmoria_view &view = Open();
    QCOMPARE(Settings.dir_ckeck, false);
    QVERIFY(view.isVisible());
    QCOMPARE(view.Pelmoriaviewdir->Path(), Share());
    QCOMPARE(view.Pelmoriaviewfiles->Path(), Share());
    QCOMPARE(view.Pelmoriaviewfiles->Names(), (QStringList{"山田.txt", "鈴木.txt"}));
    QCOMPARE(view.fontbar->value(), 12);
    QCOMPARE(PanePoints(view), 12.0);
    QCOMPARE(view.Viewikisaki->toPlainText(), QString());
    QVERIFY(fx_->desktop.messages.isEmpty());
    QCOMPARE(fx_->desktop.events, QStringList{"afterload"});
}

// Two neighbouring string literals join into one, so the first row expects
// "/nowhere/shareがありません。". An empty setting has no path to put before that ending and gets a
// sentence of its own.
void ViewerTest::missingDirectory_data()
{
    QTest::addColumn<QString>("shared");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("no such directory") << "/nowhere/share" << "/nowhere/share" "がありません。";
    QTest::newRow("a Windows path") << "X:\\nowhere" << "X:\\nowhere" "がありません。";
    QTest::newRow("empty") << "" << "共有ディレクトリがありません。";
}

// The viewer falls back to the program directory, and here.txt is the mark that its list really
// shows that place. A missing share is a warning and no reason to stop: one message, and no "end"
// among the events.
void ViewerTest::missingDirectory()
{
    QFETCH(QString, shared);
    QFETCH(QString, prompt);
    WriteSettings(shared);
    QVERIFY(WriteBytes(fx_->Path(QStringLiteral("here.txt")), "here\r\n"));
    Pelmoria_view &view = Open();
    // ProgramDir ends in a separator, as missingSettingsEnds() shows by adding a file name to it
    // directly. The list's path is therefore compared with the last directory of its chain and not
    // with the string itself.
    QCOMPARE(view.Pelmoriaviewdir->Path(), DirectoryChain(ProgramDir).last());
    QCOMPARE(view.Pelmoriaviewfiles->Names(), QStringList{"here.txt"});
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages[0].prompt, prompt);
    QCOMPARE(fx_->desktop.messages[0].title, QStringLiteral("Dir WARNING!"));
    QCOMPARE(fx_->desktop.Count(QStringLiteral("end")), 0);
}

// The recording desktop only notes EndProgram() and returns, so the code after it runs on and
// OpenViewer() must itself come back empty. There is no "afterload" among the events, as nothing
// was loaded.
void ViewerTest::missingSettingsEnds()
{
    QVERIFY(QFile::remove(fx_->Path(QStringLiteral("pelmoria.ini"))));
    view_ = OpenViewer();
    QVERIFY(!view_);
    QCOMPARE(fx_->desktop.events, (QStringList{"message", "end"}));
    QCOMPARE(fx_->desktop.messages[0].prompt, ProgramDir + QStringLiteral("pelmoria.iniがありません。"));
    QCOMPARE(fx_->desktop.messages[0].title, QStringLiteral("File ERROR!"));
    // An empty result alone would not show a window that was made and left behind, so the
    // application's top-level widgets are searched as well.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<Pelmoria_view *>(w));
}

// The typed pattern must wait until the focus leaves the box for another control of the window.
// Return does not apply it, nor does the window losing the desktop, which also takes the focus
// from the box. The list is checked after each step, so a pattern applied too early shows at the
// step that did it.
void ViewerTest::patternAppliedOnLeavingTheBox()
{
    Pelmoria_view &view = Open();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    const QStringList txt = {"山田.txt", "鈴木.txt"};
    const QStringList both = {"error.log", "山田.txt", "鈴木.txt"};

    view.Pattern_text->setFocus();
    view.Pattern_text->selectAll();
    QTest::keyClicks(view.Pattern_text, QStringLiteral("*.txt;*.log"));
    QTest::keyClick(view.Pattern_text, Qt::Key_Return);
    QCOMPARE(view.Pattern_text->text(), QStringLiteral("*.txt;*.log"));
    QCOMPARE(view.Pelmoriaviewfiles->Names(), txt);

    // Another program taking the desktop is no leaving of the box.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(view.Pelmoriaviewfiles->Names(), txt);
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QCOMPARE(QApplication::focusWidget(), view.Pattern_text);

    QTest::keyClick(view.Pattern_text, Qt::Key_Tab);
    QCOMPARE(view.Pelmoriaviewfiles->Pattern(), QStringLiteral("*.txt;*.log"));
    QCOMPARE(view.Pelmoriaviewfiles->Names(), both);

    // An empty pattern lists nothing.
    view.Pattern_text->setFocus();
    view.Pattern_text->clear();
    // Leaving by mouse must do the same as leaving by Tab, hence the focus reason given here.
    view.Viewikisaki->setFocus(Qt::MouseFocusReason);
    QCOMPARE(view.Pelmoriaviewfiles->Names(), QStringList{});
}

// start is set by the program, then action is carried out. The bar runs from 1 to 62 with a page
// of 5, and a step beyond an end stops there: 3 - 5 gives 1 and 60 + 5 gives 62. The two rows with
// SliderNoAction test the limits on setValue() alone, with 0 becoming 1 and 63 becoming 62.
void ViewerTest::fontBarSteps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("value");
    QTest::newRow("arrow right") << 12 << int(QAbstractSlider::SliderSingleStepAdd) << 13;
    QTest::newRow("arrow left") << 12 << int(QAbstractSlider::SliderSingleStepSub) << 11;
    QTest::newRow("trough right") << 12 << int(QAbstractSlider::SliderPageStepAdd) << 17;
    QTest::newRow("trough left") << 12 << int(QAbstractSlider::SliderPageStepSub) << 7;
    QTest::newRow("trough left near the low end") << 3 << int(QAbstractSlider::SliderPageStepSub) << 1;
    QTest::newRow("arrow left at the low end") << 1 << int(QAbstractSlider::SliderSingleStepSub) << 1;
    QTest::newRow("trough right near the top") << 60 << int(QAbstractSlider::SliderPageStepAdd) << 62;
    QTest::newRow("arrow right at the top") << 62 << int(QAbstractSlider::SliderSingleStepAdd) << 62;
    QTest::newRow("low end key") << 30 << int(QAbstractSlider::SliderToMinimum) << 1;
    QTest::newRow("top key") << 30 << int(QAbstractSlider::SliderToMaximum) << 62;
    QTest::newRow("program sets 0") << 0 << int(QAbstractSlider::SliderNoAction) << 1;
    QTest::newRow("program sets 63") << 63 << int(QAbstractSlider::SliderNoAction) << 62;
}

// The pane is compared after each action, also where the value was held at an end, so the font
// size cannot drift away from the bar.
void ViewerTest::fontBarSteps()
{
    QFETCH(int, start);
    QFETCH(int, action);
    QFETCH(int, value);
    Pelmoria_view &view = Open();
    view.fontbar->setValue(start);
    view.fontbar->triggerAction(QAbstractSlider::SliderAction(action));
    QCOMPARE(view.fontbar->value(), value);
    QCOMPARE(PanePoints(view), double(value));
}

// The same steps made with the mouse, which also tests that the parts of the bar can be reached:
// 12 + 5 = 17, 17 + 1 = 18, then 18 - 1 - 5 = 12 again.
void ViewerTest::fontBarArrowsAndTrough()
{
    Pelmoria_view &view = Open();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ClickBarPart(view.fontbar, QStyle::SC_ScrollBarAddPage);
    QCOMPARE(view.fontbar->value(), 17);
    ClickBarPart(view.fontbar, QStyle::SC_ScrollBarAddLine);
    QCOMPARE(view.fontbar->value(), 18);
    ClickBarPart(view.fontbar, QStyle::SC_ScrollBarSubLine);
    ClickBarPart(view.fontbar, QStyle::SC_ScrollBarSubPage);
    QCOMPARE(view.fontbar->value(), 12);
    QCOMPARE(PanePoints(view), 12.0);
}

// The pane must take each size while the thumb is still held, and a file loaded later must come up
// in the size reached. Setting a new text must not bring the old font back, so the height of a
// laid out line is measured besides the font's number.
void ViewerTest::dragResizesThenLoadsAtThatSize()
{
    Pelmoria_view &view = Open();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    Select(QStringLiteral("山田.txt"));
    const auto firstLineHeight = [&view] {
        QTextDocument *document = view.Viewikisaki->document();
        return document->documentLayout()->blockBoundingRect(document->firstBlock()).height();
    };
    const double heightAt12 = firstLineHeight();

    // Drag the thumb right, a pixel at a time, until it stands at 30.
    QScrollBar *bar = view.fontbar;
    // Taken once: from here on the point moves by itself, and the thumb follows it.
    QPoint at = BarPart(bar, QStyle::SC_ScrollBarSlider);
    SendMouse(bar, QEvent::MouseButtonPress, at, Qt::LeftButton);
    QVERIFY(bar->isSliderDown());
    QList<double> sizes;
    // One pixel at a time, so that no value is jumped over and the loop can stop at exactly 30.
    // The limit on x ends the loop if the thumb does not follow, and the check after it then
    // fails.
    while (bar->sliderPosition() < 30 && at.x() < bar->width()) {
        at.rx() += 1;
        SendMouse(bar, QEvent::MouseMove, at, Qt::LeftButton);
        QCOMPARE(PanePoints(view), double(bar->sliderPosition()));
        // Several pixels can fall on one value, so a size is noted only when it differs from the
        // last. From 12 to 30 there are 18 steps; asking for 10 sizes leaves room for a style in
        // which a pixel is worth more.
        if (sizes.isEmpty() || sizes.last() != PanePoints(view))
            sizes << PanePoints(view);
    }
    QCOMPARE(bar->sliderPosition(), 30);
    // The size followed the thumb through the sizes between.
    QVERIFY2(sizes.size() >= 10, qPrintable(QString::number(sizes.size())));
    QVERIFY(std::is_sorted(sizes.begin(), sizes.end()));
    SendMouse(bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
    QCOMPARE(bar->value(), 30);
    QCOMPARE(PanePoints(view), 30.0);

    Select(QStringLiteral("鈴木.txt"));
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("鈴木　は\n帰宅しました\n"));
    QCOMPARE(PanePoints(view), 30.0);
    // 30 points against 12 is 2.5 times the height. Twice is asked for, to leave room for rounding
    // in the font's metrics.
    QVERIFY(firstLineHeight() > 2 * heightAt12);
}

// The pane gives back each line end as a single \n. Three lines that each end in CR LF make four
// blocks, the last of them empty. The second click falls on the row that is already chosen, so
// loading cannot depend on the selection changing.
void ViewerTest::statusFileShownAsJapaneseText()
{
    Pelmoria_view &view = Open();
    Select(QStringLiteral("山田.txt"));
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("山田　は\n帰宅しました\n2026/12/20 4:25:50\n"));
    QCOMPARE(view.Viewikisaki->document()->blockCount(), 4);
    QVERIFY(fx_->desktop.messages.isEmpty());

    // Rewritten by its owner meanwhile: clicking the name again reads it anew.
    QVERIFY(WriteBytes(Share() + QStringLiteral("/山田.txt"), QByteArray::fromHex("8e529363202082cd8ea990c882c982a282dc82b70d0a")));
    Select(QStringLiteral("山田.txt"));
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("山田  は自席にいます\n"));
}

// The file holds HTML, RTF and a comment, each of which would vanish or change if the text were
// set as rich text. The expected text is the file itself with its line ends turned to \n.
void ViewerTest::markupShownAsCharacters()
{
    const QByteArray markup = "<b>bold</b> &amp; <img src=x>\r\n{\\rtf1\\ansi x}\r\n<!-- -->\r\n";
    QVERIFY(WriteBytes(Share() + QStringLiteral("/markup.txt"), markup));
    Pelmoria_view &view = Open();
    Select(QStringLiteral("markup.txt"));
    QCOMPARE(view.Viewikisaki->toPlainText(), QString::fromLatin1(markup).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Moving to another directory refills the file list but is no choice of a file, so the pane keeps
// its text until a name there is clicked. The pattern goes along: with *.txt;*.log still set, sub
// shows its one file.
void ViewerTest::directoryChangeKeepsThePane()
{
    Pelmoria_view &view = Open();
    Select(QStringLiteral("山田.txt"));
    const QString shown = view.Viewikisaki->toPlainText();
    view.Pattern_text->setText(QStringLiteral("*.txt;*.log"));
    view.Pelmoriaviewfiles->SetPattern(QStringLiteral("*.txt;*.log"));

    const QString sub = Share() + QStringLiteral("/sub");
    // EntryPaths() is used as running in step with the rows, so the index of sub is also its row
    // in the list.
    emit view.Pelmoriaviewdir->itemActivated(view.Pelmoriaviewdir->item(int(view.Pelmoriaviewdir->EntryPaths().indexOf(sub))));
    QCOMPARE(view.Pelmoriaviewdir->Path(), sub);
    QCOMPARE(view.Pelmoriaviewfiles->Path(), sub);
    QCOMPARE(view.Pelmoriaviewfiles->Pattern(), QStringLiteral("*.txt;*.log"));
    QCOMPARE(view.Pelmoriaviewfiles->Names(), QStringList{"佐藤.txt"});
    QCOMPARE(view.Viewikisaki->toPlainText(), shown);

    Select(QStringLiteral("佐藤.txt"));
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("佐藤\n"));
}

// Only a name that is gone gets "がありません。". Whatever still stands under the name but gives no text
// gets "を読めません。".
void ViewerTest::unreadableFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("ending");
    QTest::newRow("deleted") << "deleted" << "がありません。";
    QTest::newRow("now a directory") << "directory" << "を読めません。";
    QTest::newRow("now a pipe") << "pipe" << "を読めません。";
    QTest::newRow("no permission") << "permission" << "を読めません。";
}

// The file is spoiled after the list was read. With the timer stopped the name stays in the list
// and can still be clicked, which is the moment between two polls. The click must bring one
// message with the full path and leave the text of the file read before in the pane.
void ViewerTest::unreadableFile()
{
    QFETCH(QString, how);
    QFETCH(QString, ending);
    if (how == QLatin1String("permission") && ::geteuid() == 0)
        QSKIP("permissions do not stop root");
    const QString path = Share() + QStringLiteral("/鈴木.txt");
    Pelmoria_view &view = Open();
    Select(QStringLiteral("山田.txt"));
    const QString shown = view.Viewikisaki->toPlainText();

    if (how == QLatin1String("permission")) {
        QVERIFY(QFile::setPermissions(path, {}));
    } else {
        // For "deleted" this is the whole change; the other two put something else under the same
        // name.
        QVERIFY(QFile::remove(path));
        if (how == QLatin1String("directory"))
            QVERIFY(QDir().mkdir(path));
        if (how == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    Select(QStringLiteral("鈴木.txt"));
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages[0].prompt, path + ending);
    QCOMPARE(fx_->desktop.messages[0].title, QStringLiteral("File ERROR!"));
    QCOMPARE(view.Viewikisaki->toPlainText(), shown);
}

// The process number in the name keeps two runs on one machine apart. The pattern is set to that
// very name, so the list holds one row whatever else lies in the root.
void ViewerTest::rootDirectoryJoinsWithOneSeparator()
{
    // The name is only seen in the message, where "//" would show.
    const QString name = QStringLiteral("pelmoriav-test-%1.txt").arg(::getpid());
    const QString path = QStringLiteral("/") + name;
    if (!WriteBytes(path, WentHome))
        QSKIP("the root directory cannot be written here");
    Pelmoria_view &view = Open();
    const bool opened = view.OpenDirectory(QStringLiteral("/"));
    view.Pelmoriaviewfiles->SetPattern(name);
    // Removed before the first check that could leave the test, so that a failure does not leave
    // the file in the root directory. The list still has the name, and the click then brings the
    // message whose path is looked at.
    QFile::remove(path);
    QVERIFY(opened);
    QCOMPARE(view.Pelmoriaviewfiles->Path(), QStringLiteral("/"));
    QCOMPARE(view.Pelmoriaviewfiles->Names(), QStringList{name});
    Select(name);
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages[0].prompt, path + QStringLiteral("がありません。"));
}

// Between directory and name there must be one separator, whether the directory brings its own or
// not.
void ViewerTest::selectedFilePath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("path");
    QTest::newRow("root") << "/" << "/山田.txt";
    QTest::newRow("no separator at the end") << "/srv/share" << "/srv/share/山田.txt";
    QTest::newRow("separator at the end") << "/srv/share/" << "/srv/share/山田.txt";
}

void ViewerTest::selectedFilePath()
{
    QFETCH(QString, dir);
    QFETCH(QString, path);
    QCOMPARE(SelectedFilePath(dir, QStringLiteral("山田.txt")), path);
}

// A file of exactly ShownBytesLimit bytes is shown whole and without a notice; one that is longer
// is cut there and CutNotice follows on a line of its own. Each row works out the pane's text from
// the two limits, as PaneText() also breaks lines longer than LongestPaneLine.
void ViewerTest::hugeFileCut_data()
{
    // The file's bytes, and what the pane shows of them.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QByteArray lines;
    while (lines.size() < ShownBytesLimit)
        lines += "0123456789abcdef\r\n";
    const QString linesShown = QString::fromLatin1(lines.left(ShownBytesLimit)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTest::newRow("exactly the limit") << lines.left(ShownBytesLimit) << linesShown;
    QTest::newRow("over the limit") << lines + lines << linesShown + u'\n' + CutNotice;

    // 私 (8E 84) across the limit is left out whole, not shown as a bad byte;
    // the megabyte-long line shows in pieces.
    const QByteArray split = QByteArray(ShownBytesLimit - 1, 'a') + "\x8e\x84" + "tail";
    // The counts below rest on ShownBytesLimit being 512 times LongestPaneLine. With the split
    // character left out, 512 pieces less one character remain: 511 full pieces, then one that is
    // a character short. If either limit changes so that the ratio does, 511 and 255 must change
    // with it.
    const QString pieceA = QString(LongestPaneLine, u'a') + u'\n';
    QTest::newRow("character across the limit")
        << split << pieceA.repeated(511) + QString(LongestPaneLine - 1, u'a') + u'\n' + CutNotice;
    // Two-byte characters up to the limit, where a walk from the start is
    // needed to see that 84 8E 84 ends in a whole character.
    const QByteArray pairs = QByteArray::fromHex("8e84").repeated(ShownBytesLimit / 2) + "more";
    // Here a piece is counted in characters and not in bytes. Two bytes each make 256 pieces up to
    // the limit: 255 with a break after them, and the last one followed by the notice.
    const QString piece私 = QString(LongestPaneLine, u'私');
    QTest::newRow("whole characters to the limit")
        << pairs << (piece私 + u'\n').repeated(255) + piece私 + u'\n' + CutNotice;
}

// Being cut is no failure to read, so no message may come up.
void ViewerTest::hugeFileCut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QVERIFY(WriteBytes(Share() + QStringLiteral("/huge.txt"), bytes));
    Pelmoria_view &view = Open();
    Select(QStringLiteral("huge.txt"));
    QCOMPARE(view.Viewikisaki->toPlainText(), shown);
    QVERIFY(fx_->desktop.messages.isEmpty());
}

// The fixed seed gives the same bytes in every run, so a failure can be repeated. The largest
// font, the scroll to the end and grab(), which makes the pane paint itself, take the text through
// layout and drawing as well as loading.
void ViewerTest::binaryFile()
{
    QByteArray bytes(3 * ShownBytesLimit, '\0');
    QRandomGenerator random(4);
    for (char &b : bytes)
        b = char(random.bounded(256));
    QVERIFY(WriteBytes(Share() + QStringLiteral("/binary.txt"), bytes));
    Pelmoria_view &view = Open();
    Select(QStringLiteral("binary.txt"));
    QVERIFY(view.Viewikisaki->toPlainText().endsWith(u'\n' + CutNotice));
    view.fontbar->setValue(62);
    view.Viewikisaki->verticalScrollBar()->setValue(view.Viewikisaki->verticalScrollBar()->maximum());
    QVERIFY(view.Viewikisaki->grab().width() > 0);
    QVERIFY(fx_->desktop.messages.isEmpty());
}

// A break is put in only where a line goes beyond LongestPaneLine: a line of just that length
// keeps its own end and gets no other. With two more than twice the length, two breaks go in and
// "zz" is left over. The last row shows that a lone \r starts the count again, just as \n does.
void ViewerTest::longLinesInPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pane");
    const QString full(LongestPaneLine, u'x');
    QTest::newRow("short lines unchanged") << "山田\r\nは\r\n" << "山田\r\nは\r\n";
    QTest::newRow("the longest line unchanged") << full + "\r\n" + full << full + "\r\n" + full;
    QTest::newRow("one more") << full + "y\r\n" << full + "\ny\r\n";
    QTest::newRow("twice as long and more") << full + full + "zz" << full + '\n' + full + "\nzz";
    QTest::newRow("line ends start a new count") << "ab\r" + full + "\n" + full << "ab\r" + full + "\n" + full;
}

// Calls PaneText() without a window or a file. The second check marks the same text as cut: the
// notice must start a line, so a \n goes before it only if the text does not end in one. After
// "は\r\n" it follows at once, after "zz" it needs the break.
void ViewerTest::longLinesInPieces()
{
    QFETCH(QString, text);
    QFETCH(QString, pane);
    ShownText shown;
    shown.read = true;
    shown.text = text;
    QCOMPARE(PaneText(shown), pane);
    shown.cut = true;
    QCOMPARE(PaneText(shown), pane + (pane.endsWith(u'\n') ? "" : "\n") + CutNotice);
}

// Another user swaps a status file and a FIFO back and forth while the
// viewer opens the name: each read shows the file or says it cannot, and
// none waits for a writer to the FIFO.
void ViewerTest::fifoSwappedInNeverBlocks()
{
    const QByteArray file = QFile::encodeName(Share() + QStringLiteral("/鈴木.txt"));
    const QByteArray fifo = QFile::encodeName(Share() + QStringLiteral("/.fifo"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // The first swap tests whether the file system can do it, the second puts the names back, so
    // that the first Select() finds the text file.
    if (!ExchangeNames(file, fifo) || !ExchangeNames(file, fifo))
        QSKIP("this file system cannot swap two names in one step");
    Pelmoria_view &view = Open();
    Select(QStringLiteral("鈴木.txt"));
    const QString text = view.Viewikisaki->toPlainText();
    // From here on each message stands for one refused read, which the counts at the end rely on.
    fx_->desktop.messages.clear();

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    int reads = 0, wrong = 0;
    qint64 longest = 0;
    bool released = false;
    QElapsedTimer timer;
    timer.start();
    {
        // Watches both names, as the FIFO may be under either when a reader gets stuck. Ten
        // seconds lie well beyond the two the loop takes, so the watchdog acts only if a read
        // hangs.
        const FifoWatchdog watchdog({file, fifo}, std::chrono::seconds(10));
        // Until join() nothing in this block may leave the test: a QVERIFY that returned would
        // destroy a running std::thread, which ends the program. Results are therefore only
        // counted here and checked after the block.
        std::thread swapper([&] {
            while (!stop) {
                if (ExchangeNames(file, fifo))
                    ++swaps;
            }
        });
        while (timer.elapsed() < 2000 && reads < 20000) {
            QElapsedTimer one;
            one.start();
            // Called directly and not by a click, so that as many reads as possible meet the
            // swaps. The time of each is taken separately, since a single wait would be lost in
            // the total.
            view.ShowSelectedFile();
            longest = std::max(longest, one.elapsed());
            ++reads;
            // A refused read leaves the pane as it was, so its text must be the file's after every
            // read, whichever of the two the name stood for.
            if (view.Viewikisaki->toPlainText() != text)
                ++wrong;
        }
        stop = true;
        swapper.join();
        // Asked before the block ends, since the watchdog goes with it.
        released = watchdog.Fired();
    }
    qInfo("%d reads beside %d swaps, %lld refused, %d shown wrong, longest read %lld ms", reads, int(swaps),
          qsizetype(fx_->desktop.messages.size()), wrong, longest);
    QVERIFY2(!released, "the viewer waited on the FIFO");
    QCOMPARE(wrong, 0);
    QVERIFY(longest < 1000);
    // Both happened: the swap was no idle threat.
    QVERIFY(!fx_->desktop.messages.isEmpty());
    // Fewer messages than reads means that some reads got the file; the check before it means that
    // some met the FIFO.
    QVERIFY(fx_->desktop.messages.size() < reads);
    for (const RecordedMessage &message : std::as_const(fx_->desktop.messages))
        QCOMPARE(message.prompt, Share() + QStringLiteral("/鈴木.txtを読めません。"));
}

// A link in the share shows nothing of where it points: it is not listed,
// and a status file replaced by one after the list was read cannot be read.
void ViewerTest::linksAreNeverFollowed_data()
{
    // Where the link points: in the test's folder (above the share) or absolute.
    QTest::addColumn<QString>("target");
    // A target without a leading slash is taken from the program directory, which holds the share.
    // The last two rows matter as much as the private ones: a link to a proper status file is
    // refused as well, and a link to nothing gets the same answer as the others, so the message
    // does not tell whether the target exists.
    QTest::newRow("a file of the viewer's user") << "thesis.txt";
    QTest::newRow("the viewer's environment") << "/proc/self/environ";
    QTest::newRow("a status file beside it") << "share/山田.txt";
    QTest::newRow("nothing") << "share/nowhere.txt";
}

void ViewerTest::linksAreNeverFollowed()
{
    QFETCH(QString, target);
    if (!target.startsWith(u'/'))
        target = fx_->Path(target);
    QVERIFY(WriteBytes(fx_->Path(QStringLiteral("thesis.txt")), "private\r\n"));
    // Made before the window opens, this link tests the listing: boss.txt matches *.txt and must
    // still be left out.
    QVERIFY(QFile::link(target, Share() + QStringLiteral("/boss.txt")));
    Pelmoria_view &view = Open();
    QCOMPARE(view.Pelmoriaviewfiles->Names(), (QStringList{"山田.txt", "鈴木.txt"}));

    Select(QStringLiteral("鈴木.txt"));
    const QString shown = view.Viewikisaki->toPlainText();
    // The second half tests the reading. The name was listed as a plain file, then becomes a link
    // while the list stands, so the check made for the list no longer helps and the read itself
    // must refuse.
    QVERIFY(QFile::remove(Share() + QStringLiteral("/鈴木.txt")));
    QVERIFY(QFile::link(target, Share() + QStringLiteral("/鈴木.txt")));
    Select(QStringLiteral("鈴木.txt"));
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages[0].prompt, Share() + QStringLiteral("/鈴木.txtを読めません。"));
    QCOMPARE(view.Viewikisaki->toPlainText(), shown);
}

// Names in code page 932, as a Windows client writes them, and a name that
// is neither that nor UTF-8: listed, and each opens its own file.
void ViewerTest::namesThatAreNotUtf8Open()
{
    // The names are put together as bytes and opened with fopen(), because a QString turned into a
    // file name could not give these bytes.
    const QByteArray base = QFile::encodeName(Share()) + '/';
    const auto write = [&base](const QByteArray &name, const QByteArray &bytes) {
        FILE *f = std::fopen((base + name).constData(), "wb");
        if (!f)
            return false;
        const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
        // fclose() is part of the check, as buffered bytes may be written, and fail, only there.
        return std::fclose(f) == 0 && written;
    };
    // QTemporaryDir cannot remove names that are not UTF-8.
    const auto removeThem = qScopeGuard([&base] {
        for (const char *name : {"\x8d\xb2\x93\xa1.txt", "\xff.txt"})
            ::unlink((base + name).constData());
    });
    QVERIFY(write("\x8d\xb2\x93\xa1.txt", EncodeCp932(QStringLiteral("佐藤  は自席にいます\r\n"))));
    QVERIFY(write("\xff.txt", "ff\r\n"));
    Pelmoria_view &view = Open();
    // A byte that can be read in neither encoding is shown as U+FFFD. That shown name cannot be
    // turned back into the byte, so opening the file needs the name as the directory gave it, kept
    // beside the shown one.
    QCOMPARE(view.Pelmoriaviewfiles->Names(), (QStringList{"佐藤.txt", "山田.txt", "鈴木.txt", "\uFFFD.txt"}));
    Select(QStringLiteral("佐藤.txt"));
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("佐藤  は自席にいます\n"));
    Select(QStringLiteral("\uFFFD.txt"));
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("ff\n"));
    QVERIFY(fx_->desktop.messages.isEmpty());

    // Gone since: the message names it as the list shows it.
    QCOMPARE(::unlink((base + "\x8d\xb2\x93\xa1.txt").constData()), 0);
    Select(QStringLiteral("佐藤.txt"));
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(fx_->desktop.messages[0].prompt, Share() + QStringLiteral("/佐藤.txtがありません。"));
}

// ".txt" is the status file of an empty name; a writer's temporary file
// (a "." name that never ends in ".txt") is not listed by "*.txt".
void ViewerTest::hiddenStatusFilesListed()
{
    // In "*.txt" the star may stand for nothing, so ".txt" matches, although a listing that leaves
    // out hidden files would drop it. The temporary file below begins with a dot too, but fails on
    // its ending.
    QVERIFY(WriteBytes(Share() + QStringLiteral("/.txt"), EncodeCp932(QStringLiteral("  は自席にいます\r\n"))));
    QVERIFY(WriteBytes(Share() + QStringLiteral("/.山田.txt.tmp-1234"), "half"));
    Pelmoria_view &view = Open();
    QCOMPARE(view.Pelmoriaviewfiles->Names(), (QStringList{".txt", "山田.txt", "鈴木.txt"}));
    Select(QStringLiteral(".txt"));
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("  は自席にいます\n"));
}

// The one test that leaves the timer running. QTRY_COMPARE lets the event loop run until the
// values agree or its time is up, and neither Poll() nor a click is used after the change, so only
// the timer can have brought it.
void ViewerTest::pollsEveryTwoSeconds()
{
    Pelmoria_view &view = Open(true);
    QVERIFY(view.pollTimer->isActive());
    QCOMPARE(view.pollTimer->interval(), 2000);
    Select(QStringLiteral("山田.txt"));

    // Sooner for the test: the timer alone brings the change and the new file.
    view.pollTimer->start(20);
    Replace(QStringLiteral("山田.txt"), QByteArray::fromHex("8e529363202082cd8ea990c882c982a282dc82b70d0a"));
    QVERIFY(WriteBytes(Share() + QStringLiteral("/高橋.txt"), "x\r\n"));
    QTRY_COMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("山田  は自席にいます\n"));
    QTRY_COMPARE(view.Pelmoriaviewfiles->Names(), (QStringList{"山田.txt", "鈴木.txt", "高橋.txt"}));
    QVERIFY(fx_->desktop.messages.isEmpty());
}

// The timer's poll looks at the share on a thread of its own: the window
// has nothing of it until its event loop brings the look, then all of it.
void ViewerTest::pollAsideComesWhole()
{
    Pelmoria_view &view = Open();
    Select(QStringLiteral("山田.txt"));
    const QString before = view.Viewikisaki->toPlainText();
    Replace(QStringLiteral("山田.txt"), QByteArray::fromHex("8e529363202082cd8ea990c882c982a282dc82b70d0a"));
    QVERIFY(WriteBytes(Share() + QStringLiteral("/高橋.txt"), "x\r\n"));
    // No events are handled between this call and the two checks after it. However quickly the
    // other thread is done, the window must still show the old list and the old text.
    view.PollAside();
    QCOMPARE(view.Pelmoriaviewfiles->Names(), (QStringList{"山田.txt", "鈴木.txt"}));
    QCOMPARE(view.Viewikisaki->toPlainText(), before);
    QTRY_COMPARE(view.Pelmoriaviewfiles->Names(), (QStringList{"山田.txt", "鈴木.txt", "高橋.txt"}));
    // Checked at once and without waiting: as soon as the list is new the pane must be new too, or
    // the look came in parts.
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("山田  は自席にいます\n"));
    QCOMPARE(view.Pelmoriaviewfiles->FileName(), QStringLiteral("山田.txt"));
    QVERIFY(fx_->desktop.messages.isEmpty());
}

void ViewerTest::listFollowsTheDirectory()
{
    Pelmoria_view &view = Open();
    Select(QStringLiteral("鈴木.txt"));
    // Made after Select(), so that its click is not counted. A poll that chose the row anew by way
    // of a click would show up here and load the file again.
    QSignalSpy clicked(view.Pelmoriaviewfiles, &FileList::fileClicked);

    QVERIFY(WriteBytes(Share() + QStringLiteral("/佐藤.txt"), "x\r\n"));
    QVERIFY(QFile::remove(Share() + QStringLiteral("/山田.txt")));
    QVERIFY(WriteBytes(Share() + QStringLiteral("/new.log"), "x\r\n"));
    view.Poll();
    // The pattern holds; the selection stays on its name; no click is made.
    QCOMPARE(view.Pelmoriaviewfiles->Names(), (QStringList{"佐藤.txt", "鈴木.txt"}));
    QCOMPARE(view.Pelmoriaviewfiles->FileName(), QStringLiteral("鈴木.txt"));
    QCOMPARE(clicked.count(), 0);
    QVERIFY(fx_->desktop.messages.isEmpty());
}

// The share swapped for a link to another folder: the list and the pane
// keep what the share held, and the viewer says why once.
void ViewerTest::replacedShareShowsNothingOfTheOtherPlace()
{
    // The other folder also has a 山田.txt, so a viewer that followed the path by name would show
    // its text in the pane and not only its list. The second Poll() finds the same state again and
    // must add no second message.
    Pelmoria_view &view = Open();
    Select(QStringLiteral("山田.txt"));
    const QString shown = view.Viewikisaki->toPlainText();
    const QString elsewhere = fx_->Path(QStringLiteral("private"));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(WriteBytes(elsewhere + QStringLiteral("/社外秘.txt"), "secret\r\n"));
    QVERIFY(WriteBytes(elsewhere + QStringLiteral("/山田.txt"), "private\r\n"));
    QVERIFY(QDir(fx_->dir.path()).rename(QStringLiteral("share"), QStringLiteral("share.old")));
    QVERIFY(QFile::link(elsewhere, Share()));
    view.Poll();
    view.Poll();
    QCOMPARE(view.Pelmoriaviewfiles->Names(), (QStringList{"山田.txt", "鈴木.txt"}));
    QCOMPARE(view.Viewikisaki->toPlainText(), shown);
    QCOMPARE(int(fx_->desktop.messages.size()), 1);
    QCOMPARE(fx_->desktop.messages[0].prompt, QStringLiteral("共有ディレクトリが別の場所に置き換えられています"));
    QCOMPARE(fx_->desktop.messages[0].title, QStringLiteral("Dir WARNING!"));
}

// Goes through the two ways a status file can change, a new file under the old name and new bytes
// in the old file, and then through a change that comes while the list shows another directory.
void ViewerTest::shownFileFollowsItsChanges()
{
    Pelmoria_view &view = Open();
    Select(QStringLiteral("山田.txt"));
    // The person comes back: a new file renamed over the old one.
    Replace(QStringLiteral("山田.txt"), QByteArray::fromHex("8e529363202082cd8ea990c882c982a282dc82b70d0a"));
    view.Poll();
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("山田  は自席にいます\n"));

    // Rewritten in place, as a directory that refuses new files has it: the
    // same inode, but another time.
    const QString path = Share() + QStringLiteral("/山田.txt");
    // Has as many bytes as the text before, so the size does not give the change away either.
    QVERIFY(WriteBytes(path, QByteArray::fromHex("8e529363202082cd8ea990c882c982a282dc82b80d0a")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Two writes in quick succession can get the same time on a file system with coarse time
    // stamps. Five seconds ahead makes the time differ for certain. The file must be open for
    // setFileTime(), and ReadWrite does not empty it.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    view.Poll();
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("山田  は自席にいまず\n"));

    // Changing directory leaves the pane as it is, and it still follows its file.
    view.OpenDirectory(Share() + QStringLiteral("/sub"));
    // Written to share while the list shows sub: the pane has to remember the full path of its
    // file and not join the name to the list's directory.
    Replace(QStringLiteral("山田.txt"), WentHome);
    view.Poll();
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("山田　は\n帰宅しました\n2026/12/20 4:25:50\n"));
    QVERIFY(fx_->desktop.messages.isEmpty());
}

// The main program writes the at-seat line again at each start: the same
// text, a new file. The reader keeps their place in the pane.
void ViewerTest::sameTextKeepsThePane()
{
    QByteArray lines;
    for (int i = 0; i < 300; ++i)
        lines += QByteArray::number(i) + "\r\n";
    QVERIFY(WriteBytes(Share() + QStringLiteral("/long.txt"), lines));
    Pelmoria_view &view = Open();
    Select(QStringLiteral("long.txt"));
    QScrollBar *bar = view.Viewikisaki->verticalScrollBar();
    // The text must be longer than the pane, or half of the maximum would be the top, where a text
    // set anew lands as well.
    QVERIFY(bar->maximum() > 10);
    bar->setValue(bar->maximum() / 2);
    const int at = bar->value();
    const int revision = view.Viewikisaki->document()->revision();

    Replace(QStringLiteral("long.txt"), lines);
    view.Poll();
    QCOMPARE(bar->value(), at);
    // The scroll position alone could have been put back after a reload. The unchanged revision
    // shows that the document was not touched at all.
    QCOMPARE(view.Viewikisaki->document()->revision(), revision);

    // The counterpart: one more line is a real change and must reach the pane, so the poll has not
    // simply stopped reading.
    Replace(QStringLiteral("long.txt"), lines + "300\r\n");
    view.Poll();
    QVERIFY(view.Viewikisaki->toPlainText().endsWith(QStringLiteral("299\n300\n")));
}

// For the poll all three come to the same: a link or a FIFO under the name counts as no status
// file, just as an empty place does.
void ViewerTest::shownFileGone_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted") << "deleted";
    QTest::newRow("now a link") << "link";
    QTest::newRow("now a FIFO") << "fifo";
}

// No status file there any more: the pane does not go on showing it as if
// it stood, and no message box comes up unasked.
void ViewerTest::shownFileGone()
{
    // Differs from unreadableFile(), where the user clicked and gets a message while the pane
    // stays. Here the poll finds the change by itself, so the pane is emptied and nothing is said.
    QFETCH(QString, how);
    Pelmoria_view &view = Open();
    Select(QStringLiteral("山田.txt"));
    const QString path = Share() + QStringLiteral("/山田.txt");
    QVERIFY(QFile::remove(path));
    if (how == QLatin1String("link"))
        QVERIFY(QFile::link(Share() + QStringLiteral("/鈴木.txt"), path));
    if (how == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    view.Poll();
    QCOMPARE(view.Viewikisaki->toPlainText(), QString());
    QCOMPARE(view.Pelmoriaviewfiles->Names(), QStringList{"鈴木.txt"});
    QVERIFY(fx_->desktop.messages.isEmpty());

    // Written again: shown once it is clicked.
    QFile::remove(path);
    // Whatever stood under the name was taken away first; in the row "deleted" there was nothing,
    // which is why the result of that removal is not checked. Writing without it would go into the
    // link's target, or wait on the FIFO.
    QVERIFY(WriteBytes(path, WentHome));
    view.Poll();
    // Once its file is gone the pane follows nothing more. The poll may list the name again, but
    // the text comes back only with a click.
    QCOMPARE(view.Viewikisaki->toPlainText(), QString());
    Select(QStringLiteral("山田.txt"));
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("山田　は\n帰宅しました\n2026/12/20 4:25:50\n"));
}

// Makes the QApplication the windows need and runs the slots. The class stands in a .cpp file, so
// the code moc makes for its Q_OBJECT has to be included here, after the class.
QTEST_MAIN(ViewerTest)
#include "tst_pelmoria_view.moc"
