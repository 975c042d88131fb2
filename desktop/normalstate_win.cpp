#include "desktop/normalstate.h"

// Windows keeps no start state of its own: Qt's state is all there is.
void ResetSystemStartState(QWidget *)
{
}
