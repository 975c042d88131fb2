#include "desktop/presence.h"

#include "desktop/presence_p.h"

#include <QGuiApplication>

PresenceSource::~PresenceSource() = default;

PresenceSource *MakeDesktopPresence(QObject *parent)
{
    PresenceSource *source = MakeSystemPresence(parent);
#if QT_CONFIG(sessionmanager)
    // The session manager asks for the data before the end: XSMP on X11,
    // WM_QUERYENDSESSION on Windows (Qt's own mapping).
    if (qGuiApp)
        QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, source, &PresenceSource::sessionEnding);
#endif
    return source;
}
