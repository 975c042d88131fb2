/*
 * Shows one pixmap either through a ServerPicture or by painting the widget itself. SetPicture
 * comes first, then Place, which chooses the way, then MoveTo for each step.
 */
#include "main/away/messagepicturebox.h"

#include "desktop/serverpicture.h"

#include <QMouseEvent>
#include <QPainter>

MessagePictureBox::MessagePictureBox(QWidget *parent) : QWidget(parent)
{
    // Opaque: a move then copies what is on the screen instead of repainting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::IBeamCursor);
}

MessagePictureBox::~MessagePictureBox() = default;

void MessagePictureBox::SetPicture(QPixmap picture)
{
    picture_ = std::move(picture);
    // The old one holds the former picture; the next Place makes another.
    server_.reset();
    update();
}

void MessagePictureBox::Place(const QRect &place)
{
    setGeometry(place);
    if (picture_.isNull())
        return;
    // Only a change of size needs a new one; otherwise a move is enough.
    if (!server_ || server_->Place().size() != place.size())
        server_ = ServerPicture::Make(window(), picture_.toImage(), place);
    else
        server_->Move(place.topLeft());
    // Without a server picture the widget must show itself.
    setVisible(!server_);
}

void MessagePictureBox::MoveTo(QPoint topLeft)
{
    move(topLeft);
    if (server_)
        server_->Move(topLeft);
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
