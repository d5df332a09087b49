#pragma once

// Opening the media of an edited timeline that uses more than the recording, laying one source's pieces into a
// composition track, the rule for when that build is needed at all, and the failures shown to the user.
//
// Source files are found through ProjectSourceFiles, so an id or extension from the document that could name
// anything outside the recording's folder makes its source missing rather than a path. A missing or unreadable
// recording is reported as the recording, not as an added clip named "recording".
//
// `openSources` blocks on opening files: call it off the main thread, or await `open`, which does so. The others
// are pure and safe anywhere.

#include "Editor/CursorTelemetry/CursorTelemetryTrack.h"
#include "Editor/Look/FacecamSettings.h"
#include "Editor/Media/VideoExportRendererEditedAsset.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"
#include "Platform/foundation/CursorTelemetry.h"
#include "Platform/foundation/Error.h"
#include "Platform/media/composition/Composition.h"

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Editor::MultiSourceComposition {

class Failure : public Platform::ErrorOf<Failure> {
public:
    enum class Kind {
        missingSourceFile,
        unreadableSource,
        oversizeSource, // an added clip whose picture is larger than Platform::FrameSizeLimit takes
        missingAudioFile,
        unreadableAudio,
        voiceNotCleaned,
        missingRecording,    // the project's own recording is not in its folder
        unreadableRecording, // the project's own recording has no video
    };

    Failure(Kind kind, std::string name) : ErrorOf(text(kind, name)), kind_(kind), name_(std::move(name)) {}
    // The added clip `name` holds a picture of `width` × `height`.
    static Failure oversizeSource(std::string name, int width, int height);

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }

    static std::string text(Kind kind, const std::string& name, const std::string& reason = {});

private:
    Failure(Kind kind, std::string name, const std::string& reason)
        : ErrorOf(text(kind, name, reason)), kind_(kind), name_(std::move(name)) {}

    Kind kind_;
    std::string name_;
};

// What the export options say about the recording's own companions.
struct SourceOptions {
    std::optional<std::filesystem::path> cursorTelemetryURL = {};
    std::optional<std::filesystem::path> facecamVideoURL = {};
    std::optional<std::int64_t> facecamOffsetMs = {};
    std::optional<FacecamSettings> facecamFallbackSettings = {};
    // The track at `cursorTelemetryURL`, already read: the file is then not read again.
    std::shared_ptr<const Platform::CursorTelemetryPayload> cursorTelemetry = {};
};

struct OpenedSource {
    std::optional<std::string> id; // none for the recording
    std::shared_ptr<const Platform::Asset> asset;
    Platform::AssetTrack videoTrack; // the first
    std::vector<Platform::AssetTrack> audioTracks;
    Size naturalSize;
    Platform::AffineTransform preferredTransform;
    std::optional<VideoExportRenderer::FacecamSource> facecam;
    std::optional<std::int64_t> facecamOffsetMs;
    std::optional<CursorTelemetryTrack> cursorTrack;
};

// One track of one opened file.
struct SourceTrack {
    std::shared_ptr<const Platform::Asset> asset;
    Platform::AssetTrack track;
};

// Every file the plan needs, the recording first (also when no segment plays it), then each added source of
// `plan.sourceIDs()` that `edits.sources` holds (an id it does not hold is skipped). Throws Failure for a missing
// file or one without video (and for a recording that is no movie at all), Platform::MediaError when an added file
// or a facecam movie cannot be read.
std::vector<OpenedSource> openSources(const std::filesystem::path& primaryURL, const TimelineEditSnapshot& edits,
                                      const SourceOptions& options, const TimelineExportEditPlan& plan);
// The same, awaited on a pool thread.
QCoro::Task<std::vector<OpenedSource>> open(std::filesystem::path primaryURL, TimelineEditSnapshot edits,
                                            SourceOptions options, TimelineExportEditPlan plan);

// Lays the plan's segments (already restricted to one source) of `track` into `into`, each clipped to the media
// of the track it takes (`cleaned` for the segments `usesCleaned` picks, when given). Throws Platform::MediaError
// when an insertion is refused; segments already laid stay.
void insert(const TimelineExportEditPlan& plan, const SourceTrack& track, Platform::CompositionTrack& into,
            const std::optional<SourceTrack>& cleaned = std::nullopt,
            const std::function<bool(const TimelineExportEditPlan::Segment&)>& usesCleaned = {});

// The pointer track of a source whose video lasts `videoSeconds`: from `alreadyRead`, the file's track as read
// before, when given; else from the file, read here (blocking). None without a file or when it cannot be read or
// decoded (a pointer that cannot be read is simply not drawn).
std::optional<CursorTelemetryTrack>
readCursorTrack(const std::optional<std::filesystem::path>& file, double videoSeconds,
                const std::shared_ptr<const Platform::CursorTelemetryPayload>& alreadyRead = nullptr);

// Whether the snapshot needs this build rather than the single-file one: added sources, audio or music clips, a
// clip with its own sound, a muted clips row, or captions on.
bool isNeeded(const TimelineEditSnapshot& snapshot);

} // namespace Editor::MultiSourceComposition
