#pragma once

#include <QString>

// Captions that follow the sharing flag.
struct SharingCaptions {
    QString command2;
    QString to_icon;
};
SharingCaptions SharingModeCaptions(bool sharing);

// Captions that follow the trip check box.
struct TripCaptions {
    QString label2;
    QString command1;
};
TripCaptions TripModeCaptions(int syuttyoValue);

inline const QString LeaveCaption = QStringLiteral("終了");
inline const QString GoHomeCaption = QStringLiteral("帰宅終了");
