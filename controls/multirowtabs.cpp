/*
 * Lays out, paints and drives tabs that wrap into rows over stacked pages, one of them shown. The
 * rectangles are computed afresh from captions, font, width and current index, so painting, hit
 * testing and screen readers share one geometry. Clicks, arrow keys, shortcuts and the accessible
 * press action end in setCurrentIndex, which swaps the pages, repaints, informs screen readers and
 * emits currentChanged. The header child takes the input, and its parent must be the MultiRowTabs,
 * since the accessible classes cast to it. Relayout must follow a change of size, caption font or
 * number of rows.
 */
#include "controls/multirowtabs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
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
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        const int index = tabs_->TabAt(mapTo(tabs_, event->position().toPoint()));
        if (index >= 0)
            tabs_->setCurrentIndex(index);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        // Up and Down go one tab, not one row; Step wraps at both ends.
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
        // The control, not the header, paints the focus rectangle, so the control must be
        // repainted.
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

namespace {

// One tab to a screen reader: a page tab named by its caption, selected
// while its page is up, and selected by its press action.
class TabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(MultiRowTabHeader *header, int index) : header_(header), index_(index) {}

    // header_ turns null when the header dies, and Tabs() may only be called while it is set, so
    // the other methods test isValid() before they use it.
    bool isValid() const override { return header_ && index_ < Tabs()->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return header_ ? header_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(header_); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? Tabs()->tabText(index_) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = Tabs()->tabRect(index_);
        return QRect(Tabs()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        const bool current = Tabs()->currentIndex() == index_;
        s.selectable = true;
        s.selected = current;
        s.focusable = true;
        s.focused = current && header_->hasFocus();
        s.disabled = !header_->isEnabled();
        s.invisible = !header_->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base, so its address differs from
        // that of this, and a void pointer would lose that.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (isValid() && name == pressAction() && header_->isEnabled())
            Tabs()->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    MultiRowTabs *Tabs() const { return static_cast<MultiRowTabs *>(header_->parentWidget()); }

    QPointer<MultiRowTabHeader> header_;
    int index_;
};

// The row of tabs: a page tab list whose children are the tabs, the
// current one its focus while the row has the keyboard.
class TabListAccessible final : public QAccessibleWidget {
public:
    explicit TabListAccessible(MultiRowTabHeader *header) : QAccessibleWidget(header, QAccessible::PageTabList) {}
    ~TabListAccessible() override
    {
        // The tabs have no QObject whose end would remove them from Qt's registry, so each one
        // made by child() is deleted here.
        for (QAccessible::Id id : std::as_const(children_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return Tabs()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Ids handed out by Qt are never 0, so the 0 that value() gives for a missing key means
        // the tab has not been made yet. Later calls return the same object, which indexOfChild
        // relies on when it compares pointers.
        if (const QAccessible::Id id = children_.value(index))
            return QAccessible::accessibleInterface(id);
        auto *tab = new TabAccessible(static_cast<MultiRowTabHeader *>(widget()), index);
        children_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (child(i)->rect().contains(x, y))
                return child(i);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        return widget()->hasFocus() ? child(Tabs()->currentIndex()) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? widget()->accessibleName() : QAccessibleWidget::text(t);
    }

private:
    MultiRowTabs *Tabs() const { return static_cast<MultiRowTabs *>(widget()->parentWidget()); }

    mutable QHash<int, QAccessible::Id> children_;
};

// The header has no Q_OBJECT macro, so Qt asks for it under its base class name QWidget, as it
// does for other plain widgets. The dynamic_cast picks the headers out, and null leaves other
// objects to Qt's own factories.
QAccessibleInterface *TabsAccessibleFactory(const QString &key, QObject *object)
{
    auto *header = dynamic_cast<MultiRowTabHeader *>(object);
    if (header && key == QLatin1String("QWidget"))
        return new TabListAccessible(header);
    return nullptr;
}

} // namespace

// tabsPerRow is a divisor in the row arithmetic, so values below 1 become 1. The caption font
// starts as the control's font and from then on changes only by setTabFont.
MultiRowTabs::MultiRowTabs(int tabsPerRow, QWidget *parent)
    : QWidget(parent), tabsPerRow_(tabsPerRow > 0 ? tabsPerRow : 1), tabFont_(font()),
      header_(new MultiRowTabHeader(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(TabsAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The pages and the header fill no background of their own, so what the control fills and
    // paints shows through them.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    auto *previous = new QShortcut(this);
    // X gives Shift+Tab as Backtab; a key sent as Shift and Tab counts too.
    previous->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    connect(next, &QShortcut::activated, this, [this] { Step(1); });
    connect(previous, &QShortcut::activated, this, [this] { Step(-1); });
    Relayout();
}

int MultiRowTabs::addTab(const QString &caption)
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("page%1").arg(captions_.size()));
    page->setGeometry(rect());
    page->hide();
    captions_.append(caption);
    pages_.append(page);
    // A new child lies above its older siblings; the header must come back on top, or the page
    // would take its clicks once shown.
    header_->raise();
    const int index = int(captions_.size()) - 1;
    // For the first tab currentChanged(0) is emitted in here, before the caller has the index.
    if (current_ < 0)
        setCurrentIndex(index);
    // One more tab can open a row: with 3 per row the fourth makes the header a row taller.
    Relayout();
    return index;
}

// An index out of range or already current changes nothing and emits nothing, so a slot may set
// the same index again without a loop.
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
    update();
    if (QAccessible::isActive()) {
        // As a tab bar tells: the new tab has the focus when the row has,
        // and the selection moved from the old one to it.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(header_);
        for (int tab : {old, index}) {
            if (QAccessibleInterface *child = tab >= 0 && list ? list->child(tab) : nullptr) {
                // The bit set here says which state changed, not its new value; a reader takes
                // that from state().
                QAccessible::State changed;
                changed.selected = true;
                QAccessibleStateChangeEvent event(child, changed);
                QAccessible::updateAccessibility(&event);
            }
        }
        if (header_->hasFocus()) {
            QAccessibleEvent focus(header_, QAccessible::Focus);
            focus.setChild(index);
            QAccessible::updateAccessibility(&focus);
        }
        QAccessibleEvent selection(header_, QAccessible::Selection);
        selection.setChild(index);
        QAccessible::updateAccessibility(&selection);
    }
    // Sent last, when index, pages and accessibility already agree, so that a slot sees the
    // finished change.
    emit currentChanged(index);
}

void MultiRowTabs::setTabFont(const QFont &font)
{
    tabFont_ = font;
    Relayout();
}

int MultiRowTabs::rowCount() const
{
    // Rounds up: 7 tabs at 3 per row give (7 + 2) / 3 = 3 rows, and no tabs give 0.
    return (count() + tabsPerRow_ - 1) / tabsPerRow_;
}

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
    // With 3 rows and row 1 current, fromCurrent is 0 for row 1, 1 for row 2 and 2 for row 0, so
    // they stand at 2, 0 and 1: from the top, rows 2, 0, 1.
    return (rows - 1 + fromCurrent) % rows;
}

int MultiRowTabs::rowHeight() const
{
    return QFontMetrics(tabFont_).height() + 2 * VerticalPadding;
}

int MultiRowTabs::headerHeight() const
{
    // The extra pixels at the top leave the raised tab room when its row is the only one.
    return Raise + rowCount() * rowHeight();
}

QRect MultiRowTabs::PlainTabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const int row = index / tabsPerRow_;
    const int first = row * tabsPerRow_;
    // The last row may be short: with 7 tabs at 3 per row, tab 6 has first 6 and last min(7, 9) -
    // 1 = 6, and fills the row alone.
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
    const int spare = std::max(0, width() - total);
    int x = 0;
    for (int i = 0; i < n; ++i) {
        // Differences of running totals lose no pixel to rounding: 10 spare over 3 tabs give 3, 6
        // - 3 = 3 and 10 - 6 = 4.
        const int w = widths.at(i) + spare * (i + 1) / n - spare * i / n;
        if (first + i == index)
            return QRect(x, Raise + visualRow(index) * rowHeight(), w, rowHeight());
        x += w;
    }
    return {};
}

QRect MultiRowTabs::tabRect(int index) const
{
    QRect r = PlainTabRect(index);
    // The selected tab grows by 2 pixels to the left, right and top, and by 1 downwards onto the
    // frame's top line. The intersection keeps it inside the control at the outer tabs.
    if (index == current_ && !r.isNull())
        r = r.adjusted(-Raise, -Raise, Raise, 1).intersected(QRect(0, 0, width(), height()));
    return r;
}

int MultiRowTabs::TabAt(const QPoint &point) const
{
    // The raised tab overlaps its neighbours and is drawn above them, so it is asked first.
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
    // Adding count() keeps the left side of % from going negative: from tab 0 back among 4, (0 - 1
    // + 4) % 4 = 3.
    setCurrentIndex((current_ + delta + count()) % count());
}

void MultiRowTabs::Relayout()
{
    for (QWidget *page : pages_)
        page->setGeometry(rect());
    // One pixel more than the rows, for the frame line that the selected tab covers, so a click
    // there counts as the tab's.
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
        // For the selected tab the fill reaches down over the frame's top line, which opens the
        // tab to the page.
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
    for (int i = 0; i < count(); ++i) {
        if (i != current_)
            drawTab(i);
    }
    // The selected tab comes last, over the edges of its neighbours and the frame line.
    if (current_ >= 0)
        drawTab(current_);
}
