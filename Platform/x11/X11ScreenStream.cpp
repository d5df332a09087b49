#include "Platform/x11/X11ScreenStream.h"

#include "Platform/foundation/HostClock.h"
#include "Platform/foundation/ThreadPriority.h"
#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Reply.h"
#include "Platform/x11/X11ScreenFrames.h"
#include "Platform/x11/X11ScreenPixels.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace Platform {
namespace {

// Changed rectangles are copied one by one up to this many; more are copied as their bounding box.
constexpr std::size_t maxCopiedRects = 32;

PixelRect boundingBox(const std::vector<PixelRect>& rects) {
    int left = rects.front().x, top = rects.front().y, right = left, bottom = top;
    for (const PixelRect& rect : rects) {
        left = std::min(left, rect.x);
        top = std::min(top, rect.y);
        right = std::max(right, rect.x + rect.width);
        bottom = std::max(bottom, rect.y + rect.height);
    }
    return {left, top, right - left, bottom - top};
}

// How long copies may keep failing before the stream gives up: long enough for a window that is being remapped
// or a server that is briefly busy, short enough that a take never records nothing for long.
constexpr MediaTime failingCopiesLimit(2, 1);

std::chrono::nanoseconds interval(MediaTime frameInterval) {
    auto ns = frameInterval.nanoseconds().value_or(33'333'333);
    return std::chrono::nanoseconds(std::max<int64_t>(ns, 1'000'000));
}

} // namespace

struct X11ScreenStream::Impl : std::enable_shared_from_this<Impl> {
    Configuration configuration;
    std::shared_ptr<SerialQueue> queue;
    SampleHandler onSample;
    StopHandler onStopWithError;

    // Everything below is touched on `queue` only.
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11ScreenPixels> pixels;
    std::unique_ptr<X11ScreenFrames> frames;
    SerialQueue::Timer timer;
    uint32_t damage = 0;
    uint32_t damageRegion = 0; // root mode: receives what changed since the last copy
    uint8_t damageEventBase = 0;
    uint32_t frameWindow = 0; // window mode: the top-level window around the client
    PixelRect readable;       // root mode: what of the source is read, in the frame's pixels
    MediaTime failingSince = MediaTime::invalid();
    int64_t firstTickNanoseconds = 0; // where the ticks' grid begins, on the host clock
    int64_t lastTickIndex = -1;
    bool copyWhole = true; // the first tick always copies everything
    bool damaged = false;  // something on the drawable changed since the last copy
    // Window mode: both the manager's frame and the client inside it are mapped. A manager maps the frame before
    // the client and unmaps it after (and animates minimising in between, the frame shrunk to its title bar):
    // only while both are mapped does the frame show the window.
    bool frameMapped = true;
    bool clientMapped = true;
    bool running = false;
    bool ended = false;
    std::atomic<int64_t> ticks = 0;
    std::atomic<int64_t> completeSamples = 0;
    std::atomic<int64_t> mergedTicks = 0;

    Impl(Configuration c, std::shared_ptr<SerialQueue> q, SampleHandler s, StopHandler e)
        : configuration(std::move(c)), queue(std::move(q)), onSample(std::move(s)), onStopWithError(std::move(e)) {}

    xcb_connection_t* xcb() const { return connection->get(); }
    bool windowMode() const { return configuration.windowID.has_value(); }

    void open() {
        connection = std::make_unique<X11Connection>(configuration.displayName);
        requireExtension(&xcb_damage_id, "DAMAGE");
        auto version = x11Reply(xcb(), xcb_damage_query_version_reply, xcb_damage_query_version(xcb(), 1, 1));
        if (!version) throw X11Error("the X display " + connection->displayName() + " refused DAMAGE");
        damageEventBase = xcb_get_extension_data(xcb(), &xcb_damage_id)->first_event;
        requireExtension(&xcb_xfixes_id, "XFIXES");
        x11Reply(xcb(), xcb_xfixes_query_version_reply, xcb_xfixes_query_version(xcb(), 2, 0));
        if (windowMode() || !configuration.excludedWindows.empty()) {
            requireExtension(&xcb_composite_id, "Composite");
            x11Reply(xcb(), xcb_composite_query_version_reply, xcb_composite_query_version(xcb(), 0, 4));
        }
        pixels = std::make_unique<X11ScreenPixels>(*connection);
        const PixelRect& source = configuration.sourceRect;
        readable = intersection(configuration.readableRect.value_or(source), intersection(source, rootBounds()));
        readable.x -= source.x;
        readable.y -= source.y;
        uint32_t drawable = connection->rootWindow();
        if (windowMode()) {
            drawable = attachWindow(*configuration.windowID);
        } else {
            frames = std::make_unique<X11ScreenFrames>(source.width, source.height);
            frames->reserve();
            warmCopies();
            damageRegion = xcb_generate_id(xcb());
            xcb_xfixes_create_region(xcb(), damageRegion, 0, nullptr);
            if (!configuration.excludedWindows.empty()) pixels->redirectTopLevels();
        }
        damage = xcb_generate_id(xcb());
        // One event when the drawable turns damaged; what changed is fetched at the next tick.
        xcb_damage_create(xcb(), damage, drawable, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        // A new damage object reports the whole drawable once; the first tick copies everything anyway.
        x11Reply(xcb(), xcb_get_input_focus_reply, xcb_get_input_focus(xcb()));
        readEvents();
        copyWhole = true;
        connection->throwIfFailed("start the screen stream");
    }

    // The server's first write into the copier's shared memory faults in every page of it: done here, the first
    // tick's whole copy keeps its time.
    void warmCopies() {
        if (readable.width <= 0 || readable.height <= 0) return;
        PixelBuffer unpublished = frames->draft(); // back to the pool when it goes
        const PixelRect& source = configuration.sourceRect;
        pixels->copyInto(unpublished, connection->rootWindow(), source.x, source.y, {readable});
    }

    PixelRect rootBounds() {
        auto geometry = x11Reply(xcb(), xcb_get_geometry_reply, xcb_get_geometry(xcb(), connection->rootWindow()));
        if (!geometry) throw X11Error("the X display " + connection->displayName() + " has no root window");
        return {0, 0, geometry->width, geometry->height};
    }

    void requireExtension(xcb_extension_t* extension, const char* name) {
        const auto* data = xcb_get_extension_data(xcb(), extension);
        if (!data || !data->present)
            throw X11Error(std::string("the X display ") + connection->displayName() + " has no " + name +
                           " extension");
    }

    uint32_t attachWindow(uint32_t client) {
        frameWindow = connection->topLevelAncestor(client);
        if (!frameWindow) throw ScreenStreamError("window " + std::to_string(client) + " is no longer on screen");
        // Destroy and resize arrive as structure events of the frame; a client destroyed inside a frame that the
        // manager keeps for a moment is seen on the client itself.
        const uint32_t events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_change_window_attributes(xcb(), frameWindow, XCB_CW_EVENT_MASK, events);
        if (frameWindow != client) xcb_change_window_attributes(xcb(), client, XCB_CW_EVENT_MASK, events);
        xcb_composite_redirect_window(xcb(), frameWindow, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        return frameWindow;
    }

    void close() {
        mergedTicks = timer.mergedTicks();
        timer.cancel();
        if (!connection) return;
        if (damage) xcb_damage_destroy(xcb(), damage);
        if (damageRegion) xcb_xfixes_destroy_region(xcb(), damageRegion);
        if (frameWindow) xcb_composite_unredirect_window(xcb(), frameWindow, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        frames.reset(); // its segments before the connection
        pixels.reset();
        xcb_flush(xcb());
        connection.reset();
    }

    void startTicks() {
        std::weak_ptr<Impl> weak = weak_from_this();
        // Read before the timer starts, so no tick runs before the grid's start.
        firstTickNanoseconds = HostClock::nowNanoseconds();
        timer = queue->startTimer(std::chrono::nanoseconds(0), interval(configuration.minimumFrameInterval), [weak] {
            if (auto impl = weak.lock()) impl->tick();
        });
    }

    // The tick of the frame interval's grid that a tick running at `now` serves: the latest one due, so a tick
    // run late still carries the time it was due at, and never one an earlier tick had (ticks that waited behind
    // a busy queue run back to back).
    MediaTime tickTime(MediaTime now) {
        const int64_t step = interval(configuration.minimumFrameInterval).count();
        const int64_t elapsed = std::max<int64_t>(0, now.nanoseconds().value_or(0) - firstTickNanoseconds);
        lastTickIndex = std::max(elapsed / step, lastTickIndex + 1);
        return MediaTime::fromNanoseconds(firstTickNanoseconds + lastTickIndex * step);
    }

    void tick() {
        if (!running || ended) return;
        readEvents();
        if (ended) return;
        if (connection->hasFailed())
            return end("the connection to the X display " + connection->displayName() + " was lost");
        const MediaTime now = HostClock::now();
        countTick();
        Copy copy = windowMode() ? copyWindow() : copyRoot();
        if (ended) return;
        if (copy.failed) return copyFailed(now);
        const MediaTime grabbed = tickTime(now);
        if (!copy.frame) return onSample({ScreenSample::Status::idle, {}, grabbed});
        failingSince = MediaTime::invalid();
        ++completeSamples;
        onSample({ScreenSample::Status::complete, std::move(*copy.frame), grabbed});
    }

    void countTick() {
        ++ticks;
        mergedTicks = timer.mergedTicks();
    }

    // The change is still to be recorded: the next tick tries again, copying everything.
    void copyFailed(MediaTime now) {
        if (!failingSince.isValid()) failingSince = now;
        if (now - failingSince >= failingCopiesLimit) {
            const std::string source =
                windowMode() ? "window " + std::to_string(*configuration.windowID) : "the recorded area of the screen";
            return end("the X display " + connection->displayName() + " refused every copy of " + source +
                       " for 2 seconds");
        }
        onSample({ScreenSample::Status::idle, {}, tickTime(now)});
    }

    // What changed inside the source since the last copy, in the frame's pixels; taking it starts the next
    // change afresh. A change made while copying damages the root again for the next tick.
    std::vector<PixelRect> takeDamage() {
        xcb_damage_subtract(xcb(), damage, XCB_NONE, damageRegion);
        auto region = x11Reply(xcb(), xcb_xfixes_fetch_region_reply, xcb_xfixes_fetch_region(xcb(), damageRegion));
        std::vector<PixelRect> rects;
        if (!region) return rects;
        const xcb_rectangle_t* parts = xcb_xfixes_fetch_region_rectangles(region.get());
        const int count = xcb_xfixes_fetch_region_rectangles_length(region.get());
        const PixelRect& source = configuration.sourceRect;
        for (int i = 0; i < count; ++i) {
            const PixelRect rect =
                intersection({parts[i].x - source.x, parts[i].y - source.y, parts[i].width, parts[i].height}, readable);
            if (rect.width > 0) rects.push_back(rect);
        }
        return rects;
    }

    // The rectangles to copy for what changed: each of them, or fewer and larger ones where that costs less.
    std::vector<PixelRect> rectsToCopy(std::vector<PixelRect> changed) const {
        if (changed.empty()) return changed;
        if (configuration.copyWholeFrames) return {readable};
        if (changed.size() > maxCopiedRects) changed = {boundingBox(changed)};
        int64_t area = 0;
        for (const PixelRect& rect : changed) area += int64_t(rect.width) * rect.height;
        if (area * 2 > int64_t(readable.width) * readable.height) return {readable};
        return changed;
    }

    // A new frame, none when nothing changed, or a failure (the next tick then copies everything).
    struct Copy {
        std::optional<PixelBuffer> frame;
        bool failed = false;
    };
    Copy failedCopy() {
        copyWhole = true;
        return {std::nullopt, true};
    }

    Copy copyRoot() {
        std::vector<PixelRect> rects;
        if (copyWhole || frames->isEmpty()) {
            xcb_damage_subtract(xcb(), damage, XCB_NONE, XCB_NONE);
            rects = {readable};
        } else {
            if (!damaged) return {};
            rects = rectsToCopy(takeDamage());
        }
        damaged = false;
        copyWhole = false;
        if (readable.width <= 0 || readable.height <= 0) return failedCopy(); // nothing of the source is on screen
        if (rects.empty()) return {};
        PixelBuffer draft = frames->draft();
        const PixelRect& source = configuration.sourceRect;
        if (!pixels->copyInto(draft, connection->rootWindow(), source.x, source.y, rects)) return failedCopy();
        if (!configuration.excludedWindows.empty()) {
            std::vector<PixelRect> painted = pixels->paintOver(draft, source, configuration.excludedWindows);
            rects.insert(rects.end(), painted.begin(), painted.end());
        }
        return {frames->publish(std::move(draft), rects)};
    }

    // Window mode: the whole window whenever anything of it changed; nothing while it is unmapped (minimised).
    Copy copyWindow() {
        if (!copyWhole || !frameMapped || !clientMapped) return {};
        // Subtracting before the copy: a change made while copying damages the window again for the next tick.
        xcb_damage_subtract(xcb(), damage, XCB_NONE, XCB_NONE);
        auto named = pixels->nameWindowPixmap(frameWindow);
        if (!named) {
            if (!pixels->exists(frameWindow)) windowClosed();
            return failedCopy();
        }
        if (!showsClient(*named)) {
            pixels->freePixmap(named->pixmap);
            return {}; // copyWhole stays set: the copy comes once the frame shows the window again
        }
        if (!frames || frames->width() != named->width || frames->height() != named->height) {
            // Ordinary memory: a window resized again and again would leave the server holding the segments of
            // every size's frames still in the writer's queue.
            frames = std::make_unique<X11ScreenFrames>(named->width, named->height);
        }
        PixelBuffer draft = frames->draft();
        const PixelRect whole{0, 0, named->width, named->height};
        const bool copied = pixels->copyInto(draft, named->pixmap, 0, 0, {whole});
        pixels->freePixmap(named->pixmap);
        if (!copied) {
            if (!pixels->exists(frameWindow)) windowClosed();
            return failedCopy();
        }
        copyWhole = false;
        return {frames->publish(std::move(draft), {whole})};
    }

    void readEvents() {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(xcb())) {
            X11Reply<xcb_generic_event_t> event(raw);
            const uint8_t type = event->response_type & 0x7f;
            if (type == uint8_t(damageEventBase + XCB_DAMAGE_NOTIFY)) {
                damaged = true;
                if (windowMode()) copyWhole = true;
            } else if (type == XCB_DESTROY_NOTIFY) {
                windowClosed();
                return;
            } else if (type == XCB_UNMAP_NOTIFY) {
                noteMapped(reinterpret_cast<const xcb_unmap_notify_event_t*>(event.get())->window, false);
            } else if (type == XCB_MAP_NOTIFY) {
                noteMapped(reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window, true);
                copyWhole = true;
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                copyWhole = true; // a new size needs a new pixmap: the copy names it afresh every time
            }
        }
    }

    // The manager's frame holds the whole client: not so while it animates minimising or restoring (the frame shrunk
    // to its title bar) or while the window is rolled up; the movie then keeps the window's last picture.
    bool showsClient(const X11ScreenPixels::WindowPixmap& frame) {
        const uint32_t client = *configuration.windowID;
        if (client == frameWindow) return true;
        const std::optional<PixelRect> place = pixels->placeIn(client, frameWindow);
        if (!place) return true; // gone or moving between parents: the copy itself tells
        return intersection(*place, {0, 0, frame.width, frame.height}) == *place;
    }

    void noteMapped(uint32_t window, bool mapped) {
        if (window == frameWindow) frameMapped = mapped;
        if (window == *configuration.windowID) clientMapped = mapped;
    }

    void windowClosed() {
        end("window " + std::to_string(*configuration.windowID) + " was closed while it was being recorded");
    }

    void end(const std::string& message) {
        if (ended) return;
        ended = true;
        timer.cancel();
        onStopWithError(std::make_exception_ptr(ScreenStreamError(message)));
    }
};

X11ScreenStream::X11ScreenStream(Configuration configuration, std::shared_ptr<SerialQueue> queue,
                                 SampleHandler onSample, StopHandler onStopWithError)
    : impl_(std::make_shared<Impl>(std::move(configuration), std::move(queue), std::move(onSample),
                                   std::move(onStopWithError))) {}

X11ScreenStream::~X11ScreenStream() { stop(); }

void X11ScreenStream::start() {
    auto impl = impl_;
    impl->queue->sync([impl] {
        if (impl->running || impl->ended) return;
        // A tick that waits its turn behind the encoder's threads or other busy processes is a frame lost: the
        // queue keeps time for the take.
        raiseCurrentThreadPriority();
        try {
            impl->open();
        } catch (...) {
            impl->close();
            throw;
        }
        impl->running = true;
        impl->startTicks();
    });
}

void X11ScreenStream::stop() {
    auto impl = impl_;
    impl->queue->sync([impl] {
        impl->running = false;
        impl->ended = true;
        impl->close();
    });
}

void X11ScreenStream::copyWholeFrameNextTick() {
    std::weak_ptr<Impl> weak = impl_;
    impl_->queue->async([weak] {
        if (auto impl = weak.lock()) impl->copyWhole = true;
    });
}

X11ScreenStream::Statistics X11ScreenStream::statistics() const {
    return {impl_->ticks, impl_->completeSamples, impl_->mergedTicks};
}

} // namespace Platform
