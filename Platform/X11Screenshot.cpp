#include "Platform/X11Screenshot.h"

#include "Platform/X11Connection.h"
#include "Platform/X11Displays.h"
#include "Platform/X11Reply.h"

#include <xcb/xcb.h>

#include <cmath>
#include <cstring>

namespace Platform {
namespace {

QImage copyRoot(X11Connection& connection, int x, int y, int width, int height) {
    xcb_connection_t* raw = connection.get();
    auto cookie = xcb_get_image(raw, XCB_IMAGE_FORMAT_Z_PIXMAP, connection.rootWindow(), int16_t(x), int16_t(y),
                                uint16_t(width), uint16_t(height), ~0u);
    auto reply = x11Reply(raw, xcb_get_image_reply, cookie);
    if (!reply)
        throw X11Error("the X display " + connection.displayName() + " refused a screenshot of " +
                       std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(x) + "," +
                       std::to_string(y));
    const int length = xcb_get_image_data_length(reply.get());
    if (reply->depth < 24 || length < width * height * 4)
        throw X11Error("the X display " + connection.displayName() + " does not use 32-bit pixels");
    QImage image(width, height, QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply.get());
    const int stride = length / height;
    for (int row = 0; row < height; ++row) std::memcpy(image.scanLine(row), data + row * stride, size_t(width) * 4);
    return image;
}

} // namespace

QImage X11Screenshot::capture(const Rect& globalRect, int width, int height) {
    auto connection = X11Connection::shared();
    DisplayLayout layout = X11Displays::read(*connection);
    Rect area = globalRect.standardized();
    Point origin = layout.rootPoint(area.origin());
    const int x = int(std::lround(origin.x));
    const int y = int(std::lround(origin.y));
    const int pixelWidth = std::max(1, int(std::lround(area.width * layout.backingScale)));
    const int pixelHeight = std::max(1, int(std::lround(area.height * layout.backingScale)));
    QImage image = copyRoot(*connection, x, y, pixelWidth, pixelHeight);
    if (width < 1 || height < 1 || (width == pixelWidth && height == pixelHeight)) return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage X11Screenshot::captureDisplay(uint32_t displayID, int width, int height) {
    DisplayLayout layout = X11Displays::current();
    const Display* display = layout.display(displayID);
    if (!display) throw X11Error("no display " + std::to_string(displayID) + " on the X screen");
    return capture(display->bounds, width, height);
}

} // namespace Platform
