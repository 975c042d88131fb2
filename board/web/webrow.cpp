/*
 * Copies a model row into a self-contained WebRow and gives each state its fixed ASCII key.
 */
#include "board/web/webrow.h"

#include "board/core/boardmodel.h"

WebRow WebRowOf(const BoardModel &model, int r)
{
    // Not range-checked: r must be a current row of the model.
    const BoardRow &row = model.Rows()[size_t(r)];
    WebRow w;
    // A posted message names its person by this id, and the server turns the hex back into the
    // file name.
    w.id = row.fileName.toHex();
    w.name = model.CellText(r, BoardModel::NameColumn);
    w.state = row.status.state;
    w.stateText = model.CellText(r, BoardModel::StateColumn);
    w.destination = model.CellText(r, BoardModel::DestinationColumn);
    w.back = row.status.returnTime; // the mark is the page's, not the data's
    w.phone = model.CellText(r, BoardModel::PhoneColumn);
    w.updated = model.CellText(r, BoardModel::UpdatedColumn);
    w.overdue = model.Overdue(r);
    w.stale = model.Stale(r);
    w.automatic = row.readable && row.status.automatic;
    w.unreadMessages = row.unreadMessages;
    return w;
}

const char *StateKey(StatusState state)
{
    switch (state) {
    case StatusState::AtSeat:
        return "seat";
    case StatusState::Away:
        return "away";
    case StatusState::Trip:
        return "trip";
    case StatusState::WentHome:
        return "home";
    // No default label, so a compiler can warn of a state without a case.
    case StatusState::Unknown:
        break;
    }
    return "unknown";
}
