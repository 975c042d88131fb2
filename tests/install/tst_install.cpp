/*
 * Runs the build's install step and the makefiles program as child processes, then compares what
 * they leave on disk with bytes put together here. initTestCase fills two shared folders, and the
 * row-driven checks of settings, destinations and help only read them, so a test that needs other
 * options works in a temporary directory of its own. Ini gives the expected settings text and
 * FirstIniWith changes single lines of it, while Hex spells Japanese as code page 932 bytes. The
 * help checks go the other way: they decode the written page and compare it with the UTF-8 source.
 */
#include "os/cp932.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

// The program folder as `cmake --install` lays it, and as the demo script
// has it written with a shared directory: byte for byte what the programs
// themselves would write.
class TstInstall : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so they may rely on
    // both folders being filled.
    void initTestCase();
    void settingsFile_data();
    void settingsFile();
    void destinationList_data();
    void destinationList();
    void helpDocument_data();
    void helpDocument();
    void windowsHelp();
    void folderHoldsOnlyItsFiles();
    void programsComponentKeepsUserFiles();
    void failedWriteFails();
    void demoOffice();
    void defaultsOverFirstSettings_data();
    void defaultsOverFirstSettings();
    void unreadableDefaultsWriteNothing();

private:
    // Kept out of the slots, since Qt Test would run a private slot of this name as a test.
    void addFolderRows();

    // Both folders live as long as the test object, and QTemporaryDir deletes them with it.
    QTemporaryDir installed_;
    QTemporaryDir demo_;
};

namespace {

const QString DemoShared = QStringLiteral("/srv/共有");
const QString DemoName = QStringLiteral("山田");

// fromHex passes over characters that are not hex digits, so "22 89 EF" with spaces gives the same
// bytes as "2289EF".
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// A file that cannot be opened reads as empty, just like an empty one, so callers compare with
// known content or check for emptiness. There is no text mode here: it would turn CR LF into LF on
// Windows and hide what the tests look for.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Runs program with arguments; the exit code, or -1 when it did not finish.
int Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // The child's error output goes straight to the test's own, so the reason for a failed run
    // shows up in the log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // The limit is two minutes. The wait also fails when the program could not be started, and a
    // crash is sorted out by the exit status, because the exit code means nothing then.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// Installs from the build directory into prefix. What is in more follows the prefix on the command
// line, as programsComponentKeepsUserFiles uses it to pick one component.
int Install(const QString &prefix, const QStringList &more = {})
{
    return Run(QStringLiteral(PELMORIA_CMAKE),
               QStringList{QStringLiteral("--install"), QStringLiteral(PELMORIA_BUILD_DIR),
                           QStringLiteral("--prefix"), prefix} +
                   more);
}

// The three arguments go in as they are: dirCheck brings its own # marks, and sharedDir and name
// must already be code page 932 bytes. The odd spellings of the keys are part of the file compared
// byte for byte, so correcting one here would fail the tests. The result has 15 lines, the number
// settingsFile counts.
QByteArray Ini(const QByteArray &dirCheck, const QByteArray &sharedDir, const QByteArray &name)
{
    return QByteArray("\"Endsave\",#TRUE#\r\n") + "\"dir_ckeck\"," + dirCheck + "\r\n" + "\"ikisaki_dir\",\"" +
           sharedDir + "\"\r\n" + "\"name\",\"" + name + "\"\r\n" +
           "\"bule_txt\",0\r\n"
           "\"red_txt\",255\r\n"
           "\"green_txt\",255\r\n"
           "\"F_size\",48\r\n"
           "\"speed\",12\r\n"
           "\"F_name\",\"" +
           Hex("826C827220835383568362834E") /* ＭＳ ゴシック */ +
           "\"\r\n"
           "\"F_bold\",#TRUE#\r\n"
           "\"F_italic\",#FALSE#\r\n"
           "\"F_underline\",#FALSE#\r\n"
           "\"F_strikethru\",0\r\n"
           "\"Screen_PASS\",\"\"\r\n";
}

QString ProgramFile(const QString &name)
{
#ifdef Q_OS_WIN
    return name + QStringLiteral(".exe");
#else
    return name;
#endif
}

// The build's PELMORIA_HAS_ values decide what is listed, so a build without one of the programs
// is not failed for lacking its file.
QStringList Programs()
{
    QStringList programs;
    if (PELMORIA_HAS_MAIN)
        programs << ProgramFile(QStringLiteral("Pelmoria"));
    if (PELMORIA_HAS_VIEWER)
        programs << ProgramFile(QStringLiteral("PELMORIV"));
    if (PELMORIA_HAS_BOARD)
        programs << ProgramFile(QStringLiteral("PelmoriaBoard"));
    return programs;
}

} // namespace

void TstInstall::initTestCase()
{
    QVERIFY(installed_.isValid());
    QVERIFY(demo_.isValid());
    QCOMPARE(Install(installed_.path()), 0);
    // The demo folder differs from the installed one by a shared directory and a name, both given
    // on the command line as Unicode text. The settings check later expects them as code page 932
    // bytes.
    QCOMPARE(Run(QStringLiteral(PELMORIA_MAKEFILES),
                 {QStringLiteral("--out"), demo_.path(), QStringLiteral("--shared"), DemoShared,
                  QStringLiteral("--name"), DemoName}),
             0);
}

void TstInstall::addFolderRows()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("installed") << installed_.path();
    QTest::newRow("demo") << demo_.path();
}

void TstInstall::settingsFile_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("expected");
    // Without options the directory check is off, the shared directory is empty and the name is a
    // single character.
    QTest::newRow("installed") << installed_.path() << Ini("#FALSE#", "", Hex("8E84") /* 私 */);
    // Giving a shared directory also turns the directory check on. "/srv/" is the same bytes in
    // ASCII and code page 932, so only the two characters after it need hex.
    QTest::newRow("demo") << demo_.path()
                          << Ini("#TRUE#", "/srv/" + Hex("8BA4974C") /* 共有 */, Hex("8E529363") /* 山田 */);
}

void TstInstall::settingsFile()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, expected);
    const QByteArray bytes = ReadBytes(folder + QStringLiteral("/pelmoria.ini"));
    QCOMPARE(bytes.count("\r\n"), 15);
    // Splitting at LF leaves the CR on the end of each piece, so a line that lost its CR differs
    // here too.
    QCOMPARE(bytes.split('\n'), expected.split('\n'));  // names the line that differs
    QCOMPARE(bytes, expected);
}

void TstInstall::destinationList_data()
{
    addFolderRows();
}

void TstInstall::destinationList()
{
    QFETCH(QString, folder);
    const QByteArray bytes = ReadBytes(folder + QStringLiteral("/pelmoria.dat"));

    QByteArray expected;
    for (const char *entry : {"89EF8B638EBA" /* 会議室 */, "904893B0" /* 食堂 */, "8A4F8F6F" /* 外出 */,
                              "91C58D8782B9" /* 打合せ */, "97888B7191CE899E" /* 来客対応 */,
                              "8B788C65" /* 休憩 */, "8BE28D73" /* 銀行 */, "975895D68BC7" /* 郵便局 */})
        expected += '"' + Hex(entry) + "\"\r\n";
    // The list has 30 lines: the eight names above, then 22 empty quoted ones to fill it up.
    while (expected.count("\r\n") < 30)
        expected += "\"\"\r\n";

    // The first line alone, in hex so that a failure prints readable bytes: a quote, six bytes for
    // three characters, a quote, CR and LF make 10.
    QCOMPARE(bytes.left(10).toHex(' '), Hex("22 89 EF 8B 63 8E BA 22 0D 0A").toHex(' '));
    QCOMPARE(bytes.count("\r\n"), 30);
    QCOMPARE(bytes.split('\n'), expected.split('\n'));
    QCOMPARE(bytes, expected);
}

void TstInstall::helpDocument_data()
{
    addFolderRows();
}

void TstInstall::helpDocument()
{
    QFETCH(QString, folder);
    const QByteArray bytes = ReadBytes(folder + QStringLiteral("/pelmoria.html"));

    QVERIFY(bytes.startsWith("<!DOCTYPE html>\r\n"));  // no byte order mark
    QVERIFY(bytes.contains("<meta charset=\"Shift_JIS\">\r\n"));
    QVERIFY(bytes.endsWith("\r\n"));
    // Going byte by byte is sound in this encoding, because neither CR nor LF can be the second
    // byte of a two-byte character.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            QVERIFY2(i > 0 && bytes[i - 1] == '\r', qPrintable(QStringLiteral("lone LF at byte %1").arg(i)));
        if (bytes[i] == '\r')
            QVERIFY2(i + 1 < bytes.size() && bytes[i + 1] == '\n',
                     qPrintable(QStringLiteral("lone CR at byte %1").arg(i)));
    }

    QString source = QString::fromUtf8(ReadBytes(QStringLiteral(PELMORIA_HELP_SOURCE)));
    QVERIFY(!source.isEmpty());
    // Down to LF first, then up to CR LF, so a source checked out with either line ending gives
    // the same text. Replacing LF at once would turn an existing CR LF into CR CR LF.
    source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    source.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QString decoded = DecodeCp932(bytes);
    QVERIFY(!decoded.contains(QChar::ReplacementCharacter));
    // A character code page 932 cannot hold would come back as "?".
    QCOMPARE(decoded.split(QLatin1Char('\n')), source.split(QLatin1Char('\n')));
    QCOMPARE(decoded, source);
}

namespace {

// text without its blocks of system (<!-- system: NAME --> to <!-- /system -->),
// each left as one line "[NAME]", and the blocks' lines by name.
std::pair<QStringList, QMap<QString, QStringList>> CutBlocks(const QString &text, const QString &system)
{
    // The pattern covers the whole line, so a marker must stand alone on it and any CR must be
    // gone beforehand; windowsHelp strips them. system goes into the pattern unescaped, which
    // suits plain words such as "linux".
    const QRegularExpression start(QStringLiteral("^<!-- %1: (\\S+) -->$").arg(system));
    QStringList shared;
    QMap<QString, QStringList> blocks;
    QString open;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (const auto match = start.match(line); match.hasMatch()) {
            open = match.captured(1);
            shared += QLatin1Char('[') + open + QLatin1Char(']');
            // Looking the name up makes its entry, so a block without any lines still counts among
            // the keys that windowsHelp compares.
            blocks[open];
        } else if (line == QStringLiteral("<!-- /%1 -->").arg(system)) {
            // The end marker itself goes into neither result. Blocks do not nest: a start marker
            // inside an open block simply switches to the new name.
            open.clear();
        } else if (open.isEmpty()) {
            shared += line;
        } else {
            blocks[open] += line;
        }
    }
    return {shared, blocks};
}

} // namespace

// The Windows help is the Linux one with its Linux passages in Windows
// words: the parts both share are the same lines, and no Linux setup, .deb
// or X11 wording is left.
void TstInstall::windowsHelp()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(
        Run(QStringLiteral(PELMORIA_MAKEFILES), {QStringLiteral("--out"), dir.path(), QStringLiteral("--windows")}), 0);
    const QByteArray bytes = ReadBytes(dir.filePath(QStringLiteral("pelmoria.html")));
    QVERIFY(bytes.startsWith("<!DOCTYPE html>\r\n"));
    QVERIFY(bytes.endsWith("</html>\r\n"));
    // Equal counts of CR LF, LF and CR mean that none of them stands alone.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
    QCOMPARE(bytes.count("\r\n"), bytes.count('\r'));
    const QString decoded = DecodeCp932(bytes);
    QVERIFY(!decoded.contains(QChar::ReplacementCharacter));
    QCOMPARE(EncodeCp932(decoded), bytes); // no character was lost as "?"

    QString source = QString::fromUtf8(ReadBytes(QStringLiteral(PELMORIA_HELP_SOURCE)));
    QString parts = QString::fromUtf8(ReadBytes(QStringLiteral(PELMORIA_WINDOWS_HELP_SOURCE)));
    QVERIFY(!source.isEmpty() && !parts.isEmpty());
    // CutBlocks compares whole lines with its markers, so a CR left at the end would keep each
    // marker from being seen.
    source.remove(QLatin1Char('\r'));
    parts.remove(QLatin1Char('\r'));
    const auto [shared, linuxBlocks] = CutBlocks(source, QStringLiteral("linux"));
    // Only the blocks are taken from the Windows parts; text between them plays no role in the
    // expected page.
    const auto windowsBlocks = CutBlocks(parts, QStringLiteral("windows")).second;
    QVERIFY(linuxBlocks.size() >= 9);
    // QMap gives its keys sorted, so the two files may hold their blocks in different orders, but
    // the names must be the same on both sides.
    QCOMPARE(windowsBlocks.keys(), linuxBlocks.keys());
    QStringList expected;
    for (const QString &line : shared) {
        // A line such as "[setup]" is a place CutBlocks left: dropping the first and last of its 7
        // characters gives "setup", whose Windows lines go in there. The shared text must
        // therefore have no bracketed line of its own, since value() gives an empty list for an
        // unknown name and the line would drop out.
        const bool block = line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
        if (block)
            expected += windowsBlocks.value(line.mid(1, line.size() - 2));
        else
            expected += line;
    }
    QString expectedText = expected.join(QLatin1Char('\n'));
    // A source that ends in LF splits into a last empty piece and join brings the LF back; one is
    // added only when the source lacks it.
    if (!expectedText.endsWith(QLatin1Char('\n')))
        expectedText += QLatin1Char('\n');
    expectedText.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QCOMPARE(decoded.split(QLatin1Char('\n')), expectedText.split(QLatin1Char('\n')));

    // These are looked for in any letter case, the words below in their exact case. "<!--" stands
    // for a block marker, or any other comment, left in the page.
    for (const char *word :
         {"install-menu", "setup-folder", "upgrade.sh", "home-folder", ".deb", ".tar.gz", "debian", "X11", "Wayland",
          "ワークスペース", "Super+D", "~/", "/etc/", "ウィンドウマネージャー", "…/pelmoria.ini", "<!--"})
        QVERIFY2(!decoded.contains(QString::fromUtf8(word), Qt::CaseInsensitive), word);
    // What a Windows office needs to read there.
    for (const char *word :
         {"msiexec", "SHAREDIR=", "STARTATLOGON=1", "\\\\server\\share", "UNC", "Ctrl+Alt+Del", "shell:startup",
          "%APPDATA%\\Pelmoria", "Pelmoria.exe", "画面パスワードを忘れたとき", "新しい版"})
        QVERIFY2(decoded.contains(QString::fromUtf8(word)), word);
}

void TstInstall::folderHoldsOnlyItsFiles()
{
    QStringList expected = QStringList{QStringLiteral("pelmoria.dat"), QStringLiteral("pelmoria.html"),
                                       QStringLiteral("pelmoria.ini"), QStringLiteral("install-menu.sh"),
                                       QStringLiteral("setup-folder.sh"), QStringLiteral("upgrade.sh"),
                                       ProgramFile(QStringLiteral("pelmoria_makefiles")),
                                       QStringLiteral("debian-packages.txt"),
                                       QStringLiteral("pelmoria.svg"), QStringLiteral("pelmoriv.svg"),
                                       QStringLiteral("pelmoriaboard.svg")} +
                           Programs();
    // Both lists are in case-sensitive order, capitals first, so PELMORIV comes before Pelmoria
    // and both before pelmoria.dat.
    expected.sort();
    // Hidden and system entries and directories are listed as well, so a leftover temporary file
    // fails the comparison. Whatever is newly installed has to be added to the list above.
    const QStringList entries =
        QDir(installed_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(entries, expected);
    // Only the programs are checked for being executable; of the scripts it is asked just that
    // they are there.
    const QStringList executables = Programs() << ProgramFile(QStringLiteral("pelmoria_makefiles"));
    for (const QString &program : executables)
        QVERIFY2(QFileInfo(installed_.filePath(program)).isExecutable(), qPrintable(program));
}

// A folder in use takes new programs without losing its user's settings and
// destinations; the demo script relies on it.
void TstInstall::programsComponentKeepsUserFiles()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Contents the installer would not write itself, a share "x", a name "y" and a one-line
    // destination list, so that an overwrite shows.
    const QByteArray ini = Ini("#TRUE#", "x", "y");
    const QByteArray dat = QByteArray("\"a\"\r\n");
    for (const auto &[name, bytes] : {std::pair{"pelmoria.ini", ini}, std::pair{"pelmoria.dat", dat}}) {
        // The QFile closes at the end of each turn, which puts the bytes on disk before the
        // install runs.
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    QCOMPARE(Install(folder.path(), {QStringLiteral("--component"), QStringLiteral("programs")}), 0);

    QCOMPARE(ReadBytes(folder.filePath(QStringLiteral("pelmoria.ini"))), ini);
    QCOMPARE(ReadBytes(folder.filePath(QStringLiteral("pelmoria.dat"))), dat);
    // The help page belongs to this component too and arrives with the programs.
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("pelmoria.html"))));
    for (const QString &program : Programs())
        QVERIFY2(QFile::exists(folder.filePath(program)), qPrintable(program));
}

// A file that cannot be written must stop the build, not leave a folder
// without it. (A directory in its place blocks it even for root.)
void TstInstall::failedWriteFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pelmoria.ini")));
    QVERIFY(Run(QStringLiteral(PELMORIA_MAKEFILES), {QStringLiteral("--out"), dir.path()}) != 0);
    // The directory must still be there: the program may not clear it away to make room for its
    // file.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("pelmoria.ini"))).isDir());
}


// The demo's colleagues: their status files as the main program writes
// them (the text, then the timestamp line), and the return times.
void TstInstall::demoOffice()
{
    QTemporaryDir folder;
    QTemporaryDir shared;
    QVERIFY(folder.isValid() && shared.isValid());
    // Without a shared directory the run ends with code 2 and writes nothing. The emptiness check
    // has to come before the second run, which puts time.ini into the same folder.
    QCOMPARE(Run(QStringLiteral(PELMORIA_MAKEFILES), {QStringLiteral("--demo-office"), QStringLiteral("--out"),
                                                      folder.path()}),
             2);
    QVERIFY(QDir(folder.path()).isEmpty());
    QCOMPARE(Run(QStringLiteral(PELMORIA_MAKEFILES), {QStringLiteral("--demo-office"), QStringLiteral("--out"),
                                                      folder.path(), QStringLiteral("--shared"), shared.path()}),
             0);

    const QByteArray crlf("\r\n");
    // The spaces are part of the expected bytes, some plain and some full-width, so they must not
    // be tidied.
    const QList<std::pair<QString, QString>> people = {
        {QStringLiteral("佐藤"), QStringLiteral("佐藤  は下記にいます\r\n行先: 会議室\r\n着席予定: 15:00\r\n　電話はＯＫです")},
        {QStringLiteral("鈴木"), QStringLiteral("鈴木　は出張中です\r\n行先: 大阪支店\r\n明日　には出社します")},
        {QStringLiteral("高橋"), QStringLiteral("高橋　は\r\n帰宅しました")},
    };
    QStringList names;
    for (const auto &[name, text] : people) {
        names << name + QStringLiteral(".txt");
        const QByteArray bytes = ReadBytes(shared.filePath(name + QStringLiteral(".txt")));
        const QByteArray head = EncodeCp932(text) + crlf;
        QVERIFY2(bytes.startsWith(head), qPrintable(name));
        // The timestamp changes with the time of the run, so only its shape is checked: at least
        // one byte, then a single CR LF that ends the file.
        const QByteArray timestamp = bytes.mid(head.size());
        QVERIFY2(timestamp.size() > 2 && timestamp.endsWith(crlf) && timestamp.count(crlf) == 1, qPrintable(name));
    }
    names.sort();
    QStringList files = QDir(shared.path()).entryList(QDir::Files | QDir::Hidden);
    // Both lists are sorted by the same QString order instead of relying on the order the
    // directory gives. Hidden files are included, so a temporary one left in the share would show.
    files.sort();
    QCOMPARE(files, names);
    QCOMPARE(ReadBytes(folder.filePath(QStringLiteral("time.ini"))),
             QByteArray("10:00\r\n11:30\r\n13:00\r\n15:00\r\n17:00\r\n") + Hex("975B95FB") + crlf +
                 EncodeCp932(QStringLiteral("明日午前")) + crlf);
    // The demo office adds only the return times to the folder, no settings or destinations.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("time.ini")});
}

namespace {

// The file of the first settings with the lines of keys replaced.
QByteArray FirstIniWith(const QList<std::pair<QByteArray, QByteArray>> &lines)
{
    // Splitting at LF leaves the CR on each line, so a replaced line gets its own CR back and join
    // restores the LF. Values go in raw, text with its quotes. A key that is in no line changes
    // nothing.
    QList<QByteArray> file = Ini("#FALSE#", "", Hex("8E84") /* 私 */).split('\n');
    for (const auto &[key, value] : lines) {
        for (QByteArray &line : file) {
            // The closing quote and the comma are compared too, so a key cannot match a longer one
            // that starts the same.
            if (line.startsWith('"' + key + "\","))
                line = '"' + key + "\"," + value + '\r';
        }
    }
    return file.join('\n');
}

// For a count of 2 this gives "x",0 and "x",1 on lines of their own: well-formed records with a
// key no setting has.
QByteArray ManyUnknownRecords(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "\"x\"," + QByteArray::number(i) + "\r\n";
    return bytes;
}

} // namespace

// An office's defaults file is read over the first settings as the programs
// read a settings file: what it names wins, what it lacks keeps its first
// value, and the folder gets the whole file.
void TstInstall::defaultsOverFirstSettings_data()
{
    QTest::addColumn<QByteArray>("defaults");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray share = "/srv/" + Hex("8BA4974C");  // 共有
    QTest::newRow("only the share, as the README names it")
        << "\"dir_ckeck\",#TRUE#\r\n\"ikisaki_dir\",\"" + share + "\"\r\n" << QStringList()
        << Ini("#TRUE#", share, Hex("8E84"));
    QTest::newRow("an empty file: the first settings") << QByteArray() << QStringList()
                                                      << Ini("#FALSE#", "", Hex("8E84"));
    QTest::newRow("a colour and a size")
        << QByteArray("\"red_txt\",0\r\n\"F_size\",20\r\n") << QStringList()
        << FirstIniWith({{"red_txt", "0"}, {"F_size", "20"}});
    // The value after the space is read as 3, the last line counts without its line end, and the
    // written file has CR LF throughout.
    QTest::newRow("LF, a space, no end of the last line")
        << QByteArray("\"speed\", 3\n\"F_bold\",#FALSE#") << QStringList()
        << FirstIniWith({{"speed", "3"}, {"F_bold", "#FALSE#"}});
    QTest::newRow("a key twice: the later one") << QByteArray("\"F_size\",20\r\n\"F_size\",30\r\n")
                                               << QStringList() << FirstIniWith({{"F_size", "30"}});
    // "maybe" leaves Endsave at its first #TRUE#. "True" is understood and written back as #TRUE#,
    // which shows because F_italic starts as #FALSE#.
    QTest::newRow("a truth value no program reads keeps the first")
        << QByteArray("\"Endsave\",maybe\r\n\"F_italic\",True\r\n") << QStringList()
        << FirstIniWith({{"F_italic", "#TRUE#"}});
    // F_strikethru stays 0 although the file says 1, and Endsave stays on because the unquoted
    // lower-case key is not taken for it. The speed at the end shows that reading goes on after
    // passed-over records.
    QTest::newRow("unknown keys and F_strikethru passed over")
        << QByteArray("\"F_strikethru\",1\r\n\"colour\",\"red\"\r\nendsave,#FALSE#\r\n\"speed\",5\r\n")
        << QStringList() << FirstIniWith({{"speed", "5"}});
    // With 20 unknown records in front, speed is the 21st and is still read; F_size is the 22nd
    // and keeps 48.
    QTest::newRow("records after the 21st passed over")
        << ManyUnknownRecords(20) + "\"speed\",5\r\n\"F_size\",20\r\n" << QStringList()
        << FirstIniWith({{"speed", "5"}});
    // Shared directory and name come from the options, and the directory check turns on with them
    // against the file's #FALSE#. green_txt has no option here and keeps the file's 9.
    QTest::newRow("the options win over the file")
        << QByteArray("\"dir_ckeck\",#FALSE#\r\n\"ikisaki_dir\",\"/x\"\r\n\"name\",\"") + Hex("8AC7979D8ED2") /* 管理者 */ +
               "\"\r\n\"green_txt\",9\r\n"
        << QStringList{QStringLiteral("--shared"), DemoShared, QStringLiteral("--name"), DemoName}
        << FirstIniWith({{"dir_ckeck", "#TRUE#"},
                         {"ikisaki_dir", '"' + share + '"'},
                         {"name", '"' + Hex("8E529363") + '"'},
                         {"green_txt", "9"}});
}

void TstInstall::defaultsOverFirstSettings()
{
    QFETCH(QByteArray, defaults);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("office.ini"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(defaults), defaults.size());
    // QFile buffers what it writes, so the file must be closed before the child process reads it.
    out.close();
    // The folder does not exist yet; the program has to make it. office.ini lies beside it and so
    // stays out of the listing below.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QCOMPARE(Run(QStringLiteral(PELMORIA_MAKEFILES), QStringList{QStringLiteral("--out"), folder,
                                                                  QStringLiteral("--settings-only"),
                                                                  QStringLiteral("--defaults"), file} +
                                                         options),
             0);
    const QByteArray bytes = ReadBytes(folder + QStringLiteral("/pelmoria.ini"));
    QCOMPARE(bytes.split('\n'), expected.split('\n'));
    QCOMPARE(bytes, expected);
    // With --settings-only the folder gets neither a destination list nor a help page.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pelmoria.ini")});
}

void TstInstall::unreadableDefaultsWriteNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    // A file that is not there, and a directory where a file should be. The folder may not even be
    // made, so the defaults have to be read before anything is written, and the second turn relies
    // on the first having left nothing.
    for (const QString &defaults : {dir.filePath(QStringLiteral("missing.ini")), dir.path()}) {
        QVERIFY(Run(QStringLiteral(PELMORIA_MAKEFILES), {QStringLiteral("--out"), folder, QStringLiteral("--defaults"),
                                                         defaults}) != 0);
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(defaults));
    }
}

// Needs no display: the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(TstInstall)
#include "tst_install.moc"
