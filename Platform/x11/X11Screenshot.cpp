#include "Platform/x11/X11Screenshot.h"

#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Displays.h"
#include "Platform/x11/X11Reply.h"
#include "Platform/x11/X11ScreenPixels.h"

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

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

// A connection of its own, whose redirection of the top-level windows lasts as long as it does; its copier is not
// thread-safe, so one capture at a time.
struct ExcludingCopier {
    std::mutex lock;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11ScreenPixels> pixels;

    X11ScreenPixels& ready() {
        if (pixels && !connection->hasFailed()) return *pixels;
        pixels.reset();
        connection = std::make_unique<X11Connection>();
        xcb_connection_t* xcb = connection->get();
        const auto* composite = xcb_get_extension_data(xcb, &xcb_composite_id);
        if (!composite || !composite->present)
            throw X11Error("the X display " + connection->displayName() + " has no Composite extension");
        if (!x11Reply(xcb, xcb_composite_query_version_reply, xcb_composite_query_version(xcb, 0, 4)))
            throw X11Error("the X display " + connection->displayName() + " refused Composite");
        auto made = std::make_unique<X11ScreenPixels>(*connection);
        made->redirectTopLevels();
        pixels = std::move(made);
        return *pixels;
    }
};

QImage toImage(const PixelBuffer& frame) {
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    for (int row = 0; row < frame.height; ++row)
        std::memcpy(image.scanLine(row), frame.row(row), size_t(frame.width) * 4);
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

QImage X11Screenshot::captureDisplay(uint32_t displayID, int width, int height, const std::vector<uint32_t>& excluded) {
    if (excluded.empty()) return captureDisplay(displayID, width, height);
    static ExcludingCopier copier;
    std::lock_guard guard(copier.lock);
    X11ScreenPixels& pixels = copier.ready();
    X11Connection& connection = *copier.connection;
    DisplayLayout layout = X11Displays::read(connection);
    const Display* display = layout.display(displayID);
    if (!display) throw X11Error("no display " + std::to_string(displayID) + " on the X screen");
    const Rect area = display->bounds.standardized();
    const Point origin = layout.rootPoint(area.origin());
    const PixelRect source{int(std::lround(origin.x)), int(std::lround(origin.y)),
                           std::max(1, int(std::lround(area.width * layout.backingScale))),
                           std::max(1, int(std::lround(area.height * layout.backingScale)))};
    PixelBuffer frame = PixelBuffer::allocate(source.width, source.height);
    if (!pixels.copyInto(frame, connection.rootWindow(), source.x, source.y, {{0, 0, source.width, source.height}}))
        throw X11Error("the X display " + connection.displayName() + " refused a screenshot of display " +
                       std::to_string(displayID));
    pixels.paintOver(frame, source, excluded);
    QImage image = toImage(frame);
    if (width < 1 || height < 1 || (width == source.width && height == source.height)) return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace Platform
