#pragma once

#include <QByteArray>
#include <QList>

// The machine's names as the system gives them (the host name first),
// before MachineNames puts them in one form.
QList<QByteArray> SystemMachineNames();
