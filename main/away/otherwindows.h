#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The program's windows other than the away display (settings, picker,
// editor, warning, main window): hidden while the display holds the
// desktop, so that none of them takes input behind it, and shown again at
// its end as they were.
class OtherWindows {
public:
    explicit OtherWindows(QWidget *display) : display_(display) {}

    // Hides every shown top-level window that is not the display's own,
    // those that came up since the last call too.
    void HideShown();
    void ShowAgain();

private:
    QWidget *display_;
    QList<QPointer<QWidget>> hidden_;
};
