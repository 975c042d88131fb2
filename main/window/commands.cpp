// What the main window's buttons and menu items publish, and how they leave.
#include "main/window/pelmoria_fast.h"

#include "common/desktop.h"
#include "common/lastdestination.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "main/away/pelmoriablack.h"
#include "main/window/captions.h"
#include "main/window/statustext.h"
#include "controls/checkvalue.h"
#include "controls/dropdowncombo.h"

#include <QCheckBox>
#include <QPushButton>

void pelmoria_fast::Execute()
{
    if (!LoadSettings())
        return;
    const bool trip = CheckValue(syuttyo) != 0;
    StatusText = ComposeStatusText(message->currentText(), to_time->currentText(), CheckValue(Check1) == 1, trip);
    if (trip) {
        // Published whatever the sharing flag says, and the program is done.
        PostStatus(StatusText);
        TheDesktop().EndProgram();
        return;
    }
    // A board that does not show the away text must not be hidden behind a
    // screen that does: the window stays up, as typed, for another try.
    if (Settings.dir_ckeck && !PostStatus(StatusText))
        return;
    OpenAwayDisplay();
}

void pelmoria_fast::OpenAwayDisplay()
{
    if (away_)
        return;
    away_ = new pelmoriablack(this);
    if (!away_->Load())
        return;
    away_->PrepareMessagePicture(StatusText);
    away_->show();
}

void pelmoria_fast::LeaveOrMinimise()
{
    if (Command2->text() != LeaveCaption) {
        showMinimized();
        return;
    }
    SaveLastDestination(message->currentText(), CheckValue(Check1));
    TheDesktop().EndProgram();
}

void pelmoria_fast::GoHomeOrMinimise()
{
    if (to_icon->text() != GoHomeCaption) {
        showMinimized();
        return;
    }
    SaveLastDestination(message->currentText(), CheckValue(Check1));
    if (Settings.dir_ckeck)
        PostStatus(WentHomeText());
    TheDesktop().EndProgram();
}

void pelmoria_fast::GoHomeFromMenu()
{
    if (!Settings.dir_ckeck)
        return;
    // Written without looking for the shared directory first.
    WriteStatusFile(WentHomeText());
    TheDesktop().EndProgram();
}
