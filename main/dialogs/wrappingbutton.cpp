/*
 * Breaks a button's caption into lines and paints them on an otherwise ordinary push button.
 * WrapCaption works on text alone, with widths from the function it is given; CaptionLines feeds
 * it the button's font and the width of TextArea. paintEvent has the style draw the button without
 * text, then puts the lines into that same area, so breaking and drawing agree on the width.
 */
#include "main/dialogs/wrappingbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

bool IsBlank(QChar c)
{
    return c == u' ';
}

} // namespace

QStringList WrapCaption(const QString &caption, int width, const std::function<int(const QString &)> &advance)
{
    QStringList lines;
    const qsizetype n = caption.size();
    qsizetype start = 0;
    while (start < n) {
        // The longest run of whole words from start that fits.
        qsizetype end = start;  // the end of the last word that fits
        qsizetype probe = start;
        while (probe < n) {
            while (probe < n && IsBlank(caption.at(probe)))
                ++probe;
            while (probe < n && !IsBlank(caption.at(probe)))
                ++probe;
            // Measured from start, blanks between words included. At one unit a character and
            // width 5, "AB CD EF" gives end 2, then 5; up to 8 is too wide, so the line is "AB CD"
            // and the next starts at "EF".
            if (end > start && advance(caption.mid(start, probe - start)) > width)
                break;
            if (end == start && advance(caption.mid(start, probe - start)) > width) {
                // Not even one word fits: as many of its characters as do,
                // one at least.
                qsizetype cut = start + 1;
                while (cut < probe && advance(caption.mid(start, cut + 1 - start)) <= width)
                    ++cut;
                end = cut;
                break;
            }
            end = probe;
        }
        QString line = caption.mid(start, end - start);
        while (!line.isEmpty() && IsBlank(line.back()))
            line.chop(1);
        // A line of blanks alone is dropped while text follows; at the caption's end it stays as
        // one empty line. An empty caption gives no line.
        if (!line.isEmpty() || end >= n)
            lines << line;
        start = end;
        while (start < n && IsBlank(caption.at(start)))
            ++start;
    }
    return lines;
}

QRect WrappingButton::TextArea() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

QStringList WrappingButton::CaptionLines() const
{
    const QFontMetrics metrics = fontMetrics();
    return WrapCaption(text(), TextArea().width(),
                       [&metrics](const QString &part) { return metrics.horizontalAdvance(part); });
}

void WrappingButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = TextArea();
    const QStringList lines = CaptionLines();
    const int lineHeight = fontMetrics().height();
    // Two lines of 15 in a height of 40 start 5 below the area's top. Lines taller together than
    // the area stick out above and below it.
    int top = area.top() + (area.height() - lineHeight * int(lines.size())) / 2;
    for (const QString &line : lines) {
        style()->drawItemText(&painter, QRect(area.left(), top, area.width(), lineHeight),
                              Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, palette(), isEnabled(), line,
                              QPalette::ButtonText);
        top += lineHeight;
    }
}
