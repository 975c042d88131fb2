/*
 * Paints the board's rows on a dark page that fills the widget, under a bar with the title, the
 * clock and the time of the last poll. The layout is not stored: LayOutReception works out row
 * height, rows per page and page count anew from the current height and row count whenever they
 * are asked for. Only page_ persists, moved by a timer or the keys and taken modulo the page count
 * wherever it is used, since rows may go away in between.
 */
#include "board/receptionview.h"

#include "board/boardlive.h"
#include "board/boardmodel.h"
#include "board/boardstyle.h"
#include "common/clock.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

// Shares the height out among the rows, within minRow and a fifth of the height, and pages what
// does not fit. For height 1003, 30 rows and minRow 45, the even share of 33 is raised to 45, so
// 22 rows fit and there are 2 pages. minRow must be above zero, as the row height is a divisor.
ReceptionLayout LayOutReception(int height, int rows, int minRow)
{
    ReceptionLayout l{};
    // Never below minRow, as std::clamp needs its bounds in order even in a very low window.
    const int maxRow = std::max(minRow, height / 5);
    const int fitted = rows > 0 ? height / rows : maxRow;
    l.rowHeight = std::clamp(fitted, minRow, maxRow);
    l.rowsPerPage = std::max(1, height / l.rowHeight);
    // Rounds up, and gives one page even for no rows, so callers can take a remainder by it.
    l.pages = std::max(1, (rows + l.rowsPerPage - 1) / l.rowsPerPage);
    return l;
}

ReceptionView::ReceptionView(BoardLive *live, QAbstractItemModel *rows, QWidget *parent)
    : QWidget(parent), live_(live), rows_(rows)
{
    setObjectName(QStringLiteral("reception"));
    setAccessibleName(QStringLiteral("受付表示"));
    setWindowTitle(QStringLiteral("行き先一覧"));
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The background comes from the palette's Window colour, so paintEvent does not fill it.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    pager_.setInterval(PageMs);
    connect(&pager_, &QTimer::timeout, this, &ReceptionView::NextPage);
    pager_.start();
    // Repaints every second for the clock; as paintEvent reads the model afresh, changed cell
    // texts show then too.
    clock_.setInterval(1000);
    connect(&clock_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    clock_.start();
    connect(live_, &BoardLive::Polled, this, qOverload<>(&QWidget::update));
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(rows_, signal, this, qOverload<>(&QWidget::update));
    // Connected apart from the two above because its signal has other parameters and cannot share
    // their list.
    connect(rows_, &QAbstractItemModel::layoutChanged, this, qOverload<>(&QWidget::update));
}

int ReceptionView::TopBarHeight() const
{
    return std::max(40, height() / 14);
}

// This and the next two methods must pass the same arguments, or the rows drawn would not match
// the pages counted.
int ReceptionView::RowHeight() const
{
    return LayOutReception(height() - TopBarHeight(), rows_->rowCount(), std::max(28, height() / 24)).rowHeight;
}

int ReceptionView::RowsPerPage() const
{
    return LayOutReception(height() - TopBarHeight(), rows_->rowCount(), std::max(28, height() / 24)).rowsPerPage;
}

int ReceptionView::PageCount() const
{
    return LayOutReception(height() - TopBarHeight(), rows_->rowCount(), std::max(28, height() / 24)).pages;
}

void ReceptionView::NextPage()
{
    page_ = (page_ + 1) % PageCount();
    update();
}

void ReceptionView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F11:
        emit Left();
        return;
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        NextPage();
        // Restarts the interval, so that a page chosen by hand stays for its full time.
        pager_.start();
        return;
    case Qt::Key_PageUp:
        // Adding the count less one steps back without going negative: from page 0 of 3 it gives
        // 2.
        page_ = (page_ + PageCount() - 1) % PageCount();
        pager_.start();
        update();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ReceptionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int bar = TopBarHeight();
    const QRect top(0, 0, width(), bar);

    // The corner: the clock, and when the board last looked.
    QFont big = font();
    big.setPixelSize(bar * 6 / 10);
    big.setBold(true);
    painter.setFont(big);
    painter.setPen(Qt::white);
    const QDateTime now = Now();
    const int margin = bar / 3;
    painter.drawText(top.adjusted(margin, 0, -margin, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("行き先一覧"));
    const QString clock = now.toString(QStringLiteral("H:mm"));
    painter.drawText(top.adjusted(margin, 0, -margin, 0), Qt::AlignVCenter | Qt::AlignRight, clock);
    QFont small = font();
    small.setPixelSize(std::max(10, bar * 3 / 10));
    painter.setFont(small);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    // Measured in the clock's larger font, to keep the smaller text clear of it on the left.
    const int clockWidth = QFontMetrics(big).horizontalAdvance(clock);
    QString corner = QStringLiteral("最終確認 ")
                     + (live_->LastPoll().isValid() ? live_->LastPoll().toString(QStringLiteral("H:mm:ss")) : QStringLiteral("—"));
    if (PageCount() > 1)
        corner = QStringLiteral("%1/%2　").arg(page_ % PageCount() + 1).arg(PageCount()) + corner;
    // Before the first poll has counted, an unreadable directory says nothing yet, so no waiting
    // text is shown.
    if (!live_->DirectoryReadable() && live_->PollCount() > 0)
        corner = live_->Directory() + QStringLiteral(" を待っています　") + corner;
    painter.drawText(top.adjusted(margin, 0, -margin - clockWidth - margin, 0), Qt::AlignVCenter | Qt::AlignRight, corner);

    const int rowHeight = RowHeight();
    const int perPage = RowsPerPage();
    // The remainder keeps the page in range after rows have gone. With 22 rows a page and 30 rows
    // in all, the second page runs from 22 up to, not including, 30.
    const int first = (page_ % PageCount()) * perPage;
    const int last = std::min(rows_->rowCount(), first + perPage);
    // 名前, 状態, 行先, 着席予定, 電話 across the width.
    const int columns[] = {BoardModel::NameColumn, BoardModel::StateColumn, BoardModel::DestinationColumn,
                           BoardModel::ReturnColumn, BoardModel::PhoneColumn};
    // In the order of columns; they add up to 1, so the cells fill the usable width.
    const double shares[] = {0.20, 0.10, 0.36, 0.24, 0.10};
    const int usable = width() - 2 * margin;
    // As large as the row allows, smaller where a shown text would not fit
    // its column.
    QFont text = font();
    int pixels = std::max(10, rowHeight * 55 / 100);
    text.setPixelSize(pixels);
    double scale = 1.0;
    {
        const QFontMetrics probe(text);
        for (int i = 0; i < 5; ++i) {
            const int room = int(usable * shares[i]) - margin;
            // The state text gives a least width to measure, even on a page with no rows.
            int widest = probe.horizontalAdvance(QStringLiteral("在席")) + margin / 2;
            // Only this page's rows are measured, so the text size can differ from page to page.
            for (int r = first; r < last; ++r)
                widest = std::max(widest, probe.horizontalAdvance(rows_->index(r, columns[i]).data().toString()));
            // The tightest column sets the scale for all: a room of 200 for a text of 250 gives
            // 0.8, and 55 pixels become 44.
            if (i != 2 && widest > room && room > 0)  // 行先 may be cut short instead
                scale = std::min(scale, double(room) / widest);
        }
    }
    // The scale stops at 0.4 and the size at 10 pixels; what is still too wide is cut with an
    // ellipsis when drawn.
    pixels = std::max(10, int(pixels * std::max(scale, 0.4)));
    text.setPixelSize(pixels);
    painter.setFont(text);
    const QFontMetrics fm(text);
    for (int r = first; r < last; ++r) {
        const int y = bar + (r - first) * rowHeight;
        int x = margin;
        // Counted from the page's first row, so each page begins with an unshaded one.
        if ((r - first) % 2 == 1)
            painter.fillRect(QRect(0, y, width(), rowHeight), QColor(0x1C, 0x1C, 0x1C));
        for (int i = 0; i < 5; ++i) {
            const int w = int(usable * shares[i]);
            const QModelIndex index = rows_->index(r, columns[i]);
            // Inset from the row and the next column: a row of 100 gives a cell 84 high, starting
            // 8 down.
            QRect cell(x, y + rowHeight / 12, w - margin / 2, rowHeight - rowHeight / 6);
            QColor pen = Qt::white;
            if (columns[i] == BoardModel::StateColumn) {
                const StateColors c = ColorsOf(StatusState(index.data(BoardModel::StateRole).toInt()));
                painter.fillRect(cell, c.background);
                pen = c.text;
            } else if (index.data(BoardModel::StaleRole).toBool()) {
                pen = QColor(0x90, 0x90, 0x90);
            }
            // Comes after the stale grey and replaces it, so an overdue return stands out on a
            // stale row too.
            if (columns[i] == BoardModel::ReturnColumn && index.data(BoardModel::OverdueRole).toBool())
                pen = QColor(0xFF, 0x8A, 0x80);
            painter.setPen(pen);
            const Qt::Alignment align = columns[i] == BoardModel::StateColumn ? Qt::AlignCenter : Qt::AlignVCenter | Qt::AlignLeft;
            painter.drawText(cell, align, fm.elidedText(index.data().toString(), Qt::ElideRight, cell.width()));
            x += w;
        }
    }
}
