#pragma once

#include <QPixmap>
#include <QWidget>

// The message picture: shows what was printed into it once, from memory.
class MessagePictureBox : public QWidget {
    Q_OBJECT
public:
    explicit MessagePictureBox(QWidget *parent);
    void SetPicture(QPixmap picture);
    const QPixmap &Picture() const { return picture_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap picture_;
};
