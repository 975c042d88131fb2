#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The settings of the program, named by their keys in pelmoria.ini.
struct SettingsRecord {
    bool Endsave = false;
    bool dir_ckeck = false;
    QString ikisaki_dir;
    QString name;
    std::int16_t bule_txt = 0;
    std::int16_t red_txt = 0;
    std::int16_t green_txt = 0;
    std::int16_t F_size = 0;
    std::int16_t speed = 0;
    QString F_name;
    bool F_bold = false;
    bool F_italic = false;
    bool F_underline = false;
    QString Screen_PASS;

    bool operator==(const SettingsRecord &) const = default;
};

// The one record of the process.
extern SettingsRecord Settings;

// The settings a new program folder starts with: sharing off, no shared
// directory, the name 私, yellow bold ＭＳ ゴシック at 48 points moving by 12.
// What an office's defaults file does not name keeps these.
SettingsRecord FirstSettings();

// One record of a settings file, key and value, into s by the file's rule:
// an unknown key or a truth that is none leaves s as it was.
void ApplySetting(SettingsRecord &s, const QString &key, const QString &value);

// ProgramDir + "pelmoria.ini".
QString SettingsFilePath();

// Returns true when a file exists at path. Otherwise tells the user, ends the
// program and returns false (a test's desktop returns from the end).
bool RequireFile(const QString &path);

// Reads the settings file into Settings, then runs the after-load step.
// A missing file ends the program; false then (a test's desktop returns).
bool LoadSettings();

// Reads the records of the settings file at path into s by LoadSettings's
// rule, with no message and no after-load step; false when it cannot be read.
bool ReadSettingsFile(const QString &path, SettingsRecord &s);

// A truth-value item: #TRUE#, #FALSE#, True and False in any case, or a
// number (0 is false); nullopt for anything else, which leaves the field as
// it was.
std::optional<bool> TruthOfItem(const QString &item);

// Writes Settings whole to the settings file, a clear password hashed first.
// Returns whether the file now holds the record (a failure is reported).
bool SaveSettings();
