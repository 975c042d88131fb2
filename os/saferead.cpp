#include "os/saferead.h"

#include "os/nativepath.h"

// The system's own part is in saferead.cpp (POSIX) or saferead_win.cpp.

RegularFileReader::RegularFileReader(const QString &path, Links links)
    : RegularFileReader(NativePath(path), links)
{
}

ReadResult ReadRegularFile(const QByteArray &nativePath, qint64 maxBytes, Links links)
{
    ReadResult result;
    RegularFileReader reader(nativePath, links);
    result.outcome = reader.Outcome();
    result.error = reader.Error();
    if (!reader.IsOpen())
        return result;
    result.stamp = reader.Stamp();
    result.bytes = reader.Read(maxBytes);
    if (!reader.Good()) {
        result.outcome = ReadOutcome::Unreadable;
        result.error = reader.Error();
        result.bytes.clear();
        return result;
    }
    // One byte more tells whether the file went on.
    result.truncated = result.bytes.size() == maxBytes && !reader.Read(1).isEmpty();
    return result;
}

ReadResult ReadRegularFile(const QString &path, qint64 maxBytes, Links links)
{
    return ReadRegularFile(NativePath(path), maxBytes, links);
}
