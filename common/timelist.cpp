/*
 * Pulls items from the time list through ReadItem until the file ends or the limit is reached.
 */
#include "common/timelist.h"

#include "common/paths.h"
#include "common/textfile.h"

QStringList ReadTimeList()
{
    QStringList items;
    if (FileExists(TimeListFileName) == 0)
        return items;
    TextFileIn file(TimeListFileName);
    while (!file.AtEnd() && items.size() < MaxTimeListItems)
        items.append(ReadItem(file));
    return items;
}
