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
    // Called on the main thread with fractions up to 1.
    using ProgressHandler = std::function<void(double fraction)>;
    // Throws CaptionsNotReady when captions are on and a transcript is missing; nothing otherwise.
    using CaptionsCheck = std::function<QCoro::Task<void>()>;

    EditorExport(const EditorTimeline& timeline, const EditorLook& look, CaptionsCheck captionsReady);
    ~EditorExport() override;

    // The look as export options: a background brings the fixed frame around the video (padding 0.048, corners
    // 0.096, shadow 0.35); the cursor only with a pointer track; the facecam movie only while the recording's
    // camera shows in some clip. Changes nothing.
    VideoExportOptions makeVisualOptions() const;
    // The snapshot every picture is rendered from: the camera layouts cleared when no camera can show.
    TimelineEditSnapshot renderEdits() const;
    // Renders the edit to an MP4 file at `url` at the quality's size, copying the recording when nothing changes
    // its picture. The finished movie replaces a file already there in one rename; a failed or cancelled export
    // leaves it as it was, and the project's own media is refused as a destination. `burnsCaptions` false leaves
    // captions out of the picture. An export goes on to its file when this part goes (its editor closed); the
    // application's quit cancels it (RunningExports). Throws EditorError(nothingLoaded), CaptionsNotReady (captions
    // on and a transcript missing, whatever `burnsCaptions` says) and the renderer's errors (exportCancelled after
    // `cancelExport` or a quit).
    QCoro::Task<VideoExportResult> exportMP4(std::filesystem::path url, EditorExportQuality quality, bool burnsCaptions,
                                             ProgressHandler progressHandler);
    // Asks the export started last to stop; nothing when none runs.
    void cancelExport();
    // The running export's token; none when no export runs.
    const std::shared_ptr<VideoExportCancellationToken>& activeExportToken() const { return activeExportToken_; }
    // The pixel size an export at the quality writes; 1920 × 1080 when it cannot be told. Reads on the pool.
    QCoro::Task<CoordinatorValues::PixelSize> outputPixelSize(EditorExportQuality quality);
    // The exact output frame at an output time, drawn as the export draws it (background, crop, zoom, cursor,
    // facecam, captions); a time past the end gives the frame 0.05 s before it. A null image when nothing is
    // loaded, the time is not a number or the frame cannot be made. Renders on the pool.
    QCoro::Task<QImage> compositedFrame(double outputTime);
    // Writes a JPEG (quality 80) of the frame at 1 s, or the middle of a shorter video, at most `maxWidth` wide.
    // False when there is no frame or the file cannot be written; never a half-written file.
    QCoro::Task<bool> writeSharePoster(std::filesystem::path url, double maxWidth);
    // A copy exactly `maxWidth` (whole pixels) wide, the height in proportion; none when the image is not wider.
    static std::optional<QImage> downscale(const QImage& image, double maxWidth);
    // Writes the image as a JPEG file atomically; `quality` from 0 to 1. False on failure, leaving no file. Blocks.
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
