#pragma once

#include <QFont>
#include <QImage>
#include <QLineEdit>

// The settings window's preview: a text box that shows its text as the
// away display prints it (PrintMessage), bold included at every size, and
// can be edited as any text box.
class PreviewBox final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // The font as the settings give it. The box itself keeps the face the
    // away display draws with (the regular one where the font has no bold
    // face), so that its cursor and selection stand where the print does.
    void setPreviewFont(const QFont &font);
    QFont previewFont() const { return previewFont_; }

    // The text as the box shows it: the picture and where it stands.
    QImage Print(QPoint *origin) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont previewFont_;
    // The last print, made again only when what it shows changed.
    mutable QImage printed_;
    mutable QString printedText_;
    mutable QFont printedFont_;
    mutable QColor printedColour_;
};

// The face the away display draws font with: the font itself, or its regular
// face when it has no bold face and the bold is drawn around the glyphs.
QFont AwayFace(const QFont &font);
