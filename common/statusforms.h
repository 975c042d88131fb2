#pragma once

#include <QString>

// Each literal piece of the four status forms, held once: the writers
// compose with these and the board parses with them, so a change of form
// cannot split the two.
namespace StatusForms {

inline const QString LineEnd = QStringLiteral("\r\n");

// away: [name + AwayNameTail], DestinationLead + place, ReturnLead + time,
// PhoneLead + PhoneOk or PhoneNg, then the timestamp line
inline const QString AwayNameTail = QStringLiteral("  は下記にいます");
inline const QString DestinationLead = QStringLiteral("行先: ");
inline const QString ReturnLead = QStringLiteral("着席予定: ");
inline const QString PhoneLead = QStringLiteral("　");
inline const QString PhoneOk = QStringLiteral("電話はＯＫです");
inline const QString PhoneNg = QStringLiteral("緊急時以外のTELはＮＧ");
// Ends the place of an away status that the desktop's lock or idle time
// wrote, not the person: an older reader takes it as part of the place.
inline const QString AutoMark = QStringLiteral("（自動）");

// trip: name + TripNameTail, DestinationLead + place, day + TripDayTail,
// then the timestamp line
inline const QString TripNameTail = QStringLiteral("　は出張中です");
inline const QString TripDayTail = QStringLiteral("　には出社します");

// went home: name + HomeNameTail, HomeLine, then the timestamp line
inline const QString HomeNameTail = QStringLiteral("　は");
inline const QString HomeLine = QStringLiteral("帰宅しました");

// at the seat: name + AtSeatTail alone
inline const QString AtSeatTail = QStringLiteral("  は自席にいます");

} // namespace StatusForms
