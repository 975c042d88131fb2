#pragma once

#include "platform/center.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The warning that the shared directory is missing. It only informs.
class keikoku_non_kyoyu : public QWidget {
    Q_OBJECT
public:
    keikoku_non_kyoyu();

    // Shows the one warning window, making it at its first showing; an open
    // one only comes to the front.
    static keikoku_non_kyoyu *ShowWarning();
    static keikoku_non_kyoyu *Open();

    QLabel *Label1;
    QPushButton *kakunin;

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The warning window's corner in twips: its centre at a third of the screen.
TwipsPoint WarningOrigin(double screenWidth, double screenHeight, double width, double height);
