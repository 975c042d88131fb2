/*
 * Paints the board's rows as large pages and opens the message form for a tapped row.
 * LayOutReception works out row height and page count from the widget's height; LayOutPage adds
 * the rows of the current page and the text size. Painting and RowAt both use LayOutPage, so a tap
 * meets the row that was drawn. Nothing is cached between paints: timers, polls and model signals
 * merely ask for an update. page_ may outrun a shrunken model, so it is taken modulo PageCount()
 * wherever it is used.
 */
#include "board/window/receptionview.h"

#include "board/core/boardlive.h"
#include "board/core/boardmodel.h"
#include "board/core/boardtime.h"
#include "board/window/boardstyle.h"
#include "board/window/messagedialog.h"
#include "common/clock.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// minRow must be positive, since the row height is divided by. With height 1000 and minRow 41, 3
// rows are held to 200 each, 10 rows get 100 each on one page, and 30 rows would get 33, are
// raised to 41, fit 24 to a page and need 2 pages.
ReceptionLayout LayOutReception(int height, int rows, int minRow)
{
    ReceptionLayout l{};
    // Never below minRow, because std::clamp needs its bounds in order.
    const int maxRow = std::max(minRow, height / 5);
    const int fitted = rows > 0 ? height / rows : maxRow;
    l.rowHeight = std::clamp(fitted, minRow, maxRow);
    l.rowsPerPage = std::max(1, height / l.rowHeight);
    // Rounds up, and gives one page even for no rows, so that callers can take a remainder by it.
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
    // paintEvent does not clear the widget; the Window colour set below is filled in by this.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColorOf(ReceptionColors.background));
    p.setColor(QPalette::WindowText, QColorOf(ReceptionColors.text));
    setPalette(p);

    pager_.setInterval(PageMs);
    connect(&pager_, &QTimer::timeout, this, &ReceptionView::NextPage);
    pager_.start();
    // The clock shows only minutes, but a repaint each second keeps it from lagging behind a
    // change of minute.
    clock_.setInterval(1000);
    connect(&clock_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    clock_.start();
    connect(live_, &BoardLive::polled, this, qOverload<>(&QWidget::update));
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(rows_, signal, this, qOverload<>(&QWidget::update));
    connect(rows_, &QAbstractItemModel::layoutChanged, this, qOverload<>(&QWidget::update));
}

namespace {
// 名前, 状態, 行先, 着席予定, 電話 across the width, each its share of it.
struct ReceptionColumn {
    int column;
    double share;
};
// The shares add up to 1; a larger sum would push the last column past the right margin.
constexpr ReceptionColumn Columns[] = {{BoardModel::NameColumn, 0.20},
                                       {BoardModel::StateColumn, 0.10},
                                       {BoardModel::DestinationColumn, 0.36},
                                       {BoardModel::ReturnColumn, 0.24},
                                       {BoardModel::PhoneColumn, 0.10}};
} // namespace

int ReceptionView::TopBarHeight() const
{
    return std::max(40, height() / 14);
}

// Recomputed on each call from the present height and row count. At a height of 1080 the bar takes
// 77, leaving 1003 for rows of at least 45.
ReceptionLayout ReceptionView::Layout() const
{
    return LayOutReception(height() - TopBarHeight(), rows_->rowCount(), std::max(28, height() / 24));
}

int ReceptionView::RowHeight() const
{
    return Layout().rowHeight;
}

int ReceptionView::RowsPerPage() const
{
    return Layout().rowsPerPage;
}

int ReceptionView::PageCount() const
{
    return Layout().pages;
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
        emit left();
        return;
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        NextPage();
        // Restarts the interval, so a page turned by hand stays for the full PageMs.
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

// The whole width of a row counts. With top 77, row height 100 and first 10, y = 290 gives 10 +
// 213 / 100 = row 12. The bar, and the space below the page's last row, give -1.
int ReceptionView::RowAt(const QPoint &pos) const
{
    const PageLayout l = LayOutPage();
    if (pos.y() < l.top || l.rowHeight <= 0)
        return -1;
    const int r = l.first + (pos.y() - l.top) / l.rowHeight;
    return r < l.last ? r : -1;
}

MessageDialog *ReceptionView::LeaveMessageAt(const QPoint &pos)
{
    const int r = RowAt(pos);
    if (r < 0)
        return nullptr;
    return OpenMessageDialog(live_, rows_->index(r, BoardModel::NameColumn).data().toString(), this);
}

// A tap (or a click) on a row: the row where it began, so that a page
// turning in between does not pick someone else.
void ReceptionView::mousePressEvent(QMouseEvent *event)
{
    // Another button stores -1, so its release opens nothing.
    pressedRow_ = event->button() == Qt::LeftButton ? RowAt(event->position().toPoint()) : -1;
    event->accept();
}

void ReceptionView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before any return, so one press opens at most one form. The release must fall on the
    // same row number; if the page turned meanwhile, it does not match and nothing opens.
    const int pressed = pressedRow_;
    pressedRow_ = -1;
    event->accept();
    if (event->button() != Qt::LeftButton || pressed < 0 || RowAt(event->position().toPoint()) != pressed)
        return;
    LeaveMessageAt(event->position().toPoint());
}

QString ReceptionBadgeText(int unread)
{
    return unread > 0 ? QStringLiteral("伝言 %1").arg(unread) : QString();
}

void ReceptionView::PaintClock(QPainter &painter) const
{
    const int bar = TopBarHeight();
    const int margin = bar / 3;
    const QRect top(0, 0, width(), bar);

    QFont big = font();
    big.setPixelSize(bar * 6 / 10);
    big.setBold(true);
    painter.setFont(big);
    painter.setPen(QColorOf(ReceptionColors.text));
    painter.drawText(top.adjusted(margin, 0, -margin, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("行き先一覧"));
    const QString clock = Now().toString(QStringLiteral("H:mm"));
    painter.drawText(top.adjusted(margin, 0, -margin, 0), Qt::AlignVCenter | Qt::AlignRight, clock);

    // Beside the clock: when the board last looked, the page, the share
    // it is waiting for.
    QFont small = font();
    small.setPixelSize(std::max(10, bar * 3 / 10));
    painter.setFont(small);
    painter.setPen(QColorOf(ReceptionColors.corner));
    // Measured in the big font the clock was drawn in, so the smaller text can end one margin to
    // its left.
    const int clockWidth = QFontMetrics(big).horizontalAdvance(clock);
    QString corner = QStringLiteral("最終確認 ")
                     + (live_->LastPoll().isValid() ? BoardClockText(live_->LastPoll()) : QStringLiteral("—"));
    // This and the next part are put in front: the text is right-aligned, so the poll time keeps
    // its place.
    if (PageCount() > 1)
        corner = QStringLiteral("%1/%2　").arg(page_ % PageCount() + 1).arg(PageCount()) + corner;
    if (!live_->DirectoryReadable() && live_->PollCount() > 0)
        corner = live_->Directory() + QStringLiteral(" を待っています　") + corner;
    painter.drawText(top.adjusted(margin, 0, -margin - clockWidth - margin, 0), Qt::AlignVCenter | Qt::AlignRight, corner);
}

ReceptionView::PageLayout ReceptionView::LayOutPage() const
{
    PageLayout l;
    l.top = TopBarHeight();
    l.margin = l.top / 3;
    l.rowHeight = RowHeight();
    const int perPage = RowsPerPage();
    l.first = (page_ % PageCount()) * perPage;
    // The last page may be short: 30 rows at 24 a page give rows 24 to 29 on page 1.
    l.last = std::min(rows_->rowCount(), l.first + perPage);
    l.usable = width() - 2 * l.margin;

    // As large as the row allows, smaller where a shown text would not fit
    // its column.
    l.text = font();
    int pixels = std::max(10, l.rowHeight * 55 / 100);
    l.text.setPixelSize(pixels);
    double scale = 1.0;
    const QFontMetrics probe(l.text);
    for (const ReceptionColumn &c : Columns) {
        if (c.column == BoardModel::DestinationColumn)  // cut short instead
            continue;
        const int room = int(l.usable * c.share) - l.margin;
        // The starting width holds for a column with empty cells too, and leaves the state text
        // some room inside its coloured cell.
        int widest = probe.horizontalAdvance(QStringLiteral("在席")) + l.margin / 2;
        for (int r = l.first; r < l.last; ++r)
            widest = std::max(widest, probe.horizontalAdvance(rows_->index(r, c.column).data().toString()));
        // The tightest column decides for all: a text 300 wide in a room of 240 gives 0.8. Only
        // this page's rows are measured, so pages can differ in text size.
        if (widest > room && room > 0)
            scale = std::min(scale, double(room) / widest);
    }
    // Shrinks to no less than 0.4 of the first size, nor below 10 pixels: 55 becomes 44 at 0.8,
    // and 22 at the least. What is still too wide is cut short in PaintRows.
    pixels = std::max(10, int(pixels * std::max(scale, 0.4)));
    l.text.setPixelSize(pixels);
    return l;
}

// The count of waiting messages at the right of the name's cell, in a
// smaller text; returns the width it took.
int ReceptionView::PaintBadge(QPainter &painter, const QRect &cell, const QModelIndex &messages) const
{
    const QString badge = ReceptionBadgeText(messages.data(BoardModel::SortRole).toInt());
    if (badge.isEmpty())
        return 0;
    QFont small = painter.font();
    small.setPixelSize(std::max(10, small.pixelSize() * 55 / 100));
    small.setBold(true);
    const QFontMetrics fm(small);
    const int pad = fm.height() / 4;
    const int w = fm.horizontalAdvance(badge) + 2 * pad;
    const int h = fm.height() + pad;
    const QRect mark(cell.right() - w, cell.center().y() - h / 2, w, h);
    // PaintRows sets its font once for all rows, so the badge's font must not outlive this call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColorOf(ReceptionBadgeRgb.background));
    painter.drawRoundedRect(mark, h / 3.0, h / 3.0);
    painter.setFont(small);
    painter.setPen(QColorOf(ReceptionBadgeRgb.text));
    painter.drawText(mark, Qt::AlignCenter, badge);
    painter.restore();
    // The extra pad keeps the name clear of the mark.
    return w + pad;
}

void ReceptionView::PaintRows(QPainter &painter, const PageLayout &l) const
{
    painter.setFont(l.text);
    const QFontMetrics fm(l.text);
    for (int r = l.first; r < l.last; ++r) {
        const int y = l.top + (r - l.first) * l.rowHeight;
        int x = l.margin;
        // Counted from the top of the page, so each page begins with a plain row.
        if ((r - l.first) % 2 == 1)
            painter.fillRect(QRect(0, y, width(), l.rowHeight), QColorOf(ReceptionColors.stripe));
        for (const ReceptionColumn &c : Columns) {
            const int w = int(l.usable * c.share);
            const QModelIndex index = rows_->index(r, c.column);
            // Inset so that coloured cells do not touch: a row of 100 gives a cell 84 high,
            // starting 8 down.
            const QRect cell(x, y + l.rowHeight / 12, w - l.margin / 2, l.rowHeight - l.rowHeight / 6);
            BoardRgb pen = ReceptionColors.text;
            if (c.column == BoardModel::StateColumn) {
                const StateRgb state = StateRgbOf(StatusState(index.data(BoardModel::StateRole).toInt()));
                painter.fillRect(cell, QColorOf(state.background));
                pen = state.text;
            } else if (index.data(BoardModel::StaleRole).toBool()) {
                pen = ReceptionColors.stale;
            }
            // Checked after the stale colour so that overdue wins where both hold.
            if (c.column == BoardModel::ReturnColumn && index.data(BoardModel::OverdueRole).toBool())
                pen = ReceptionColors.overdue;
            QRect textCell = cell;
            // The badge is painted first because its width decides how much is left for the name.
            if (c.column == BoardModel::NameColumn)
                textCell.setRight(textCell.right() - PaintBadge(painter, cell, rows_->index(r, BoardModel::MessagesColumn)));
            painter.setPen(QColorOf(pen));
            const Qt::Alignment align = c.column == BoardModel::StateColumn ? Qt::AlignCenter : Qt::AlignVCenter | Qt::AlignLeft;
            painter.drawText(textCell, align, fm.elidedText(index.data().toString(), Qt::ElideRight, textCell.width()));
            x += w;
        }
    }
}

void ReceptionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintClock(painter);
    PaintRows(painter, LayOutPage());
}
