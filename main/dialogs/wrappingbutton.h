#pragma once

#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>

// The lines a Windows button shows a caption in when it is too wide for one:
// broken after whole words, the blanks at each break dropped, blanks at the
// caption's start kept; a word wider than the line is broken where it must.
// advance gives the width of a text.
QStringList WrapCaption(const QString &caption, int width, const std::function<int(const QString &)> &advance);

// A button that shows its caption so, each line centred and the lines
// together in the middle.
class WrappingButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

    // The lines as shown at the button's present size and font.
    QStringList CaptionLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect TextArea() const;
};
