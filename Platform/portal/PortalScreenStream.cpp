#include "Platform/portal/PortalScreenStream.h"

#include "Platform/foundation/HostClock.h"
#include "Platform/foundation/ThreadPriority.h"
#include "Platform/x11/X11RedrawNudge.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace Platform {

namespace {

// The stream agrees on its format within a few round trips of the server; the first picture comes with the
// first change of the screen, which on a live desktop is the next redraw.
constexpr std::chrono::seconds formatLimit(10);
constexpr std::chrono::milliseconds firstPictureLimit(1000);

std::chrono::nanoseconds tickInterval(MediaTime frameInterval) {
    auto ns = frameInterval.nanoseconds().value_or(33'333'333);
    return std::chrono::nanoseconds(std::max<int64_t>(ns, 1'000'000));
}

// The crop of a picture as a picture of its own, sharing its pixels.
PixelBuffer cropped(const PixelBuffer& picture, const std::optional<PixelRect>& crop) {
    if (!crop) return picture;
    const PixelRect shown = intersection(*crop, {0, 0, picture.width, picture.height});
    if (shown.width <= 0 || shown.height <= 0) return picture;
    PixelBuffer part = picture;
    part.width = shown.width;
    part.height = shown.height;
    part.bytes = std::shared_ptr<std::uint8_t[]>(
        picture.bytes, picture.bytes.get() + std::size_t(shown.y) * picture.bytesPerRow + std::size_t(shown.x) * 4);
    part.changes = nullptr;
    return part;
}

} // namespace

struct PortalScreenStream::Impl : std::enable_shared_from_this<Impl> {
    Configuration configuration;
    std::shared_ptr<SerialQueue> queue;
    ScreenSampleHandler onSample;
    ScreenStreamStopHandler onStopWithError;

    std::unique_ptr<ScreenCastPortal> portal;
    std::shared_ptr<PipeWireScreenFrames> frames; // read by pointer() from any thread under framesMutex
    mutable std::mutex framesMutex;
    PipeWireScreenFrames::Size size;
    std::optional<PixelRect> crop;

    // Touched on `queue` only once started.
    SerialQueue::Timer timer;
    int64_t firstTickNanoseconds = 0;
    int64_t lastTickIndex = -1;
    bool running = false;
    bool ended = false;
    std::atomic<int64_t> ticks = 0;
    std::atomic<int64_t> completeSamples = 0;
    std::atomic<int64_t> mergedTicks = 0;
    std::atomic<bool> deliverAgain = false;
    std::optional<PixelBuffer> lastPicture; // on `queue`

    Impl(Configuration c, std::shared_ptr<SerialQueue> q, ScreenSampleHandler s, ScreenStreamStopHandler e)
        : configuration(std::move(c)), queue(std::move(q)), onSample(std::move(s)), onStopWithError(std::move(e)) {}

    void open() {
        portal = std::make_unique<ScreenCastPortal>(configuration.choice);
        auto opened = std::make_shared<PipeWireScreenFrames>(portal->openPipeWireRemote(), portal->stream().node);
        {
            std::lock_guard lock(framesMutex);
            frames = opened;
        }
        const std::optional<PipeWireScreenFrames::Size> agreed = frames->waitForSize(formatLimit);
        if (!agreed) {
            throw PipeWireStreamError(frames->failure().value_or(
                "the desktop's screen stream agreed on no picture format within 10 seconds"));
        }
        size = *agreed;
    }

    void close() {
        mergedTicks = timer.mergedTicks();
        timer.cancel();
        std::shared_ptr<PipeWireScreenFrames> closing;
        {
            std::lock_guard lock(framesMutex);
            closing = std::move(frames);
        }
        closing.reset();
        portal.reset();
    }

    // The latest tick of the grid due at `now`, and never one an earlier tick had.
    MediaTime tickTime(MediaTime now) {
        const int64_t step = tickInterval(configuration.minimumFrameInterval).count();
        const int64_t elapsed = std::max<int64_t>(0, now.nanoseconds().value_or(0) - firstTickNanoseconds);
        lastTickIndex = std::max(elapsed / step, lastTickIndex + 1);
        return MediaTime::fromNanoseconds(firstTickNanoseconds + lastTickIndex * step);
    }

    void tick() {
        if (!running || ended) return;
        ++ticks;
        mergedTicks = timer.mergedTicks();
        if (auto failure = frames->failure()) return end(*failure);
        const MediaTime grabbed = tickTime(HostClock::now());
        std::optional<PixelBuffer> picture = frames->takeNewPicture();
        if (picture)
            lastPicture = cropped(*picture, crop);
        else if (deliverAgain.exchange(false) && lastPicture)
            picture = lastPicture;
        if (!picture) return onSample({ScreenSample::Status::idle, {}, grabbed});
        ++completeSamples;
        onSample({ScreenSample::Status::complete, *lastPicture, grabbed});
    }

    void end(const std::string& message) {
        if (ended) return;
        ended = true;
        timer.cancel();
        onStopWithError(std::make_exception_ptr(ScreenStreamError(message)));
    }
};

PortalScreenStream::PortalScreenStream(Configuration configuration, std::shared_ptr<SerialQueue> queue,
                                       ScreenSampleHandler onSample, ScreenStreamStopHandler onStopWithError)
    : impl_(std::make_shared<Impl>(std::move(configuration), std::move(queue), std::move(onSample),
                                   std::move(onStopWithError))) {}

PortalScreenStream::~PortalScreenStream() { stop(); }

void PortalScreenStream::open() {
    try {
        impl_->open();
    } catch (...) {
        impl_->close();
        throw;
    }
}

const ScreenCastPortal::Stream& PortalScreenStream::sharedStream() const { return impl_->portal->stream(); }

PipeWireScreenFrames::Size PortalScreenStream::pictureSize() const {
    if (!impl_->crop) return impl_->size;
    const PixelRect shown = intersection(*impl_->crop, {0, 0, impl_->size.width, impl_->size.height});
    if (shown.width <= 0 || shown.height <= 0) return impl_->size;
    return {shown.width, shown.height};
}

const std::string& PortalScreenStream::restoreToken() const { return impl_->portal->restoreToken(); }

void PortalScreenStream::setCrop(PixelRect crop) { impl_->crop = crop; }

void PortalScreenStream::start() {
    auto impl = impl_;
    if (!impl->frames) throw ScreenStreamError("the screen stream was not opened");
    // The movie begins with the first picture. A still screen sends none until it changes: the desktop is made
    // to redraw, unchanged, and sends it then. Failing that the ticks stay idle until the screen changes, and the
    // movie begins then.
    if (!impl->frames->waitForPicture(firstPictureLimit) && nudgeWaylandRedraw())
        impl->frames->waitForPicture(firstPictureLimit);
    impl->queue->sync([impl] {
        if (impl->running || impl->ended) return;
        raiseCurrentThreadPriority();
        impl->running = true;
        std::weak_ptr<Impl> weak = impl;
        impl->firstTickNanoseconds = HostClock::nowNanoseconds();
        impl->timer = impl->queue->startTimer(std::chrono::nanoseconds(0),
                                              tickInterval(impl->configuration.minimumFrameInterval), [weak] {
                                                  if (auto locked = weak.lock()) locked->tick();
                                              });
    });
}

void PortalScreenStream::stop() {
    auto impl = impl_;
    impl->queue->sync([impl] {
        impl->running = false;
        impl->ended = true;
        impl->timer.cancel();
    });
    impl->close();
}

void PortalScreenStream::deliverLastPictureAgain() { impl_->deliverAgain = true; }

PortalScreenStream::Statistics PortalScreenStream::statistics() const {
    return {impl_->ticks.load(), impl_->completeSamples.load(), impl_->mergedTicks.load()};
}

std::optional<PipeWireScreenFrames::Pointer> PortalScreenStream::pointer() const {
    std::shared_ptr<PipeWireScreenFrames> frames;
    {
        std::lock_guard lock(impl_->framesMutex);
        frames = impl_->frames;
    }
    if (!frames) return std::nullopt;
    std::optional<PipeWireScreenFrames::Pointer> place = frames->pointer();
    if (!place || !impl_->crop) return place;
    return PipeWireScreenFrames::Pointer{place->x - impl_->crop->x, place->y - impl_->crop->y};
}

} // namespace Platform
