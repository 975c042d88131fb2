/*
 * Checks a tab control that wraps its tabs into rows, with eight tabs at five to a row. Each test
 * builds a fresh control, picks a tab by index, mouse, key or accessible action, then compares the
 * index, the row order and the rectangles the control reports. The row holding the selected tab
 * turns to the front, beside the page, so positions hold only until the next selection and are
 * asked for again after it. The program has its own main, so that the font substitutions are in
 * place before a test measures text.
 */
#include "desktop/fonts.h"
#include "controls/multirowtabs.h"

#include <QApplication>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// The tests count on this order: 0 to 4 fill the first row, 5 to 7 the second, and 7 is the last
// tab, from which a step forward wraps.
const QStringList Captions = {"私", "フォント", "色", "大きさ", "移動量", "終了時", "共有", "ScreenPASS"};

// The settings window's tab control: eight tabs, five to a row, 353 pixels wide.
struct EightTabs {
    EightTabs()
    {
        tabs.setTabFont(MakeFont(QStringLiteral("ＭＳ ゴシック"), 9.75));
        tabs.setGeometry(8, 8, 353, 241);
        for (const QString &caption : Captions)
            tabs.addTab(caption);
    }
    // Found by object name, and null if no child bears it. Clicks and keys are sent to this
    // widget, not to the control around it.
    QWidget *Header() const { return tabs.findChild<QWidget *>(QStringLiteral("MultiRowTabHeader")); }
    MultiRowTabs tabs{5};
};

} // namespace

class TestMultiRowTabs : public QObject {
    Q_OBJECT
private slots:
    void rowsOfFiveAndThree_data();
    void rowsOfFiveAndThree();
    void everyCaptionVisible();
    void pagesArePlacedFromTheControlsCorner();
    void clickSelects();
    void keysStep();
    void controlTabFromAPage_data();
    void controlTabFromAPage();
    void accessibleTabs();
    void selectedThroughTheAction();
};

// Qt Test runs this first, then the test of the same name once for each row. Shown row 0 is the
// upper one and row 1 the one next to the page, so choosing any of tabs 0 to 4 gives those five
// row 1 and the other three row 0.
void TestMultiRowTabs::rowsOfFiveAndThree_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("rows");  // the shown row of each tab
    QTest::newRow("ScreenPASS: its row next to the page") << 7 << QList<int>{0, 0, 0, 0, 0, 1, 1, 1};
    QTest::newRow("私: the first row comes forward") << 0 << QList<int>{1, 1, 1, 1, 1, 0, 0, 0};
    QTest::newRow("移動量, last of the first row") << 4 << QList<int>{1, 1, 1, 1, 1, 0, 0, 0};
    QTest::newRow("終了時, first of the second row") << 5 << QList<int>{0, 0, 0, 0, 0, 1, 1, 1};
}

void TestMultiRowTabs::rowsOfFiveAndThree()
{
    QFETCH(int, current);
    QFETCH(QList<int>, rows);
    EightTabs t;
    t.tabs.setCurrentIndex(current);
    QCOMPARE(t.tabs.rowCount(), 2);
    QList<int> shown;
    for (int i = 0; i < t.tabs.count(); ++i)
        shown << t.tabs.visualRow(i);
    QCOMPARE(shown, rows);
    // The control is never shown here, so isVisible() would be false for every page; isVisibleTo()
    // tells what showing the control would reveal.
    for (int i = 0; i < t.tabs.count(); ++i)
        QCOMPARE(t.tabs.page(i)->isVisibleTo(&t.tabs), i == current);

    // Each row spans the control, its tabs side by side; the selected tab
    // stands on the page's frame.
    for (int first : {0, 5}) {
        const int last = first == 0 ? 4 : 7;
        // The left edge the next tab must have. QRect::right() is the last pixel inside, hence the
        // + 1 below: a tab over pixels 0 to 69 puts the next at 70.
        int x = 0;
        for (int i = first; i <= last; ++i) {
            QRect r = t.tabs.tabRect(i);
            if (i == current) {
                // Raised by 2 pixels each way, cut at the control's edges.
                QCOMPARE(r.top(), t.tabs.rowHeight());
                // Takes the raise off again, so that the selected tab can be compared with its
                // neighbours. With tab 7 selected the right edge is already 352, the control's
                // last pixel, and stays, while the left moves in by 2; with tab 0 it is the other
                // way round.
                r.setLeft(r.left() == 0 ? 0 : r.left() + 2);
                r.setRight(r.right() == t.tabs.width() - 1 ? r.right() : r.right() - 2);
            }
            QCOMPARE(r.left(), x);
            x = r.right() + 1;
        }
        // No gap is left at the end: the row of three is stretched to the same 353 pixels as the
        // row of five.
        QCOMPARE(x, t.tabs.width());
    }
    QCOMPARE(t.tabs.tabRect(current).bottom(), t.tabs.headerHeight());
    QVERIFY(t.tabs.findChildren<QToolButton *>().isEmpty());  // no scroll arrows
}

void TestMultiRowTabs::everyCaptionVisible()
{
    EightTabs t;
    // Measured with the control's own font, so the check holds for whatever font the system puts
    // in place of the one asked for.
    const QFontMetrics metrics(t.tabs.tabFont());
    for (int i = 0; i < t.tabs.count(); ++i) {
        QVERIFY2(t.tabs.tabRect(i).width() >= metrics.horizontalAdvance(Captions.at(i)) + 4, qPrintable(Captions.at(i)));
        QVERIFY(t.tabs.tabRect(i).height() >= metrics.height());
    }
    // The header leaves room for the controls that start 48 pixels down.
    QVERIFY(t.tabs.headerHeight() <= 47);
    QCOMPARE(t.tabs.tabText(7), QStringLiteral("ScreenPASS"));
}

void TestMultiRowTabs::pagesArePlacedFromTheControlsCorner()
{
    EightTabs t;
    auto *label = new QLabel(QStringLiteral("氏名"), t.tabs.page(0));
    label->move(24, 73);
    QCOMPARE(label->mapTo(&t.tabs, QPoint(0, 0)), QPoint(24, 73));
    // A page covers the whole control, the header's area included, so a child's position counts
    // from the control's top and not from below the tabs.
    QCOMPARE(t.tabs.page(0)->geometry(), t.tabs.rect());
}

void TestMultiRowTabs::clickSelects()
{
    EightTabs t;
    t.tabs.setCurrentIndex(7);
    t.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.tabs));
    // Made after the first selection, so that only changes caused by the clicks are counted.
    QSignalSpy changed(&t.tabs, &MultiRowTabs::currentChanged);
    QWidget *header = t.Header();
    QVERIFY(header);
    // tabRect() is in the control's coordinates, mouseClick() wants the header's.
    const QPoint onColour = header->mapFrom(&t.tabs, t.tabs.tabRect(2).center());
    QTest::mouseClick(header, Qt::LeftButton, {}, onColour);
    QCOMPARE(t.tabs.currentIndex(), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    // The tab clicked now stands in the front row, where the click was not.
    QCOMPARE(t.tabs.visualRow(2), 1);
    // The position is worked out anew: tab 2 has moved to row 1, and the old point now lies on one
    // of tabs 5 to 7.
    QTest::mouseClick(header, Qt::LeftButton, {}, header->mapFrom(&t.tabs, t.tabs.tabRect(2).center()));
    QCOMPARE(changed.size(), 1);  // the same tab again: no change
}

void TestMultiRowTabs::keysStep()
{
    EightTabs t;
    t.tabs.setCurrentIndex(7);
    t.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.tabs));
    // Steps go by index, not by place on the screen, and wrap at both ends: 7 to 0, back to 7,
    // then 6, though the rows turn on the way.
    QTest::keyClick(t.Header(), Qt::Key_Right);
    QCOMPARE(t.tabs.currentIndex(), 0);
    QTest::keyClick(t.Header(), Qt::Key_Left);
    QCOMPARE(t.tabs.currentIndex(), 7);
    QTest::keyClick(t.Header(), Qt::Key_Left);
    QCOMPARE(t.tabs.currentIndex(), 6);
}

void TestMultiRowTabs::controlTabFromAPage_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("next");  // from ScreenPASS
    QTest::newRow("Ctrl+Tab: round to the first") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 0;
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held; both must step back from
    // 7 to 6.
    QTest::newRow("Ctrl+Shift+Tab, as X gives it") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 6;
    QTest::newRow("Ctrl+Shift+Tab, as typed") << int(Qt::Key_Tab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 6;
}

// The keys of a tab control work wherever the focus is in its window.
void TestMultiRowTabs::controlTabFromAPage()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, next);
    QWidget window;
    window.resize(400, 300);
    auto *tabs = new MultiRowTabs(5, &window);
    tabs->setGeometry(8, 8, 353, 241);
    for (const QString &caption : Captions)
        tabs->addTab(caption);
    // Page 7 has to be the shown one before its box is given the focus, as a hidden widget cannot
    // hold it.
    tabs->setCurrentIndex(7);
    auto *box = new QLineEdit(tabs->page(7));
    box->setGeometry(24, 72, 289, 25);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    // Sent to the box, not to the header, so the control has to take the key before the box makes
    // use of it.
    QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(tabs->currentIndex(), next);
    QCOMPARE(box->text(), QString());  // no tab typed into the box
}

void TestMultiRowTabs::accessibleTabs()
{
    EightTabs t;
    t.tabs.setCurrentIndex(7);
    t.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.tabs));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(t.Header());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    // The list is one of the control's children, as the tree is walked.
    QAccessibleInterface *control = QAccessible::queryAccessibleInterface(&t.tabs);
    QVERIFY(control->indexOfChild(list) >= 0);
    QCOMPARE(list->childCount(), 8);
    for (int i = 0; i < 8; ++i) {
        QAccessibleInterface *tab = list->child(i);
        QVERIFY(tab && tab->isValid());
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), Captions.at(i));
        QCOMPARE(tab->parent(), list);
        QCOMPARE(list->indexOfChild(tab), i);
        QCOMPARE(list->child(i), tab);  // one interface a tab, not one a question
        QVERIFY(tab->state().selectable);
        // The state flags are bit-fields of a 64-bit integer; the cast gives QCOMPARE the same
        // type on both sides.
        QCOMPARE(bool(tab->state().selected), i == 7);
        QVERIFY(!tab->state().invisible);
        const QRect r = t.tabs.tabRect(i);
        // Accessible rectangles are in screen coordinates, so the corner is mapped and the size
        // kept.
        QCOMPARE(tab->rect(), QRect(t.tabs.mapToGlobal(r.topLeft()), r.size()));
        QCOMPARE(list->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
        QVERIFY(tab->actionInterface());
        QCOMPARE(tab->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    }
    t.tabs.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.tabs));
    // Focus shows in the accessible state only while the window is active, hence the wait above.
    // With the header focused, the list must name the selected tab as its focused child.
    t.Header()->clearFocus();
    QCOMPARE(list->focusChild(), nullptr);
    t.Header()->setFocus();
    QCOMPARE(list->focusChild(), list->child(7));
    QVERIFY(list->child(7)->state().focused);
}

void TestMultiRowTabs::selectedThroughTheAction()
{
    EightTabs t;
    t.tabs.setCurrentIndex(7);
    t.tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.tabs));
    QSignalSpy changed(&t.tabs, &MultiRowTabs::currentChanged);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(t.Header());
    // The press must do what a click does: one signal, the page swapped and the rows turned.
    list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(t.tabs.currentIndex(), 1);
    QCOMPARE(changed.size(), 1);
    QVERIFY(t.tabs.page(1)->isVisible());
    QVERIFY(!t.tabs.page(7)->isVisible());
    QVERIFY(list->child(1)->state().selected);
    QVERIFY(!list->child(7)->state().selected);
    // Its place follows the rows as they turn.
    QCOMPARE(t.tabs.visualRow(1), 1);
    const QRect r = t.tabs.tabRect(1);
    QCOMPARE(list->child(1)->rect(), QRect(t.tabs.mapToGlobal(r.topLeft()), r.size()));
    t.tabs.setEnabled(false);
    list->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(t.tabs.currentIndex(), 1);  // not on a disabled control
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    TestMultiRowTabs test;
    // The result is the number of failed tests, so the exit status is 0 only when all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_multirowtabs.moc"
