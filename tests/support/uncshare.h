#pragma once

// A fresh directory on a network share named by UNC (\\server\share\dir),
// for the Windows rows that take one as the shared directory. The share is
// the one PELMORIA_UNC_SHARE names (the Wine wrapper sets one up); without
// it there is none and the row is skipped.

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

private:
    std::unique_ptr<QTemporaryDir> dir_;
};
