#include "Editor/Media/MultiSourceComposition.h"

#include "Editor/Foundation/EditorLog.h"
#include "Editor/Media/SegmentPlacement.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Platform/files/CursorTelemetryFiles.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/ElidedName.h"
#include "Platform/media/libav/MediaError.h"
#include "Platform/media/pictures/PictureTooLarge.h"

#include <algorithm>

namespace Editor::MultiSourceComposition {

namespace fs = std::filesystem;
using Platform::AssetTrack;

Failure Failure::oversizeSource(std::string name, int width, int height) {
    return Failure(Kind::oversizeSource, std::move(name), Platform::oversizePictureText(width, height));
}

std::string Failure::text(Kind kind, const std::string& sourceName, const std::string& reason) {
    const std::string name = Platform::elidedName(sourceName);
    switch (kind) {
    case Kind::missingSourceFile:
        return "The added clip “" + name + "” is missing from the project folder.";
    case Kind::unreadableSource:
        return "The added clip “" + name + "” can't be read.";
    case Kind::oversizeSource:
        return "The added clip “" + name + "” is " + reason;
    case Kind::missingAudioFile:
        return "The audio “" + name + "” is missing from the project folder.";
    case Kind::unreadableAudio:
        return "The audio “" + name + "” can't be read.";
    case Kind::voiceNotCleaned:
        return "Voice cleanup hasn't finished for “" + name +
               "”. Wait for it in the Sound tab, or turn Voice cleanup off.";
    case Kind::missingRecording:
        return "The recording is missing from the project folder.";
    case Kind::unreadableRecording:
        break;
    }
    return "The recording can't be read.";
}

namespace {

// Where one source's files are, as `open` determines them.
struct SourceFiles {
    std::optional<fs::path> media; // none: the document names no usable file
    std::string name;
    std::optional<fs::path> facecam;
    std::optional<std::int64_t> facecamOffsetMs;
    std::optional<fs::path> cursor;
    std::shared_ptr<const Platform::CursorTelemetryPayload> cursorRead; // the track at `cursor`, already read
};

bool fileExists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

SourceFiles primaryFiles(const fs::path& primaryURL, const SourceOptions& options) {
    return {primaryURL,
            "recording",
            options.facecamVideoURL,
            options.facecamOffsetMs,
            options.cursorTelemetryURL,
            options.cursorTelemetry};
}

SourceFiles addedFiles(const fs::path& primaryURL, const TimelineSource& source, const SourceOptions& options) {
    SourceFiles files{ProjectSourceFiles::videoFile(primaryURL, source), source.displayName, {}, {}, {}, {}};
    if (source.kind != TimelineSource::Kind::recording) return files;
    bool facecamAllowed = !options.facecamFallbackSettings || options.facecamFallbackSettings->enabled;
    auto facecam = ProjectSourceFiles::facecamMovie(primaryURL, source.id);
    if (facecamAllowed && facecam && fileExists(*facecam)) {
        files.facecam = facecam;
        files.facecamOffsetMs = source.facecamOffsetMs;
    }
    auto cursor = ProjectSourceFiles::cursorTelemetry(primaryURL, source.id);
    if (cursor && fileExists(*cursor)) files.cursor = cursor;
    return files;
}

OpenedSource openSource(const std::optional<std::string>& id, const SourceFiles& files) {
    bool primary = !id.has_value();
    if (!files.media || !fileExists(*files.media))
        throw primary ? Failure(Failure::Kind::missingRecording, files.name)
                      : Failure(Failure::Kind::missingSourceFile, files.name);
    OpenedSource opened;
    opened.id = id;
    try {
        opened.asset = Platform::Asset::open(*files.media);
    } catch (const Platform::PictureTooLarge& error) {
        // An added clip is told by the name the person knows it by, not by its copy's.
        if (primary) throw;
        throw Failure::oversizeSource(files.name, error.width(), error.height());
    } catch (const Platform::MediaError&) {
        // The recording that is not a movie at all is as unreadable to the user as one without video.
        if (primary) throw Failure(Failure::Kind::unreadableRecording, files.name);
        throw;
    }
    const AssetTrack* video = opened.asset->firstTrack(AssetTrack::Kind::video);
    if (!video)
        throw primary ? Failure(Failure::Kind::unreadableRecording, files.name)
                      : Failure(Failure::Kind::unreadableSource, files.name);
    opened.videoTrack = *video;
    opened.audioTracks = opened.asset->tracks(AssetTrack::Kind::audio);
    opened.naturalSize = video->naturalSize;
    opened.preferredTransform = video->preferredTransform;
    opened.facecam = VideoExportRenderer::facecamSource(files.facecam);
    opened.facecamOffsetMs = files.facecamOffsetMs;
    opened.cursorTrack = readCursorTrack(files.cursor, video->timeRange.end().seconds(), files.cursorRead);
    return opened;
}

const TimelineSource* sourceWithID(const TimelineEditSnapshot& edits, const std::string& id) {
    for (const TimelineSource& source : edits.sources)
        if (source.id == id) return &source;
    return nullptr;
}

} // namespace

std::vector<OpenedSource> openSources(const fs::path& primaryURL, const TimelineEditSnapshot& edits,
                                      const SourceOptions& options, const TimelineExportEditPlan& plan) {
    std::vector<OpenedSource> opened;
    opened.push_back(openSource(std::nullopt, primaryFiles(primaryURL, options)));
    for (const auto& id : plan.sourceIDs()) {
        if (!id) continue;
        const TimelineSource* source = sourceWithID(edits, *id);
        if (!source) continue;
        opened.push_back(openSource(id, addedFiles(primaryURL, *source, options)));
    }
    return opened;
}

QCoro::Task<std::vector<OpenedSource>> open(fs::path primaryURL, TimelineEditSnapshot edits, SourceOptions options,
                                            TimelineExportEditPlan plan) {
    auto job = [primaryURL, edits, options, plan] { return openSources(primaryURL, edits, options, plan); };
    auto opened = co_await Platform::runInPool(std::move(job));
    co_return opened;
}

void insert(const TimelineExportEditPlan& plan, const SourceTrack& track, Platform::CompositionTrack& into,
            const std::optional<SourceTrack>& cleaned,
            const std::function<bool(const TimelineExportEditPlan::Segment&)>& usesCleaned) {
    for (const auto& segment : plan.segments) {
        const SourceTrack& chosen = cleaned && usesCleaned && usesCleaned(segment) ? *cleaned : track;
        placeSegment(into, chosen.asset, chosen.track.trackID, chosen.track.timeRange, segment);
    }
}

// The video's length bounds what smoothing the pointer path may cost: a crafted file's samples far past the end
// are never drawn.
std::optional<CursorTelemetryTrack>
readCursorTrack(const std::optional<fs::path>& file, double videoSeconds,
                const std::shared_ptr<const Platform::CursorTelemetryPayload>& alreadyRead) {
    if (!file) return std::nullopt;
    if (alreadyRead) return CursorTelemetryTrack(*alreadyRead, videoSeconds);
    try {
        return CursorTelemetryTrack(Platform::readCursorTelemetry(*file), videoSeconds);
    } catch (const std::exception& error) {
        // A pointer track that cannot be read is simply not drawn.
        qCWarning(editorLog, "pointer track %s is not drawn: %s", file->c_str(), error.what());
        return std::nullopt;
    }
}

bool isNeeded(const TimelineEditSnapshot& snapshot) {
    bool clipSound = snapshot.clipList && std::any_of(snapshot.clipList->begin(), snapshot.clipList->end(),
                                                      [](const TimelineClip& clip) { return clip.sound.has_value(); });
    return !snapshot.sources.empty() || !snapshot.audioClips.empty() || !snapshot.musicClips.empty() || clipSound ||
           snapshot.isMuted(TimelineMuteRow::clips) || (snapshot.captions && snapshot.captions->on);
}

} // namespace Editor::MultiSourceComposition
