#include "Platform/x11/X11ScreenPixels.h"

#include "Platform/x11/X11Reply.h"

#include <xcb/composite.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace Platform {
namespace {

void fillBlack(PixelBuffer& frame, const PixelRect& rect) {
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        std::memset(frame.row(y) + std::size_t(rect.x) * 4, 0, std::size_t(rect.width) * 4);
}

// Copies `image` (shown at `imageOrigin` in frame coordinates) into `frame`, only inside `clip`.
void blit(PixelBuffer& frame, const PixelBuffer& image, int imageX, int imageY, const PixelRect& clip) {
    const PixelRect area = intersection(clip, {imageX, imageY, image.width, image.height});
    for (int y = area.y; y < area.y + area.height; ++y)
        std::memcpy(frame.row(y) + std::size_t(area.x) * 4, image.row(y - imageY) + std::size_t(area.x - imageX) * 4,
                    std::size_t(area.width) * 4);
}

} // namespace

X11ScreenPixels::X11ScreenPixels(X11Connection& connection) : connection_(connection) {
    xcb_connection_t* xcb = connection_.get();
    const auto* shm = xcb_get_extension_data(xcb, &xcb_shm_id);
    if (!shm || !shm->present)
        throw X11Error("the X display " + connection_.displayName() + " has no MIT-SHM extension");
    const xcb_setup_t* setup = xcb_get_setup(xcb);
    bool found = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if ((formats.data->depth == 24 || formats.data->depth == 32) && formats.data->bits_per_pixel == 32)
            found = true;
    }
    if (!found) throw X11Error("the X display " + connection_.displayName() + " does not use 32-bit pixels");
}

X11ScreenPixels::~X11ScreenPixels() {
    if (redirected_)
        xcb_composite_unredirect_subwindows(connection_.get(), connection_.rootWindow(),
                                            XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    releaseSegment();
}

std::optional<X11ScreenPixels::Segment> X11ScreenPixels::attachSegment(std::size_t bytes) {
    const int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0) return std::nullopt;
    void* address = shmat(shmId, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(shmId, IPC_RMID, nullptr);
        return std::nullopt;
    }
    // Its pages allocated and mapped in one call (a kernel older than 5.14 refuses the advice; they then come one
    // fault at a time on first use, which a tick can ill afford for a whole frame).
    madvise(address, bytes, MADV_POPULATE_WRITE);
    Segment segment{xcb_generate_id(connection_.get()), static_cast<std::uint8_t*>(address)};
    auto cookie = xcb_shm_attach_checked(connection_.get(), segment.id, uint32_t(shmId), 0);
    X11Reply<xcb_generic_error_t> error(xcb_request_check(connection_.get(), cookie));
    // Marked for removal at once: the segment goes away with the last attachment, even if we die.
    shmctl(shmId, IPC_RMID, nullptr);
    if (error) {
        shmdt(segment.memory);
        return std::nullopt;
    }
    return segment;
}

void X11ScreenPixels::detachSegment(const Segment& segment) {
    xcb_shm_detach(connection_.get(), segment.id);
    shmdt(segment.memory);
}

bool X11ScreenPixels::ensureSegment(std::size_t bytes) {
    if (bytes <= capacity_) return true;
    releaseSegment();
    auto segment = attachSegment(bytes);
    if (!segment) return false;
    scratch_ = *segment;
    capacity_ = bytes;
    return true;
}

void X11ScreenPixels::releaseSegment() {
    if (scratch_.memory) detachSegment(scratch_);
    scratch_ = {};
    capacity_ = 0;
}

// Where each rectangle's pixels go in the segment: one after the other, on cache-line boundaries.
std::vector<std::size_t> X11ScreenPixels::segmentOffsets(const std::vector<PixelRect>& rects) {
    std::vector<std::size_t> offsets;
    std::size_t end = 0;
    for (const PixelRect& rect : rects) {
        offsets.push_back(end);
        end += (std::size_t(rect.width) * rect.height * 4 + 63) / 64 * 64;
    }
    offsets.push_back(end);
    return offsets;
}

bool X11ScreenPixels::copyInto(PixelBuffer& frame, uint32_t drawable, int originX, int originY,
                               const std::vector<PixelRect>& rects) {
    if (rects.empty()) return true;
    for (const PixelRect& rect : rects)
        if (rect.width <= 0 || rect.height <= 0) return false;
    const std::vector<std::size_t> offsets = segmentOffsets(rects);
    if (!ensureSegment(offsets.back())) return false;
    xcb_connection_t* xcb = connection_.get();
    std::vector<xcb_shm_get_image_cookie_t> cookies;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const PixelRect& rect = rects[i];
        cookies.push_back(xcb_shm_get_image(xcb, drawable, int16_t(originX + rect.x), int16_t(originY + rect.y),
                                            uint16_t(rect.width), uint16_t(rect.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                            scratch_.id, uint32_t(offsets[i])));
    }
    bool complete = true;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        auto reply = x11Reply(xcb, xcb_shm_get_image_reply, cookies[i]);
        const PixelRect& rect = rects[i];
        const std::size_t rowBytes = std::size_t(rect.width) * 4;
        if (!reply || reply->size < rowBytes * rect.height) {
            complete = false;
            continue;
        }
        const std::uint8_t* pixels = scratch_.memory + offsets[i];
        for (int y = 0; y < rect.height; ++y)
            std::memcpy(frame.row(rect.y + y) + std::size_t(rect.x) * 4, pixels + rowBytes * y, rowBytes);
    }
    return complete;
}

std::optional<PixelBuffer> X11ScreenPixels::copyDrawable(uint32_t drawable, const PixelRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
    PixelBuffer frame = PixelBuffer::allocate(rect.width, rect.height);
    if (!copyInto(frame, drawable, rect.x, rect.y, {{0, 0, rect.width, rect.height}})) return std::nullopt;
    return frame;
}

std::optional<X11ScreenPixels::WindowPixmap> X11ScreenPixels::nameWindowPixmap(uint32_t window) {
    xcb_connection_t* xcb = connection_.get();
    auto geometry = x11Reply(xcb, xcb_get_geometry_reply, xcb_get_geometry(xcb, window));
    if (!geometry) return std::nullopt;
    const uint32_t pixmap = xcb_generate_id(xcb);
    auto named = xcb_composite_name_window_pixmap_checked(xcb, window, pixmap);
    X11Reply<xcb_generic_error_t> error(xcb_request_check(xcb, named));
    if (error) return std::nullopt; // unmapped windows have no pixmap
    const int border = geometry->border_width;
    return WindowPixmap{pixmap, geometry->width + 2 * border, geometry->height + 2 * border};
}

void X11ScreenPixels::freePixmap(uint32_t pixmap) { xcb_free_pixmap(connection_.get(), pixmap); }

std::optional<PixelBuffer> X11ScreenPixels::copyWindow(uint32_t window) {
    auto named = nameWindowPixmap(window);
    if (!named) return std::nullopt;
    auto frame = copyDrawable(named->pixmap, {0, 0, named->width, named->height});
    freePixmap(named->pixmap);
    return frame;
}

bool X11ScreenPixels::exists(uint32_t window) {
    return bool(x11Reply(connection_.get(), xcb_get_geometry_reply, xcb_get_geometry(connection_.get(), window)));
}

std::optional<PixelRect> X11ScreenPixels::placeIn(uint32_t window, uint32_t ancestor) {
    xcb_connection_t* xcb = connection_.get();
    auto geometry = x11Reply(xcb, xcb_get_geometry_reply, xcb_get_geometry(xcb, window));
    auto place = x11Reply(xcb, xcb_translate_coordinates_reply, xcb_translate_coordinates(xcb, window, ancestor, 0, 0));
    if (!geometry || !place) return std::nullopt;
    const int border = geometry->border_width;
    return PixelRect{place->dst_x - border, place->dst_y - border, geometry->width + 2 * border,
                     geometry->height + 2 * border};
}

void X11ScreenPixels::redirectTopLevels() {
    xcb_composite_redirect_subwindows(connection_.get(), connection_.rootWindow(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    redirected_ = true;
}

std::vector<X11ScreenPixels::TopLevel> X11ScreenPixels::stackingOrder() {
    xcb_connection_t* xcb = connection_.get();
    std::vector<TopLevel> windows;
    auto tree = x11Reply(xcb, xcb_query_tree_reply, xcb_query_tree(xcb, connection_.rootWindow()));
    if (!tree) return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) { // bottom to top
        auto attributes = x11Reply(xcb, xcb_get_window_attributes_reply, xcb_get_window_attributes(xcb, children[i]));
        auto geometry = x11Reply(xcb, xcb_get_geometry_reply, xcb_get_geometry(xcb, children[i]));
        if (!attributes || !geometry || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) continue;
        const int border = geometry->border_width;
        windows.push_back({children[i],
                           {geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border},
                           attributes->map_state == XCB_MAP_STATE_VIEWABLE});
    }
    return windows;
}

std::vector<PixelRect> X11ScreenPixels::paintOver(PixelBuffer& frame, const PixelRect& source,
                                                  const std::vector<uint32_t>& excluded) {
    std::vector<PixelRect> painted;
    std::vector<uint32_t> hidden;
    for (uint32_t window : excluded)
        if (uint32_t top = connection_.topLevelAncestor(window)) hidden.push_back(top);
    if (hidden.empty()) return painted;
    const std::vector<TopLevel> windows = stackingOrder();
    auto isHidden = [&](uint32_t window) { return std::find(hidden.begin(), hidden.end(), window) != hidden.end(); };
    std::vector<uint32_t> mappedNow;
    for (const TopLevel& overlay : windows) {
        if (!isHidden(overlay.window)) continue;
        if (overlay.viewable) mappedNow.push_back(overlay.window);
        const bool justUnmapped = std::find(excludedLastMapped_.begin(), excludedLastMapped_.end(), overlay.window) !=
                                  excludedLastMapped_.end();
        if (!overlay.viewable && !justUnmapped) continue;
        PixelRect area = intersection(overlay.outer, source);
        if (area.width == 0) continue;
        const PixelRect local{area.x - source.x, area.y - source.y, area.width, area.height};
        painted.push_back(local);
        fillBlack(frame, local);
        for (const TopLevel& window : windows) {
            if (!window.viewable || isHidden(window.window)) continue;
            const PixelRect part = intersection(window.outer, area);
            if (part.width == 0) continue;
            std::optional<PixelBuffer> image = copyWindow(window.window);
            if (image) blit(frame, *image, window.outer.x - source.x, window.outer.y - source.y, local);
        }
    }
    excludedLastMapped_ = std::move(mappedNow);
    return painted;
}

} // namespace Platform
