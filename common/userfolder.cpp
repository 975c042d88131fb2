/*
 * Settles which folder the program works in, and fills a user's own folder from the installed one
 * when that is needed. ChooseProgramDir begins with the program's folder and moves on only when
 * the defaults file stands there without a settings file. It switches ProgramDir first, then makes
 * the copies and the first settings, and goes back if those settings cannot be saved.
 */
#include "common/userfolder.h"

#include "common/atomicwrite.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "os/cp932.h"
#include "os/saferead.h"
#include "os/userfolder.h"

#include <QDir>

namespace {

constexpr qint64 MaxCopiedBytes = 16 * 1024 * 1024;

// A login name that makes a status file every PC can open; else the name
// stays as the defaults have it.
bool UsableName(const QString &name)
{
    if (name.isEmpty() || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)
            || QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    }
    // A character that code page 932 cannot hold comes back changed from the round trip, so such a
    // name is refused.
    return !IsWindowsDeviceName(name) && DecodeCp932(EncodeCp932(name)) == name;
}

// Copies when the copy is missing, or (always) differs from the source.
void CopyInto(const QString &from, const QString &to, bool always)
{
    const ReadResult source = ReadRegularFile(from, MaxCopiedBytes, Links::Followed);
    if (source.outcome != ReadOutcome::Ok)
        return;
    const ReadResult copy = ReadRegularFile(to, MaxCopiedBytes, Links::Followed);
    if (copy.outcome == ReadOutcome::Ok && (!always || copy.bytes == source.bytes))
        return;
    QString error;
    ReplaceFile(to, source.bytes, &error);
}

bool MakeFirstSettings(const QString &installed)
{
    // SaveSettings takes no record, so the new one stands in Settings while it runs; the old one
    // is put back whether or not the save worked.
    const SettingsRecord kept = Settings;
    Settings = FirstSettings();
    ReadSettingsFile(installed + InstalledDefaultsFileName, Settings);
    for (const auto &[key, value] : InstalledDefaults())
        ApplySetting(Settings, key, value);
    if (const QString login = AccountLoginName(); UsableName(login))
        Settings.name = login;
    const bool ok = SaveSettings();
    Settings = kept;
    return ok;
}

} // namespace

void ChooseProgramDir(const QString &programFileDir)
{
    SetProgramDir(programFileDir);
    // Kept before SetProgramDir moves on: it is the source of the copies and the way back on
    // failure.
    const QString installed = ProgramDir;
    if (FileExists(SettingsFilePath()) == 1 || FileExists(installed + InstalledDefaultsFileName) != 1)
        return;
    const QString folder = UserDataFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    SetProgramDir(folder);
    CopyInto(installed + QStringLiteral("pelmoria.dat"), ProgramDir + QStringLiteral("pelmoria.dat"), false);
    CopyInto(installed + QStringLiteral("pelmoria.html"), ProgramDir + QStringLiteral("pelmoria.html"), true);
    // A settings file already in the user's folder is left as it is.
    if (FileExists(SettingsFilePath()) != 1 && !MakeFirstSettings(installed)) {
        ProgramDir = installed;
        return;
    }
    QDir::setCurrent(folder);
}
