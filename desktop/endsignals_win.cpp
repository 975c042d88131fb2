#include "desktop/endsignals.h"

// Windows ends a program at logout or shutdown by its window messages, which
// Qt turns into the application's own end; there are no signals to catch.
EndSignals::EndSignals(std::function<void()> onSignal, QObject *parent)
    : QObject(parent), onSignal_(std::move(onSignal))
{
}

EndSignals::~EndSignals() = default;
