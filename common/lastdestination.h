#pragma once

#include <QString>
#include <QStringList>

// ProgramDir + "pelmoria.prv".
QString LastDestinationPath();

// Writes the destination and the phone box's value as two plain lines;
// an empty destination writes nothing. Returns false only on a failed write.
bool SaveLastDestination(const QString &destination, int phoneValue);

// The first two items of the file, or fewer; none when it is missing or empty.
QStringList ReadLastDestination();

// The phone box's value from item 2: its number rounded half to even; 0 when
// that is not one of the box's values 0, 1 and 2.
int PhoneValueFromItem(const QString &item);
