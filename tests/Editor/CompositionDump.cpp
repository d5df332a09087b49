#include "CompositionDump.h"

#include "Editor/Captions/CaptionPlanDrawing.h"
#include "Platform/files/FileReading.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace CompositionDump {

using Platform::MediaTime;
using Platform::ordered_json;

namespace {

template <typename Number>
std::string number(Number value) {
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string range(const Platform::MediaTimeRange& range) { return time(range.start) + "+" + time(range.duration); }

std::string segment(const Platform::CompositionSegment& segment) {
    if (segment.isEmpty()) return range(segment.target) + " empty";
    return range(segment.target) + " <- " + segment.asset->path().filename().string() + "#" +
           number(segment.sourceTrackID) + " " + range(segment.source);
}

// Adding 0 turns a -0 into 0, which says the same.
ordered_json transform(const QTransform& t) {
    return {t.m11() + 0.0, t.m12() + 0.0, t.m21() + 0.0, t.m22() + 0.0, t.dx() + 0.0, t.dy() + 0.0};
}
ordered_json size(const Platform::Size& s) { return {s.width, s.height}; }

ordered_json plan(const Editor::TimelineExportEditPlan& plan) {
    ordered_json segments = ordered_json::array();
    for (const auto& s : plan.segments)
        segments.push_back(s.source.value_or("recording") + " " + number(s.sourceStart) + "-" + number(s.sourceEnd) +
                           " at " + number(s.outputStart) + "-" + number(s.outputEnd) + " x" + number(s.speed));
    return segments;
}

ordered_json zooms(const Editor::TimelineEditSnapshot& edits) {
    ordered_json zooms = ordered_json::array();
    for (const auto& zoom : edits.zoomRegions)
        zooms.push_back(zoom.source.value_or("recording") + " " + number(zoom.span.start) + "-" +
                        number(zoom.span.end));
    return zooms;
}

ordered_json captions(const std::shared_ptr<const Editor::CaptionDrawing>& drawing) {
    if (!drawing) return nullptr;
    const auto* plan = dynamic_cast<const Editor::CaptionPlanDrawing*>(drawing.get());
    return plan ? ordered_json(plan->plan().blocks.size()) : ordered_json("other");
}

} // namespace

std::string time(MediaTime time) {
    if (time.isNumeric()) return number(time.value()) + "/" + number(time.timescale());
    if (time.isPositiveInfinity()) return "+inf";
    if (time.isNegativeInfinity()) return "-inf";
    return time.isIndefinite() ? "indefinite" : "invalid";
}

ordered_json composition(const Platform::Composition& composition) {
    ordered_json tracks = ordered_json::array();
    for (const Platform::CompositionTrack& track : composition.tracks()) {
        ordered_json entry{{"id", track.trackID()},
                           {"kind", track.kind() == Platform::AssetTrack::Kind::video ? "video" : "audio"}};
        const auto& t = track.preferredTransform;
        if (!(t == Platform::AffineTransform::identity())) entry["transform"] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
        ordered_json segments = ordered_json::array();
        for (const auto& s : track.segments()) segments.push_back(segment(s));
        entry["segments"] = segments;
        tracks.push_back(entry);
    }
    return tracks;
}

ordered_json audioMix(const std::optional<Platform::AudioMix>& mix) {
    if (!mix) return nullptr;
    ordered_json tracks = ordered_json::array();
    for (const auto& parameters : mix->inputParameters) {
        ordered_json changes = ordered_json::array();
        for (const auto& change : parameters.changes()) {
            if (change.start == change.end)
                changes.push_back(number(change.start) + ": " + number(change.to));
            else
                changes.push_back(number(change.start) + "-" + number(change.end) + ": " + number(change.from) +
                                  " -> " + number(change.to));
        }
        tracks.push_back({{"track", parameters.trackID()}, {"changes", changes}});
    }
    return tracks;
}

ordered_json instruction(const Editor::VideoBackgroundCompositionInstruction& instruction) {
    const auto& f = instruction.fields();
    ordered_json out;
    out["timeRange"] = time(f.timeRange.start) + "+" + time(f.timeRange.duration);
    out["requiredSourceTrackIDs"] = f.requiredSourceTrackIDs ? ordered_json(*f.requiredSourceTrackIDs) : nullptr;
    out["passthroughTrackID"] = instruction.passthroughTrackID();
    out["sourceTrackID"] = f.sourceTrackID;
    out["facecamTrackID"] = f.facecamTrackID ? ordered_json(*f.facecamTrackID) : nullptr;
    out["paddingRatio"] = f.styling.paddingRatio;
    out["preferredTransform"] = transform(f.preferredTransform);
    out["normalizedSize"] = size(f.normalizedSize);
    out["facecamPreferredTransform"] = transform(f.facecamPreferredTransform);
    out["facecamNormalizedSize"] = size(f.facecamNormalizedSize);
    out["cropRect"] = {f.cropRect.x, f.cropRect.y, f.cropRect.width, f.cropRect.height};
    out["renderSize"] = size(f.renderSize);
    out["zooms"] = zooms(f.edits);
    out["annotations"] = f.edits.annotationRegions.size();
    out["cameraClips"] = f.edits.cameraClips.size();
    out["editPlan"] = plan(f.editPlan);
    out["cursorSamples"] = f.cursorTrack ? ordered_json(f.cursorTrack->samples().size()) : nullptr;
    out["cursorVisible"] = f.cursorSettings.isVisible;
    out["facecamFallback"] = f.facecamFallbackSettings ? ordered_json{{"enabled", f.facecamFallbackSettings->enabled},
                                                                      {"shape", f.facecamFallbackSettings->shape},
                                                                      {"size", f.facecamFallbackSettings->size},
                                                                      {"anchor", f.facecamFallbackSettings->anchor}}
                                                       : ordered_json(nullptr);
    ordered_json sources = ordered_json::object();
    for (const auto& [key, nested] : instruction.sourceInstructions)
        sources[key] = CompositionDump::instruction(*nested);
    out["sourceInstructions"] = sources;
    out["playPlan"] = instruction.playPlan ? plan(*instruction.playPlan) : ordered_json(nullptr);
    out["captionBlocks"] = captions(instruction.captions);
    return out;
}

ordered_json videoComposition(const Editor::VideoComposition& composition) {
    ordered_json instructions = ordered_json::array();
    for (const auto& each : composition.instructions) {
        const auto* ours = dynamic_cast<const Editor::VideoBackgroundCompositionInstruction*>(each.get());
        instructions.push_back(ours ? instruction(*ours) : ordered_json("other"));
    }
    return {{"compositor", composition.compositor != nullptr},
            {"renderSize", size(composition.renderSize)},
            {"frameDuration", time(composition.frameDuration)},
            {"colorPrimaries", composition.colorPrimaries},
            {"transferFunction", composition.transferFunction},
            {"yCbCrMatrix", composition.yCbCrMatrix},
            {"instructions", instructions}};
}

void expectMatchesFixture(const ordered_json& picture, const std::string& name) {
    std::filesystem::path file = TestSupport::fixturesFolder() / "composition" / (name + ".json");
    std::string text = picture.dump(2) + "\n";
    if (std::getenv("PALLIMOR_UPDATE_GOLDENS")) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return;
    }
    std::string expected;
    ASSERT_NO_THROW(expected = Platform::readRegularFile(file, Platform::LinkPolicy::refuse)) << file;
    EXPECT_EQ(text, expected) << "the build of " << name << " differs from " << file;
}

} // namespace CompositionDump
