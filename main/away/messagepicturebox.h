#pragma once

#include <QPixmap>
#include <QWidget>

#include <memory>

class ServerPicture;

// The message picture: shows what was printed into it once, from memory.
// Where the window system can keep the picture itself (X), it does, and
// moves it without a repaint; the widget then only holds its place, hidden,
// and a click on the picture is one on the display behind it.
class MessagePictureBox : public QWidget {
    Q_OBJECT
public:
    explicit MessagePictureBox(QWidget *parent);
    ~MessagePictureBox() override;
    void SetPicture(QPixmap picture);
    const QPixmap &Picture() const { return picture_; }

    // Where in the display, at the picture's size; then each step.
    void Place(const QRect &place);
    void MoveTo(QPoint topLeft);
    // Whether the window system shows the picture, not the widget.
    bool KeptByServer() const { return server_ != nullptr; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap picture_;
    std::unique_ptr<ServerPicture> server_;
};
