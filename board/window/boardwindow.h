#pragma once

#include <QMainWindow>

class BoardFilter;
class BoardLive;
class BoardStyle;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class MessageDialog;

// The board's window: the filter box, the table of everyone, the legend of
// the colours and the time of the last look at the directory.
class BoardWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit BoardWindow(BoardLive *live, QWidget *parent = nullptr);

    QTableView *Table() const { return table_; }
    QLineEdit *FilterBox() const { return filter_; }
    BoardFilter *Filter() const { return sorter_; }
    QLabel *PollLabel() const { return pollLabel_; }
    QPushButton *MessageButton() const { return messageButton_; }

    // 伝言を残す for the current row's person; nullptr without a row.
    MessageDialog *LeaveMessageForCurrent();
    // The row's menu, as the table's context menu shows it.
    QMenu *RowMenu() const { return rowMenu_; }

    // Sorts by column; the same column again turns the order round.
    void SortBy(int column);

signals:
    void receptionRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus();
    QWidget *BuildLegend();
    void ShowPollState();
    void ShowRowMenu(const QPoint &pos);
    void ShowCurrentRowMenu();
    void EnableRowActions();

    BoardLive *live_;
    BoardFilter *sorter_;
    BoardStyle *style_;
    QTableView *table_;
    QLineEdit *filter_;
    QLabel *pollLabel_;
    QPushButton *messageButton_;
    QMenu *rowMenu_;
};

inline const QString BoardTitle = QStringLiteral("行き先一覧");

// The count in the status bar: everyone, or with a filter typed, those it
// shows of everyone ("1 人 / 5 人").
QString PeopleText(int shown, int all, bool filtered);

// The status line until the first poll ends, with the people read so far.
QString LoadingText(int readSoFar);
