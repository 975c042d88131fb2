#pragma once

#include "main/away/pelmoriablack.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class DropDownComboBox;
class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;

// The main window: where the user says where they go and for how long.
class pelmoria_fast : public QMainWindow {
    Q_OBJECT
public:
    explicit pelmoria_fast(QWidget *parent = nullptr);
    ~pelmoria_fast() override;

    // The load sequence, before the window first shows. False when the
    // program ended in it (no settings file).
    bool Load();

    // Adapts the window to the sharing flag.
    void ApplySharingMode(bool sharing);

    // The commands. Execute opens the away display only when the status
    // file took the away text (or sharing is off); else the window stays.
    void Execute();
    void LeaveOrMinimise();
    void GoHomeOrMinimise();
    void GoHomeFromMenu();

    // The away display while it runs, else null.
    pelmoriablack *Away() const { return away_; }

    // Windows of the program that other parts provide.
    std::function<void()> showDestinationEditor;
    std::function<void()> showSettingsWindow;

    QLabel *Label1;
    DropDownComboBox *message;
    QPushButton *Command3;
    QLabel *Label2;
    DropDownComboBox *to_time;
    QCheckBox *Check1;
    QCheckBox *syuttyo;
    QPushButton *Command1;
    QPushButton *Command2;
    QPushButton *to_icon;

    QAction *jikkou_Click;
    QAction *ikisaki_Click;
    QAction *iro_click;
    QAction *kitaku_Click;
    QAction *syuryou_Click;
    QAction *non;
    QAction *non2;
    QAction *non3;
    QAction *Help_click;

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FillDestinationDropDown();
    void ApplyTripCaptions();
    void OpenAwayDisplay();

    QPointer<pelmoriablack> away_;
};
