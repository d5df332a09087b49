#include "CaptureEngine/Coordinator/PortalTake.h"

#include "CaptureEngine/Foundation/CaptureError.h"
#include "CaptureEngine/Screen/ScreenCastTokens.h"

#include <cmath>

namespace CaptureEngine {

namespace {

int evenAtLeastTwo(int size) { return std::max(2, size - size % 2); }

} // namespace

Platform::PixelRect areaCrop(const Platform::PixelRect& sourceRect, const Platform::Display& display, int pictureWidth,
                             int pictureHeight) {
    const double scale = display.backingScale > 0 ? display.backingScale : 1;
    const double monitorWidth = display.bounds.width * scale, monitorHeight = display.bounds.height * scale;
    if (!(monitorWidth > 0) || !(monitorHeight > 0)) return {0, 0, pictureWidth, pictureHeight};
    // The portal may share the monitor at another size than XWayland shows it (a scaled output).
    const double toPictureX = pictureWidth / monitorWidth, toPictureY = pictureHeight / monitorHeight;
    const double left = (sourceRect.x - display.bounds.x * scale) * toPictureX;
    const double top = (sourceRect.y - display.bounds.y * scale) * toPictureY;
    const Platform::PixelRect crop{int(std::lround(left)), int(std::lround(top)),
                                   int(std::lround(sourceRect.width * toPictureX)),
                                   int(std::lround(sourceRect.height * toPictureY))};
    return Platform::intersection(crop, {0, 0, pictureWidth, pictureHeight});
}

PortalTake PortalTake::open(const CaptureOptions& options, const std::optional<CaptureTarget>& target,
                            std::shared_ptr<Platform::SerialQueue> queue,
                            Platform::X11ScreenStream::SampleHandler onSample,
                            Platform::X11ScreenStream::StopHandler onStopWithError) {
    using Source = Platform::ScreenCastPortal::Source;
    Platform::PortalScreenStream::Configuration configuration;
    configuration.choice.source = options.windowID ? Source::window : Source::monitor;
    configuration.choice.restoreToken = ScreenCastTokens::load(configuration.choice.source);
    configuration.minimumFrameInterval = options.minimumFrameInterval();
    PortalTake take;
    take.stream = std::make_shared<Platform::PortalScreenStream>(std::move(configuration), std::move(queue),
                                                                 std::move(onSample), std::move(onStopWithError));
    take.stream->open();
    const Source source = options.windowID ? Source::window : Source::monitor;
    const std::string& token = take.stream->restoreToken();
    if (!token.empty()) ScreenCastTokens::store(source, token);

    const Platform::PipeWireScreenFrames::Size picture = take.stream->pictureSize();
    if (options.area && target && !target->windowID) {
        const Platform::PixelRect crop = areaCrop(target->sourceRect, target->display, picture.width, picture.height);
        if (crop.width <= 0 || crop.height <= 0) throw CaptureError::areaOutsideDisplay(target->display.id);
        take.stream->setCrop(crop);
    }
    const Platform::PipeWireScreenFrames::Size shown = take.stream->pictureSize();
    take.width = evenAtLeastTwo(shown.width);
    take.height = evenAtLeastTwo(shown.height);
    const Platform::ScreenCastPortal::Stream& shared = take.stream->sharedStream();
    if (target && !target->windowID) {
        take.telemetryRegion = target->telemetryRegion;
    } else {
        // A window's place is the desktop's secret on Wayland: the pointer is measured against the picture.
        take.telemetryRegion = {0, 0, double(shown.width), double(shown.height)};
    }
    take.pointerAsMetadata = shared.pointerAsMetadata;
    return take;
}

CursorTelemetryRecorder::PointerSource PortalTake::pointerSource() const {
    struct Reader {
        std::shared_ptr<Platform::PortalScreenStream> stream;
        Platform::Rect region;
        int pictureWidth = 1;
        int pictureHeight = 1;
        Platform::Point last;
    };
    const Platform::PipeWireScreenFrames::Size picture = stream->pictureSize();
    auto reader = std::make_shared<Reader>(
        Reader{stream,
               telemetryRegion,
               std::max(1, picture.width),
               std::max(1, picture.height),
               {telemetryRegion.x + telemetryRegion.width / 2, telemetryRegion.y + telemetryRegion.height / 2}});
    return [reader]() -> CursorTelemetryRecorder::Snapshot {
        if (auto place = reader->stream->pointer()) {
            reader->last = {reader->region.x + place->x * reader->region.width / reader->pictureWidth,
                            reader->region.y + place->y * reader->region.height / reader->pictureHeight};
        }
        // The portal tells nothing of the buttons.
        return {reader->last, false, false};
    };
}

} // namespace CaptureEngine
