/*
 * Holds the process-wide settings record and moves it between memory and its key and value file.
 * LoadSettings requires the file, overlays its records on Settings through ApplySetting and then
 * runs the desktop's after-load step. SaveSettings goes the other way, replacing a clear password
 * by its hash before it opens the file. ProgramDir must be set before either, as the path is built
 * from it.
 */
#include "common/settings.h"

#include "common/desktop.h"
#include "common/number.h"
#include "common/paths.h"
#include "common/screenpassword.h"
#include "common/textfile.h"

#include <optional>

SettingsRecord Settings;

std::optional<bool> TruthOfItem(const QString &item)
{
    if (item == QLatin1String("#TRUE#") || item.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (item == QLatin1String("#FALSE#") || item.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const auto number = ReadLeadingNumber(item);
    // The number must fill the item: "-1" is true and "0.0" is false, but "1x" and an empty item
    // are no truth.
    if (number && number->length == item.size())
        return number->value != 0;
    return std::nullopt;
}

namespace {

// Bounds the work on a file that is something else entirely. SaveSettings writes fifteen records,
// which leaves room for a few repeated ones.
constexpr int MaxRecords = 21;

} // namespace

// Looks the key up in three tables, one for each kind of value, that pair it with a member
// pointer. Keys match by exact case, and a repeated key overwrites the earlier value. A new
// setting needs a row here and a line in SaveSettings.
void ApplySetting(SettingsRecord &s, const QString &key, const QString &value)
{
    struct TextField {
        const char *key;
        QString SettingsRecord::*field;
    };
    struct IntegerField {
        const char *key;
        std::int16_t SettingsRecord::*field;
    };
    struct TruthField {
        const char *key;
        bool SettingsRecord::*field;
    };
    static const TextField texts[] = {{"ikisaki_dir", &SettingsRecord::ikisaki_dir},
                                      {"name", &SettingsRecord::name},
                                      {"F_name", &SettingsRecord::F_name},
                                      {"Screen_PASS", &SettingsRecord::Screen_PASS}};
    static const IntegerField integers[] = {{"bule_txt", &SettingsRecord::bule_txt},
                                            {"red_txt", &SettingsRecord::red_txt},
                                            {"green_txt", &SettingsRecord::green_txt},
                                            {"F_size", &SettingsRecord::F_size},
                                            {"speed", &SettingsRecord::speed}};
    static const TruthField truths[] = {{"Endsave", &SettingsRecord::Endsave},
                                        {"dir_ckeck", &SettingsRecord::dir_ckeck},
                                        {"F_bold", &SettingsRecord::F_bold},
                                        {"F_italic", &SettingsRecord::F_italic},
                                        {"F_underline", &SettingsRecord::F_underline}};
    for (const auto &f : texts) {
        if (key == QLatin1String(f.key)) {
            s.*f.field = value;
            return;
        }
    }
    for (const auto &f : integers) {
        if (key == QLatin1String(f.key)) {
            // Unlike a bad truth below, a text that is no number does change the field: "abc"
            // stores 0, and "99999" stores 32767.
            s.*f.field = ToInteger16(value);
            return;
        }
    }
    for (const auto &f : truths) {
        if (key == QLatin1String(f.key)) {
            if (const auto truth = TruthOfItem(value))
                s.*f.field = *truth;
            return;
        }
    }
}

// Fields not set here keep the record's own defaults: false, 0 or empty.
SettingsRecord FirstSettings()
{
    SettingsRecord s;
    s.Endsave = true;
    s.name = QStringLiteral("私");
    s.red_txt = 255;
    s.green_txt = 255;
    s.F_size = 48;
    s.speed = 12;
    s.F_name = QStringLiteral("ＭＳ ゴシック");
    s.F_bold = true;
    return s;
}

QString SettingsFilePath()
{
    return ProgramDir + QStringLiteral("pelmoria.ini");
}

bool RequireFile(const QString &path)
{
    if (FileExists(path) == 1)
        return true;
    TheDesktop().ShowMessage(path + QStringLiteral("がありません。"), FileErrorTitle);
    TheDesktop().EndProgram();
    // Reached only when EndProgram returns, so callers must still stop on false.
    return false;
}

// Overlays s and does not reset it: a field whose key is absent from the file keeps the value it
// had before the call.
bool ReadSettingsFile(const QString &path, SettingsRecord &s)
{
    TextFileIn file(path);
    if (!file.IsOpen())
        return false;
    for (int records = 0; records < MaxRecords && !file.AtEnd(); ++records) {
        const QString key = ReadItem(file);
        // A key at the very end has no value to apply; going on would set its field from an empty
        // item.
        if (file.AtEnd())
            break;  // a key without its value
        const QString value = ReadItem(file);
        ApplySetting(s, key, value);
    }
    return true;
}

bool LoadSettings()
{
    const QString path = SettingsFilePath();
    if (!RequireFile(path))
        return false;
    // An existing file that cannot be opened is reported but does not stop the program: Settings
    // stays as it was, the after-load step still runs and the result is true.
    if (!ReadSettingsFile(path, Settings))
        TheDesktop().ShowMessage(path + QStringLiteral("を読めません。"), FileErrorTitle);
    TheDesktop().AfterLoad();
    return true;
}

bool SaveSettings()
{
    // This must come before TextFileOut is created, so that a failed hash leaves the file
    // untouched. SetScreenPassword replaces the clear text in Settings itself, so memory and file
    // then hold the same hash. A damaged hash string counts as clear text and is hashed as well.
    if (!Settings.Screen_PASS.isEmpty() && !IsPasswordHash(Settings.Screen_PASS)) {
        // Never write a clear password; without its hash nothing is written.
        if (!SetScreenPassword(Settings.Screen_PASS)) {
            TheDesktop().ShowMessage(SettingsFilePath() + QStringLiteral("に書き込めません。"), FileErrorTitle);
            return false;
        }
    }
    const SettingsRecord &s = Settings;
    TextFileOut file(SettingsFilePath());
    WriteItemLine(file, {Item::Text("Endsave"), Item::Truth(s.Endsave)});
    WriteItemLine(file, {Item::Text("dir_ckeck"), Item::Truth(s.dir_ckeck)});
    WriteItemLine(file, {Item::Text("ikisaki_dir"), Item::Text(s.ikisaki_dir)});
    WriteItemLine(file, {Item::Text("name"), Item::Text(s.name)});
    WriteItemLine(file, {Item::Text("bule_txt"), Item::Integer(s.bule_txt)});
    WriteItemLine(file, {Item::Text("red_txt"), Item::Integer(s.red_txt)});
    WriteItemLine(file, {Item::Text("green_txt"), Item::Integer(s.green_txt)});
    WriteItemLine(file, {Item::Text("F_size"), Item::Integer(s.F_size)});
    WriteItemLine(file, {Item::Text("speed"), Item::Integer(s.speed)});
    WriteItemLine(file, {Item::Text("F_name"), Item::Text(s.F_name)});
    WriteItemLine(file, {Item::Text("F_bold"), Item::Truth(s.F_bold)});
    WriteItemLine(file, {Item::Text("F_italic"), Item::Truth(s.F_italic)});
    WriteItemLine(file, {Item::Text("F_underline"), Item::Truth(s.F_underline)});
    // No field stands behind this key: the value is a constant 0, and ApplySetting ignores the
    // record on reading.
    WriteItemLine(file, {Item::Text("F_strikethru"), Item::Integer(0)});
    WriteItemLine(file, {Item::Text("Screen_PASS"), Item::Text(s.Screen_PASS)});
    // The outcome is known only once the file is closed, so this result decides whether the save
    // succeeded.
    return file.Close();
}
