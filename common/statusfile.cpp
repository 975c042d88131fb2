#include "common/statusfile.h"

#include "common/clock.h"
#include "common/desktop.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/statusforms.h"
#include "common/textfile.h"
#include "os/errortext.h"
#include "os/safewrite.h"
#include "os/sharedir.h"

#include <QSet>

QString LastWrittenStatusPath;

namespace {
const QString CrLf = QStringLiteral("\r\n");

// The shared directory is the place Settings.ikisaki_dir led to at this
// run's first look; once it leads elsewhere nothing is written, and the
// person is told once, until it leads there again.
bool ShareIsTheFirst()
{
    static bool told = false;
    if (PinShare(Settings.ikisaki_dir) != ShareReplaced) {
        told = false;
        return true;
    }
    if (!told)
        TheDesktop().ShowMessage(ShareReplacedText, FileErrorTitle);
    told = true;
    return false;
}

bool WriteStatusLines(const QString &text, bool withTimestamp)
{
    const QString path = StatusFilePath();
    if (!StatusNameStaysInDirectory(Settings.name)) {
        TheDesktop().ShowMessage(path + QStringLiteral("に書き込めません。\n名前に / や \\ は使えません。"),
                                 FileErrorTitle);
        return false;
    }
    // A name set by hand in pelmoria.ini, past the settings window's rule:
    // no Windows PC could open the file.
    if (IsWindowsDeviceName(Settings.name)) {
        TheDesktop().ShowMessage(path + QStringLiteral("に書き込めません。\nWindows の装置の名前です。"),
                                 FileErrorTitle);
        return false;
    }
    if (!ShareIsTheFirst())
        return false;
    TextFileOut file(path);
    PrintLine(file, text);
    if (withTimestamp)
        PrintLine(file, Now());
    if (!file.Close())
        return false;
    LastWrittenStatusPath = path;
    return true;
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

bool IsWindowsDeviceName(const QString &name)
{
    // Windows takes the part before the first dot, blanks after it dropped;
    // the superscript digits name ports too.
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                     QStringLiteral("NUL")};
    if (devices.contains(stem))
        return true;
    static const QString digits = QStringLiteral("123456789\u00B9\u00B2\u00B3");
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
           && digits.contains(stem.at(3));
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
    using namespace StatusForms;
    const QString &name = Settings.name;
    if (business_trip)
        return name + TripNameTail + LineEnd + DestinationLead + destination + LineEnd + return_time + TripDayTail;
    QString text;
    if (!name.isEmpty())
        text = name + AwayNameTail + LineEnd;
    text += DestinationLead + destination + LineEnd;
    text += ReturnLead + return_time + LineEnd;
    text += PhoneLead + (phone_ok ? PhoneOk : PhoneNg);
    return text;
}

QString WentHomeText()
{
    return Settings.name + StatusForms::HomeNameTail + StatusForms::LineEnd + StatusForms::HomeLine;
}

QString AtSeatLine()
{
    return Settings.name + StatusForms::AtSeatTail;
}

bool WriteStatusFile(const QString &text)
{
    return WriteStatusLines(text, true);
}

bool PostStatus(const QString &text)
{
    if (DirExists(Settings.ikisaki_dir) == 0) {
        TheDesktop().MissingDirectory();
        return false;
    }
    return WriteStatusFile(text);
}

void PostAtSeat()
{
    if (!Settings.dir_ckeck)
        return;
    if (DirExists(Settings.ikisaki_dir) != 1 || !ShareIsTheFirst())
        return;
    RemoveStatusLeftovers();
    if (FileExists(StatusFilePath()) != 1)
        return;
    WriteStatusLines(AtSeatLine(), false);
}
