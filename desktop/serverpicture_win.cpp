#include "desktop/serverpicture.h"

#include <QImage>

// No path of its own on Windows: the widget shows the picture.
struct ServerPicture::System {};

bool ServerPicture::Offered()
{
    return false;
}

std::unique_ptr<ServerPicture> ServerPicture::Make(QWidget *, const QImage &, QRect)
{
    return nullptr;
}

ServerPicture::ServerPicture(std::unique_ptr<System> system, QRect place) : system_(std::move(system)), place_(place) {}

ServerPicture::~ServerPicture() = default;

void ServerPicture::Move(QPoint topLeft)
{
    place_.moveTopLeft(topLeft);
}
