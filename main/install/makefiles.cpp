// Writes the files of a program folder with the programs' own writers:
// pelmoria.ini, pelmoria.dat and the help document pelmoria.html.
//
//   pelmoria_makefiles --out DIR [--shared DIR] [--name NAME]
//
// --shared turns sharing on with DIR as the shared directory; --name sets the
// user's name. Without them the folder gets the initial values below.

#include "common/cp932.h"
#include "common/destinationlist.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/textfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Sharing stays off until a person names the shared directory in その他の設定,
// so a fresh folder writes no status file anywhere. The directory is left
// empty rather than given a guess: turning sharing on without choosing one
// then brings the missing-directory warning instead of a file in a place
// nobody reads.
SettingsRecord InitialSettings()
{
    SettingsRecord s;
    s.Endsave = true;
    s.dir_ckeck = false;
    s.name = QStringLiteral("私");
    s.bule_txt = 0;
    s.red_txt = 255;
    s.green_txt = 255;
    s.F_size = 48;
    s.speed = 12;
    s.F_name = QStringLiteral("ＭＳ ゴシック");
    s.F_bold = true;
    s.F_italic = false;
    s.F_underline = false;
    return s;
}

const QStringList InitialDestinations = {
    QStringLiteral("会議室"), QStringLiteral("食堂"),     QStringLiteral("外出"), QStringLiteral("打合せ"),
    QStringLiteral("来客対応"), QStringLiteral("休憩"), QStringLiteral("銀行"), QStringLiteral("郵便局"),
};

bool WriteHelp(const QString &path)
{
    QFile source(QStringLiteral(":/pelmoria.html"));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "pelmoria_makefiles: the help source is missing\n");
        return false;
    }
    QString text = QString::fromUtf8(source.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));

    TextFileOut file(path);
    file.Append(EncodeCp932(text));
    return file.Close();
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
    parser.addOptions({outOption, sharedOption, nameOption});
    parser.process(app);
    if (!parser.isSet(outOption) || !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }

    const QString out = parser.value(outOption);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "pelmoria_makefiles: cannot create %s\n", qPrintable(out));
        return 1;
    }
    SetProgramDir(QFileInfo(out).absoluteFilePath());

    Settings = InitialSettings();
    if (parser.isSet(sharedOption)) {
        Settings.dir_ckeck = true;
        Settings.ikisaki_dir =
            QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(parser.value(sharedOption)).absoluteFilePath()));
    }
    if (parser.isSet(nameOption))
        Settings.name = parser.value(nameOption);

    bool ok = SaveSettings();
    ok = WriteDestinationList(InitialDestinations) && ok;
    ok = WriteHelp(ProgramDir + QStringLiteral("pelmoria.html")) && ok;
    return ok ? 0 : 1;
}
