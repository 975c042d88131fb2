#include "main/dialogs/previewbox.h"

#include "main/away/messagepicture.h"
#include "desktop/twips.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

QFont AwayFace(const QFont &font)
{
    if (!font.bold())
        return font;
    const QString family = QFontInfo(font).family();
    for (const QString &style : QFontDatabase::styles(family)) {
        if (QFontDatabase::weight(family, style) >= QFont::DemiBold)
            return font;
    }
    QFont face = font;
    face.setBold(false);
    return face;
}

void PreviewBox::setPreviewFont(const QFont &font)
{
    previewFont_ = font;
    setFont(AwayFace(font));
}

QImage PreviewBox::Print(QPoint *origin) const
{
    // As the away display prints it: never black on the black.
    const QColor colour = ShownColour(palette().color(QPalette::Text));
    if (printed_.isNull() || printedText_ != text() || printedFont_ != previewFont_ || printedColour_ != colour) {
        printed_ = PrintMessage(text(), colour, previewFont_, LogicalDpi(Axis::X), LogicalDpi(Axis::Y)).image;
        printedText_ = text();
        printedFont_ = previewFont_;
        printedColour_ = colour;
    }
    // Where the box puts its first character: the cursor stands 5 pixels
    // into its rectangle, on the line's top.
    const QFontMetricsF face(font());
    const QRect cursor = cursorRect();
    const qreal left = cursor.x() + 5 - face.horizontalAdvance(text().left(cursorPosition()));
    const QFontMetricsF printedMetrics(previewFont_);
    const qreal top = cursor.y() + face.ascent() - printedMetrics.ascent();
    if (origin)
        *origin = QPointF(left, top).toPoint();
    return printed_;
}

void PreviewBox::paintEvent(QPaintEvent *event)
{
    // The box as it is, cursor and selection included; then the print over
    // it, lighter where it is lighter: on the black the print alone.
    QLineEdit::paintEvent(event);
    if (text().isEmpty())
        return;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    QPoint origin;
    const QImage print = Print(&origin);
    QPainter painter(this);
    painter.setClipRect(area);
    painter.setCompositionMode(QPainter::CompositionMode_Lighten);
    painter.drawImage(origin, print);
}
