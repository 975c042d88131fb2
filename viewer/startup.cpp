#include "viewer/startup.h"

#include "common/desktop.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/userfolder.h"
#include "desktop/fonts.h"
#include "desktop/singleinstance.h"
#include "desktop/widgetsdesktop.h"
#include "viewer/pelmoria_view.h"

#include <QApplication>

std::unique_ptr<Pelmoria_view> OpenViewer()
{
    if (!LoadSettings())
        return nullptr;
    auto window = std::make_unique<Pelmoria_view>();
    window->Load();
    // Sharing may be off in these settings: the viewer reads the directory
    // all the same.
    const bool found = window->OpenDirectory(Settings.ikisaki_dir);
    window->show();
    if (!found)
        TheDesktop().ShowMessage(MissingDirectoryPrompt(Settings.ikisaki_dir), DirWarningTitle);
    return window;
}

int RunPelmoriaView(QApplication &app)
{
    InstallFontSubstitutions();

    // The after-load step stays empty: the viewer has no window to adapt.
    static WidgetsDesktop desktop;
    BindDesktop(&desktop);
    if (!AcquireSingleInstance(QStringLiteral("pelmoriav"))) {
        desktop.ShowMessageOnTop(QStringLiteral("すでにpelmoriaviewは起動されています"), QStringLiteral("PELMOR~1"));
        desktop.EndProgram();
    }
    ChooseProgramDir(QCoreApplication::applicationDirPath());

    const std::unique_ptr<Pelmoria_view> window = OpenViewer();
    if (!window)
        return 0;
    return app.exec();
}
