#include "desktop/serverpicture.h"

#include "desktop/x11connection.h"

#include <QImage>
#include <QSysInfo>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Whether window's pixels are QImage::Format_RGB32's: 32 bits, 8 each of
// red, green and blue, in the machine's byte order. Its depth when they are.
bool TakesRgb32(xcb_connection_t *connection, xcb_window_t window, std::uint8_t &depth)
{
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    bool takes = false;
    if (geometry && attributes) {
        depth = geometry->depth;
        const xcb_setup_t *setup = xcb_get_setup(connection);
        const bool order =
            setup->image_byte_order
            == (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST);
        bool pixels = false;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == depth)
                pixels = f.data->bits_per_pixel == 32;
        bool visual = false;
        for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == attributes->visual)
                        visual = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000
                                 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
        takes = order && pixels && visual;
    }
    std::free(geometry);
    std::free(attributes);
    return takes;
}

// A request whose error, if any, nobody needs: the window it names may have
// gone with the one it lay in.
void Quietly(xcb_connection_t *connection, xcb_void_cookie_t cookie)
{
    xcb_discard_reply(connection, cookie.sequence);
}

} // namespace

struct ServerPicture::System {
    xcb_connection_t *connection = nullptr;
    const QWidget *window = nullptr;
    xcb_window_t parent = XCB_WINDOW_NONE;
    // A black window over all of the parent, under its own children: what a
    // move uncovers, the server paints black itself, and nobody is told.
    xcb_window_t stage = XCB_WINDOW_NONE;
    xcb_window_t child = XCB_WINDOW_NONE;
    xcb_pixmap_t pixmap = XCB_PIXMAP_NONE;

    // Both in the window's X window as it is now (Qt makes a new one when a
    // flag of the window changes).
    void Open(QRect place)
    {
        if (stage != XCB_WINDOW_NONE)
            Quietly(connection, xcb_destroy_window_checked(connection, stage));
        parent = X11Window(window);
        stage = xcb_generate_id(connection);
        const std::uint32_t black = 0;
        // As big as a window can be: the parent cuts it to its own size,
        // whatever that becomes.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, stage, parent, 0, 0, 0x7fff, 0x7fff, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &black);
        const std::uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(connection, stage, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        child = xcb_generate_id(connection);
        const std::uint32_t background = pixmap;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, child, stage, static_cast<std::int16_t>(place.x()),
                          static_cast<std::int16_t>(place.y()), static_cast<std::uint16_t>(place.width()),
                          static_cast<std::uint16_t>(place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP, &background);
        xcb_map_window(connection, child);
        xcb_map_window(connection, stage);
        xcb_flush(connection);
    }
};

bool ServerPicture::Offered()
{
    return X11Connection() != nullptr;
}

std::unique_ptr<ServerPicture> ServerPicture::Make(QWidget *window, const QImage &picture, QRect place)
{
    xcb_connection_t *connection = X11Connection();
    if (!connection || place.isEmpty())
        return nullptr;
    const xcb_window_t parent = X11Window(window);
    std::uint8_t depth = 0;
    if (!TakesRgb32(connection, parent, depth))
        return nullptr;

    // The picture's bits as the widget shows them: black beyond the picture.
    QImage canvas(place.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    const QImage bits = picture.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(bits.width(), canvas.width());
    for (int y = 0; y < std::min(bits.height(), canvas.height()); ++y)
        std::copy_n(reinterpret_cast<const QRgb *>(bits.constScanLine(y)), width,
                    reinterpret_cast<QRgb *>(canvas.scanLine(y)));

    auto system = std::make_unique<System>();
    system->connection = connection;
    system->window = window;
    system->pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, depth, system->pixmap, parent, static_cast<std::uint16_t>(canvas.width()),
                      static_cast<std::uint16_t>(canvas.height()));
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, system->pixmap, 0, nullptr);
    // In bands that fit a request of the core protocol.
    const int bytesPerLine = static_cast<int>(canvas.bytesPerLine());
    const int rows = std::max(1, (256 * 1024 - 64) / bytesPerLine);
    for (int top = 0; top < canvas.height(); top += rows) {
        const int band = std::min(rows, canvas.height() - top);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, system->pixmap, gc,
                      static_cast<std::uint16_t>(canvas.width()), static_cast<std::uint16_t>(band), 0,
                      static_cast<std::int16_t>(top), 0, depth, static_cast<std::uint32_t>(bytesPerLine * band),
                      canvas.constScanLine(top));
    }
    xcb_free_gc(connection, gc);
    system->Open(place);
    return std::unique_ptr<ServerPicture>(new ServerPicture(std::move(system), place));
}

ServerPicture::ServerPicture(std::unique_ptr<System> system, QRect place) : system_(std::move(system)), place_(place) {}

ServerPicture::~ServerPicture()
{
    System &x = *system_;
    // Not after Qt's own connection went (the program's end).
    if (X11Connection() != x.connection)
        return;
    Quietly(x.connection, xcb_destroy_window_checked(x.connection, x.stage));
    xcb_free_pixmap(x.connection, x.pixmap);
    xcb_flush(x.connection);
}

void ServerPicture::Move(QPoint topLeft)
{
    System &x = *system_;
    const bool moved = topLeft != place_.topLeft();
    place_.moveTopLeft(topLeft);
    if (X11Window(x.window) != x.parent) {
        x.Open(place_);
        return;
    }
    if (!moved)
        return;
    const std::uint32_t at[] = {static_cast<std::uint32_t>(topLeft.x()), static_cast<std::uint32_t>(topLeft.y())};
    xcb_configure_window(x.connection, x.child, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
    xcb_flush(x.connection);
}
