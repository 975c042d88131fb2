#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// Reading a status file back into its form, with the pieces the writers
// compose with. Anything that is not exactly one of the four forms is
// Unknown, its first line kept so that nothing is hidden.

enum class StatusState { AtSeat, Away, Trip, WentHome, Unknown };
enum class PhoneNote { None, Ok, Ng };

struct ParsedStatus {
    StatusState state = StatusState::Unknown;
    QString person;       // the name the first line gives; empty when none
    QString destination;  // 行先 as written; for Unknown the first line
    bool automatic = false;  // away, written by the lock or idle time (AutoMark)
    QString returnTime;   // 着席予定; for a trip the day back at the office
    PhoneNote phone = PhoneNote::None;
    QString stampText;    // the timestamp line as written
    QDateTime stamp;      // stampText read back; invalid when it does not read

    bool operator==(const ParsedStatus &) const = default;
};

// The longest first line kept for an Unknown file: a file of one megabyte
// without a line end must not become a megabyte-wide cell.
inline constexpr int UnknownLineLimit = 256;

// bytes in code page 932; truncated when the file went on beyond them (it
// then is no status form, whatever its start holds).
ParsedStatus ParseStatusBytes(const QByteArray &bytes, bool truncated = false);
ParsedStatus ParseStatusText(const QString &text);

// A timestamp line as some locale writes it (the short date, a space, the
// time with seconds, or the date alone at midnight): the forms the office's
// PCs write (Japanese, C, en_US, en_GB and de_DE, on Linux and Windows)
// whatever locale reads them, else locale's own form. Invalid when neither.
QDateTime ParseTimestamp(const QString &line, const QLocale &locale = QLocale::system());

// Minutes since midnight when text is a time of day: "10:30", "10:30:00",
// "10時", "10時30分", "10時半", with 午前/午後 or AM/PM, full-width digits,
// and a trailing 頃/ごろ/まで.
std::optional<int> TimeOfDayMinutes(const QString &text);

// 在席, 外出, 出張, 帰宅, 不明.
QString StateName(StatusState state);
