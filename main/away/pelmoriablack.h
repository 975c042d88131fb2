#pragma once

#include "main/away/bouncestep.h"
#include "main/away/messagepicturebox.h"
#include "main/away/otherwindows.h"

#include <QWidget>

class CaptionFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWindow;
class ScreenLock;

// The black away display covering the screen, the status text bouncing on it.
class pelmoriablack : public QWidget {
    Q_OBJECT
public:
    // mainWindow is hidden while the display runs and shown at its end.
    explicit pelmoriablack(QWidget *mainWindow);

    // The load sequence. False when the program ended in it.
    bool Load();
    void PrepareMessagePicture(const QString &text);

    void endofblackveiw();
    void paswordshow();
    void paswordhide();

    // The picture's place and size in twips, as the ticks see it.
    const BounceBox &PictureTwips() const { return picture_; }

    // With a password: the hold on the desktop while the display runs.
    ScreenLock *Lock() const { return lock_; }

    // Before the program ends while away (a logout, a shutdown, a kill): the
    // desktop is let go, the status file left to the caller.
    void LetGoOfTheDesktop();

    CaptionFrame *Passwd_Frame;
    QLabel *passwd_label;
    QLineEdit *input_PASSWD;
    QPushButton *Command1;
    QTimer *Timer1;
    MessagePictureBox *Mes_pic;

    BounceSteps move;  // move.move_x, move.move_y
    int frame_shown_at = 0;

    // Whether the frame waits after a wrong password, and takes nothing.
    bool Waiting() const { return waitUntil_ != 0; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Tick();
    void ClickHandling();
    void PasswordCheck();
    void OtherWindowActivated(QWindow *now);
    void PlacePicture();
    void StartWaiting();
    void KeepWaiting();
    void HoldTheDesktop();

    QWidget *mainWindow_;
    BounceBox picture_{10, 0, 0, 0};
    bool ending_ = false;
    int wrongInARow_ = 0;
    // Until when the frame waits, in milliseconds since the epoch of Now(); 0: it does not.
    qint64 waitUntil_ = 0;
    ScreenLock *lock_ = nullptr;
    OtherWindows others_{this};
};
