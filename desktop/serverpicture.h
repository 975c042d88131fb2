#pragma once

#include <QPoint>
#include <QRect>

#include <memory>

class QImage;
class QWidget;

// A picture the window system keeps inside a window and moves there
// itself. On X it is a child window whose background is the picture: the
// server paints it from its own copy, and a move costs it one copy of what
// it already shows and the program no painting at all. Elsewhere there is
// none, and a widget shows the picture.
class ServerPicture {
public:
    // The picture at place in window's client area, black where place is
    // bigger than the picture; null where the window system offers no such
    // picture (off X, or a visual whose pixels are not 32-bit RGB).
    static std::unique_ptr<ServerPicture> Make(QWidget *window, const QImage &picture, QRect place);
    // Whether Make may give one here: on X.
    static bool Offered();
    ~ServerPicture();
    ServerPicture(const ServerPicture &) = delete;
    ServerPicture &operator=(const ServerPicture &) = delete;

    void Move(QPoint topLeft);
    // The size stays that of the picture.
    QRect Place() const { return place_; }

    struct System;

private:
    explicit ServerPicture(std::unique_ptr<System> system, QRect place);
    std::unique_ptr<System> system_;
    QRect place_;
};
