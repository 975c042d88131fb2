/*
 * Reads regular files in chunks or whole, on top of the system calls declared in saferead_p.h. The
 * constructor opens, checks and converts the file in that order, and fd_ is set only when all
 * three succeed, so IsOpen tells whether Read can give anything. ReadRegularFile runs one reader
 * from start to end and turns a failed read into Unreadable without bytes.
 */
#include "os/saferead.h"

#include "os/nativepath.h"
#include "os/saferead_p.h"

RegularFileReader::RegularFileReader(const QString &path, Links links)
    : RegularFileReader(NativePath(path), links)
{
}

RegularFileReader::RegularFileReader(const QByteArray &nativePath, Links links)
{
    qintptr file = -1;
    // In a pinned share the file is read from the directory held since the
    // first pin, whatever its path leads to now.
    const ShareUse share = UsePinnedShare(NativeDirectoryOf(nativePath), false);
    if (share.error) {
        outcome_ = ReadOutcome::Unreadable;
        error_ = share.error;
        return;
    }
    outcome_ = OpenForReading(nativePath, share.dir.get(), links, &file, &error_);
    if (outcome_ != ReadOutcome::Ok)
        return;
    // What the opened file is counts, not what stood at the path before.
    FileStamp stamp;
    outcome_ = StatOpened(file, &stamp, &error_);
    if (outcome_ == ReadOutcome::Ok)
        outcome_ = DescriptorOf(file, &fd_, &error_);
    // Until DescriptorOf succeeds the file belongs to this constructor, since the destructor
    // closes only fd_.
    if (outcome_ != ReadOutcome::Ok) {
        CloseOpened(file);
        return;
    }
    stamp_ = stamp;
    error_ = 0;
}

RegularFileReader::~RegularFileReader()
{
    if (fd_ >= 0)
        CloseDescriptor(fd_);
}

QByteArray RegularFileReader::Read(qint64 maxBytes)
{
    QByteArray out;
    if (fd_ < 0 || !good_ || maxBytes <= 0)
        return out;
    out.resize(maxBytes);
    qint64 got = 0;
    // One call may give less than asked for, so reading goes on until maxBytes or the end. Bytes
    // that came before a failure are still returned; Good() tells the difference.
    while (got < maxBytes) {
        const qint64 n = ReadAtMost(fd_, out.data() + got, maxBytes - got, &error_);
        if (n < 0) {
            good_ = false;
            break;
        }
        if (n == 0)
            break;
        got += n;
    }
    out.resize(got);
    return out;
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
