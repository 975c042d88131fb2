#include "desktop/topmost_p.h"

// Qt's flag is X11's own way: it asks the window manager for _NET_WM_STATE_ABOVE.
void RaiseAboveOthers(QWidget *)
{
}
