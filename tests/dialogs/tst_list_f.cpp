/*
 * Checks the directory picker that the settings window opens for its shared directory box. Picker
 * presses the button on the sharing tab, the picker starts from the directory in the box or falls
 * back to the current one, and OK writes the directory open in the list into the box. The picker
 * does not belong to the settings window, so it can stay open after that one closes and open it
 * again. Each test runs in a fixture with two subdirectories under the share and with the
 * process's current directory moved into the fixture; cleanup moves it back.
 */
#include "support/dialogfixture.h"
#include "support/uncshare.h"

#include "controls/directorylist.h"
#include "controls/drivelist.h"
#include "desktop/fonts.h"
#include "controls/multirowtabs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestListF : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void windowItself();
    void startDirectory_data();
    void startDirectory();
    void okHandsOverTheOpenDirectory();
    void openingAnEntryMakesItCurrent();
    void aRootKeepsItsSeparator();
    void cancelHandsOverNothing();
    void okReopensAClosedSettingsWindow();
    void driveChange();
    void showingAgainKeepsThePlace();

private:
    Where_coler *Settings_() { return fx_->OpenSettings(); }
    static QString Root() { return QDir::toNativeSeparators(QDir::rootPath()); }
    // False when there is no such drive; the output arguments are then left as they were and the
    // callers skip the test.
    static bool OtherDrive(QString *dir, QString *drive);
    list_F *Picker(Where_coler *w);
    std::unique_ptr<DialogFixture> fx_;
    QString oldCurrent_;
};

void TestListF::init()
{
    fx_ = std::make_unique<DialogFixture>();
    // The subdirectories exist before a picker lists the share, and the settings file names the
    // share as the stored directory.
    QVERIFY(QDir().mkpath(fx_->Share("sub1")));
    QVERIFY(QDir().mkpath(fx_->Share("sub2")));
    QVERIFY(fx_->WriteSettings(DialogFixture::Example(fx_->Share())));
    oldCurrent_ = QDir::currentPath();
    // Makes "the current directory" a known place, which the fallback and drive tests compare
    // against.
    QDir::setCurrent(fx_->dir.path());
}

void TestListF::cleanup()
{
    // Done before the fixture goes, because Windows does not delete a directory that is some
    // process's current one.
    QDir::setCurrent(oldCurrent_);
    fx_.reset();
}

// A directory on a drive other than the current directory's, and that drive.
bool TestListF::OtherDrive(QString *dir, QString *drive)
{
#ifdef Q_OS_WIN
    const QStringList drives = MountedDrives();
    const QString current = DriveOfPath(QDir::currentPath(), drives);
    for (const QString &d : drives) {
        // Drive letters are compared without regard to case, and a drive whose root is not there
        // as a directory, such as an empty reader, is passed over.
        if (d.compare(current, Qt::CaseInsensitive) != 0 && DirExists(d) == 1) {
            *dir = d;
            *drive = d;
            return true;
        }
    }
    return false;
#else
    *dir = QStringLiteral("/proc/self");
    *drive = QStringLiteral("/proc");
    // On Linux /proc is a mount of its own, so it serves as the other drive and /proc/self as a
    // directory on it.
    return true;
#endif
}

// With a picker already open, this returns the same window, as the button shows it again and does
// not build a second.
list_F *TestListF::Picker(Where_coler *w)
{
    w->Setting_w->setCurrentIndex(Where_coler::TabSharing);
    w->Command3->click();
    return list_F::Open();
}

void TestListF::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("points");
    QTest::newRow("Dir1") << "Dir1" << QRect(8, 8, 169, 156) << "" << 9.0;
    QTest::newRow("Drive1") << "Drive1" << QRect(8, 168, 169, 20) << "" << 9.0;
    QTest::newRow("CANCEL") << "CANCEL" << QRect(184, 112, 65, 33) << "キャンセル" << 8.25;
    QTest::newRow("OK") << "OK" << QRect(184, 152, 65, 33) << "OK" << 9.0;
}

void TestListF::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(QString, caption);
    QFETCH(double, points);
    list_F *f = Picker(Settings_());
    QVERIFY(f);
    auto *control = f->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), pixels);
    if (auto *button = qobject_cast<QPushButton *>(control))
        QCOMPARE(button->text(), caption);
    QCOMPARE(control->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    // The points differ within the window: CANCEL has 8.25, the other three controls 9.
    QCOMPARE(control->font().pointSizeF(), points);
}

void TestListF::windowItself()
{
    list_F *f = Picker(Settings_());
    QVERIFY(f);
    QCOMPARE(f->objectName(), QStringLiteral("list_F"));
    QCOMPARE(f->windowTitle(), QStringLiteral("行先表示共有ディレクトリー指定"));
    QCOMPARE(f->size(), QSize(256, 199));
    QVERIFY(!(f->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!f->isModal());
    QVERIFY(!f->parentWidget());  // outlives the settings window
    for (QPushButton *button : {f->OK, f->CANCEL})
        QVERIFY(!button->isDefault() && !button->autoDefault());
    // The tab order, each control by its name (a list's inner parts fold
    // into the list).
    QStringList order;
    // The focus chain is a ring through all widgets of the window, inner parts included. Each one
    // is traced up to the direct child of the window that holds it, and repeats in a row count
    // once. The walk stops at five names, so the fifth shows that the order comes round to Dir1.
    QWidget *widget = f->Dir1;
    while (order.size() < 5) {
        QWidget *owner = widget;
        while (owner != f && owner->parentWidget() != f)
            owner = owner->parentWidget();
        if (owner != f && (widget->focusPolicy() & Qt::TabFocus) && (order.isEmpty() || order.last() != owner->objectName()))
            order << owner->objectName();
        widget = widget->nextInFocusChain();
    }
    QCOMPARE(order, QStringList({"Dir1", "Drive1", "OK", "CANCEL", "Dir1"}));
}

void TestListF::startDirectory_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("opens");  // what the list opens, when not start
    const QString sep = DirSeparator();
    // The words in capitals are filled in by the test. QtTest calls this function once, before
    // init runs for the first row, so the fixture and its paths don't exist yet.
    QTest::newRow("the box's directory, edited and not saved") << "SHARE" + sep + "sub2" << "SHARE" + sep + "sub2" << "";
    QTest::newRow("a missing directory: the current one") << DialogFixture::Missing() << "CURRENT" << "";
    QTest::newRow("a file: the current one") << "SHARE" + sep + "A.txt" << "CURRENT" << "";
    QTest::newRow("empty: the current one") << "" << "CURRENT" << "";
    QTest::newRow("a directory on another drive") << "OTHER" << "OTHER" << "";
#ifdef Q_OS_WIN
    QTest::newRow("a network directory") << "UNC" << "UNC" << "";
    QTest::newRow("a missing network directory: the current one") << "\\\\server\\share\\dir" << "CURRENT" << "";
    // What the box's check leaves of "C:\\": the directory Windows keeps for
    // the drive, here the current one.
    QTest::newRow("a drive alone: its directory") << "C:" << "C:" << "CURRENT";
    QTest::newRow("another drive alone: its directory") << "OTHERLETTER" << "OTHERLETTER" << "OTHER";
#endif
}

void TestListF::startDirectory()
{
    QFETCH(QString, box);
    QFETCH(QString, start);
    QFETCH(QString, opens);
    QVERIFY(WriteBytes(fx_->Share("A.txt"), "x\r\n"));
    QString other, otherDrive;
    // Noted now, since the replacements below take the word out of the box's text.
    const bool onOther = box.startsWith(QLatin1String("OTHER"));
    if (onOther && !OtherDrive(&other, &otherDrive))
        QSKIP("no other drive here");
    UncShare unc;
    if (box == QLatin1String("UNC") && !unc.isValid())
        QSKIP("no network share named by UNC here");
    box.replace(QLatin1String("UNC"), unc.Path());
    start.replace(QLatin1String("UNC"), unc.Path());
    for (QString *text : {&box, &start, &opens}) {
        // OTHERLETTER goes first because it begins with OTHER: the other way round it would turn
        // into the directory followed by "LETTER". left(2) cuts a path like "D:\\" down to "D:".
        text->replace(QLatin1String("OTHERLETTER"), other.left(2));
        text->replace(QLatin1String("OTHER"), other);
    }
    // replace respects case, so the "share" in the row with the missing network directory is left
    // alone.
    box.replace(QLatin1String("SHARE"), fx_->Share());
    start.replace(QLatin1String("SHARE"), fx_->Share());
    start.replace(QLatin1String("CURRENT"), QDir::toNativeSeparators(fx_->dir.path()));
    opens.replace(QLatin1String("CURRENT"), QDir::toNativeSeparators(fx_->dir.path()));
    // Most rows open just what StartDirectory returns. A drive alone differs: the start stays "C:"
    // while the list shows the directory it leads to.
    if (opens.isEmpty())
        opens = start;
    Where_coler *w = Settings_();
    w->P_ikisakitxt->setText(box);
    list_F *f = Picker(w);
    QVERIFY(f);
    QCOMPARE(list_F::StartDirectory(box), start);
    QCOMPARE(f->Dir1->Path(), opens);
    // A network directory's drive is its share, \\server\share.
    const QString drive = onOther                          ? otherDrive
                          : unc.isValid() && box == unc.Path() ? qEnvironmentVariable("PELMORIA_UNC_SHARE")
                                                               : DriveOfPath(start, MountedDrives());
    QCOMPARE(f->Drive1->drive(), drive);
    // Falling back from a missing directory, a file or an empty box happens without a message.
    QCOMPARE(fx_->desktop.messages.size(), 0);
}

void TestListF::okHandsOverTheOpenDirectory()
{
    Where_coler *w = Settings_();
    list_F *f = Picker(w);
    QVERIFY(f);
    QCOMPARE(f->Dir1->Path(), fx_->Share());
    // Highlighted, not opened.
    const int sub1 = int(f->Dir1->EntryPaths().indexOf(fx_->Share("sub1")));
    QVERIFY(sub1 >= 0);
    f->Dir1->setCurrentRow(sub1);
    // The highlight has moved but the open directory has not, and OK goes by the open one: the box
    // receives the share, not sub1.
    QCOMPARE(f->Dir1->SelectedPath(), fx_->Share("sub1"));
    w->P_ikisakitxt->setText(QStringLiteral("edited"));
    QTest::mouseClick(f->OK, Qt::LeftButton);
    QCOMPARE(w->P_ikisakitxt->text(), fx_->Share());
    QVERIFY(!list_F::Open());
    QCOMPARE(Where_coler::Open(), w);
    QCOMPARE(fx_->desktop.messages.size(), 0);  // no focus-loss check
}

void TestListF::openingAnEntryMakesItCurrent()
{
    Where_coler *w = Settings_();
    list_F *f = Picker(w);
    QVERIFY(f);
    const int sub2 = int(f->Dir1->EntryPaths().indexOf(fx_->Share("sub2")));
    QVERIFY(sub2 >= 0);
    // Emitted directly because whether one click or two activate an item depends on the platform's
    // style.
    emit f->Dir1->itemActivated(f->Dir1->item(sub2));
    QCOMPARE(f->Dir1->Path(), fx_->Share("sub2"));
    f->OK->click();
    QCOMPARE(w->P_ikisakitxt->text(), fx_->Share("sub2"));
}

void TestListF::aRootKeepsItsSeparator()
{
    Where_coler *w = Settings_();
    list_F *f = Picker(w);
    QVERIFY(f);
    // The first row is the root, the outermost of the open directory's parents.
    emit f->Dir1->itemActivated(f->Dir1->item(0));
    QCOMPARE(f->Dir1->Path(), Root());
    f->OK->click();
    // The separator matters on Windows, where "C:\\" is the root but "C:" means the current
    // directory of that drive.
    QCOMPARE(w->P_ikisakitxt->text(), Root());
}

void TestListF::cancelHandsOverNothing()
{
    Where_coler *w = Settings_();
    w->P_ikisakitxt->setText(fx_->Share("sub1"));
    list_F *f = Picker(w);
    QVERIFY(f);
    // Opens a different directory first, so that a cancel which handed something over would change
    // the box.
    emit f->Dir1->itemActivated(f->Dir1->item(0));
    QTest::mouseClick(f->CANCEL, Qt::LeftButton);
    QVERIFY(!list_F::Open());
    QCOMPARE(w->P_ikisakitxt->text(), fx_->Share("sub1"));

    f = Picker(w);  // the caption's close button: the same
    QVERIFY(f->close());
    QCOMPARE(w->P_ikisakitxt->text(), fx_->Share("sub1"));
}

void TestListF::okReopensAClosedSettingsWindow()
{
    Where_coler *w = Settings_();
    w->P_name_txt->setText(QStringLiteral("unsaved"));
    list_F *f = Picker(w);
    QVERIFY(f);
    // From here on w is not used again; the settings window is looked up afresh once OK has
    // brought it back.
    w->Command2->click();  // closed without saving; the picker stays
    QVERIFY(!Where_coler::Open());
    QVERIFY(f->isVisible());
    const int sub1 = int(f->Dir1->EntryPaths().indexOf(fx_->Share("sub1")));
    emit f->Dir1->itemActivated(f->Dir1->item(sub1));
    f->OK->click();
    Where_coler *again = Where_coler::Open();
    QVERIFY(again);
    QVERIFY(again->isVisible());
    // The new window shows the picked directory, while SharedDirAtOpen keeps the stored one, so
    // the pick still counts as a change not yet saved.
    QCOMPARE(again->P_ikisakitxt->text(), fx_->Share("sub1"));
    QCOMPARE(again->P_name_txt->text(), QStringLiteral("私"));  // its usual opening
    QCOMPARE(again->SharedDirAtOpen, fx_->Share());
    // One for each opening of the settings window: the first by the test, the second by OK.
    QCOMPARE(fx_->desktop.Count("afterload"), 2);
    QVERIFY(!list_F::Open());
}

void TestListF::driveChange()
{
    QString other, otherDrive;
    if (!OtherDrive(&other, &otherDrive))
        QSKIP("no other drive here");
    Where_coler *w = Settings_();
    w->P_ikisakitxt->setText(other);
    list_F *f = Picker(w);
    QVERIFY(f);
    QCOMPARE(f->Drive1->drive(), otherDrive);
    // The entries carry their drive as item data, so the root is found by that and not by the text
    // shown.
    const int root = f->Drive1->findData(Root());
    QVERIFY(root >= 0);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal has
    // to be sent separately.
    f->Drive1->setCurrentIndex(root);
    emit f->Drive1->activated(root);  // picked by the user
    // The drive's current directory: the process's, which lies on it.
    const QString current = QDir::toNativeSeparators(fx_->dir.path());
    QCOMPARE(f->Dir1->Path(), current);
    f->OK->click();
    QCOMPARE(w->P_ikisakitxt->text(), current);
}

void TestListF::showingAgainKeepsThePlace()
{
    Where_coler *w = Settings_();
    list_F *f = Picker(w);
    QVERIFY(f);
    emit f->Dir1->itemActivated(f->Dir1->item(0));
    // The box in the settings window still names the share, so a picker that started over would
    // leave the root.
    QCOMPARE(Picker(w), f);
    QCOMPARE(f->Dir1->Path(), Root());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Comes before the tests for the sake of layout, which reads font names and sizes from the
    // controls.
    InstallFontSubstitutions();
    TestListF test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_list_f.moc"
