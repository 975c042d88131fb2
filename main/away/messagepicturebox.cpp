#include "main/away/messagepicturebox.h"

#include <QMouseEvent>
#include <QPainter>

MessagePictureBox::MessagePictureBox(QWidget *parent) : QWidget(parent)
{
    // Opaque: a move then copies what is on the screen instead of repainting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::IBeamCursor);
}

void MessagePictureBox::SetPicture(QPixmap picture)
{
    picture_ = std::move(picture);
    update();
}

void MessagePictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawPixmap(0, 0, picture_);
}

void MessagePictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
