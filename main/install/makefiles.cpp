// Writes the files of a program folder with the programs' own writers:
// pelmoria.ini, pelmoria.dat and the help document pelmoria.html.
//
//   pelmoria_makefiles --out DIR [--defaults FILE] [--shared DIR] [--name NAME] [--settings-only] [--windows]
//   pelmoria_makefiles --demo-office --out DIR --shared DIR
//   pelmoria_makefiles --check-name NAME
//
// The settings are the first ones (FirstSettings), with what the defaults
// file names read over them by the programs' own rule; then --shared turns
// sharing on with DIR as the shared directory and --name sets the user's
// name. --settings-only writes pelmoria.ini alone: the folder scripts use it.
// --windows writes the Windows help: pelmoria.html is one source for both
// systems, its Linux passages marked as blocks (<!-- linux: NAME --> to
// <!-- /linux -->), each of which pelmoria-windows.html replaces by its block
// of the same name; the Linux help is the source as it is.
// --demo-office writes only a demo's people: three status files in the shared
// directory and a time.ini in the folder. --check-name exits 1 when NAME
// is a Windows device name, which the settings window refuses, else 0.
//
// Sharing stays off in the first settings until a person names the shared
// directory, so a fresh folder writes no status file anywhere. The directory
// is left empty rather than given a guess: turning sharing on without
// choosing one then brings the missing-directory warning instead of a file
// in a place nobody reads.

#include "os/cp932.h"
#include "common/destinationlist.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "common/textfile.h"
#include "common/timelist.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <cstdio>
#include <functional>

namespace {

const QStringList InitialDestinations = {
    QStringLiteral("会議室"), QStringLiteral("食堂"),     QStringLiteral("外出"), QStringLiteral("打合せ"),
    QStringLiteral("来客対応"), QStringLiteral("休憩"), QStringLiteral("銀行"), QStringLiteral("郵便局"),
};

QString HelpSource(const QString &name)
{
    QFile source(QStringLiteral(":/") + name);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(source.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Empty, and a word on stderr, when a Linux block has no Windows one or a
// Windows block stands nowhere: the two helps must not drift apart unseen.
QString WindowsHelp(const QString &source, const QString &parts)
{
    const QRegularExpression linuxStart(QStringLiteral("^<!-- linux: (\\S+) -->$"));
    const QRegularExpression windowsStart(QStringLiteral("^<!-- windows: (\\S+) -->$"));
    QMap<QString, QStringList> blocks;
    QString open;
    for (const QString &line : parts.split(QLatin1Char('\n'))) {
        if (const auto start = windowsStart.match(line); start.hasMatch())
            blocks[open = start.captured(1)];
        else if (line == QLatin1String("<!-- /windows -->"))
            open.clear();
        else if (!open.isEmpty())
            blocks[open] += line;
    }
    QStringList out;
    QString skipping;
    for (const QString &line : source.split(QLatin1Char('\n'))) {
        if (const auto start = linuxStart.match(line); start.hasMatch()) {
            skipping = start.captured(1);
            if (!blocks.contains(skipping)) {
                std::fprintf(stderr, "pelmoria_makefiles: no Windows passage for %s\n", qPrintable(skipping));
                return {};
            }
            out += blocks.take(skipping);
        } else if (line == QLatin1String("<!-- /linux -->")) {
            skipping.clear();
        } else if (skipping.isEmpty()) {
            out += line;
        }
    }
    if (!blocks.isEmpty()) {
        std::fprintf(stderr, "pelmoria_makefiles: no Linux passage for %s\n", qPrintable(blocks.firstKey()));
        return {};
    }
    return out.join(QLatin1Char('\n'));
}

bool WriteHelp(const QString &path, bool windows)
{
    QString text = HelpSource(QStringLiteral("pelmoria.html"));
    if (windows && !text.isEmpty())
        text = WindowsHelp(text, HelpSource(QStringLiteral("pelmoria-windows.html")));
    if (text.isEmpty()) {
        std::fprintf(stderr, "pelmoria_makefiles: the help source is missing\n");
        return false;
    }
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));

    TextFileOut file(path);
    file.Append(EncodeCp932(text));
    return file.Close();
}

// Three colleagues as the board shows an ordinary afternoon: one away, one
// on a trip, one gone home.
bool WriteDemoOffice()
{
    const QList<std::pair<QString, std::function<QString()>>> people = {
        {QStringLiteral("佐藤"),
         [] { return ComposeStatusText(QStringLiteral("会議室"), QStringLiteral("15:00"), true, false); }},
        {QStringLiteral("鈴木"),
         [] { return ComposeStatusText(QStringLiteral("大阪支店"), QStringLiteral("明日"), false, true); }},
        {QStringLiteral("高橋"), [] { return WentHomeText(); }},
    };
    bool ok = true;
    for (const auto &[name, text] : people) {
        Settings.name = name;
        ok = WriteStatusFile(text()) && ok;
    }
    TextFileOut times(ProgramDir + TimeListFileName);
    for (const char *time : {"10:00", "11:30", "13:00", "15:00", "17:00"})
        PrintLine(times, QString::fromLatin1(time));
    for (const QString &time : {QStringLiteral("夕方"), QStringLiteral("明日午前")})
        PrintLine(times, time);
    return times.Close() && ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes pelmoria.ini, pelmoria.dat and pelmoria.html."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("The program folder."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption sharedOption(QStringLiteral("shared"),
                                          QStringLiteral("Turn sharing on with this shared directory."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption nameOption(QStringLiteral("name"), QStringLiteral("The user's name."),
                                        QStringLiteral("NAME"));
    const QCommandLineOption defaultsOption(
        QStringLiteral("defaults"), QStringLiteral("Settings read over the first ones, as the programs read them."),
        QStringLiteral("FILE"));
    const QCommandLineOption settingsOnlyOption(QStringLiteral("settings-only"),
                                                QStringLiteral("Write pelmoria.ini only."));
    const QCommandLineOption windowsOption(QStringLiteral("windows"), QStringLiteral("Write the help for Windows."));
    const QCommandLineOption demoOption(QStringLiteral("demo-office"),
                                        QStringLiteral("Write a demo's status files and time.ini only."));
    const QCommandLineOption checkNameOption(QStringLiteral("check-name"),
                                             QStringLiteral("Exit 1 when NAME is a Windows device name."),
                                             QStringLiteral("NAME"));
    parser.addOptions({outOption, sharedOption, nameOption, defaultsOption, settingsOnlyOption, windowsOption,
                       demoOption, checkNameOption});
    parser.process(app);
    if (parser.isSet(checkNameOption))
        return IsWindowsDeviceName(parser.value(checkNameOption)) ? 1 : 0;
    if (!parser.isSet(outOption) || !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }

    const QString out = parser.value(outOption);
    Settings = FirstSettings();
    if (parser.isSet(defaultsOption)) {
        const QString defaults = parser.value(defaultsOption);
        // A directory opens, and reads as nothing.
        if (!QFileInfo(defaults).isFile() || !ReadSettingsFile(defaults, Settings)) {
            std::fprintf(stderr, "pelmoria_makefiles: cannot read %s\n", qPrintable(defaults));
            return 1;
        }
    }
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "pelmoria_makefiles: cannot create %s\n", qPrintable(out));
        return 1;
    }
    SetProgramDir(QFileInfo(out).absoluteFilePath());

    if (parser.isSet(sharedOption)) {
        Settings.dir_ckeck = true;
        Settings.ikisaki_dir =
            QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(parser.value(sharedOption)).absoluteFilePath()));
    }
    if (parser.isSet(nameOption))
        Settings.name = parser.value(nameOption);
    if (parser.isSet(demoOption)) {
        if (!parser.isSet(sharedOption)) {
            std::fprintf(stderr, "pelmoria_makefiles: --demo-office needs --shared\n");
            return 2;
        }
        return WriteDemoOffice() ? 0 : 1;
    }

    bool ok = SaveSettings();
    if (parser.isSet(settingsOnlyOption))
        return ok ? 0 : 1;
    ok = WriteDestinationList(InitialDestinations) && ok;
    ok = WriteHelp(ProgramDir + QStringLiteral("pelmoria.html"), parser.isSet(windowsOption)) && ok;
    return ok ? 0 : 1;
}
