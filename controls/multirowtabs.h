#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class MultiRowTabHeader;

// A tab control whose tabs stand in rows of tabsPerRow, as a Windows
// multi-row tab control shows them: every caption visible, no scroll
// arrows, each row stretched over the control's width, and the row of the
// selected tab moved next to the page.
//
// A page covers the whole control, the header too, so that a control on it
// is placed from the control's top-left corner, as on the Windows control;
// the header lies above the pages and takes their top part.
class MultiRowTabs : public QWidget {
    Q_OBJECT
public:
    explicit MultiRowTabs(int tabsPerRow, QWidget *parent = nullptr);

    // Adds a tab and its empty page; returns its index. The first tab added
    // becomes the current one.
    int addTab(const QString &caption);
    int count() const { return int(captions_.size()); }
    QString tabText(int index) const { return captions_.value(index); }
    QWidget *page(int index) const { return pages_.value(index); }

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);

    // The font of the captions; the pages keep the control's own font.
    void setTabFont(const QFont &font);
    QFont tabFont() const { return tabFont_; }

    int tabsPerRow() const { return tabsPerRow_; }
    int rowCount() const;
    // The row a tab stands in as shown, 0 the top one.
    int visualRow(int index) const;
    // Where a tab is drawn, in the control's coordinates; the selected tab
    // stands out a little above and beside its place.
    QRect tabRect(int index) const;
    // The height of the header; the page's frame starts below it.
    int headerHeight() const;
    int rowHeight() const;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class MultiRowTabHeader;
    void Relayout();
    // Where a tab stands in its row before the selected one is raised.
    QRect PlainTabRect(int index) const;
    int TabAt(const QPoint &point) const;
    void Step(int delta);

    int tabsPerRow_;
    QFont tabFont_;
    QList<QString> captions_;
    QList<QWidget *> pages_;
    int current_ = -1;
    MultiRowTabHeader *header_;
};
