#pragma once

// The one object per open project through which every edit, every save and every export passes.
//
// It owns the project's timeline driver (the timeline, its reducer and the undo history), the loaded recording,
// the look settings that are not part of the timeline (background, drawn cursor, crop, facecam) and the running
// export's cancellation token. The timeline publishes itself through the driver's signals; the coordinator
// publishes only `objectWillChange`, emitted before each change it makes.
//
// How an edit is made: a member that changes the timeline announces on `objectWillChange` and then sends exactly
// one undoable event (`announceAndSend`), so undo covers timeline edits only. Look settings are announced and
// assigned directly, without undo; the background is assigned without announcing. Loading and the generation of
// automatic zooms send without announcing; a saved state is restored with `TimelineEditDriver::applySnapshot`.
// A member that cannot act (nothing loaded, a recording of length 0, nothing selected, an unknown id) does
// nothing at all.
//
// Output time (the edited timeline) and source time (seconds of a source) are separate scales: clips and zooms
// are stored in source time, views work in output time, and every conversion goes through a
// `TimelineExportEditPlan` built afresh from the current snapshot.
//
// Main thread only. The coroutines suspend while media is opened on the thread pool; other main-thread work,
// edits included, may run meanwhile, and each coroutine stores its results only after its last wait.
//
// Members are grouped by area; an area whose members live in their own source file says so in its heading.

#include "Editor/EditorStateCoordinating.h"
#include "Editor/Media/EditorTimelineData.h"
#include "Editor/Ported/AutoZoomTelemetryProblem.h"
#include "Editor/Ported/BackgroundStyle.h"
#include "Editor/Ported/Geometry.h"
#include "Editor/Ported/Models/CursorOverlaySettings.h"
#include "Editor/Ported/Models/FacecamSettings.h"
#include "Editor/Ported/TimelineEditing/TimelineEditDriver.h"
#include "Editor/Ported/VideoCropSelection.h"
#include "Editor/Ported/VideoExportCancellationToken.h"
#include "Editor/Ported/VideoExportOptions.h"
#include "Platform/Error.h"

#include <QImage>
#include <QObject>

#include <QCoroTask>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

class EditorCoordinator : public QObject, public EditorStateCoordinating {
    Q_OBJECT

public:
    // The loaded screen recording and the files found beside it.
    struct Recording {
        std::filesystem::path screenVideo;
        // `<base>.facecam.mov`, only when it exists and holds a video track.
        std::optional<std::filesystem::path> facecam;
        // As the caller gave it.
        std::optional<int> facecamOffsetMs;
        // `<base>.cursor.json`, only when a file exists there; its content is not read on load.
        std::optional<std::filesystem::path> cursorTelemetry;
        double duration = 0;   // seconds
        double frameRate = 30; // 30 when the file gives no usable rate

        bool operator==(const Recording&) const = default;
    };

    // `what()` is the designed text: lower case, no final full stop.
    class EditorError : public Platform::ErrorOf<EditorError> {
    public:
        enum class Kind { noVideoTrack, unknownZoomPreset, unknownBackground, splitRangeInvalid, nothingLoaded };

        // "no video track in <path>"
        static EditorError noVideoTrack(const std::filesystem::path& file);
        // "unknown zoom preset '<name>'; available: a, b, c"
        static EditorError unknownZoomPreset(std::string name, std::vector<std::string> available);
        // "unknown background '<name>'; available: a, b, c"
        static EditorError unknownBackground(std::string name, std::vector<std::string> available);
        // "split range 1.0–2.5s is invalid for a 10.0s recording"
        static EditorError splitRangeInvalid(double from, double to, double duration);
        // "no recording loaded"
        static EditorError nothingLoaded();

        Kind kind() const { return kind_; }

    private:
        EditorError(Kind kind, std::string text) : ErrorOf(std::move(text)), kind_(kind) {}

        Kind kind_;
    };

    // Empty: nothing loaded, the empty timeline, no background, the hidden cursor, no crop, no facecam.
    explicit EditorCoordinator(QObject* parent = nullptr);
    ~EditorCoordinator() override;

    // The timeline, its edits and its undo history. Never replaced.
    TimelineEditDriver& driver() { return *driver_; }
    const TimelineEditDriver& driver() const { return *driver_; }
    const std::optional<Recording>& recording() const { return recording_; }
    // The running export's token; none when no export runs.
    const std::shared_ptr<VideoExportCancellationToken>& activeExportToken() const { return activeExportToken_; }

    // --- Creation, loading, output length, source limit, deleting an output span

    // Opens the screen video on the thread pool (the main thread never blocks), finds its facecam movie and
    // pointer track beside it, then stores the recording, sets the facecam settings (the default bubble when
    // there is a facecam, none otherwise) and resets the timeline with an empty undo history. Throws
    // EditorError(noVideoTrack) for a file without video and Platform::MediaError for one that cannot be read;
    // nothing changes then. Announces nothing.
    QCoro::Task<Recording> load(std::filesystem::path screenVideo, std::optional<int> facecamOffsetMs = std::nullopt);
    // The path itself when a file is there and holds a video track; none on any failure. Reads on the pool.
    static QCoro::Task<std::optional<std::filesystem::path>> fileWithVideo(std::filesystem::path file);
    // Seconds of the edited output; the recording's duration when the edit leaves nothing; 0 before a load.
    double outputDuration() const;
    // The end, in source seconds, of what the timeline uses of an added source; for none (the recording) the
    // recording's duration. 0 when nothing uses the source or nothing is loaded.
    double sourceLimit(const std::optional<std::string>& sourceID) const;
    // Deletes that span of output time as one undoable edit; nothing without a recording of positive length.
    void deleteOutputSpan(double lower, double upper);

    // --- Saved editor state and edit fingerprint (EditorCoordinatorState.cpp)

    // The timeline snapshot and the look as a project stores them (fixed padding, corners, shadow and inset; a
    // missing background as transparent, a missing crop as the whole frame, the cursor clamped). Changes nothing.
    ProjectEditorState exportEditorState() const override;
    // Announces, then makes a stored state the coordinator's: the timeline (its older settings migrated for the
    // loaded recording) replaces the current one with nothing left to undo, and the look fields are taken back.
    void apply(const ProjectEditorState& editorState) override;
    // 64 lower-case hexadecimal digits of SHA-256 over the compact sorted-key JSON of the edit's content and look:
    // equal for equal edits, different when the edit differs. An edit holding a number that is not finite cannot
    // be written; its fingerprint is "unhashable" followed by a fresh unique id, so it never equals another one
    // and such an edit always counts as changed.
    std::string editFingerprint() const;

    // --- Automatic zooms, backgrounds and zoom presets (EditorCoordinatorAutoZooms.cpp,
    //     EditorCoordinatorBackgrounds.cpp)

    // How to paint a small sample of a gradient background, in the unit square with y growing upwards.
    struct BackgroundSwatch {
        std::vector<std::array<double, 5>> stops; // red, green, blue, alpha, position; sorted by position
        Point start;                              // the centre for a radial gradient
        Point end;
        bool isRadial = false;
        double radius = 0; // radial only

        bool operator==(const BackgroundSwatch&) const = default;
    };
    // One clip's range in its source and its speed snapped to the offered steps.
    struct ClipSourceRange {
        double start = 0;
        double end = 0;
        double speed = 1;

        bool operator==(const ClipSourceRange&) const = default;
    };

    // "balanced", "subtle", "snappy", "cinematic", "guided".
    static std::vector<std::string> zoomPresetNames();
    // Replaces the automatic zooms with those the named preset finds in the pointer track (read on this thread),
    // without announcing, and empties the undo history: the generation is no step. Returns the number of zoom
    // regions afterwards. A missing or unreadable pointer track is no error: the zooms are gone and
    // `autoZoomTelemetryProblem` says why. Throws EditorError(nothingLoaded, unknownZoomPreset).
    int generateAutoZooms(const std::string& presetName);
    bool autoZoomsOn() const;
    // One undoable edit.
    void setAutoZoomsOn(bool on);
    // Automatic zooms, shown or set aside.
    int autoZoomCount() const;
    int zoomRegionCount() const;
    std::optional<AutoZoomTelemetryProblem> autoZoomTelemetryProblem() const;
    std::vector<ClipSourceRange> clipSourceRanges() const;
    // Seconds of the edited output: 0 without a recording and 0 when the edit removes everything.
    double editedDuration() const;
    // Deletes what shows the recording between two recording times (0 < from < to < duration) as one undoable
    // edit. Throws EditorError(nothingLoaded), or splitRangeInvalid for bounds out of order or outside the
    // recording, or an end in a part already cut away.
    void removeSection(double from, double to);
    // The gradient ids in table order, then "none".
    static std::vector<std::string> backgroundNames();
    // None for a name that is no gradient's id ("none" included).
    static std::optional<BackgroundSwatch> backgroundSwatch(const std::string& name);
    // Sets the gradient of that id, or no background for "none"; no announcement, no undo.
    // Throws EditorError(unknownBackground).
    void applyBackground(const std::string& name);

    // --- Export, composited frames and share poster (EditorCoordinatorExport.cpp)

    // Called on the main thread with fractions up to 1.
    using ExportProgressHandler = std::function<void(double fraction)>;
    struct PixelSize {
        int width = 0;
        int height = 0;
        bool operator==(const PixelSize&) const = default;
    };

    // The look as export options: a background brings the fixed frame around the video (padding 0.048, corners
    // 0.096, shadow 0.35); the cursor only with a pointer track; the facecam movie only while the recording's
    // camera shows in some clip. Changes nothing.
    VideoExportOptions makeVisualOptions() const;
    // Renders the edit to an MP4 file at `url` at the quality's size, copying the recording when nothing changes
    // its picture. The finished movie replaces a file already there in one rename; a failed or cancelled export
    // leaves it as it was, and the project's own media is refused as a destination. `burnsCaptions` false leaves
    // captions out of the picture. Throws EditorError(nothingLoaded) and the renderer's errors (exportCancelled
    // after `cancelExport`).
    QCoro::Task<VideoExportResult> exportMP4(std::filesystem::path url, EditorExportQuality quality, bool burnsCaptions,
                                             ExportProgressHandler progressHandler);
    // Asks the export started last to stop; nothing when none runs.
    void cancelExport();
    // The pixel size an export at the quality writes; 1920 × 1080 when it cannot be told. Reads on the pool.
    QCoro::Task<PixelSize> outputPixelSize(EditorExportQuality quality);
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

signals:
    // Emitted before each change the coordinator makes, synchronously.
    void objectWillChange();

private:
    // Announces, then sends exactly one event with undo: how every timeline edit is made.
    void announceAndSend(const TimelineEditEvent& event);
    // The recording's duration; 0 without a recording.
    double recordingDuration() const;
    // The clips that play: the stored clip list, or the one the older fields give (never written back).
    std::vector<TimelineClip> effectiveClips() const;
    // The snapshot every picture is rendered from: the camera layouts cleared when no camera can show.
    TimelineEditSnapshot renderEdits() const;
    // Whether some clip of the recording itself shows its camera.
    bool recordingCameraShows() const;

    std::unique_ptr<TimelineEditDriver> driver_;
    std::optional<Recording> recording_;
    // Look fields: read and written only by the coordinator's own members.
    std::optional<BackgroundStyle> background_;
    CursorOverlaySettings cursorOverlay_ = CursorOverlaySettings::hidden();
    std::optional<VideoCropSelection> cropSelection_;
    std::optional<FacecamSettings> facecamSettings_;
    std::shared_ptr<VideoExportCancellationToken> activeExportToken_;
};

} // namespace Editor
