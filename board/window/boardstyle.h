#pragma once

#include "board/core/boardcolors.h"
#include "common/statusparse.h"

#include <QColor>
#include <QIdentityProxyModel>
#include <QPalette>

inline QColor QColorOf(BoardRgb c)
{
    return QColor(c.r, c.g, c.b);
}

// StateRgbOf as QColors, for painting.
struct StateColors {
    QColor background;
    QColor text;
};
StateColors ColorsOf(StatusState state);

// The text of a row from before today: between the palette's text and base.
QColor StaleTextColor(const QPalette &palette);
// The overdue 着席予定, red that stands out on the palette's base.
QColor OverdueTextColor(const QPalette &palette);

// Adds the board's colours and fonts to the rows of a BoardModel (through
// any proxies), from the application's palette at the time of painting.
class BoardStyle : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override;
};
