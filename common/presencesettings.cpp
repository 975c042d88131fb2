/*
 * Keeps the presence settings in a file of key and value records. Reading starts from the defaults
 * and lets ApplyRecord overlay each valid value; saving writes each field under the key that
 * ApplyRecord looks for. AwayTextFits and IdleMinutesOf decide which values are accepted on
 * reading.
 */
#include "common/presencesettings.h"

#include "common/number.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/textfile.h"
#include "os/cp932.h"

#include <cmath>

namespace {

// Five keys; a hand-edited file may repeat some, and more is no file of ours.
constexpr int MaxRecords = 21;

// An unknown key or a bad value leaves s alone. Records are applied in file order, so the last
// valid one wins when a key is repeated.
void ApplyRecord(PresenceSettings &s, const QString &key, const QString &value)
{
    struct TruthField {
        const char *key;
        bool PresenceSettings::*field;
    };
    static const TruthField truths[] = {{"lock_away", &PresenceSettings::lockAway},
                                        {"idle_away", &PresenceSettings::idleAway},
                                        {"logout_home", &PresenceSettings::sessionEndHome}};
    for (const auto &f : truths) {
        if (key == QLatin1String(f.key)) {
            if (const auto truth = TruthOfItem(value))
                s.*f.field = *truth;
            return;
        }
    }
    if (key == QLatin1String("idle_minutes")) {
        if (const auto minutes = IdleMinutesOf(value))
            s.idleMinutes = *minutes;
    } else if (key == QLatin1String("away_text")) {
        if (AwayTextFits(value))
            s.awayText = value;
    }
}

} // namespace

QString PresenceFilePath()
{
    return ProgramDir + QStringLiteral("presence.ini");
}

PresenceSettings ReadPresenceFile(const QString &path)
{
    PresenceSettings s;
    TextFileIn file(path);
    if (!file.IsOpen())
        return s;
    for (int records = 0; records < MaxRecords && !file.AtEnd(); ++records) {
        const QString key = ReadItem(file);
        // The end is tested between the two reads, so a last key without a value is dropped
        // instead of being applied with an empty one.
        if (file.AtEnd())
            break; // a key without its value
        ApplyRecord(s, key, ReadItem(file));
    }
    return s;
}

PresenceSettings LoadPresenceSettings()
{
    return ReadPresenceFile(PresenceFilePath());
}

// Writes s unchecked, as limits apply on reading: an idleMinutes of 300 would come back as the
// default 10. A new key needs both a line here and a case in ApplyRecord.
bool SavePresenceSettings(const PresenceSettings &s)
{
    TextFileOut file(PresenceFilePath());
    WriteItemLine(file, {Item::Text("lock_away"), Item::Truth(s.lockAway)});
    WriteItemLine(file, {Item::Text("idle_away"), Item::Truth(s.idleAway)});
    WriteItemLine(file, {Item::Text("idle_minutes"), Item::Integer(s.idleMinutes)});
    WriteItemLine(file, {Item::Text("logout_home"), Item::Truth(s.sessionEndHome)});
    WriteItemLine(file, {Item::Text("away_text"), Item::Text(s.awayText)});
    return file.Close();
}

bool AwayTextFits(const QString &text)
{
    if (text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n'))
        return false;
    // Code page 932 writes what it lacks as "?", and gives a few characters
    // back as their look-alikes: the board would show another text.
    return DecodeCp932(EncodeCp932(text)) == text;
}

// Trimming comes first because ReadLeadingNumber skips blanks only in front. The number must then
// fill the text: "10 min" stops at length 2 of 6 and is refused, while "10.0" and "1e1" both give
// 10.
std::optional<int> IdleMinutesOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    const auto number = ReadLeadingNumber(trimmed);
    if (!number || number->length != trimmed.size())
        return std::nullopt;
    const double value = number->value;
    // Infinity equals its own floor, so it is the upper bound that refuses "1e999"; the cast below
    // then sees only 1 to 240.
    if (value != std::floor(value) || value < IdleMinutesLeast || value > IdleMinutesMost)
        return std::nullopt;
    return static_cast<int>(value);
}
