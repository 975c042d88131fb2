/*
 * Answers a view's questions about colour and font, and passes the other roles on to the source
 * model. State cells take their colours from the state, while other cells change only when their
 * row is stale or their return time is overdue. The answers rest on the board model's own roles,
 * so proxies in between must let those through.
 */
#include "board/window/boardstyle.h"

#include "board/core/boardmodel.h"

#include <QFont>
#include <QGuiApplication>

StateColors ColorsOf(StatusState state)
{
    const StateRgb c = StateRgbOf(state);
    return {QColorOf(c.background), QColorOf(c.text)};
}

namespace {
// t is the share of b: channels 0 and 1 with t 0.25 give 0.25. Alpha is not carried over.
QColor Mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}
} // namespace

QColor StaleTextColor(const QPalette &palette)
{
    return Mix(palette.color(QPalette::Text), palette.color(QPalette::Base), StaleMix);
}

QColor OverdueTextColor(const QPalette &palette)
{
    // A base of lightness 0.2 takes the red for dark grounds; exactly 0.5 counts as light.
    return QColorOf(palette.color(QPalette::Base).lightnessF() < 0.5 ? OverdueOnDark : OverdueOnLight);
}

QVariant BoardStyle::data(const QModelIndex &index, int role) const
{
    const bool stateCell = index.column() == BoardModel::StateColumn;
    switch (role) {
    case Qt::BackgroundRole:
        if (stateCell)
            return ColorsOf(StatusState(index.data(BoardModel::StateRole).toInt())).background;
        break;
    case Qt::ForegroundRole: {
        const QPalette palette = QGuiApplication::palette();
        const bool stale = index.data(BoardModel::StaleRole).toBool();
        if (stateCell) {
            const auto state = StatusState(index.data(BoardModel::StateRole).toInt());
            return QColorOf(stale ? StaleStateText(state) : StateRgbOf(state).text);
        }
        // Tested before stale, so a cell that is both gets the overdue colour. State cells have
        // already returned above.
        if (index.column() == BoardModel::ReturnColumn && index.data(BoardModel::OverdueRole).toBool())
            return OverdueTextColor(palette);
        if (stale)
            return StaleTextColor(palette);
        break;
    }
    case Qt::FontRole: {
        const bool stale = index.data(BoardModel::StaleRole).toBool();
        const bool overdue = index.column() == BoardModel::ReturnColumn && index.data(BoardModel::OverdueRole).toBool();
        if (!stale && !overdue)
            break;
        // Starts from a default font with just these two attributes set, so that the item delegate
        // fills in family and size from the view's font.
        QFont font;
        font.setItalic(stale);
        font.setBold(overdue);
        return font;
    }
    default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
}
