/*
 * Answers a view's paint roles for the board, turning each row's state, staleness and lateness
 * into a background, a text colour and a font. The proxy keeps nothing itself: it asks the index
 * for StateRole, StaleRole and OverdueRole, which come back into data(), miss the cases there and
 * pass on to the source model. Roles or cells it has no answer for fall through to the source as
 * well.
 */
#include "board/boardstyle.h"

#include "board/boardmodel.h"

#include <QFont>
#include <QGuiApplication>

StateColors ColorsOf(StatusState state)
{
    switch (state) {
    case StatusState::AtSeat:
        return {QColor(0xC6, 0xEF, 0xCE), QColor(0x0B, 0x3D, 0x12)};
    case StatusState::Away:
        return {QColor(0xFF, 0xE6, 0x99), QColor(0x3D, 0x2E, 0x00)};
    case StatusState::Trip:
        return {QColor(0xBD, 0xD7, 0xEE), QColor(0x0B, 0x25, 0x45)};
    case StatusState::WentHome:
        return {QColor(0xD9, 0xD9, 0xD9), QColor(0x26, 0x26, 0x26)};
    case StatusState::Unknown:
        break;
    }
    return {QColor(0xF4, 0xB6, 0xC2), QColor(0x4A, 0x00, 0x10)};
}

namespace {
QColor Mix(const QColor &a, const QColor &b, double t)
{
    // t is the weight of b: 0 gives a, 1 gives b, and 0.45 keeps 55% of a.
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}
} // namespace

QColor StaleTextColor(const QPalette &palette)
{
    return Mix(palette.color(QPalette::Text), palette.color(QPalette::Base), 0.45);
}

QColor OverdueTextColor(const QPalette &palette)
{
    return palette.color(QPalette::Base).lightnessF() < 0.5 ? QColor(0xFF, 0x8A, 0x80) : QColor(0xB0, 0x00, 0x00);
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
            const StateColors c = ColorsOf(StatusState(index.data(BoardModel::StateRole).toInt()));
            return stale ? Mix(c.text, c.background, 0.45) : c.text;
        }
        // Overdue is tested before stale, so the return cell of a row that is both stays red
        // instead of greying; the font still turns italic.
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
        // Family and size are left unset here, so the view's own font supplies them.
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
