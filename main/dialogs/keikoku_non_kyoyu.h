#pragma once

#include "desktop/center.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The warning that the shared directory is missing. It only informs.
//
// A window manager's frame would bring a close button (openbox offers one on
// every framed window) and the window manager's own size; the warning has
// neither, so it draws its frame and caption itself, as a Windows window
// without a control box shows them, and asks for no frame.
class keikoku_non_kyoyu : public QWidget {
    Q_OBJECT
public:
    keikoku_non_kyoyu();

    // Shows the one warning window, making it at its first showing; an open
    // one only comes to the front.
    static keikoku_non_kyoyu *ShowWarning();
    static keikoku_non_kyoyu *Open();

    // Where the caption is drawn, in the window's coordinates.
    QRect CaptionRect() const;

    QWidget *ClientArea;
    QLabel *Label1;
    QPushButton *kakunin;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// The warning window's corner in twips: its centre at a third of the screen.
TwipsPoint WarningOrigin(double screenWidth, double screenHeight, double width, double height);
