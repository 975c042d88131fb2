/*
 * Prints a text into an image and works out the colour, point size and pixel bounds for it.
 * PrintMessage measures the lines, sizes the image and then draws. It does not call the functions
 * that bound colour and size, so its caller must apply them first.
 */
#include "main/away/messagepicture.h"

#include "common/settings.h"
#include "desktop/twips.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr double SmallestOffered = 5;
// Relative luminance of a colour against black's 0, where contrast
// (L + 0.05) / 0.05 is 1.25.
constexpr double LeastLuminance = 0.0125;

double Linear(int component)
{
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool HasBoldFace(const QFont &font)
{
    // Asks about the family Qt really resolved, which may differ from the one requested.
    const QString family = QFontInfo(font).family();
    for (const QString &style : QFontDatabase::styles(family)) {
        if (QFontDatabase::weight(family, style) >= QFont::DemiBold)
            return true;
    }
    return false;
}

} // namespace

QColor MessageColour(int red, int green, int blue)
{
    const auto component = [](int value) { return std::clamp(value, 0, 255); };
    return QColor(component(red), component(green), component(blue));
}

QColor ShownColour(const QColor &colour)
{
    // Weighted as the eye sees it: a grey of 30 gives about 0.0130 and is kept, one of 29 about
    // 0.0123 and is replaced.
    const double luminance =
        0.2126 * Linear(colour.red()) + 0.7152 * Linear(colour.green()) + 0.0722 * Linear(colour.blue());
    if (luminance >= LeastLuminance)
        return colour;
    const SettingsRecord first = FirstSettings();
    return MessageColour(first.red_txt, first.green_txt, first.bule_txt);
}

double ShownPointSize(double points)
{
    // Negated so that a NaN, which fails every comparison, takes the first size too.
    if (!(points > 0))
        return FirstSettings().F_size;
    return std::max(points, SmallestOffered);
}

QSize PictureLimit(QSize screenPixels)
{
    return screenPixels * 2;
}

double DrawnPointSize(double points, QSize limit, double dpiY)
{
    // An em is points * dpi / 72 pixels, so a limit 2160 high at 96 dpi allows 1620 points.
    return std::min(points, limit.height() * 72.0 / dpiY);
}

PrintedMessage PrintMessage(const QString &text, const QColor &colour, const QFont &font, double dpiX,
                            double dpiY, QSize limit)
{
    // The pair comes first, or one Windows line end would count as two. An empty text still gives
    // one empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);

    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(qRound(dpiX / 0.0254));
    probe.setDotsPerMeterY(qRound(dpiY / 0.0254));
    // Measured against an image of the target resolution, so that widths match what is drawn below
    // and not the screen.
    const QFontMetricsF metrics(font, &probe);
    qreal widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const qreal textHeight = metrics.lineSpacing() * lines.size();

    PrintedMessage printed;
    printed.widthTwips = static_cast<float>(PixelsToTwips(widest, dpiX) * 1.01);
    printed.heightTwips = static_cast<float>(PixelsToTwips(textHeight, dpiY) * 1.05);
    // An empty text has no width, and an image of width 0 would be null and could not be painted
    // on.
    int width = std::max(1, TwipsToPixels(printed.widthTwips, dpiX));
    int height = std::max(1, TwipsToPixels(printed.heightTwips, dpiY));
    if (!limit.isEmpty()) {
        width = std::min(width, limit.width());
        height = std::min(height, limit.height());
    }

    printed.image = QImage(width, height, QImage::Format_RGB32);
    printed.image.setDotsPerMeterX(probe.dotsPerMeterX());
    printed.image.setDotsPerMeterY(probe.dotsPerMeterY());
    printed.image.fill(Qt::black);
    // A font without a bold face (the IPA fonts) gets a bold that Qt makes
    // up, and drops from 64 pixels on, which is where the away text lives:
    // the regular glyphs with their outline stroked, as FreeType emboldens.
    const bool embolden = font.bold() && !HasBoldFace(font);
    QFont face = font;
    if (embolden)
        face.setBold(false);
    // The stroke is centred on the outline, so at 96 pixels its width of 4 adds 2 on each side.
    const QPen outline(colour, QFontInfo(face).pixelSize() / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    QPainter painter(&printed.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(face);
    painter.setPen(colour);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // drawText takes the baseline: with an ascent of 40 and a spacing of 50 the third line
        // stands at 140.
        const QPointF origin(0, metrics.ascent() + metrics.lineSpacing() * i);
        painter.drawText(origin, lines.at(i));
        if (embolden) {
            QPainterPath path;
            path.addText(origin, face, lines.at(i));
            painter.strokePath(path, outline);
        }
    }
    return printed;
}
