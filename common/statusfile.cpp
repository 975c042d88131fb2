#include "common/statusfile.h"

#include "common/clock.h"
#include "common/desktop.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/textfile.h"
#include "platform/safewrite.h"

#include <QSet>

namespace {
const QString CrLf = QStringLiteral("\r\n");

bool WriteStatusLines(const QString &text, bool withTimestamp)
{
    const QString path = StatusFilePath();
    if (!StatusNameStaysInDirectory(Settings.name)) {
        TheDesktop().ShowMessage(path + QStringLiteral("に書き込めません。\n名前に / や \\ は使えません。"),
                                 FileErrorTitle);
        return false;
    }
    TextFileOut file(path);
    PrintLine(file, text);
    if (withTimestamp)
        PrintLine(file, Now());
    return file.Close();
}

// The temporary files that a killed run of this program left beside its
// status file, and no others.
void RemoveStatusLeftovers()
{
    // Only a killed process leaves any, so a look once per file and run is
    // enough; the directory may hold thousands of names.
    static QSet<QString> cleaned;
    const QString path = StatusFilePath();
    if (!StatusNameStaysInDirectory(Settings.name) || cleaned.contains(path))
        return;
    cleaned.insert(path);
    RemoveOwnLeftovers(path);
}
} // namespace

bool StatusNameStaysInDirectory(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString StatusFilePath()
{
    return StatusFilePathFor(Settings.ikisaki_dir, Settings.name);
}

QString StatusFilePathFor(const QString &dir, const QString &name)
{
    // The separator is added whatever dir ends with: a doubled one names the
    // same place.
    return dir + DirSeparator() + name + QStringLiteral(".txt");
}

QString ComposeStatusText(const QString &destination, const QString &return_time, bool phone_ok,
                          bool business_trip)
{
    const QString &name = Settings.name;
    if (business_trip) {
        return name + QStringLiteral("　は出張中です") + CrLf + QStringLiteral("行先: ") + destination + CrLf
               + return_time + QStringLiteral("　には出社します");
    }
    QString text;
    if (!name.isEmpty())
        text = name + QStringLiteral("  は下記にいます") + CrLf;
    text += QStringLiteral("行先: ") + destination + CrLf;
    text += QStringLiteral("着席予定: ") + return_time + CrLf;
    text += QStringLiteral("　") + (phone_ok ? QStringLiteral("電話はＯＫです") : QStringLiteral("緊急時以外のTELはＮＧ"));
    return text;
}

QString WentHomeText()
{
    return Settings.name + QStringLiteral("　は") + CrLf + QStringLiteral("帰宅しました");
}

QString AtSeatLine()
{
    return Settings.name + QStringLiteral("  は自席にいます");
}

bool WriteStatusFile(const QString &text)
{
    return WriteStatusLines(text, true);
}

void PostStatus(const QString &text)
{
    if (DirExists(Settings.ikisaki_dir) == 0) {
        TheDesktop().MissingDirectory();
        return;
    }
    WriteStatusFile(text);
}

void PostAtSeat()
{
    if (!Settings.dir_ckeck)
        return;
    if (DirExists(Settings.ikisaki_dir) != 1)
        return;
    RemoveStatusLeftovers();
    if (FileExists(StatusFilePath()) != 1)
        return;
    WriteStatusLines(AtSeatLine(), false);
}
