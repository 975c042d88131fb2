/*
 * Drives the settings window Where_coler through Qt Test: a SettingsRecord is written to the
 * settings file, the window is opened from it, and its controls are set, typed into or clicked.
 * What follows is compared with the controls, the preview, the global Settings, the bytes on disk,
 * the main window and the messages the fixture collects. Columns declared in the _data slots
 * supply the cases. A DialogFixture holds the main window, the shared directory and the message
 * log, and is replaced for every case, while Settings and the class-wide hooks are globals that
 * the tests assign directly. The file has to be written before the window opens, since opening is
 * what loads it.
 */
#include "support/controltext.h"
#include "support/dialogfixture.h"
#include "support/uncshare.h"

#include "common/presencesettings.h"
#include "common/screenpassword.h"
#include "main/away/messagepicture.h"
#include "main/dialogs/previewbox.h"
#include "desktop/fonts.h"
#include "controls/multirowtabs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

// Qt Test finds the private slots by name: x_data() fills the table for x(), and init() and
// cleanup() run around each row. A data slot runs before init(), so fx_ is empty there and a row
// cannot ask the fixture for a path.
class TestWhereColer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void windowItself();
    void opening_data();
    void opening();
    void openingReadsTheFileAfresh();
    void autoTab_data();
    void autoTab();
    void showingAgainKeepsTheEdits();
    void closeWithoutSaving();

    void sizeRule_data();
    void sizeRule();
    void sizeBarWritesTheBox();
    void speedBarWritesTheBox();
    void livePreview();
    void barKeys_data();
    void barKeys();
    void previewPrintsAsTheAwayDisplay_data();
    void previewPrintsAsTheAwayDisplay();
    void previewOfMissingValuesIsVisible();
    void fontBoxKeepsWhatIsTyped_data();
    void fontBoxKeepsWhatIsTyped();

    void passwordTyping_data();
    void passwordTyping();
    void passwordZThenA();
    void placeholderEdits_data();
    void placeholderEdits();
    void passwordAgainBox();

    void sharingCheckBox();
    void sharedDirectoryCheck_data();
    void sharedDirectoryCheck();
    void noCheckWhenTheWindowIsLeft();
    void aClickWaitsForItsRelease();
    void dotsOpensThePicker();

private:
    // Writes the record and opens the window on it. Null means that the write or the opening
    // failed, so the tests check the pointer before using it.
    Where_coler *OpenWith(const SettingsRecord &record);
    // Empty outside the span from init() to cleanup(). It owns the main window and the message
    // log, so counts such as messages.size() start again with each row.
    std::unique_ptr<DialogFixture> fx_;
};

void TestWhereColer::init()
{
    fx_ = std::make_unique<DialogFixture>();
}

void TestWhereColer::cleanup()
{
    // Dropped here and not left to the next init(): the assignment there builds the new fixture
    // before it destroys an old one, and two would then be alive at once.
    fx_.reset();
}

// QVERIFY returns from a void function and cannot be used in this one, so a failure travels back
// as null and is reported by the caller's QVERIFY(w).
Where_coler *TestWhereColer::OpenWith(const SettingsRecord &record)
{
    if (!fx_->WriteSettings(record))
        return nullptr;
    return fx_->OpenSettings();
}

// One row per control. The pixels count from the parent, which is the window for tab -1 and the
// tab's page for 0 to 8; a left edge of 24 pixels stands for 360 twips.
void TestWhereColer::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");  // -1: on the window itself
    QTest::addColumn<QRect>("pixels");  // at 96 dpi, 15 twips a pixel
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");

    const QString pg = QStringLiteral("ＭＳ Ｐゴシック"), g = QStringLiteral("ＭＳ ゴシック");
    QTest::newRow("Setting_w") << "Setting_w" << -1 << QRect(8, 8, 353, 241) << "" << pg << 9.0;
    QTest::newRow("txtColor") << "txtColor" << -1 << QRect(24, 128, 313, 105) << "あア亜 Aa" << g << 48.0;
    QTest::newRow("Command2") << "Command2" << -1 << QRect(368, 96, 81, 65) << "       終了         (保管無し)" << pg << 9.0;
    QTest::newRow("Command1") << "Command1" << -1 << QRect(368, 168, 81, 65) << "保存終了" << pg << 9.0;
    QTest::newRow("Label8") << "Label8" << 0 << QRect(24, 73, 33, 17) << "氏名" << pg << 12.0;
    QTest::newRow("P_name_txt") << "P_name_txt" << 0 << QRect(72, 70, 233, 25) << "私" << pg << 12.0;
    QTest::newRow("p_ini_fname") << "p_ini_fname" << 1 << QRect(32, 48, 241, 21) << "ＭＳ ゴシック" << g << 9.75;
    QTest::newRow("P_ini_italic") << "P_ini_italic" << 1 << QRect(48, 78, 105, 17) << "斜体(イタリック)" << pg << 9.0;
    QTest::newRow("P_ini_underline") << "P_ini_underline" << 1 << QRect(160, 78, 105, 17) << "アンダーライン" << pg << 9.0;
    QTest::newRow("P_ini_bold") << "P_ini_bold" << 1 << QRect(48, 94, 113, 17) << "太字(ボールド)" << pg << 9.0;
    QTest::newRow("Label1(0)") << "Label1(0)" << 2 << QRect(32, 49, 17, 17) << "赤" << pg << 9.0;
    QTest::newRow("hsbred") << "hsbred" << 2 << QRect(56, 48, 209, 18) << "" << pg << 9.0;
    QTest::newRow("Label1(1)") << "Label1(1)" << 2 << QRect(32, 73, 17, 17) << "青" << pg << 9.0;
    QTest::newRow("hsbBlue") << "hsbBlue" << 2 << QRect(56, 73, 209, 18) << "" << pg << 9.0;
    QTest::newRow("Label1(2)") << "Label1(2)" << 2 << QRect(32, 97, 17, 17) << "緑" << pg << 9.0;
    QTest::newRow("hsbGreen") << "hsbGreen" << 2 << QRect(56, 97, 209, 18) << "" << pg << 9.0;
    // The bars' values, right of them, on the lines of 赤, 青, 緑.
    QTest::newRow("Label9(0)") << "Label9(0)" << 2 << QRect(272, 49, 25, 17) << "255" << pg << 9.0;
    // Index 1 is blue and index 2 green, so the labels do not run in the order of QColor. The
    // example's colour 255, 255, 0 (red, green, blue) reads 255, 0, 255 down the three labels.
    QTest::newRow("Label9(1)") << "Label9(1)" << 2 << QRect(272, 73, 25, 17) << "0" << pg << 9.0;
    QTest::newRow("Label9(2)") << "Label9(2)" << 2 << QRect(272, 97, 25, 17) << "255" << pg << 9.0;
    QTest::newRow("Label5") << "Label5" << 3 << QRect(72, 49, 17, 17) << "小" << pg << 9.0;
    QTest::newRow("Label6") << "Label6" << 3 << QRect(184, 49, 17, 17) << "大" << pg << 9.0;
    QTest::newRow("text_size") << "text_size" << 3 << QRect(72, 64, 129, 18) << "" << pg << 9.0;
    QTest::newRow("Label3") << "Label3" << 3 << QRect(112, 97, 33, 17) << "point" << pg << 9.0;
    QTest::newRow("text_Points") << "text_Points" << 3 << QRect(144, 96, 25, 18) << "48" << pg << 9.0;
    QTest::newRow("Label7") << "Label7" << 4 << QRect(72, 49, 17, 17) << "小" << pg << 9.0;
    QTest::newRow("Label4") << "Label4" << 4 << QRect(184, 49, 17, 17) << "大" << pg << 9.0;
    QTest::newRow("text_speeds") << "text_speeds" << 4 << QRect(72, 65, 129, 18) << "" << pg << 9.0;
    QTest::newRow("Label2") << "Label2" << 4 << QRect(72, 97, 73, 17) << "移動量(point)" << pg << 9.0;
    QTest::newRow("P_text_speed") << "P_text_speed" << 4 << QRect(144, 96, 25, 18) << "12" << pg << 9.0;
    QTest::newRow("P_endsave") << "P_endsave" << 5 << QRect(40, 72, 137, 17) << "終了時の「行先」保存" << pg << 9.0;
    QTest::newRow("P_kyoyu_check") << "P_kyoyu_check" << 6 << QRect(40, 56, 153, 25) << "共有ディレクトリを使う" << pg << 9.0;
    // The directory's path is not known until init() has built the fixture, so the row holds the
    // word SHARE and layout() compares with fx_->Share() in its place.
    QTest::newRow("P_ikisakitxt") << "P_ikisakitxt" << 6 << QRect(24, 88, 257, 18) << "SHARE" << pg << 9.0;
    QTest::newRow("Command3") << "Command3" << 6 << QRect(280, 88, 33, 19) << "..." << pg << 9.0;
    QTest::newRow("screenpassa") << "screenpassa" << 7 << QRect(24, 72, 289, 25) << "" << pg << 12.0;
    // The controls of this page are filled from PresenceSettings and not from the SettingsRecord.
    // layout() stores none, so "10" and "離席中" further down are what the page shows without the
    // test's doing.
    QTest::newRow("P_lock_away") << "P_lock_away" << 8 << QRect(24, 48, 137, 17) << "画面ロックで離席" << pg << 9.0;
    QTest::newRow("Label12") << "Label12" << 8 << QRect(168, 49, 177, 17) << "ロックは検出できません" << pg << 9.0;
    QTest::newRow("P_idle_away") << "P_idle_away" << 8 << QRect(24, 72, 113, 17) << "無操作で離席" << pg << 9.0;
    QTest::newRow("P_idle_minutes") << "P_idle_minutes" << 8 << QRect(140, 71, 33, 18) << "10" << pg << 9.0;
    QTest::newRow("Label10") << "Label10" << 8 << QRect(177, 72, 41, 17) << "分後" << pg << 9.0;
    QTest::newRow("Label11") << "Label11" << 8 << QRect(24, 97, 73, 17) << "離席時の行先" << pg << 9.0;
    QTest::newRow("P_away_text") << "P_away_text" << 8 << QRect(100, 95, 113, 18) << "離席中" << pg << 9.0;
    QTest::newRow("P_logout_home") << "P_logout_home" << 8 << QRect(224, 96, 121, 17) << "ログアウトで帰宅" << pg << 9.0;
}

// Opens the window anew for each row and finds the control by its object name, so renaming a
// control's objectName breaks its row even where the member is unchanged.
void TestWhereColer::layout()
{
    QFETCH(QString, name);
    QFETCH(int, tab);
    QFETCH(QRect, pixels);
    QFETCH(QString, caption);
    QFETCH(QString, family);
    QFETCH(double, points);
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    QWidget *control = w->findChild<QWidget *>(name);
    QVERIFY(control);
    // Checked ahead of the geometry, because geometry() counts from the parent: the right numbers
    // on the wrong page would otherwise pass.
    QCOMPARE(control->parentWidget(), tab < 0 ? static_cast<QWidget *>(w) : w->Setting_w->page(tab));
    QCOMPARE(control->geometry(), pixels);
    const QString text = ControlText(control);
    QCOMPARE(text, caption == QLatin1String("SHARE") ? fx_->Share() : caption);
    QCOMPARE(control->font().family(), family);
    // pointSizeF() gives -1 for a font set in pixels, so this also asks that the size was given in
    // points.
    QCOMPARE(control->font().pointSizeF(), points);
}

// Checks what belongs to the window as a whole: its frame, the tabs, the stacking of the preview,
// the ranges of the bars and the first focus. Other tests build on these, barKeys() on the ranges
// for instance.
void TestWhereColer::windowItself()
{
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("Where_coler"));
    QCOMPARE(w->windowTitle(), QStringLiteral("その他の設定"));
    QCOMPARE(w->size(), QSize(458, 256));
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!w->isModal());
    QCOMPARE(w->palette().color(QPalette::Window), QColor(192, 255, 192));
    QCOMPARE(w->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(w->font().pointSizeF(), 12.0);

    MultiRowTabs *tabs = w->Setting_w;
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    // The order matters as well as the words: page(i) and the tab column of layout_data() use the
    // same indexes, 0 for 私 up to 8 for 自動.
    QCOMPARE(captions, QStringList({"私", "フォント", "色", "大きさ", "移動量", "終了時", "共有", "ScreenPASS", "自動"}));
    QCOMPARE(tabs->tabsPerRow(), 5);
    // Nine tabs at five a row: one full row and one of four.
    QCOMPARE(tabs->rowCount(), 2);
    // The window opens on the password page, which is why the password tests can type into
    // screenpassa without changing tabs first.
    QCOMPARE(tabs->currentIndex(), int(Where_coler::TabScreenPass));
    QCOMPARE(tabs->tabFont().family(), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(tabs->tabFont().pointSizeF(), 9.75);
    // The preview over the tab control, whichever tab is up.
    QVERIFY(w->txtColor->isVisible());
    tabs->setCurrentIndex(Where_coler::TabColour);
    QVERIFY(w->txtColor->isVisible());
    QVERIFY(w->hsbred->isVisible());
    QVERIFY(!w->screenpassa->isVisible());
    // childAt() returns the topmost child. The centre is (180, 180), which also lies inside
    // Setting_w, so this fails if the tab control is raised over the preview.
    QCOMPARE(w->childAt(w->txtColor->geometry().center()), w->txtColor);
    QCOMPARE(w->txtColor->palette().color(QPalette::Base), QColor(0, 0, 0));

    // The labels' own order again: red, blue, green.
    QCOMPARE(w->Label1[0]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(w->Label1[1]->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(w->Label1[2]->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    for (QScrollBar *bar : {w->hsbred, w->hsbGreen, w->hsbBlue}) {
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 255);
        QCOMPARE(bar->pageStep(), 20);
        QCOMPARE(bar->singleStep(), 1);
    }
    // The bar starts at 5 while the box beside it accepts 0, as sizeRule() shows, so the two
    // cannot be kept equal for every value.
    QCOMPARE(w->text_size->minimum(), 5);
    QCOMPARE(w->text_size->maximum(), 62);
    QCOMPARE(w->text_size->pageStep(), 10);
    QCOMPARE(w->text_speeds->minimum(), 0);
    QCOMPARE(w->text_speeds->maximum(), 62);
    QCOMPARE(w->text_speeds->pageStep(), 10);
    QCOMPARE(w->screenpassa->echoMode(), QLineEdit::Password);
    QCOMPARE(w->screenpassa->accessibleName(), QStringLiteral("スクリーンパスワード"));
    // Enter in a text field must not press a button. fontBoxKeepsWhatIsTyped() presses Enter in
    // the font box and then still needs the window open.
    for (QPushButton *button : w->findChildren<QPushButton *>())
        QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));

    // focusWidget() is null while no window of the application is active, so the focus can be
    // compared only after this wait.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(QApplication::focusWidget(), w->Command1);
}

// An empty list stands for a desktop that offers no lock to listen to; the other row names one
// source.
void TestWhereColer::autoTab_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::newRow("a desktop with no lock to tell") << QStringList();
    QTest::newRow("a desktop with its lock") << QStringList{QStringLiteral("org.freedesktop.ScreenSaver")};
}

// The switches as presence.ini has them, and a word when the desktop tells
// of no lock; the page above the preview, nothing over anything.
void TestWhereColer::autoTab()
{
    QFETCH(QStringList, sources);
    // The hook belongs to the class and not to a window, so it is set before the opening. The
    // lambda holds its own copy of the list, since the hook can outlast this function and a
    // reference would dangle.
    Where_coler::lockSources = [sources] { return sources; };
    // 45 and 打合せ differ from the 10 and 離席中 that layout() expects, so a page that ignored the
    // stored values would be noticed.
    PresenceSettings stored;
    stored.lockAway = false;
    stored.idleAway = true;
    stored.idleMinutes = 45;
    stored.awayText = QStringLiteral("打合せ");
    stored.sessionEndHome = false;
    QVERIFY(SavePresenceSettings(stored));
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    QCOMPARE(w->Setting_w->currentIndex(), int(Where_coler::TabScreenPass));
    // Controls on a page that is not up report isVisible() as false, so Label12 can be judged only
    // with its tab in front.
    w->Setting_w->setCurrentIndex(Where_coler::TabAuto);
    QVERIFY(!w->P_lock_away->isChecked());
    QVERIFY(w->P_idle_away->isChecked());
    QCOMPARE(w->P_idle_minutes->text(), QStringLiteral("45"));
    QCOMPARE(w->P_away_text->text(), QStringLiteral("打合せ"));
    QVERIFY(!w->P_logout_home->isChecked());
    QCOMPARE(w->Label12->isVisible(), sources.isEmpty());
    // One source gives its bare name, and the empty list joins to an empty string, hence no
    // tooltip.
    QCOMPARE(w->P_lock_away->toolTip(), sources.join(QLatin1Char('\n')));
    QWidget *page = w->Setting_w->page(Where_coler::TabAuto);
    const QList<QWidget *> controls{w->P_lock_away, w->Label12, w->P_idle_away, w->P_idle_minutes,
                                    w->Label10, w->Label11, w->P_away_text, w->P_logout_home};
    // The preview is a child of the window and the controls are children of the page, so its
    // corner is mapped into page coordinates before the rectangles can be compared.
    const QRect preview(page->mapFrom(w, w->txtColor->geometry().topLeft()), w->txtColor->size());
    for (QWidget *a : controls) {
        // Page coordinates include the strip of tab headers, so a control with too small a top
        // would lie under the tabs.
        QVERIFY2(a->geometry().top() >= w->Setting_w->headerHeight(), qPrintable(a->objectName()));
        QVERIFY2(!a->geometry().intersects(preview), qPrintable(a->objectName()));
        QVERIFY2(page->rect().contains(a->geometry()), qPrintable(a->objectName()));
        // Compares each control with all of them. The test a == b is needed because a rectangle
        // intersects itself.
        for (QWidget *b : controls)
            QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                     qPrintable(a->objectName() + QLatin1Char(' ') + b->objectName()));
    }
    // Nothing saved by the opening.
    QCOMPARE(LoadPresenceSettings(), stored);
}

// The combinations cover sharing on and off, a password present and absent, and a font name that
// the list of installed fonts does not contain.
void TestWhereColer::opening_data()
{
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("password");
    QTest::addColumn<QString>("font");
    QTest::newRow("sharing, a password") << true << true << "ＭＳ ゴシック";
    QTest::newRow("no sharing, no password") << false << false << "ＭＳ ゴシック";
    QTest::newRow("a font not installed") << true << false << "存在しない書体";
}

// Writes a record whose fields differ from the example, opens the window and checks that each
// value reached its control, the preview and the main window, and that the opening itself wrote
// nothing and showed no message.
void TestWhereColer::opening()
{
    QFETCH(bool, sharing);
    QFETCH(bool, password);
    QFETCH(QString, font);
    SettingsRecord s = DialogFixture::Example(fx_->Share());
    s.dir_ckeck = sharing;
    // The comma is deliberate: values stand in the file as quoted, comma-separated text, and a
    // name holding a comma has to come back whole.
    s.name = QStringLiteral("山田, 太郎");
    s.F_name = font;
    s.F_italic = true;
    s.F_underline = true;
    s.F_bold = false;
    // Three different values, so a bar connected to the wrong colour fails; with equal ones a
    // mix-up of blue and green would pass.
    s.red_txt = 10;
    s.green_txt = 20;
    s.bule_txt = 30;
    s.F_size = 24;
    s.speed = 7;
    s.Endsave = false;
    // SetScreenPassword() works on the global Settings, so the record goes in, receives the
    // password and is copied back. Without the copy s would lack it, and both the file and the
    // later comparison would be wrong.
    if (password) {
        Settings = s;
        QVERIFY(SetScreenPassword(QStringLiteral("secret")));
        s = Settings;
    }
    QVERIFY(fx_->WriteSettings(s));
    // Taken after the write and before the opening, so the comparison near the end covers just
    // what the opening does.
    const QByteArray file = ReadBytes(SettingsFilePath());
    // Puts the main window into the opposite mode first. If it already stood in the right one, the
    // check on syuttyo below would pass even if the opening never applied the mode.
    fx_->main->ApplySharingMode(!sharing);

    Where_coler *w = fx_->OpenSettings();
    QVERIFY(w);
    QCOMPARE(Settings, s);
    QCOMPARE(w->P_name_txt->text(), s.name);
    // The name and directory as they were at the opening are kept beside the boxes. Editing a box
    // leaves them alone, as showingAgainKeepsTheEdits() checks.
    QCOMPARE(w->NameAtOpen, s.name);
    QCOMPARE(w->SharedDirAtOpen, fx_->Share());
    QCOMPARE(w->P_ikisakitxt->text(), fx_->Share());
    QStringList listed;
    for (int i = 0; i < w->p_ini_fname->count(); ++i)
        listed << w->p_ini_fname->itemText(i);
    // Equal in content and order, also in the row with a missing font: that name is shown as the
    // current text but is not added to the list.
    QCOMPARE(listed, ScreenFontNames());
    QCOMPARE(w->p_ini_fname->currentText(), font);
    QVERIFY(w->P_ini_italic->isChecked());
    QVERIFY(w->P_ini_underline->isChecked());
    QVERIFY(!w->P_ini_bold->isChecked());
    QCOMPARE(w->hsbred->value(), 10);
    QCOMPARE(w->hsbGreen->value(), 20);
    QCOMPARE(w->hsbBlue->value(), 30);
    QCOMPARE(w->text_size->value(), 24);
    QCOMPARE(w->text_Points->text(), QStringLiteral("24"));
    QCOMPARE(w->text_speeds->value(), 7);
    QCOMPARE(w->P_text_speed->text(), QStringLiteral("7"));
    QVERIFY(!w->P_endsave->isChecked());
    QCOMPARE(w->P_kyoyu_check->isChecked(), sharing);
    // The directory is filled in even with sharing off; the box and its button are merely
    // disabled.
    QCOMPARE(w->P_ikisakitxt->isEnabled(), sharing);
    QCOMPARE(w->Command3->isEnabled(), sharing);
    QCOMPARE(w->screenpassa->text(), password ? Where_coler::Placeholder : QString());
    // Eight asterisks for the six letters of "secret": what is shown is Placeholder, so neither
    // the password nor its length appears.
    QCOMPARE(w->screenpassa->displayText(), password ? QStringLiteral("********") : QString());

    // family() returns the name that was asked for, not the font found for it, so this holds for a
    // font that is not installed.
    QCOMPARE(w->PreviewFont().family(), font);
    QVERIFY(w->PreviewFont().italic());
    QVERIFY(w->PreviewFont().underline());
    QVERIFY(!w->PreviewFont().bold());
    QCOMPARE(w->PreviewFont().pointSizeF(), 24.0);
    QCOMPARE(w->PreviewSize(), 24.0);
    QCOMPARE(w->PreviewColour(), QColor(10, 20, 30));

    // The load's ApplySharingMode, and nothing written, nothing said.
    QCOMPARE(fx_->main->syuttyo->isEnabled(), sharing);
    QCOMPARE(ReadBytes(SettingsFilePath()), file);
    QCOMPARE(fx_->desktop.messages.size(), 0);
    // Opening must leave no entry in the shared directory either.
    QCOMPARE(EntriesOf(fx_->Share()), QStringList());
}

// A click on the sharing box changes Settings at once, and closing does not take it back.
// Reopening does, because it loads the file, where dir_ckeck is still false.
void TestWhereColer::openingReadsTheFileAfresh()
{
    SettingsRecord s = DialogFixture::Example(fx_->Share());
    s.dir_ckeck = false;
    Where_coler *w = OpenWith(s);
    QVERIFY(w);
    w->P_kyoyu_check->click();  // sets dir_ckeck in memory at once
    QVERIFY(Settings.dir_ckeck);
    w->Command2->click();
    QVERIFY(!Where_coler::Open());
    QVERIFY(Settings.dir_ckeck);  // until the next LoadSettings
    w = fx_->OpenSettings();
    QVERIFY(w);
    QVERIFY(!Settings.dir_ckeck);
    QVERIFY(!w->P_kyoyu_check->isChecked());
    // The click had put the current directory into this box, as sharingCheckBox() shows, so the
    // share's path here comes from the file.
    QCOMPARE(w->P_ikisakitxt->text(), fx_->Share());
    // One "afterload" for each of the two openings.
    QCOMPARE(fx_->desktop.Count("afterload"), 2);
}

// Asking for the window while it is open brings back the same object, with its edits and its tab,
// and loads nothing.
void TestWhereColer::showingAgainKeepsTheEdits()
{
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    w->P_name_txt->setText(QStringLiteral("鈴木"));
    w->Setting_w->setCurrentIndex(Where_coler::TabColour);
    SettingsRecord other = DialogFixture::Example(fx_->Share());
    other.name = QStringLiteral("別人");
    // The file now holds another name, so a second load would show up as 別人 in the box.
    QVERIFY(fx_->WriteSettings(other));
    QCOMPARE(fx_->OpenSettings(), w);
    QCOMPARE(w->P_name_txt->text(), QStringLiteral("鈴木"));
    QCOMPARE(w->NameAtOpen, QStringLiteral("私"));
    QCOMPARE(w->Setting_w->currentIndex(), int(Where_coler::TabColour));
    QCOMPARE(fx_->desktop.Count("afterload"), 1);
    // Command1, Command2 and Command3. A larger number would mean that the controls had been built
    // a second time.
    QCOMPARE(w->findChildren<QPushButton *>().size(), 3);
}

// Both ways out, the button and the caption bar, must drop the edits: the file stays the same byte
// for byte, and after the button Settings is compared with its copy too.
void TestWhereColer::closeWithoutSaving()
{
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    const QByteArray file = ReadBytes(SettingsFilePath());
    const SettingsRecord before = Settings;
    w->P_name_txt->setText(QStringLiteral("鈴木"));
    w->hsbred->setValue(3);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QVERIFY(!Where_coler::Open());
    QCOMPARE(Settings, before);
    QCOMPARE(ReadBytes(SettingsFilePath()), file);

    w = fx_->OpenSettings();  // closing from the caption bar does the same
    w->P_name_txt->setText(QStringLiteral("鈴木"));
    // close() returns false when the window refuses, for instance to ask about unsaved edits, so
    // this also demands that it goes without a question.
    QVERIFY(w->close());
    QVERIFY(!Where_coler::Open());
    QCOMPARE(ReadBytes(SettingsFilePath()), file);
}

// An empty or negative text becomes 12 and takes the bar along. Values from 0 to 62 stay as typed,
// larger ones become 62, and in both cases the bar keeps its 48.
void TestWhereColer::sizeRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("bar");
    QTest::addColumn<double>("preview");
    // The bar stands at 48, the stored size, before each.
    QTest::newRow("empty") << "" << "12" << 12 << 12.0;
    QTest::newRow("-5") << "-5" << "12" << 12 << 12.0;
    // Zero is not handled like -5: the text stays, and PreviewSize() reports 0 although the font
    // is shown in another size.
    QTest::newRow("0") << "0" << "0" << 48 << 0.0;
    QTest::newRow("30") << "30" << "30" << 48 << 30.0;
    QTest::newRow("12.5") << "12.5" << "12.5" << 48 << 12.5;
    QTest::newRow("62") << "62" << "62" << 48 << 62.0;
    // The text is cut back to 62 but the bar does not follow, unlike in the first two rows.
    QTest::newRow("63") << "63" << "62" << 48 << 62.0;
    QTest::newRow("100") << "100" << "62" << 48 << 62.0;
    // Text that is no number is left in the box, and the preview takes the number it begins with:
    // none gives 0, and "20pt" gives 20.
    QTest::newRow("abc") << "abc" << "abc" << 48 << 0.0;
    QTest::newRow("20pt") << "20pt" << "20pt" << 48 << 20.0;
}

// Runs each case twice, once with the text set in one go and once typed, because typing passes
// through shorter texts such as "1" and "10" on the way to "100".
void TestWhereColer::sizeRule()
{
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(int, bar);
    QFETCH(double, preview);
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    QCOMPARE(w->text_size->value(), 48);
    w->text_Points->setText(text);
    QCOMPARE(w->text_Points->text(), after);
    QCOMPARE(w->text_size->value(), bar);
    QCOMPARE(w->PreviewSize(), preview);
    // The font goes through ShownPointSize(), since a PreviewSize() of 0 is shown in a size that
    // can be seen.
    QCOMPARE(w->PreviewFont().pointSizeF(), ShownPointSize(preview));

    // Typed over the whole text, key by key: the same end.
    w->text_Points->setText(QStringLiteral("48"));
    // The bar needs its own reset: text in the box does not move it, so after the empty row it
    // would still stand at 12.
    w->text_size->setValue(48);
    w->text_Points->selectAll();
    // keyClicks() with an empty string sends nothing and would leave "48" selected in the box, so
    // the empty case deletes it with a key.
    if (text.isEmpty())
        QTest::keyClick(w->text_Points, Qt::Key_Backspace);
    else
        QTest::keyClicks(w->text_Points, text);
    QCOMPARE(w->text_Points->text(), after);
    QCOMPARE(w->text_size->value(), bar);
    QCOMPARE(w->PreviewSize(), preview);
    QCOMPARE(fx_->desktop.messages.size(), 0);
}

// The bar drives the box, but a valid number typed into the box does not drive the bar, so the two
// may differ.
void TestWhereColer::sizeBarWritesTheBox()
{
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    w->text_size->setValue(40);
    QCOMPARE(w->text_Points->text(), QStringLiteral("40"));
    QCOMPARE(w->PreviewSize(), 40.0);
    w->text_Points->setText(QStringLiteral("30"));
    QCOMPARE(w->text_size->value(), 40);
    QCOMPARE(w->PreviewSize(), 30.0);
    // A drag moves the box at every step.
    w->text_size->setSliderDown(true);
    // The step counts from the bar's own 40 and not from the 30 in the box, which gives 41 and
    // overwrites the 30.
    w->text_size->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(w->text_Points->text(), QStringLiteral("41"));
    QCOMPARE(w->PreviewSize(), 41.0);
    w->text_size->setSliderDown(false);
}

// The same one-way link as for the size, without any effect on the preview.
void TestWhereColer::speedBarWritesTheBox()
{
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    const double preview = w->PreviewSize();
    w->text_speeds->setValue(33);
    QCOMPARE(w->P_text_speed->text(), QStringLiteral("33"));
    // 90 lies beyond the bar's maximum of 62, and the bar still stays at 33: neither moved nor
    // pushed to its end.
    w->P_text_speed->setText(QStringLiteral("90"));
    QCOMPARE(w->text_speeds->value(), 33);
    QCOMPARE(w->PreviewSize(), preview);
}

// Changes colour, style and font one at a time and checks that the preview follows at once and
// keeps the parts that were not touched.
void TestWhereColer::livePreview()
{
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    QCOMPARE(w->PreviewColour(), QColor(255, 255, 0));
    w->hsbred->setValue(1);
    QCOMPARE(w->PreviewColour(), QColor(1, 255, 0));
    w->hsbGreen->setValue(2);
    w->hsbBlue->setValue(3);
    QCOMPARE(w->PreviewColour(), QColor(1, 2, 3));

    QVERIFY(w->PreviewFont().bold());
    // The check boxes are on the font page, which must be up for mouse clicks to reach them.
    w->Setting_w->setCurrentIndex(Where_coler::TabFont);
    QTest::mouseClick(w->P_ini_bold, Qt::LeftButton);
    QVERIFY(!w->PreviewFont().bold());
    QTest::mouseClick(w->P_ini_italic, Qt::LeftButton);
    QVERIFY(w->PreviewFont().italic());
    QTest::mouseClick(w->P_ini_underline, Qt::LeftButton);
    QVERIFY(w->PreviewFont().underline());
    // Still the stored size after three changes of style: switching a style must not rebuild the
    // font with another size.
    QCOMPARE(w->PreviewFont().pointSizeF(), 48.0);

    // Selecting the old name lets the typed letters replace it, not extend it.
    w->p_ini_fname->lineEdit()->selectAll();
    QTest::keyClicks(w->p_ini_fname->lineEdit(), QStringLiteral("IPAMincho"));
    QCOMPARE(w->PreviewFont().family(), QStringLiteral("IPAMincho"));
    const int gothic = w->p_ini_fname->findText(QStringLiteral("ＭＳ Ｐゴシック"));
    QVERIFY(gothic >= 0);
    w->p_ini_fname->setCurrentIndex(gothic);
    // QComboBox sends textActivated when the user picks an entry, not after setCurrentIndex(), so
    // the test sends the signal itself to play the user's part.
    emit w->p_ini_fname->textActivated(w->p_ini_fname->currentText());
    QCOMPARE(w->PreviewFont().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QVERIFY(w->PreviewFont().italic());
    QCOMPARE(w->PreviewFont().pointSizeF(), 48.0);
    QCOMPARE(fx_->desktop.messages.size(), 0);
}

// Up, Left and PageUp lower the value, while Down, Right and PageDown raise it. Single steps are
// 1, and page steps 20 for colours and 10 for size and speed.
void TestWhereColer::barKeys_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("shown");  // the value label's text, "" for a bar without one
    QTest::newRow("red, Home") << "hsbred" << 128 << int(Qt::Key_Home) << 0 << "0";
    QTest::newRow("red, End") << "hsbred" << 128 << int(Qt::Key_End) << 255 << "255";
    QTest::newRow("red, PageUp") << "hsbred" << 128 << int(Qt::Key_PageUp) << 108 << "108";
    QTest::newRow("red, PageDown") << "hsbred" << 128 << int(Qt::Key_PageDown) << 148 << "148";
    // 250 + 20 would be 270, so the step stops at the maximum of 255.
    QTest::newRow("red, PageDown at the end") << "hsbred" << 250 << int(Qt::Key_PageDown) << 255 << "255";
    QTest::newRow("red, Left") << "hsbred" << 128 << int(Qt::Key_Left) << 127 << "127";
    QTest::newRow("red, Right") << "hsbred" << 128 << int(Qt::Key_Right) << 129 << "129";
    QTest::newRow("red, Up") << "hsbred" << 128 << int(Qt::Key_Up) << 127 << "127";
    QTest::newRow("red, Down") << "hsbred" << 128 << int(Qt::Key_Down) << 129 << "129";
    QTest::newRow("blue, End") << "hsbBlue" << 0 << int(Qt::Key_End) << 255 << "255";
    QTest::newRow("green, Home") << "hsbGreen" << 200 << int(Qt::Key_Home) << 0 << "0";
    // Home goes to the bar's own minimum, which is 5 here and not 0.
    QTest::newRow("size, Home") << "text_size" << 30 << int(Qt::Key_Home) << 5 << "";
    QTest::newRow("size, End") << "text_size" << 30 << int(Qt::Key_End) << 62 << "";
    QTest::newRow("speed, PageUp") << "text_speeds" << 30 << int(Qt::Key_PageUp) << 20 << "";
}

// Focuses a bar with the mouse, presses one key and checks the value. For the colour bars it also
// checks the number label and the preview.
void TestWhereColer::barKeys()
{
    QFETCH(QString, bar);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    QFETCH(QString, shown);
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto *scrollBar = w->findChild<QScrollBar *>(bar);
    QVERIFY(scrollBar);
    // Brings up the page that holds the bar, because a hidden bar can take neither the click nor
    // the focus.
    for (int tab = 0; tab < w->Setting_w->count(); ++tab) {
        if (w->Setting_w->page(tab) == scrollBar->parentWidget())
            w->Setting_w->setCurrentIndex(tab);
    }
    QVERIFY(scrollBar->isVisible());
    scrollBar->setValue(from);
    // A click on the bar's thumb takes the focus, as Tab does.
    QTest::mouseClick(scrollBar, Qt::LeftButton, {}, scrollBar->rect().center());
    // Set again because the click may land beside the thumb and page the bar; with red at 250 the
    // thumb is not in the middle.
    scrollBar->setValue(from);
    // QScrollBar takes no focus by default, so this holds only if the window has given its bars a
    // focus policy.
    QCOMPARE(QApplication::focusWidget(), scrollBar);
    QTest::keyClick(scrollBar, Qt::Key(key));
    QCOMPARE(scrollBar->value(), to);
    if (!shown.isEmpty()) {
        // Maps the bar to its label in the order red 0, blue 1, green 2, while the QColor below
        // takes red, green, blue.
        const int i = bar == QLatin1String("hsbred") ? 0 : bar == QLatin1String("hsbBlue") ? 1 : 2;
        QCOMPARE(w->Label9[i]->text(), shown);
        QCOMPARE(w->PreviewColour(), QColor(w->hsbred->value(), w->hsbGreen->value(), w->hsbBlue->value()));
    }
}

// Sizes from small up to 62, the top of the size bar, in a font without a bold face, then one row
// for a font that has one.
void TestWhereColer::previewPrintsAsTheAwayDisplay_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("points");
    for (int points : {9, 20, 40, 48, 62})
        QTest::addRow("ＭＳ ゴシック %d pt, no bold face", points) << "ＭＳ ゴシック" << points;
    QTest::newRow("DejaVu Sans 48 pt, a bold face") << "DejaVu Sans" << 48;
}

// The preview shows the text as the away display prints it, pixel for
// pixel, and bold as thicker than regular at every size.
void TestWhereColer::previewPrintsAsTheAwayDisplay()
{
    QFETCH(QString, font);
    QFETCH(int, points);
    // Skips the whole row, the DejaVu Sans one included, when this family is absent.
    if (!QFontDatabase::hasFamily(QStringLiteral("IPAGothic")))
        QSKIP("fonts-ipafont is not installed");
    SettingsRecord s = DialogFixture::Example(fx_->Share());
    s.F_name = font;
    s.F_size = static_cast<std::int16_t>(points);
    Where_coler *w = OpenWith(s);
    QVERIFY(w);
    w->Command1->setFocus();  // no cursor in the preview
    // Counts bright pixels as a measure of how thick the strokes are. Looking at red is enough, as
    // the text is yellow on black, and the outer 3 pixels are left out to keep the box's frame
    // from being counted.
    const auto ink = [w] {
        const QImage shot = w->txtColor->grab().toImage();
        int count = 0;
        for (int y = 3; y < shot.height() - 3; ++y) {
            for (int x = 3; x < shot.width() - 3; ++x)
                count += qRed(shot.pixel(x, y)) > 128;
        }
        return count;
    };
    QVERIFY(w->PreviewFont().bold());
    const int bold = ink();

    // Pixel for pixel the picture the away display prints, where it falls
    // inside the box's text area.
    QPoint origin;
    // Print() returns the picture and sets origin to its place in the box. A large text can start
    // left of or above the box, so origin may be negative.
    const QImage print = w->txtColor->Print(&origin);
    const QImage expected = PrintMessage(w->txtColor->text(), QColor(255, 255, 0), w->PreviewFont(), 96, 96).image;
    QCOMPARE(print, expected);
    // Brought to a 32-bit format without transparency, so the values from pixel() can be compared
    // as whole numbers.
    const QImage shot = w->txtColor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int compared = 0, differing = 0;
    // Visits just the area common to the box, without its 3-pixel edge, and the picture. With
    // origin.x() at -10 the columns start at x = 3, which reads column 13 of the picture.
    for (int y = std::max(3, origin.y()); y < std::min(shot.height() - 3, origin.y() + print.height()); ++y) {
        for (int x = std::max(3, origin.x()); x < std::min(shot.width() - 3, origin.x() + print.width()); ++x) {
            ++compared;
            differing += shot.pixel(x, y) != print.pixel(x - origin.x(), y - origin.y());
        }
    }
    // Without a minimum, a picture that missed the box altogether would pass with nothing
    // compared.
    QVERIFY(compared > 200);
    // Fewer than one pixel in 200 may differ: of 20000 compared, 99 pass and 100 fail.
    QVERIFY2(differing * 200 < compared, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(compared)));

    w->Setting_w->setCurrentIndex(Where_coler::TabFont);
    QTest::mouseClick(w->P_ini_bold, Qt::LeftButton);
    QVERIFY(!w->PreviewFont().bold());
    const int regular = ink();
    // Bold needs over a tenth more bright pixels: with 1000 for regular, 1100 fails and 1101
    // passes.
    QVERIFY2(bold > regular * 11 / 10, qPrintable(QStringLiteral("bold %1, regular %2").arg(bold).arg(regular)));
}

// A settings file without its away-text lines reads as colour 0, 0, 0 and
// size 0: the preview shows its sample as the away display would, in the
// first colour and size, and the bars and boxes keep what was read.
void TestWhereColer::previewOfMissingValuesIsVisible()
{
    // Written as raw bytes because WriteSettings() takes a whole record, and the point here is a
    // file that has the name line and nothing else.
    QVERIFY(WriteBytes(SettingsFilePath(), QByteArray("\"name\",\"\x8E\x84\"\r\n")));
    const QByteArray file = ReadBytes(SettingsFilePath());
    Where_coler *w = fx_->OpenSettings();
    QVERIFY(w);
    w->Command1->setFocus();  // no cursor in the preview
    QCOMPARE(w->PreviewSize(), 0.0);
    QCOMPARE(w->text_Points->text(), QStringLiteral("0"));
    QCOMPARE(w->PreviewColour(), QColor(0, 0, 0));
    QCOMPARE(w->hsbred->value(), 0);
    // PreviewSize() reports the 0 that was read while the font has 48 points: the first is the
    // value, the second what is drawn.
    QCOMPARE(w->PreviewFont().pointSizeF(), 48.0);

    QPoint origin;
    const QImage print = w->txtColor->Print(&origin);
    // Expects yellow although PreviewColour() is black, since black text would vanish on the black
    // background.
    QCOMPARE(print, PrintMessage(w->txtColor->text(), QColor(255, 255, 0), w->PreviewFont(), 96, 96).image);
    const QImage shot = w->txtColor->grab().toImage();
    int lit = 0;
    for (int y = 3; y < shot.height() - 3; ++y) {
        for (int x = 3; x < shot.width() - 3; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Red and green high with blue low means yellow; white or grey pixels are not counted.
            lit += c.red() > 128 && c.green() > 128 && c.blue() < 64;
        }
    }
    QVERIFY2(lit > 100, qPrintable(QStringLiteral("%1 yellow pixels").arg(lit)));

    // Typing 0 shows the same; the stored values stay as they were.
    w->text_Points->setText(QStringLiteral("30"));
    // The box already held "0", and QLineEdit reports no change for equal text, so the step
    // through 30 makes this a real edit.
    w->text_Points->setText(QStringLiteral("0"));
    QCOMPARE(w->PreviewFont().pointSizeF(), 48.0);
    QCOMPARE(Settings.F_size, 0);
    QCOMPARE(Settings.red_txt, 0);
    QCOMPARE(ReadBytes(SettingsFilePath()), file);
}

void TestWhereColer::fontBoxKeepsWhatIsTyped_data()
{
    // What is typed, made from a listed name N with Latin letters.
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("enter");
    // The first column is a code and not the text to type, because the names in the list depend on
    // the fonts installed on the machine.
    QTest::newRow("the start of N in small letters") << "start-lower" << false;
    QTest::newRow("N in small letters, Enter") << "lower" << true;
    QTest::newRow("the start of N, Enter") << "start" << true;
    QTest::newRow("a name not installed") << "none" << true;
}

// An editable QComboBox by default completes what is typed, without regard to case. Here the text
// must stay exactly as typed, with or without Enter, in the box, in the preview and in the saved
// settings.
void TestWhereColer::fontBoxKeepsWhatIsTyped()
{
    QFETCH(QString, form);
    QFETCH(bool, enter);
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    // Takes the first listed name longer than 5 characters that starts with a Latin capital. Its
    // small-letter form then differs from it, and its first 4 letters are a true beginning and not
    // the full name.
    QString listed;
    for (int i = 0; i < w->p_ini_fname->count() && listed.isEmpty(); ++i) {
        const QString name = w->p_ini_fname->itemText(i);
        if (name.size() > 5 && name.at(0).isUpper() && name.at(0).unicode() < 128)
            listed = name;
    }
    if (listed.isEmpty())
        QSKIP("no font with a Latin name is installed");
    // With "DejaVu Sans" found, the forms are "deja", "dejavu sans" and "Deja"; the code "none"
    // falls through to the last name.
    const QString typed = form == QLatin1String("start-lower") ? listed.left(4).toLower()
                          : form == QLatin1String("lower")     ? listed.toLower()
                          : form == QLatin1String("start")     ? listed.left(4)
                                                               : QStringLiteral("Helvetica Neue");
    w->Setting_w->setCurrentIndex(Where_coler::TabFont);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->p_ini_fname->setFocus();
    QVERIFY(w->p_ini_fname->lineEdit()->hasFocus());
    w->p_ini_fname->lineEdit()->selectAll();
    QTest::keyClicks(w->p_ini_fname->lineEdit(), typed);
    if (enter)
        QTest::keyClick(w->p_ini_fname->lineEdit(), Qt::Key_Return);
    QCOMPARE(w->p_ini_fname->currentText(), typed);
    // Inline completion would append the rest of the name as selected text, so an empty selection
    // shows that nothing was added.
    QCOMPARE(w->p_ini_fname->lineEdit()->selectedText(), QString());
    // value(0) gives an empty string for an empty list, so a font without families fails the
    // comparison and does not stop the run.
    QCOMPARE(w->PreviewFont().families().value(0), typed);
    w->Command1->click();
    QVERIFY(!Where_coler::Open());
    // The save takes the text itself, not the list entry that resembles it.
    QCOMPARE(Settings.F_name, typed);
}

// The rows fit one comparison of the whole text, from "0" up to and including "z". So "y~" passes
// because y comes before z, while "za" is beyond "z", and "!x" comes before "0".
void TestWhereColer::passwordTyping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("abc") << "abc" << true;
    QTest::newRow("Abc") << "Abc" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("9z") << "9z" << true;
    QTest::newRow("y~") << "y~" << true;
    QTest::newRow("z") << "z" << true;
    QTest::newRow("za") << "za" << false;
    QTest::newRow("{") << "{" << false;
    QTest::newRow("~") << "~" << false;
    QTest::newRow("!x") << "!x" << false;
    QTest::newRow("a leading blank") << " a" << false;
    QTest::newRow("a Japanese first character") << "あa" << false;
}

void TestWhereColer::passwordTyping()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    // Refused texts go in at once because typing would change the case: "!" would be refused and
    // cleared, and the "x" after it accepted by itself. Accepted texts are typed, so their
    // beginnings must pass too.
    if (accepted) {
        QTest::keyClicks(w->screenpassa, text);
        QCOMPARE(w->screenpassa->text(), text);
        QCOMPARE(w->screenpassa->displayText(), QString(text.size(), u'*'));
        QCOMPARE(fx_->desktop.messages.size(), 0);
    } else {
        w->screenpassa->setText(text);  // as pasted: the whole text at once
        QCOMPARE(fx_->desktop.messages.size(), 1);
        QCOMPARE(fx_->desktop.messages.first().prompt, QStringLiteral("パスワードはアルファベットで入力して下さい。"));
        QCOMPARE(fx_->desktop.messages.first().title, QStringLiteral("入力 ERROR!"));
        QCOMPARE(w->screenpassa->text(), QString());
    }
}

// The text is judged as a whole after each change and not just by the key pressed: the same "z" is
// refused in front of "y9" and accepted alone.
void TestWhereColer::passwordZThenA()
{
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    QTest::keyClicks(w->screenpassa, QStringLiteral("y9"));
    QTest::keyClick(w->screenpassa, Qt::Key_Home);
    QTest::keyClicks(w->screenpassa, QStringLiteral("z"));  // "zy9": beyond "z"
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(w->screenpassa->text(), QString());  // the whole text goes
    QTest::keyClicks(w->screenpassa, QStringLiteral("z"));
    QCOMPARE(w->screenpassa->text(), QStringLiteral("z"));
    QCOMPARE(fx_->desktop.messages.size(), 1);
    // Makes "za", which is beyond "z". The box is emptied again, so the accepted "z" is lost as
    // well.
    QTest::keyClicks(w->screenpassa, QStringLiteral("a"));
    QCOMPARE(fx_->desktop.messages.size(), 2);
    QCOMPARE(fx_->desktop.messages.last().title, QStringLiteral("入力 ERROR!"));
    QCOMPARE(w->screenpassa->text(), QString());
}

// With a stored password the box holds Placeholder, and the first edit removes all of it, even
// when the typed key is then refused.
void TestWhereColer::placeholderEdits_data()
{
    QTest::addColumn<QString>("keys");  // "\b" for Backspace
    QTest::addColumn<QString>("after");
    QTest::newRow("typing replaces it") << "b7" << "b7";
    QTest::newRow("Backspace empties it") << "\b" << "";
    QTest::newRow("a refused first key") << "!" << "";
}

void TestWhereColer::placeholderEdits()
{
    QFETCH(QString, keys);
    QFETCH(QString, after);
    // SetScreenPassword() acts on the global Settings, so the example is placed there first and
    // the result copied out for the file.
    Settings = DialogFixture::Example(fx_->Share());
    QVERIFY(SetScreenPassword(QStringLiteral("old")));
    const SettingsRecord s = Settings;
    Where_coler *w = OpenWith(s);
    QVERIFY(w);
    QCOMPARE(w->screenpassa->text(), Where_coler::Placeholder);
    // Moves the cursor to the end and drops any selection, so the replacement seen below cannot
    // come from typing over selected text.
    QTest::keyClick(w->screenpassa, Qt::Key_End);
    for (QChar key : keys) {
        if (key == u'\b')
            QTest::keyClick(w->screenpassa, Qt::Key_Backspace);
        else
            QTest::keyClicks(w->screenpassa, QString(key));
    }
    QCOMPARE(w->screenpassa->text(), after);
    // Only the refused "!" brings a message; emptying the box with Backspace is a permitted edit.
    QCOMPARE(fx_->desktop.messages.size(), keys == QLatin1String("!") ? 1 : 0);
}

// Builds the confirmation box directly and checks its looks and its keys; comparing the two
// passwords is no part of this test.
void TestWhereColer::passwordAgainBox()
{
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    // The box has a parent but lives on the stack, which works because it is destroyed when this
    // function ends, before cleanup() takes the fixture down.
    PasswordAgain box(w);
    QCOMPARE(box.windowTitle(), QStringLiteral("パスワードの確認"));
    QVERIFY(box.isModal());
    QCOMPARE(box.size(), QSize(300, 100));
    QCOMPARE(box.palette().color(QPalette::Window), QColor(192, 255, 192));
    QCOMPARE(box.Label1->text(), QStringLiteral("確認のため、もう一度パスワードを入力して下さい。"));
    QCOMPARE(box.Label1->geometry(), QRect(8, 8, 284, 17));
    QCOMPARE(box.Text1->geometry(), QRect(8, 28, 284, 25));
    QCOMPARE(box.Text1->echoMode(), QLineEdit::Password);
    QCOMPARE(box.Command1->text(), QStringLiteral("OK"));
    // The two buttons and their margins fill the width of 300: 120 + 81 = 201, a gap of 10, then
    // 211 + 81 = 292 and 8 to the edge.
    QCOMPARE(box.Command1->geometry(), QRect(120, 64, 81, 25));
    QVERIFY(box.Command1->isDefault());
    QCOMPARE(box.Command2->text(), QStringLiteral("取消"));
    QCOMPARE(box.Command2->geometry(), QRect(211, 64, 81, 25));
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QCOMPARE(QApplication::focusWidget(), box.Text1);
    QTest::keyClicks(box.Text1, QStringLiteral("ab"));
    QCOMPARE(box.Text1->displayText(), QStringLiteral("**"));
    // Return in the text field presses OK, as that is the default button; result() then holds
    // Accepted without exec() having been called.
    QTest::keyClick(box.Text1, Qt::Key_Return);
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

// The check box acts at once and not at the save: it changes dir_ckeck in Settings, switches the
// main window and rewrites the directory box. The file is left alone throughout.
void TestWhereColer::sharingCheckBox()
{
    SettingsRecord s = DialogFixture::Example(fx_->Share());
    s.dir_ckeck = false;
    Where_coler *w = OpenWith(s);
    QVERIFY(w);
    const QByteArray file = ReadBytes(SettingsFilePath());
    pelmoria_fast &main = *fx_->main;
    QCOMPARE(main.Command2->text(), QStringLiteral("終了"));
    w->Setting_w->setCurrentIndex(Where_coler::TabSharing);
    const QString current = QDir::toNativeSeparators(QDir::currentPath());

    QTest::mouseClick(w->P_kyoyu_check, Qt::LeftButton);
    QVERIFY(w->P_kyoyu_check->isChecked());
    // Ticking replaces the stored directory with the current one, so the user has to enter the
    // shared path afterwards.
    QCOMPARE(w->P_ikisakitxt->text(), current);
    QVERIFY(w->P_ikisakitxt->isEnabled());
    QVERIFY(w->Command3->isEnabled());
    // The two buttons of the main window change roles: with sharing on, Command2 reads 最小化 and
    // to_icon 帰宅終了; with it off, 終了 and 最小化.
    QCOMPARE(main.Command2->text(), QStringLiteral("最小化"));
    QCOMPARE(main.to_icon->text(), QStringLiteral("帰宅終了"));
    QVERIFY(main.syuttyo->isEnabled());
    QVERIFY(main.kitaku_Click->isEnabled());
    QVERIFY(Settings.dir_ckeck);

    // A different text is put in first, so that the current directory seen after unticking must
    // have been written by that click.
    w->P_ikisakitxt->setText(fx_->Share());
    QTest::mouseClick(w->P_kyoyu_check, Qt::LeftButton);
    QCOMPARE(w->P_ikisakitxt->text(), current);  // unticking too
    QVERIFY(!w->P_ikisakitxt->isEnabled());
    QVERIFY(!w->Command3->isEnabled());
    QCOMPARE(main.Command2->text(), QStringLiteral("終了"));
    QCOMPARE(main.to_icon->text(), QStringLiteral("最小化"));
    QVERIFY(!main.syuttyo->isEnabled());
    QVERIFY(!Settings.dir_ckeck);

    QTest::mouseClick(w->P_kyoyu_check, Qt::LeftButton);
    w->Command2->click();  // closed unsaved: what the box did stays
    QVERIFY(Settings.dir_ckeck);
    QCOMPARE(main.Command2->text(), QStringLiteral("最小化"));
    QVERIFY(main.kitaku_Click->isEnabled());
    QCOMPARE(ReadBytes(SettingsFilePath()), file);
    QCOMPARE(fx_->desktop.messages.size(), 0);
}

// At most one separator goes from the end, together with blanks that follow it. Then the remaining
// text must name a directory, or a warning is given.
void TestWhereColer::sharedDirectoryCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("warned");
    const QString sep = DirSeparator();
    const QString missing = DialogFixture::Missing();
    QTest::newRow("a separator at the end") << "SHARE" + sep << "SHARE" << false;
    // The blanks go here because a separator stands before them; in the row "SHARE  " further down
    // there is none, and they stay.
    QTest::newRow("a separator and two blanks") << "SHARE" + sep + "  " << "SHARE" << false;
    QTest::newRow("two separators: one goes") << "SHARE" + sep + sep << "SHARE" + sep << false;
    QTest::newRow("as it stands") << "SHARE" << "SHARE" << false;
    // A lone separator is kept, as removing it would leave an empty text, which is warned about.
    QTest::newRow("the root stays") << sep << sep << false;
    QTest::newRow("missing") << missing << missing << true;
    QTest::newRow("missing, with a separator") << missing + sep << missing << true;
    QTest::newRow("blanks after the name") << "SHARE  " << "SHARE  " << true;
    // The warning puts the text before its message, so for an empty box the prompt is just
    // "がありません。".
    QTest::newRow("empty") << "" << "" << true;
#ifdef Q_OS_WIN
    // What the separator leaves, "C:", is a directory too: the drive's own.
    QTest::newRow("a drive's root") << "C:\\" << "C:" << false;
    // The slash is kept as part of the text, yet no warning comes, since Windows itself accepts it
    // in a path.
    QTest::newRow("a slash is no separator here") << "SHARE/" << "SHARE/" << false;
    QTest::newRow("a network directory") << "UNC\\" << "UNC" << false;
    QTest::newRow("a network directory not there") << "\\\\server\\share\\dir\\" << "\\\\server\\share\\dir" << true;
#endif
}

// Puts the text into the box, leaves it with Tab and checks the corrected text, the warning and
// that the save still goes through.
void TestWhereColer::sharedDirectoryCheck()
{
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(bool, warned);
    UncShare unc;
    if (text.startsWith(QLatin1String("UNC")) && !unc.isValid())
        QSKIP("no network share named by UNC here");
    // UNC is replaced before SHARE, so those letters inside the fixture's own path are not
    // touched.
    text.replace(QLatin1String("UNC"), unc.Path());
    after.replace(QLatin1String("UNC"), unc.Path());
    text.replace(QLatin1String("SHARE"), fx_->Share());
    after.replace(QLatin1String("SHARE"), fx_->Share());
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Setting_w->setCurrentIndex(Where_coler::TabSharing);
    w->P_ikisakitxt->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w->P_ikisakitxt);
    w->P_ikisakitxt->setText(text);
    QTest::keyClick(w->P_ikisakitxt, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->Command3);  // the focus goes on
    QCOMPARE(w->P_ikisakitxt->text(), after);
    // Counted before the save, because saving to a missing directory can bring a message of its
    // own, as aClickWaitsForItsRelease() shows.
    QCOMPARE(fx_->desktop.messages.size(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(fx_->desktop.messages.first().prompt, after + QStringLiteral("がありません。"));
        QCOMPARE(fx_->desktop.messages.first().title, QStringLiteral("Dir WARNING!"));
    }
    // Saving stays possible.
    w->Command1->click();
    QVERIFY(!Where_coler::Open());
    // The corrected text is what gets saved, also when a warning was given: the check informs and
    // does not block.
    QCOMPARE(Settings.ikisaki_dir, after);
}

// The box also loses the focus when another window becomes active. That must not start the check,
// which belongs to moving on within the window.
void TestWhereColer::noCheckWhenTheWindowIsLeft()
{
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Setting_w->setCurrentIndex(Where_coler::TabSharing);
    w->P_ikisakitxt->setFocus(Qt::TabFocusReason);
    // The separator at the end tells whether the check ran, since the check would have removed it.
    w->P_ikisakitxt->setText(DialogFixture::Missing() + DirSeparator());
    fx_->main->show();
    fx_->main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fx_->main.get()));
    QCOMPARE(fx_->desktop.messages.size(), 0);
    QCOMPARE(w->P_ikisakitxt->text(), DialogFixture::Missing() + DirSeparator());
    // Back in the window, moving on checks.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(QApplication::focusWidget(), w->P_ikisakitxt);
    // Moves the focus with the mouse reason but no button held down, so the message comes at once
    // and does not wait for a release.
    w->Command1->setFocus(Qt::MouseFocusReason);
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QCOMPARE(w->P_ikisakitxt->text(), DialogFixture::Missing());
}

// Pressing a button takes the focus from the directory box and so starts the check. The text is
// corrected at once, but the message waits, as a message box opened between press and release
// would keep the click from completing.
void TestWhereColer::aClickWaitsForItsRelease()
{
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Setting_w->setCurrentIndex(Where_coler::TabSharing);
    w->P_ikisakitxt->setFocus(Qt::TabFocusReason);
    w->P_ikisakitxt->setText(DialogFixture::Missing() + DirSeparator());
    QTest::mousePress(w->Command1, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w->Command1);
    QCOMPARE(w->P_ikisakitxt->text(), DialogFixture::Missing());
    QCOMPARE(fx_->desktop.messages.size(), 0);  // not under the pressed button
    QTest::mouseRelease(w->Command1, Qt::LeftButton);
    // Told before the click does its work: then the save, of the corrected
    // text, which cannot write the status file there.
    QCOMPARE(fx_->desktop.messages.size(), 2);
    // The order is the point: the directory warning comes first and the error of the save second,
    // both from a single click.
    QCOMPARE(fx_->desktop.messages.at(0).prompt, DialogFixture::Missing() + QStringLiteral("がありません。"));
    QCOMPARE(fx_->desktop.messages.at(0).title, QStringLiteral("Dir WARNING!"));
    QCOMPARE(fx_->desktop.messages.at(1).title, QStringLiteral("File ERROR!"));
    QVERIFY(!Where_coler::Open());
    QCOMPARE(Settings.ikisaki_dir, DialogFixture::Missing());
    QTest::mouseClick(fx_->main.get(), Qt::LeftButton);  // a later release says nothing more
    QCOMPARE(fx_->desktop.messages.size(), 2);
}

// The picker opens as a second window that does not block, so the settings window stays open and
// usable beside it.
void TestWhereColer::dotsOpensThePicker()
{
    Where_coler *w = OpenWith(DialogFixture::Example(fx_->Share()));
    QVERIFY(w);
    w->Setting_w->setCurrentIndex(Where_coler::TabSharing);
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    QVERIFY(list_F::Open());
    QVERIFY(list_F::Open()->isVisible());
    QVERIFY(!list_F::Open()->isModal());
    QVERIFY(Where_coler::Open());
}

// Written out in place of QTEST_MAIN because the locale has to be set before the application
// object exists and the font substitutions before any test opens a window.
int main(int argc, char **argv)
{
    // Qt takes the system locale from the environment, so setting these after QApplication would
    // come too late for what it reads while starting.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    TestWhereColer test;
    // qExec() returns 0 when all tests pass and another value otherwise, which becomes the exit
    // code of the program.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_where_coler.moc"
