#include "Editor/Media/MultiSourceCompositionBuilt.h"

#include "Editor/Captions/CaptionPlanDrawing.h"
#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Compositor/VideoBackgroundCompositor.h"
#include "Editor/Compositor/VideoExportRendererSizing.h"
#include "Editor/Look/VideoCropSelection.h"
#include "Editor/Media/CompositionAudioMix.h"
#include "Editor/Media/SegmentPlacement.h"
#include "Editor/Media/SourceGeometry.h"
#include "Editor/Media/VoiceCleaner.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Project/RecordingAudioTracks.h"
#include "Editor/TimelineEdits/TimelineZoomRegions.h"
#include "Platform/foundation/Async.h"

#include <algorithm>
#include <cmath>

namespace Editor::MultiSourceComposition {

namespace fs = std::filesystem;
using Platform::AssetTrack;
using Platform::MediaTime;
using Instruction = VideoBackgroundCompositionInstruction;

namespace {

constexpr double untouchedLevel = 0.0001;
constexpr double shortestInstruction = 0.001;
constexpr Size addedSourceFallbackSize{1920, 1080};

// A source whose video went into the composition.
struct Placed {
    const OpenedSource* source = nullptr;
    int videoTrackID = 0;
    VideoExportRenderer::FacecamComposition facecam;
};

enum class SoundRole { microphone, systemAudio, addedClip };

struct BuildContext {
    const fs::path& primaryURL;
    const TimelineEditSnapshot& edits;
    bool requireCleanedVoices;
    Platform::Composition& composition;
    std::vector<Platform::AudioMixInputParameters>& levels;
    std::vector<std::shared_ptr<const Platform::Asset>>& cleanedAssets;
};

const TimelineSource* sourceOf(const TimelineEditSnapshot& edits, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    for (const TimelineSource& source : edits.sources)
        if (source.id == *id) return &source;
    return nullptr;
}

// 0 when muted, else the volume held within 0 … 1 (not a number as 0).
double level(bool muted, double volume) { return muted || !(volume > 0) ? 0 : std::min(volume, 1.0); }

double segmentLevel(const TimelineExportEditPlan::Segment& segment, SoundRole role, bool clipsMuted) {
    if (clipsMuted) return 0;
    if (role == SoundRole::microphone) return level(segment.sound.micMuted, segment.sound.micVolume);
    return level(segment.sound.systemMuted, segment.sound.systemVolume);
}

std::optional<SourceTrack> cleanedVoice(const BuildContext& context, const OpenedSource& source,
                                        const TimelineSource* timelineSource, const AssetTrack& track) {
    std::string key = source.id.value_or(std::string(ProjectSourceFiles::primaryKey));
    auto file = ProjectSourceFiles::cleanedVoice(context.primaryURL, key).value_or(fs::path());
    std::string name = timelineSource ? timelineSource->displayName : "the recording";
    auto mode = context.requireCleanedVoices ? VoiceCleanupMode::required : VoiceCleanupMode::ifReady;
    auto found = VoiceCleaner::cleanedTrack(track, file, name, mode);
    if (!found) return std::nullopt;
    context.cleanedAssets.push_back(found->asset);
    return SourceTrack{found->asset, found->track};
}

void addLevels(const BuildContext& context, int trackID, const TimelineExportEditPlan& pieces, SoundRole role) {
    bool clipsMuted = context.edits.isMuted(TimelineMuteRow::clips);
    std::vector<double> levels;
    for (const auto& segment : pieces.segments) levels.push_back(segmentLevel(segment, role, clipsMuted));
    if (std::none_of(levels.begin(), levels.end(), [](double l) { return std::abs(l - 1) > untouchedLevel; })) return;
    Platform::AudioMixInputParameters parameters(trackID);
    parameters.setVolume(1, MediaTime::zero());
    for (std::size_t i = 0; i < levels.size(); ++i)
        parameters.setVolume(float(levels[i]),
                             MediaTime::makeWithSeconds(pieces.segments[i].outputStart, audioClipTimescale));
    context.levels.push_back(std::move(parameters));
}

// The source's own sound: one track per audio track of its file, each levelled by its role.
void laySourceSound(const BuildContext& context, const OpenedSource& source, const TimelineExportEditPlan& pieces) {
    const TimelineSource* timelineSource = sourceOf(context.edits, source.id);
    bool isRecording = !source.id || (timelineSource && timelineSource->kind == TimelineSource::Kind::recording);
    bool asksForCleanup = std::any_of(pieces.segments.begin(), pieces.segments.end(),
                                      [](const auto& segment) { return segment.sound.voiceCleanup; });
    for (std::size_t index = 0; index < source.audioTracks.size(); ++index) {
        const AssetTrack& audio = source.audioTracks[index];
        Platform::CompositionTrack& track = context.composition.addMutableTrack(AssetTrack::Kind::audio);
        SoundRole role = !isRecording                                     ? SoundRole::addedClip
                         : RecordingAudioTracks::channelCount(audio) == 1 ? SoundRole::microphone
                                                                          : SoundRole::systemAudio;
        bool mayTakeCleaned = role == SoundRole::microphone || (role == SoundRole::addedClip && index == 0);
        std::optional<SourceTrack> cleaned;
        if (mayTakeCleaned && asksForCleanup) cleaned = cleanedVoice(context, source, timelineSource, audio);
        insert(pieces, SourceTrack{source.asset, audio}, track, cleaned,
               [](const TimelineExportEditPlan::Segment& segment) { return segment.sound.voiceCleanup; });
        addLevels(context, track.trackID(), pieces, role);
    }
}

Placed placeSource(const BuildContext& context, const OpenedSource& source, const TimelineExportEditPlan& plan,
                   bool includeAudio) {
    TimelineExportEditPlan pieces = plan.pieces(source.id);
    Platform::CompositionTrack& video = context.composition.addMutableTrack(AssetTrack::Kind::video);
    insert(pieces, SourceTrack{source.asset, source.videoTrack}, video);
    video.preferredTransform = source.preferredTransform;
    if (includeAudio) laySourceSound(context, source, pieces);
    auto facecam =
        VideoExportRenderer::insertFacecamTrack(context.composition, source.facecam, source.facecamOffsetMs, pieces);
    return {&source, video.trackID(), facecam};
}

std::vector<int32_t> ownTrackIDs(const Placed& placed) {
    std::vector<int32_t> ids{placed.videoTrackID};
    if (placed.facecam.trackID) ids.push_back(*placed.facecam.trackID);
    return ids;
}

// What the main and the per-source instructions share, and what each takes from its source.
struct InstructionInputs {
    VideoCompositionTimeRange timeRange;
    Size renderSize;
    const TimelineEditSnapshot& edits;
    const TimelineExportEditPlan& plan;
    const VideoExportOptions& options;
};

Instruction::Fields sourceFields(const InstructionInputs& in, const Placed& placed) {
    const OpenedSource& source = *placed.source;
    Instruction::Fields fields;
    fields.timeRange = in.timeRange;
    fields.requiredSourceTrackIDs = ownTrackIDs(placed);
    fields.sourceTrackID = placed.videoTrackID;
    if (placed.facecam.trackID) fields.facecamTrackID = *placed.facecam.trackID;
    fields.styling = in.options.styling;
    fields.preferredTransform = SourceGeometry::normalizedTransform(source.naturalSize, source.preferredTransform);
    fields.normalizedSize = SourceGeometry::normalizedSize(source.naturalSize, source.preferredTransform);
    fields.facecamPreferredTransform = SourceGeometry::toQTransform(placed.facecam.preferredTransform);
    fields.facecamNormalizedSize = placed.facecam.normalizedSize;
    fields.renderSize = in.renderSize;
    fields.edits = TimelineZoomRegions::zooms(in.edits, source.id);
    fields.editPlan = in.plan.pieces(source.id);
    fields.cursorTrack = source.cursorTrack;
    fields.cursorSettings = in.options.cursorOverlay.clamped();
    return fields;
}

std::shared_ptr<Instruction> mainInstruction(const InstructionInputs& in, const std::vector<Placed>& placed,
                                             const Placed& primary) {
    Instruction::Fields fields = sourceFields(in, primary);
    for (const Placed& each : placed)
        for (int32_t id : ownTrackIDs(each)) fields.requiredSourceTrackIDs->push_back(id);
    Size size = fields.normalizedSize;
    fields.cropRect = VideoCropSelection::clampedPixelRect(
        VideoExportRenderer::normalizedCropRect(in.options.cropSelection, size), size);
    if (in.options.facecamFallbackSettings)
        fields.facecamFallbackSettings = in.options.facecamFallbackSettings->clamped();
    return std::make_shared<Instruction>(std::move(fields));
}

// The crop selection is the recording's: an added source shows its whole frame.
std::shared_ptr<Instruction> addedSourceInstruction(const InstructionInputs& in, const Placed& placed) {
    Instruction::Fields fields = sourceFields(in, placed);
    Size size = fields.normalizedSize;
    auto usable = [](double side, double fallback) { return std::isfinite(side) && side > 0 ? side : fallback; };
    Rect whole{0, 0, usable(size.width, addedSourceFallbackSize.width),
               usable(size.height, addedSourceFallbackSize.height)};
    fields.cropRect = VideoCropSelection::clampedPixelRect(whole, size);
    fields.facecamFallbackSettings = in.options.facecamFallbackSettings.value_or(FacecamSettings{}).clamped();
    return std::make_shared<Instruction>(std::move(fields));
}

std::shared_ptr<const Instruction> instructions(const InstructionInputs& in, const std::vector<Placed>& placed,
                                                const Placed& primary) {
    auto main = mainInstruction(in, placed, primary);
    auto captions = CaptionPlanDrawing::forEdits(in.edits, in.plan);
    for (const Placed& each : placed) {
        if (!each.source->id) continue;
        auto added = addedSourceInstruction(in, each);
        added->playPlan = in.plan;
        added->captions = captions;
        main->sourceInstructions[*each.source->id] = std::move(added);
    }
    main->playPlan = in.plan;
    main->captions = captions;
    return main;
}

MediaTime defaultFrameDuration(const OpenedSource& primary) {
    double rate = primary.videoTrack.nominalFrameRate;
    return MediaTime::makeWithSeconds(1 / std::max(std::isfinite(rate) ? rate : 0, 1.0), compositionTimescale);
}

void mergeAudio(Built& built, AudioClipsMix clips, std::vector<Platform::AudioMixInputParameters> sourceLevels,
                std::vector<std::shared_ptr<const Platform::Asset>> cleanedAssets) {
    if (sourceLevels.empty()) {
        built.audioMix = std::move(clips.mix);
    } else {
        Platform::AudioMix mix;
        mix.inputParameters = std::move(sourceLevels);
        if (clips.mix)
            for (auto& parameters : clips.mix->inputParameters) mix.inputParameters.push_back(std::move(parameters));
        built.audioMix = std::move(mix);
    }
    built.audioAssets = std::move(clips.assets);
    for (auto& asset : cleanedAssets) built.audioAssets.push_back(std::move(asset));
}

} // namespace

Built build(const fs::path& primaryURL, double primaryDuration, const TimelineEditSnapshot& edits,
            const VideoExportOptions& options, bool includeAudio, std::optional<MediaTime> frameDuration,
            bool requireCleanedVoices) {
    Built built;
    // A timeline whose every clip was deleted still builds: its tracks hold nothing and its one instruction lasts
    // the shortest time, so a preview shows nothing and plays silence. An export refuses it before it gets here.
    built.plan = TimelineExportEditPlan::build(primaryDuration, edits);
    SourceOptions sourceOptions{options.cursorTelemetryURL, options.facecamVideoURL, options.facecamOffsetMs,
                                options.facecamFallbackSettings, options.cursorTelemetry};
    built.sources = openSources(primaryURL, edits, sourceOptions, built.plan);

    std::vector<Platform::AudioMixInputParameters> sourceLevels;
    std::vector<std::shared_ptr<const Platform::Asset>> cleanedAssets;
    BuildContext context{primaryURL, edits, requireCleanedVoices, built.composition, sourceLevels, cleanedAssets};
    std::vector<Placed> placed;
    for (const OpenedSource& source : built.sources)
        placed.push_back(placeSource(context, source, built.plan, includeAudio));

    auto primary = std::find_if(placed.begin(), placed.end(), [](const Placed& p) { return !p.source->id; });
    if (primary == placed.end()) throw Failure(Failure::Kind::unreadableRecording, "recording");
    const OpenedSource& recording = *primary->source;
    Rect crop = VideoExportRenderer::normalizedCropRect(
        options.cropSelection, SourceGeometry::sourceSize(recording.naturalSize, recording.preferredTransform));
    built.renderSize = VideoExportRenderer::resolvedOutputSize(crop.size(), options);

    VideoComposition& video = built.videoComposition;
    video.compositor = std::make_shared<VideoBackgroundCompositor>();
    video.renderSize = built.renderSize;
    video.frameDuration = frameDuration.value_or(defaultFrameDuration(recording));
    VideoCompositionTimeRange range{
        MediaTime::zero(),
        MediaTime::makeWithSeconds(std::max(built.plan.outputDuration, shortestInstruction), compositionTimescale)};
    video.instructions = {instructions({range, built.renderSize, edits, built.plan, options}, placed, *primary)};

    if (includeAudio) {
        auto clips =
            insertAudioClips(edits.audioClips, edits.musicClips, edits.audioSources, primaryURL,
                             built.plan.outputDuration, edits.mutedRows, requireCleanedVoices, built.composition);
        mergeAudio(built, std::move(clips), std::move(sourceLevels), std::move(cleanedAssets));
    }
    return built;
}

QCoro::Task<Built> make(fs::path primaryURL, double primaryDuration, TimelineEditSnapshot edits,
                        VideoExportOptions options, bool includeAudio, std::optional<MediaTime> frameDuration,
                        bool requireCleanedVoices) {
    auto job = [primaryURL, primaryDuration, edits, options, includeAudio, frameDuration, requireCleanedVoices] {
        return build(primaryURL, primaryDuration, edits, options, includeAudio, frameDuration, requireCleanedVoices);
    };
    auto built = co_await Platform::runInPool(std::move(job));
    co_return built;
}

} // namespace Editor::MultiSourceComposition
