#pragma once

#include <QGroupBox>

// A frame as the desktop draws it: the etched border begins halfway down the
// caption, which stands on it near the left, the line broken behind it, so
// that neither the caption nor a control at the frame's top overlaps the
// border. Positions of its controls count from the frame's top-left corner.
class CaptionFrame : public QGroupBox {
    Q_OBJECT
public:
    CaptionFrame(const QString &caption, QWidget *parent);

    // Where the caption stands and the border's top line, in the frame.
    QRect CaptionRect() const;
    int BorderTop() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
