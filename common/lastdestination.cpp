/*
 * Stores one destination and a phone value as two lines in ProgramDir, and reads them back as raw
 * items, the second of which PhoneValueFromItem turns into a number.
 */
#include "common/lastdestination.h"

#include "common/number.h"
#include "common/paths.h"
#include "common/textfile.h"

#include <QFileInfo>

QString LastDestinationPath()
{
    return ProgramDir + QStringLiteral("pelmoria.prv");
}

bool SaveLastDestination(const QString &destination, int phoneValue)
{
    // Counts as success, and a destination saved earlier stays in the file.
    if (destination.isEmpty())
        return true;
    TextFileOut file(LastDestinationPath());
    PrintLine(file, destination);
    PrintLine(file, phoneValue);
    return file.Close();
}

QStringList ReadLastDestination()
{
    QStringList items;
    const QString path = LastDestinationPath();
    if (FileExists(path) == 0 || QFileInfo(path).size() == 0)
        return items;
    // Items after the second mean nothing, so they are not read at all.
    TextFileIn file(path);
    while (!file.AtEnd() && items.size() < 2)
        items.append(ReadItem(file));
    return items;
}

int PhoneValueFromItem(const QString &item)
{
    const int value = ToInteger16(item);
    // Items reading as 3 or -1 give 0.
    return value >= 0 && value <= 2 ? value : 0;
}
