#include "main/away/messagepicture.h"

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

bool HasBoldFace(const QFont &font)
{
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

QSize PictureLimit(QSize screenPixels)
{
    return screenPixels * 2;
}

double DrawnPointSize(int points, QSize limit, double dpiY)
{
    return std::min<double>(points, limit.height() * 72.0 / dpiY);
}

PrintedMessage PrintMessage(const QString &text, const QColor &colour, const QFont &font, double dpiX,
                            double dpiY, QSize limit)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);

    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(qRound(dpiX / 0.0254));
    probe.setDotsPerMeterY(qRound(dpiY / 0.0254));
    const QFontMetricsF metrics(font, &probe);
    qreal widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const qreal textHeight = metrics.lineSpacing() * lines.size();

    PrintedMessage printed;
    printed.widthTwips = static_cast<float>(PixelsToTwips(widest, dpiX) * 1.01);
    printed.heightTwips = static_cast<float>(PixelsToTwips(textHeight, dpiY) * 1.05);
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
    const QPen outline(colour, QFontInfo(face).pixelSize() / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    QPainter painter(&printed.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(face);
    painter.setPen(colour);
    for (qsizetype i = 0; i < lines.size(); ++i) {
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
