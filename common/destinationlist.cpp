/*
 * Keeps a fixed-length destination list in a file in ProgramDir, one quoted item a line, so that
 * an entry's position survives writing and reading.
 */
#include "common/destinationlist.h"

#include "common/paths.h"
#include "common/textfile.h"

QString DestinationListPath()
{
    return ProgramDir + QStringLiteral("pelmoria.dat");
}

QStringList ReadDestinationList()
{
    QStringList entries;
    TextFileIn file(DestinationListPath());
    while (!file.AtEnd() && entries.size() < DestinationCount)
        entries.append(ReadItem(file));
    return entries;
}

bool WriteDestinationList(const QStringList &entries)
{
    TextFileOut file(DestinationListPath());
    // value(i) is empty past the list's end, so three entries still make 30 lines.
    for (int i = 0; i < DestinationCount; ++i)
        WriteItemLine(file, {Item::Text(entries.value(i))});
    return file.Close();
}
