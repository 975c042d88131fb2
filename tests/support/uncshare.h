#pragma once

// A fresh directory on a network share named by UNC (\\server\share\dir),
// for the Windows rows that take one as the shared directory. The share is
// the one PELMORIA_UNC_SHARE names (the Wine wrapper sets one up); without
// it there is none and the row is skipped. PELMORIA_UNC_SHARE_DRIVE names a
// drive letter mapped to the same share, when there is one.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class UncShare {
public:
    UncShare()
    {
        const QString share = qEnvironmentVariable("PELMORIA_UNC_SHARE");
        if (share.startsWith(QLatin1String("\\\\")))
            dir_ = std::make_unique<QTemporaryDir>(QDir::fromNativeSeparators(share) + QStringLiteral("/dir-XXXXXX"));
    }

    bool isValid() const { return dir_ && dir_->isValid(); }

    // The directory, "\\server\share\dir-…", in Windows' separators.
    QString Path() const { return isValid() ? QDir::toNativeSeparators(dir_->path()) : QString(); }

    // The same directory through the drive letter, "P:\dir-…", or empty.
    QString LetterPath() const
    {
        const QString drive = qEnvironmentVariable("PELMORIA_UNC_SHARE_DRIVE");
        const QString share = qEnvironmentVariable("PELMORIA_UNC_SHARE");
        if (!isValid() || drive.isEmpty())
            return QString();
        return drive + Path().mid(share.size());
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};
