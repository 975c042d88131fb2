/*
 * A tab control whose captions fill several rows, with the current tab's row turned to the bottom,
 * next to the page. The control computes and paints the tabs itself; a transparent header widget
 * above the pages only takes clicks, keys and focus and passes them on. Clicks, arrow keys and
 * shortcuts all end in setCurrentIndex, which swaps the pages, repaints and emits currentChanged.
 * Painting and hit testing both rest on PlainTabRect and tabRect, so what is drawn and what can be
 * clicked stay in step.
 */
#include "platform/multirowtabs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {
constexpr int HorizontalPadding = 6;  // each side of a caption
constexpr int VerticalPadding = 3;
constexpr int Raise = 2;  // how far the selected tab stands out
} // namespace

// Takes the clicks and keys of the tab row; the control paints it, so that
// the selected tab and the page's frame are drawn as one.
class MultiRowTabHeader final : public QWidget {
public:
    explicit MultiRowTabHeader(MultiRowTabs *tabs) : QWidget(tabs), tabs_(tabs)
    {
        setObjectName(QStringLiteral("MultiRowTabHeader"));
        // Focus comes by click as well as by Tab, so the arrow keys work right after a tab is
        // clicked.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        // TabAt works in the control's coordinates, not the header's.
        const int index = tabs_->TabAt(mapTo(tabs_, event->position().toPoint()));
        if (index >= 0)
            tabs_->setCurrentIndex(index);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            tabs_->Step(-1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            tabs_->Step(1);
            break;
        default:
            QWidget::keyPressEvent(event);
        }
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        // The focus rectangle is painted by the control, so a change of the header's focus has to
        // repaint the control.
        tabs_->update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        tabs_->update();
    }

private:
    MultiRowTabs *tabs_;
};

// A tabsPerRow below 1 becomes 1, because the row arithmetic divides by it.
MultiRowTabs::MultiRowTabs(int tabsPerRow, QWidget *parent)
    : QWidget(parent), tabsPerRow_(tabsPerRow > 0 ? tabsPerRow : 1), tabFont_(font()),
      header_(new MultiRowTabHeader(this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // A shortcut's default context is the window, so these also work while the focus is inside a
    // page.
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    auto *previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    connect(next, &QShortcut::activated, this, [this] { Step(1); });
    connect(previous, &QShortcut::activated, this, [this] { Step(-1); });
    Relayout();
}

// Appends a hidden page and returns its index. The first page is selected at once, so
// currentChanged(0) is emitted before this returns.
int MultiRowTabs::addTab(const QString &caption)
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("page%1").arg(captions_.size()));
    page->setGeometry(rect());
    page->hide();
    captions_.append(caption);
    pages_.append(page);
    // A new child is stacked above its older siblings and would cover the header.
    header_->raise();
    const int index = int(captions_.size()) - 1;
    if (current_ < 0)
        setCurrentIndex(index);
    Relayout();
    return index;
}

// An index that is out of range or already current changes nothing and emits nothing.
void MultiRowTabs::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == current_)
        return;
    const int old = current_;
    current_ = index;
    // Show the new page before hiding the old, so that the focus does not
    // wander off the control while it changes.
    pages_.at(index)->show();
    if (old >= 0)
        pages_.at(old)->hide();
    header_->setAccessibleName(captions_.at(index));
    update();
    // Emitted last, so that a slot finds the new page shown and the index updated.
    emit currentChanged(index);
}

void MultiRowTabs::setTabFont(const QFont &font)
{
    tabFont_ = font;
    Relayout();
}

int MultiRowTabs::rowCount() const
{
    // Rounds up: 7 tabs at 3 a row give (7 + 2) / 3 = 3 rows, and no tabs give 0.
    return (count() + tabsPerRow_ - 1) / tabsPerRow_;
}

// The row, counted from the top, in which a tab is drawn; -1 for an index that has no tab.
int MultiRowTabs::visualRow(int index) const
{
    const int rows = rowCount();
    if (index < 0 || index >= count() || rows == 0)
        return -1;
    const int row = index / tabsPerRow_;
    const int currentRow = current_ < 0 ? 0 : current_ / tabsPerRow_;
    // The rows turn round so that the current one comes last, next to the
    // page, and the others keep their order above it.
    const int fromCurrent = (row - currentRow + rows) % rows;  // 0 for the current row
    // With 3 rows and row 1 current, fromCurrent is 2, 0 and 1 for rows 0, 1 and 2, which puts
    // them at 1, 2 and 0: from the top, row 2, row 0, row 1.
    return (rows - 1 + fromCurrent) % rows;
}

int MultiRowTabs::rowHeight() const
{
    return QFontMetrics(tabFont_).height() + 2 * VerticalPadding;
}

int MultiRowTabs::headerHeight() const
{
    // Raise is the space above the top row, which the selected tab grows into when there is a
    // single row.
    return Raise + rowCount() * rowHeight();
}

// The tab's place as if it were not selected; empty for an index that has no tab. Widths are
// measured afresh at each call, so a new font or size needs no cache cleared.
QRect MultiRowTabs::PlainTabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const int row = index / tabsPerRow_;
    const int first = row * tabsPerRow_;
    const int last = std::min(count(), first + tabsPerRow_) - 1;
    const QFontMetrics metrics(tabFont_);
    QList<int> widths;
    int total = 0;
    for (int i = first; i <= last; ++i) {
        widths.append(metrics.horizontalAdvance(captions_.at(i)) + 2 * HorizontalPadding);
        total += widths.last();
    }
    // The row spans the whole width: what is left over goes to its tabs alike.
    const int n = int(widths.size());
    // Captions wider than the control leave nothing to share, and the row then runs past the right
    // edge.
    const int spare = std::max(0, width() - total);
    int x = 0;
    for (int i = 0; i < n; ++i) {
        // Taking differences of running shares loses no pixel to rounding: 10 spare pixels among 3
        // tabs give 3, 3 and 4.
        const int w = widths.at(i) + spare * (i + 1) / n - spare * i / n;
        if (first + i == index)
            return QRect(x, Raise + visualRow(index) * rowHeight(), w, rowHeight());
        x += w;
    }
    return {};
}

// The place as drawn. The selected tab grows by Raise to the left, top and right, and by one pixel
// downwards onto the page's top line; the result is clipped to the control.
QRect MultiRowTabs::tabRect(int index) const
{
    QRect r = PlainTabRect(index);
    if (index == current_ && !r.isNull())
        r = r.adjusted(-Raise, -Raise, Raise, 1).intersected(QRect(0, 0, width(), height()));
    return r;
}

int MultiRowTabs::TabAt(const QPoint &point) const
{
    // The selected tab overlaps its neighbours, so it is asked first, just as it is painted last.
    if (current_ >= 0 && tabRect(current_).contains(point))
        return current_;
    for (int i = 0; i < count(); ++i) {
        if (PlainTabRect(i).contains(point))
            return i;
    }
    return -1;
}

void MultiRowTabs::Step(int delta)
{
    if (count() == 0)
        return;
    // Wraps at both ends; adding count() keeps the sum from going negative when stepping back from
    // tab 0.
    setCurrentIndex((current_ + delta + count()) % count());
}

// Needed after anything that changes the size, the font or the number of rows. Pages fill the
// whole control, so their top part lies under the header.
void MultiRowTabs::Relayout()
{
    for (QWidget *page : pages_)
        page->setGeometry(rect());
    // One pixel more than the rows, because the selected tab reaches down onto the page's frame.
    header_->setGeometry(0, 0, width(), headerHeight() + 1);
    header_->raise();
    update();
}

void MultiRowTabs::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void MultiRowTabs::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        update();
}

void MultiRowTabs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    // An outline that shows on a light background too, and a highlight
    // inside it, as the themed Windows control draws its tabs.
    const QColor outline = pal.color(QPalette::Dark);
    const QColor light = pal.color(QPalette::Light);
    const int w = width();
    const int h = height();
    const int top = headerHeight();

    p.setPen(outline);
    // An outlined rectangle covers one pixel more than its width and height, hence the - 1.
    p.drawRect(0, top, w - 1, h - 1 - top);
    p.setPen(light);
    p.drawLine(1, top + 1, w - 2, top + 1);
    p.drawLine(1, top + 1, 1, h - 2);

    const auto drawTab = [&](int index) {
        const QRect r = tabRect(index);
        const bool selected = index == current_;
        const int left = r.left(), right = r.right(), y0 = r.top();
        // A tab of a row behind stands on the row in front of it.
        const int bottom = selected ? r.bottom() : r.bottom() + 1;
        // For the selected tab the fill includes the bottom line, wiping out the page's outline
        // there so that the tab opens onto the page. For the others it stops one pixel short and
        // leaves the line below alone.
        p.fillRect(QRect(left, y0, r.width(), bottom - y0 + 1).adjusted(1, 1, -1, selected ? 0 : -1),
                   pal.color(QPalette::Window));
        p.setPen(outline);
        p.drawLine(left, y0 + 2, left, bottom);
        p.drawLine(left + 1, y0 + 1, left + 1, y0 + 1);
        p.drawLine(left + 2, y0, right - 2, y0);
        p.drawLine(right - 1, y0 + 1, right - 1, y0 + 1);
        p.drawLine(right, y0 + 2, right, bottom);
        p.setPen(light);
        p.drawLine(left + 1, y0 + 2, left + 1, bottom - (selected ? 0 : 1));
        p.drawLine(left + 2, y0 + 1, right - 2, y0 + 1);

        p.setFont(tabFont_);
        p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // The caption is centred in the plain place, so growing the selected tab does not shift
        // its text.
        const QRect textRect = PlainTabRect(index);
        p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, captions_.at(index));
        if (selected && header_->hasFocus()) {
            const QFontMetrics metrics(tabFont_);
            const int tw = metrics.horizontalAdvance(captions_.at(index));
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = QRect(textRect.center().x() - tw / 2 - 2, textRect.top() + 2, tw + 4, textRect.height() - 4);
            focus.backgroundColor = pal.color(QPalette::Window);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    };
    // The selected tab comes last, since it covers the edges of its neighbours.
    for (int i = 0; i < count(); ++i) {
        if (i != current_)
            drawTab(i);
    }
    if (current_ >= 0)
        drawTab(current_);
}
