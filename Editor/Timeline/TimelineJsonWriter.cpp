#include "Editor/Timeline/TimelineJsonWriter.h"

#include "Editor/Foundation/JsonOptionals.h"
#include "Editor/Timeline/TimelineLegacyClips.h"
#include "Platform/foundation/TextFormat.h"

namespace Editor::TimelineJson {
namespace {

using Platform::json;

template <typename List>
json writeList(const List& elements) {
    json array = json::array();
    for (const auto& element : elements) array.push_back(write(element));
    return array;
}

json writeNumbers(const std::vector<double>& numbers) {
    json array = json::array();
    for (double number : numbers) array.push_back(number);
    return array;
}

json writeClipSpeeds(const std::map<int64_t, double>& speeds) {
    json object = json::object();
    for (const auto& [index, speed] : speeds) object[std::to_string(index)] = speed;
    return object;
}

void writeCut(json& object, const TimelineEditSnapshot& snapshot) {
    if (!snapshot.clipList) {
        object["trimRegions"] = writeList(snapshot.trimRegions);
        object["clipSplitTimes"] = writeNumbers(snapshot.clipSplitTimes);
        object["clipSpeeds"] = writeClipSpeeds(snapshot.clipSpeeds);
        return;
    }
    if (snapshot.clipListDuration > 0) {
        if (auto cut = TimelineClipList::legacy(*snapshot.clipList, snapshot.clipListDuration)) {
            object["trimRegions"] = writeList(cut->trimRegions);
            object["clipSplitTimes"] = writeNumbers(cut->splitTimes);
            object["clipSpeeds"] = writeClipSpeeds(cut->clipSpeeds);
            return;
        }
    }
    object["trimRegions"] = json::array();
    object["clipSplitTimes"] = json::array();
    object["clipSpeeds"] = json::object();
    object["clips"] = writeList(*snapshot.clipList);
}

json writeMutedRows(const std::vector<TimelineMuteRow>& rows) {
    json array = json::array();
    for (TimelineMuteRow row : rows) array.push_back(rawValue(row));
    return array;
}

} // namespace

json write(const TimelineSpan& span) { return {{"start", span.start}, {"end", span.end}}; }

json write(const TimelineZoomRegion& region) {
    json object{{"id", Platform::uuidString(region.id)},
                {"span", write(region.span)},
                {"depth", region.depth},
                {"focusX", region.focusX},
                {"focusY", region.focusY},
                {"mode", rawValue(region.mode)},
                {"animationPreset", rawValue(region.animationPreset)}};
    putIfPresent(object, "sourceClickTimestamp", region.sourceClickTimestamp);
    putIfPresent(object, "softness", region.softness);
    if (region.easing) object["easing"] = rawValue(*region.easing);
    putIfPresent(object, "followsCursor", region.followsCursor);
    putIfPresent(object, "source", region.source);
    return object;
}

json write(const TimelineTrimRegion& region) {
    return {{"id", Platform::uuidString(region.id)}, {"span", write(region.span)}};
}

json write(const TimelineAnnotationRegion& region) {
    return {{"id", Platform::uuidString(region.id)},
            {"span", write(region.span)},
            {"text", region.text},
            {"x", region.x},
            {"y", region.y},
            {"fontSize", region.fontSize}};
}

json write(const TimelineCameraClip& clip) {
    return {{"id", Platform::uuidString(clip.id)}, {"span", write(clip.span)}, {"settings", clip.settings.toJson()}};
}

json write(const TimelineRecordingSound& sound) {
    return {{"micVolume", sound.micVolume},
            {"micMuted", sound.micMuted},
            {"systemVolume", sound.systemVolume},
            {"systemMuted", sound.systemMuted},
            {"voiceCleanup", sound.voiceCleanup}};
}

json write(const TimelineClip& clip) {
    json object{{"id", Platform::uuidString(clip.id)}, {"start", clip.start}, {"end", clip.end}, {"speed", clip.speed}};
    putIfPresent(object, "source", clip.source);
    if (clip.sound) object["sound"] = write(*clip.sound);
    putIfPresent(object, "cameraHidden", clip.cameraHidden);
    putIfPresent(object, "cameraFullScreen", clip.cameraFullScreen);
    return object;
}

json write(const TimelineSource& source) {
    json object{{"id", source.id},
                {"kind", rawValue(source.kind)},
                {"fileExtension", source.fileExtension},
                {"displayName", source.displayName}};
    putIfPresent(object, "facecamOffsetMs", source.facecamOffsetMs);
    return object;
}

json write(const TimelineAudioSource& source) {
    return {{"id", source.id},
            {"kind", rawValue(source.kind)},
            {"fileExtension", source.fileExtension},
            {"displayName", source.displayName}};
}

json write(const TimelineAudioClip& clip) {
    json object{{"id", Platform::uuidString(clip.id)},
                {"source", clip.source},
                {"start", clip.start},
                {"sourceStart", clip.sourceStart},
                {"sourceEnd", clip.sourceEnd},
                {"speed", clip.speed},
                {"volume", clip.volume},
                {"muted", clip.muted}};
    putIfPresent(object, "voiceCleanup", clip.voiceCleanup);
    return object;
}

json writeSnapshot(const TimelineEditSnapshot& snapshot) {
    json object{{"zoomRegions", writeList(snapshot.zoomRegions)},
                {"annotationRegions", writeList(snapshot.annotationRegions)},
                {"cameraClips", writeList(snapshot.cameraClips)}};
    writeCut(object, snapshot);
    if (!snapshot.sources.empty()) object["sources"] = writeList(snapshot.sources);
    if (!snapshot.audioSources.empty()) object["audioSources"] = writeList(snapshot.audioSources);
    if (!snapshot.audioClips.empty()) object["audioClips"] = writeList(snapshot.audioClips);
    if (!snapshot.musicClips.empty()) object["musicClips"] = writeList(snapshot.musicClips);
    if (!snapshot.recordingSound.isDefault()) object["recordingSound"] = write(snapshot.recordingSound);
    if (!snapshot.mutedRows.empty()) object["mutedRows"] = writeMutedRows(snapshot.mutedRows);
    if (snapshot.autoZoomsOff) object["autoZoomsOff"] = true;
    if (!snapshot.hiddenAutoZooms.empty()) object["hiddenAutoZooms"] = writeList(snapshot.hiddenAutoZooms);
    if (snapshot.captions) object["captions"] = snapshot.captions->toJson();
    return object;
}

} // namespace Editor::TimelineJson
