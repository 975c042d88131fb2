#pragma once

#include <QDateTime>
#include <QFont>
#include <QTimer>
#include <QWidget>

class BoardLive;
class MessageDialog;
class QAbstractItemModel;
class QPainter;

// How the rows share a height: rows of at most a fifth of it, at least
// minRow tall; the number that fit a page.
struct ReceptionLayout {
    int rowHeight;
    int rowsPerPage;
    int pages;
};
ReceptionLayout LayOutReception(int height, int rows, int minRow);

// The reception desk's screen: full screen, no cursor, the rows in large
// text filling the height, paging every few seconds when they do not all
// fit, with a clock and the time of the last poll in a corner.
class ReceptionView : public QWidget {
    Q_OBJECT

public:
    // rows: the board's rows in their order, with the board's colours.
    ReceptionView(BoardLive *live, QAbstractItemModel *rows, QWidget *parent = nullptr);

    int Page() const { return page_; }
    int PageCount() const;
    int RowsPerPage() const;
    int RowHeight() const;

    static constexpr int PageMs = 8000;

    // The row of rows shown at pos, or -1.
    int RowAt(const QPoint &pos) const;
    // 伝言を残す for the person shown at pos; nullptr where nobody is.
    MessageDialog *LeaveMessageAt(const QPoint &pos);

signals:
    void left();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The rows of the page shown, where they go and in what size of text.
    struct PageLayout {
        int top = 0;  // below the bar of the clock
        int margin = 0;
        int usable = 0;  // the width the columns share
        int rowHeight = 0;
        int first = 0;
        int last = 0;  // one after
        QFont text;
    };

    void NextPage();
    int TopBarHeight() const;
    ReceptionLayout Layout() const;
    PageLayout LayOutPage() const;
    void PaintClock(QPainter &painter) const;
    void PaintRows(QPainter &painter, const PageLayout &layout) const;
    int PaintBadge(QPainter &painter, const QRect &cell, const QModelIndex &messages) const;

    BoardLive *live_;
    QAbstractItemModel *rows_;
    QTimer pager_;
    QTimer clock_;
    int page_ = 0;
    int pressedRow_ = -1;
};

// The mark beside a name on the reception screen: 「伝言 N」, or empty.
QString ReceptionBadgeText(int unread);
