#include "main/window/startup.h"

#include "common/paths.h"
#include "common/settings.h"
#include "common/userfolder.h"
#include "main/dialogs/Where_coler.h"
#include "main/dialogs/ikisakiform.h"
#include "main/dialogs/keikoku_non_kyoyu.h"
#include "main/window/messagekeeper.h"
#include "main/window/pelmoria_fast.h"
#include "main/window/presencekeeper.h"
#include "desktop/fonts.h"
#include "desktop/presence.h"
#include "desktop/singleinstance.h"
#include "desktop/widgetsdesktop.h"

#include <QApplication>

int RunPelmoria(QApplication &app)
{
    // The program ends only where it says so, never because no window shows
    // for a moment (between the away display and the main window).
    app.setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();

    static WidgetsDesktop desktop;
    BindDesktop(&desktop);
    if (!AcquireSingleInstance(QStringLiteral("pelmoria"))) {
        desktop.ShowMessageOnTop(QStringLiteral("すでにpelmoriaは起動されています"), QStringLiteral("PELMORIA"));
        desktop.EndProgram();
    }
    ChooseProgramDir(QCoreApplication::applicationDirPath());

    pelmoria_fast window;
    desktop.SetAfterLoad([&window] { window.ApplySharingMode(Settings.dir_ckeck); });
    desktop.SetMissingDirectory([] { keikoku_non_kyoyu::ShowWarning(); });
    window.showDestinationEditor = [] { ikisakiform::ShowWindow(); };
    window.showSettingsWindow = [] { Where_coler::ShowWindow(); };
    Where_coler::applySharingMode = [&window](bool sharing) { window.ApplySharingMode(sharing); };
    // From here to the end of the run: the desktop's lock, idle time and
    // session end, and the end signals.
    PresenceSource *presence = MakeDesktopPresence(&app);
    PresenceKeeper keeper(presence, &window);
    Where_coler::lockSources = [presence] { return presence->LockSources(); };
    Where_coler::presenceSaved = [&keeper](const PresenceSettings &saved) { keeper.Apply(saved); };
    // Before the window first shows: that is the look at start.
    MessageKeeper messages(&window);
    if (!window.Load())
        return 0;
    window.show();
    return app.exec();
}
