#include "board/core/boardshare.h"

#include "board/core/boardoptions.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/userfolder.h"

#include <QCoreApplication>

bool BoardShare(const BoardOptions &options, QString *dir)
{
    ChooseProgramDir(QCoreApplication::applicationDirPath());
    *dir = options.share;
    if (dir->isEmpty()) {
        // The main program's settings beside us name the shared directory,
        // whether or not sharing is on there.
        if (!LoadSettings())
            return false;
        *dir = Settings.ikisaki_dir;
    }
    return true;
}

QString MissingShareText(const QString &dir)
{
    if (dir.isEmpty())
        return QStringLiteral("共有ディレクトリがありません。");
    return dir + QStringLiteral("がありません。現れるのを待ちます。");
}

QString EmptyShareText(const QString &dir)
{
    return dir + QStringLiteral("に行き先のファイルがありません。現れるのを待ちます。");
}
