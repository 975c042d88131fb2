#pragma once

#include "common/statusparse.h"

#include <QByteArray>
#include <QString>

class BoardModel;

// One row of the web page as the board shows it: the cells' texts and the
// marks, copied out of the model so that the server's thread never touches
// the model.
struct WebRow {
    QByteArray id;  // the file name in hex: the same person across updates
    QString name;
    StatusState state = StatusState::Unknown;
    QString stateText;
    QString destination;
    QString back; // 着席予定 as written; overdue says whether it has passed
    QString phone;
    QString updated;
    bool overdue = false;
    bool stale = false;
    bool automatic = false; // the lock or idle time wrote it, not the person
    int unreadMessages = -1; // the count alone, never a message; -1: no message folder

    bool operator==(const WebRow &) const = default;
};

WebRow WebRowOf(const BoardModel &model, int row);

// The state's name in the page's classes and in the JSON: seat, away,
// trip, home, unknown.
const char *StateKey(StatusState state);
