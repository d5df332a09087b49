#pragma once

// The coordinator's export part: the look and edits as export options, the movie export with its cancellation,
// single composited frames and the share poster. Every picture is drawn from `renderEdits` and
// `makeVisualOptions`, so that the preview, a frame and an export show the same thing.
//
// Main thread only; rendering and writing run on the pool. It is a QObject so that an export can tell whether the
// part (and with it the project) is still there when it resumes.

#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Media/EditorTimelineData.h"

#include <QCoroTask>
#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QImage;

namespace Editor {

class EditorLook;
class EditorTimeline;
class VideoExportCancellationToken;
struct TimelineEditSnapshot;
struct VideoExportOptions;
struct VideoExportResult;

class EditorExport : public QObject {
public:
    using ProgressHandler = std::function<void(double fraction)>;
    // Throws CaptionsNotReady when captions are on and a transcript is missing; nothing otherwise.
    using CaptionsCheck = std::function<QCoro::Task<void>()>;

    EditorExport(const EditorTimeline& timeline, const EditorLook& look, CaptionsCheck captionsReady);
    ~EditorExport() override;

    VideoExportOptions makeVisualOptions() const;
    // The snapshot every picture is rendered from: the camera layouts cleared when no camera can show.
    TimelineEditSnapshot renderEdits() const;
    QCoro::Task<VideoExportResult> exportMP4(std::filesystem::path url, EditorExportQuality quality, bool burnsCaptions,
                                             ProgressHandler progressHandler);
    void cancelExport();
    const std::shared_ptr<VideoExportCancellationToken>& activeExportToken() const { return activeExportToken_; }
    QCoro::Task<CoordinatorValues::PixelSize> outputPixelSize(EditorExportQuality quality);
    QCoro::Task<QImage> compositedFrame(double outputTime);
    QCoro::Task<bool> writeSharePoster(std::filesystem::path url, double maxWidth);
    static std::optional<QImage> downscale(const QImage& image, double maxWidth);
    static bool writeJPEG(const QImage& image, const std::filesystem::path& url, double quality);

private:
    // Whether some clip of the recording itself shows its camera.
    bool recordingCameraShows() const;

    const EditorTimeline& timeline_;
    const EditorLook& look_;
    CaptionsCheck captionsReady_;
    std::shared_ptr<VideoExportCancellationToken> activeExportToken_;
};

} // namespace Editor
