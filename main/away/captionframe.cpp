/*
 * Paints a group box by hand, the border first and the caption over it. Both are placed from the
 * current font's metrics, so they stay aligned when it changes.
 */
#include "main/away/captionframe.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int CaptionLeft = 6;
constexpr int CaptionPadding = 2;
} // namespace

CaptionFrame::CaptionFrame(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {}

QRect CaptionFrame::CaptionRect() const
{
    const QFontMetrics metrics(font());
    // A title 40 pixels wide gives a rectangle of 44.
    return QRect(CaptionLeft, 0, metrics.horizontalAdvance(title()) + 2 * CaptionPadding, metrics.height());
}

int CaptionFrame::BorderTop() const
{
    return QFontMetrics(font()).height() / 2;
}

void CaptionFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int top = BorderTop();
    // Etched: a shadow line with a light one inside and below it.
    const QRect outer = rect().adjusted(0, top, -2, -2);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(outer);
    painter.setPen(palette().color(QPalette::Light));
    // The two pixels taken off above leave room for drawRect's extra pixel and this shift.
    painter.drawRect(outer.translated(1, 1));
    const QRect caption = CaptionRect();
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter, title());
}
