/*
 * Builds the board's main window and keeps its parts in step. Rows reach the table through two
 * proxies, first the one that filters and sorts, then the one that adds colours and fonts, so a
 * table index must go back through both to find its row in the live model. Polls, rows read and
 * edits of the filter rewrite the status line, and a change of the current row switches the
 * message button. An event filter gives Enter, the menu key, Esc and Down their meaning in the
 * table and the filter box.
 */
#include "board/window/boardwindow.h"

#include "board/core/boardfilter.h"
#include "board/core/boardlive.h"
#include "board/core/boardtime.h"
#include "board/window/boardstyle.h"
#include "board/window/messagedialog.h"
#include "os/errortext.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>


// live stays the caller's and must outlive the window. The widgets made here without a parent get
// one when they are added to the layout or the status bar.
BoardWindow::BoardWindow(BoardLive *live, QWidget *parent)
    : QMainWindow(parent), live_(live), sorter_(new BoardFilter(this)), style_(new BoardStyle(this)),
      table_(new QTableView), filter_(new QLineEdit), pollLabel_(new QLabel), messageButton_(new QPushButton),
      rowMenu_(new QMenu(this))
{
    setObjectName(QStringLiteral("PelmoriaBoard"));
    setWindowTitle(BoardTitle + QStringLiteral(" - ") + live->Directory());
    sorter_->setSourceModel(live->Model());
    style_->setSourceModel(sorter_);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    auto *filterRow = new QHBoxLayout;
    // Alt+F is the ファイル menu's.
    auto *filterLabel = new QLabel(QStringLiteral("絞り込み(&S):"));
    filterLabel->setBuddy(filter_);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setAccessibleName(QStringLiteral("絞り込み"));
    filter_->setPlaceholderText(QStringLiteral("名前または行先"));
    filter_->setClearButtonEnabled(true);
    filter_->installEventFilter(this);
    connect(filter_, &QLineEdit::textChanged, sorter_, &BoardFilter::SetFilterText);
    // Connected after the sorter's slot, and Qt calls slots in the order of connection: the sorter
    // has the new text before the status line counts its rows.
    connect(filter_, &QLineEdit::textChanged, this, &BoardWindow::ShowPollState);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filter_, 1);
    // Beside the table, for the row chosen in it; also the row's context
    // menu and Enter on the row.
    messageButton_->setObjectName(QStringLiteral("leaveMessage"));
    messageButton_->setText(LeaveMessageText + QStringLiteral("(&M)..."));
    messageButton_->setAccessibleName(LeaveMessageText);
    messageButton_->setAutoDefault(false);
    connect(messageButton_, &QPushButton::clicked, this, &BoardWindow::LeaveMessageForCurrent);
    filterRow->addWidget(messageButton_);
    layout->addLayout(filterRow);

    table_->setObjectName(QStringLiteral("board"));
    table_->setAccessibleName(BoardTitle);
    table_->setModel(style_);
    table_->setSortingEnabled(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the next widget instead of walking through its cells.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(false);
    table_->verticalHeader()->hide();
    // Fixed sizes: measuring ten thousand rows for their width would cost
    // more than the whole poll.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    const int em = fontMetrics().horizontalAdvance(QStringLiteral("あ"));
    // In full-width letters, one entry for each model column in the model's order, not the order
    // drawn after the move below. A new column needs an entry here, since the loop runs to
    // AllColumns. With em at 14, the first column is 8 * 14 + 12 = 124 pixels wide.
    const int widths[] = {8, 4, 12, 8, 3, 11, 3};
    for (int c = 0; c < BoardModel::AllColumns; ++c)
        header->resizeSection(c, widths[c] * em + 12);
    // 伝言 beside 電話, before the time of the status.
    header->moveSection(header->visualIndex(BoardModel::MessagesColumn), header->visualIndex(BoardModel::UpdatedColumn));
    table_->installEventFilter(this);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QWidget::customContextMenuRequested, this, &BoardWindow::ShowRowMenu);
    rowMenu_->setObjectName(QStringLiteral("rowMenu"));
    rowMenu_->addAction(LeaveMessageText + QStringLiteral("(&M)..."), this, &BoardWindow::LeaveMessageForCurrent);
    table_->sortByColumn(BoardModel::NameColumn, Qt::AscendingOrder);
    layout->addWidget(table_, 1);
    layout->addWidget(BuildLegend());
    setCentralWidget(central);

    pollLabel_->setObjectName(QStringLiteral("pollState"));
    statusBar()->addWidget(pollLabel_, 1);
    BuildMenus();
    connect(live_, &BoardLive::polled, this, &BoardWindow::ShowPollState);
    connect(live_, &BoardLive::rowsRead, this, &BoardWindow::ShowPollState);
    // A reset drops the current row without a word.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, &BoardWindow::EnableRowActions);
    connect(style_, &QAbstractItemModel::modelReset, this, &BoardWindow::EnableRowActions);
    // No signal has come yet, so the status line and the button get their first state by hand.
    ShowPollState();
    EnableRowActions();
    setTabOrder(filter_, table_);
    table_->setFocus();
    resize(60 * em, 36 * em);
}

void BoardWindow::BuildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    QAction *poll = file->addAction(QStringLiteral("今すぐ読み直す(&R)"), live_, &BoardLive::PollNow);
    poll->setShortcut(QKeySequence::Refresh);
    file->addSeparator();
    QAction *quit = file->addAction(QStringLiteral("終了(&X)"), this, &QWidget::close);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    // Selects the old text along with the focus, so that typing replaces it.
    QAction *find = view->addAction(QStringLiteral("絞り込み(&F)"), this, [this] {
        filter_->setFocus(Qt::ShortcutFocusReason);
        filter_->selectAll();
    });
    find->setShortcut(QKeySequence::Find);
    QMenu *sort = view->addMenu(QStringLiteral("並べ替え(&S)"));
    for (int c = 0; c < BoardModel::AllColumns; ++c) {
        // Numbers start at one: column 2 gets (&3) and Ctrl+3. Key_1 + c is a digit key only up to
        // the ninth column. arg works on the suffix alone, so a percent sign in a title would be
        // left as it is.
        QAction *a = sort->addAction(BoardModel::ColumnTitle(c) + QStringLiteral("(&%1)").arg(c + 1),
                                     this, [this, c] { SortBy(c); });
        a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + c)));
    }
    view->addSeparator();
    // Just sends the signal; BoardProgram answers it by hiding this window and showing the
    // reception screen.
    QAction *reception = view->addAction(QStringLiteral("受付表示(&P)"), this, &BoardWindow::receptionRequested);
    reception->setShortcut(QKeySequence(Qt::Key_F11));
}

QWidget *BoardWindow::BuildLegend()
{
    auto *legend = new QWidget;
    legend->setObjectName(QStringLiteral("legend"));
    legend->setAccessibleName(QStringLiteral("凡例"));
    auto *row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    for (const StatusState state : LegendStates) {
        // The same source as the table's state cells, so the legend agrees with the rows that are
        // not stale.
        const StateColors c = ColorsOf(state);
        auto *label = new QLabel(QStringLiteral(" ") + StateName(state) + QStringLiteral(" "));
        // Without this the label would not paint its Window colour, and the state's background
        // would not show.
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, c.background);
        p.setColor(QPalette::WindowText, c.text);
        label->setPalette(p);
        row->addWidget(label);
    }
    auto *marks = new QLabel(OverdueMarkText + QStringLiteral(" 着席予定を過ぎています　") + QStringLiteral("灰色の斜体: 今日より前の状態"));
    row->addWidget(marks);
    row->addStretch(1);
    return legend;
}

// The first case that holds wins: loading, then a notice, then an unreadable directory, then the
// count of people. An unreadable directory that comes with a notice thus shows the notice and not
// the error's reason.
void BoardWindow::ShowPollState()
{
    const QString time = BoardClockText(live_->LastPoll());
    QString text;
    if (live_->Loading())
        text = LoadingText(live_->Model()->rowCount());
    else if (!live_->Notice().isEmpty())
        text = live_->Notice() + QStringLiteral("　最終確認 ") + time;
    else if (!live_->DirectoryReadable())
        text = live_->Directory() + QStringLiteral("を読めません。") + FileErrorReason(live_->LastError())
               + QStringLiteral("現れるのを待っています。最終確認 ") + time;
    else
        text = PeopleText(sorter_->rowCount(), live_->Model()->rowCount(), !sorter_->FilterText().isEmpty())
               + QStringLiteral("　最終確認 ") + time;
    pollLabel_->setText(text);
}

// filtered says that there is filter text, not that rows are hidden. Of 40 people with 3 shown, a
// filter gives 3 人 / 40 人; one that fits everybody gives 40 人 / 40 人; without a filter shown is
// ignored and the text is 40 人.
QString PeopleText(int shown, int all, bool filtered)
{
    if (!filtered)
        return QStringLiteral("%1 人").arg(all);
    return QStringLiteral("%1 人 / %2 人").arg(shown).arg(all);
}

QString LoadingText(int readSoFar)
{
    return QStringLiteral("読み込み中…（%1 人）").arg(readSoFar);
}

// Reads the present order from the header, so clicks on the headings count too. Picking a new
// column three times sorts it ascending, descending and ascending again.
void BoardWindow::SortBy(int column)
{
    QHeaderView *header = table_->horizontalHeader();
    const Qt::SortOrder order = header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    table_->sortByColumn(column, order);
}

// Asks the table afresh instead of taking the index from a signal, because a model reset brings
// none.
void BoardWindow::EnableRowActions()
{
    messageButton_->setEnabled(table_->currentIndex().isValid());
}

// Serves the button, the row menu and Enter alike. Returns null, with no dialog opened, when there
// is no current row.
MessageDialog *BoardWindow::LeaveMessageForCurrent()
{
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid())
        return nullptr;
    // The inner call undoes the style proxy, the outer one the sorter: row 0 of the table may be
    // row 17 of the live model. The number holds only until the model changes, so it is used at
    // once to fetch the name, and the dialog gets the name.
    const int row = sorter_->mapToSource(style_->mapToSource(current)).row();
    // An index that maps to nothing has row -1, which the cast to size_t below would turn into a
    // huge position.
    if (row < 0)
        return nullptr;
    return OpenMessageDialog(live_, live_->Model()->Rows()[size_t(row)].name, this);
}

// pos: in the viewport, from the mouse; the row under it becomes current.
void BoardWindow::ShowRowMenu(const QPoint &pos)
{
    const QModelIndex under = table_->indexAt(pos);
    if (!under.isValid())
        return;
    // Must come before the menu opens: its action works on the current row and knows nothing of
    // the mouse's place.
    table_->setCurrentIndex(under);
    rowMenu_->popup(table_->viewport()->mapToGlobal(pos));
}

// From the keyboard (the menu key, Shift+F10): the current row's, beside it.
void BoardWindow::ShowCurrentRowMenu()
{
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid())
        return;
    // Scrolled first, since the menu is placed by the cell's rectangle in the viewport, and a row
    // out of view would put it outside the table.
    table_->scrollTo(current);
    rowMenu_->popup(table_->viewport()->mapToGlobal(table_->visualRect(current).center()));
}

// Sees the events of the table and the filter box, the two that the constructor installed it on.
// True ends an event here; the others go on to their widget.
bool BoardWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries KeypadModifier, so that bit is dropped before the test
        // for no modifiers. Ctrl+Enter, or Enter without a current row, goes on to the table.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && table_->currentIndex().isValid()) {
            LeaveMessageForCurrent();
            return true;
        }
    }
    // The mouse's menu comes through the viewport, as customContextMenuRequested.
    if (watched == table_ && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        ShowCurrentRowMenu();
        // Ending the event here keeps the table from sending customContextMenuRequested for the
        // same key press, which would ask for the menu a second time.
        return true;
    }
    // Esc in the filter box empties it and goes back to the table; Down
    // goes to the first row the filter left.
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            // If there was text, clearing it sends textChanged, so the sorter and the status line
            // are brought up to date before the focus moves.
            filter_->clear();
            table_->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            table_->setFocus(Qt::TabFocusReason);
            // The index comes from the table's own model, so row 0 is the top row as filtered and
            // sorted. When the filter leaves no row, just the focus moves.
            if (table_->model()->rowCount() > 0)
                table_->setCurrentIndex(table_->model()->index(0, 0));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
