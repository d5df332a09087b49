#include "Editor/Timeline/TimelineJsonReader.h"

#include "Editor/Foundation/BoundedElements.h"
#include "Editor/Foundation/ClampedText.h"
#include "Editor/Timeline/TimelineAudioTrack.h"
#include "Editor/Timeline/TimelineBounds.h"
#include "Platform/foundation/TextFormat.h"

#include <algorithm>
#include <charconv>

namespace Editor::TimelineJson {
namespace {

using Platform::JsonError;
using Platform::JsonReader;

// A list of the snapshot, read up to its bound (TimelineBounds).
template <typename Element>
std::vector<Element> readList(const JsonReader& array, std::size_t limit, Element (*readElement)(const JsonReader&)) {
    std::vector<Element> result;
    for (const auto& element : boundedElements(array, limit)) result.push_back(readElement(element));
    return result;
}

// Ids are stored upper-case and read in either case; braces and other spellings are refused.
QUuid readUuid(const JsonReader& reader) {
    auto uuid = Platform::parseUuidString(reader.string());
    if (!uuid) reader.fail(JsonError::Kind::wrongType, "expected a UUID");
    return *uuid;
}

// An id under a key whose absence gives a fresh id; a present id must still be a UUID.
QUuid idOrFresh(const JsonReader& reader) {
    auto id = reader.optional("id");
    return id ? readUuid(*id) : QUuid::createUuid();
}

template <typename E>
std::optional<E> optionalRawValue(const JsonReader& reader, const std::string& key) {
    auto value = reader.optional(key);
    return value ? std::optional(readRawValue<E>(*value)) : std::nullopt;
}

// A member name of "clipSpeeds": decimal digits with an optional sign, fitting a 64-bit integer.
int64_t readPieceIndex(const std::string& name, const JsonReader& member) {
    std::string_view digits = name;
    bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    bool decimal =
        !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::string text = (negative ? "-" : "") + std::string(digits);
    int64_t index = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (!decimal || error != std::errc() || end != text.data() + text.size())
        member.fail(JsonError::Kind::wrongType, "expected a decimal piece index as the key");
    return index;
}

std::map<int64_t, double> readClipSpeeds(const JsonReader& object) {
    std::map<int64_t, double> speeds;
    for (const auto& [name, value] : boundedMembers(object, TimelineBounds::items))
        speeds[readPieceIndex(name, value)] = value.number();
    return speeds;
}

std::vector<TimelineMuteRow> readMutedRows(const JsonReader& array) {
    std::vector<TimelineMuteRow> rows;
    for (const auto& element : array.elements())
        if (auto row = fromRawValue<TimelineMuteRow>(element.string()))
            if (std::find(rows.begin(), rows.end(), *row) == rows.end()) rows.push_back(*row);
    std::sort(rows.begin(), rows.end(), [](auto a, auto b) { return rawValue(a) < rawValue(b); });
    return rows;
}

// A source's name is copied into each of its clips and shown in sentences: one of megabytes over thousands of clips
// was gigabytes of copies.
std::string sourceName(const JsonReader& source) {
    return clampedText(source.string("displayName"), TimelineBounds::sourceNameLength);
}

} // namespace

TimelineSpan readSpan(const JsonReader& reader) { return {reader.number("start"), reader.number("end")}; }

TimelineZoomRegion readZoomRegion(const JsonReader& reader) {
    TimelineZoomRegion region;
    region.id = idOrFresh(reader);
    region.span = readSpan(reader.at("span"));
    region.depth = reader.optionalNumber("depth").value_or(1.75);
    region.focusX = reader.optionalNumber("focusX").value_or(0.5);
    region.focusY = reader.optionalNumber("focusY").value_or(0.5);
    region.mode = optionalRawValue<TimelineZoomMode>(reader, "mode").value_or(TimelineZoomMode::manual);
    region.animationPreset = optionalRawValue<TimelineZoomAnimationPreset>(reader, "animationPreset")
                                 .value_or(TimelineZoomAnimationPreset::balanced);
    region.sourceClickTimestamp = reader.optionalInteger("sourceClickTimestamp");
    region.softness = reader.optionalNumber("softness");
    region.easing = optionalRawValue<TimelineZoomEasing>(reader, "easing");
    region.followsCursor = reader.optionalBoolean("followsCursor");
    region.source = reader.optionalString("source");
    return region;
}

TimelineTrimRegion readTrimRegion(const JsonReader& reader) {
    return {readUuid(reader.at("id")), readSpan(reader.at("span"))};
}

TimelineAnnotationRegion readAnnotationRegion(const JsonReader& reader) {
    return {readUuid(reader.at("id")),
            readSpan(reader.at("span")),
            clampedText(reader.string("text"), TimelineBounds::annotationTextLength),
            reader.number("x"),
            reader.number("y"),
            reader.number("fontSize")};
}

TimelineCameraClip readCameraClip(const JsonReader& reader) {
    TimelineCameraClip clip;
    clip.id = idOrFresh(reader);
    clip.span = readSpan(reader.at("span"));
    auto settings = reader.optional("settings");
    clip.settings = (settings ? FacecamSettings::fromJson(*settings) : FacecamSettings{}).clamped();
    return clip;
}

TimelineRecordingSound readSound(const JsonReader& reader) {
    TimelineRecordingSound sound;
    sound.micVolume = reader.optionalNumber("micVolume").value_or(1.0);
    sound.micMuted = reader.optionalBoolean("micMuted").value_or(false);
    sound.systemVolume = reader.optionalNumber("systemVolume").value_or(1.0);
    sound.systemMuted = reader.optionalBoolean("systemMuted").value_or(false);
    sound.voiceCleanup = reader.optionalBoolean("voiceCleanup").value_or(false);
    return sound;
}

TimelineClip readClip(const JsonReader& reader) {
    TimelineClip clip;
    clip.id = readUuid(reader.at("id"));
    clip.start = reader.number("start");
    clip.end = reader.number("end");
    clip.speed = reader.number("speed");
    clip.source = reader.optionalString("source");
    if (auto sound = reader.optional("sound")) clip.sound = readSound(*sound);
    clip.cameraHidden = reader.optionalBoolean("cameraHidden");
    clip.cameraFullScreen = reader.optionalBoolean("cameraFullScreen");
    return clip;
}

TimelineSource readSource(const JsonReader& reader) {
    return {reader.string("id"), readRawValue<TimelineSource::Kind>(reader.at("kind")), reader.string("fileExtension"),
            reader.optionalInteger("facecamOffsetMs"), sourceName(reader)};
}

TimelineAudioSource readAudioSource(const JsonReader& reader) {
    return {reader.string("id"), readRawValue<TimelineAudioSource::Kind>(reader.at("kind")),
            reader.string("fileExtension"), sourceName(reader)};
}

TimelineAudioClip readAudioClip(const JsonReader& reader) {
    TimelineAudioClip clip;
    clip.id = idOrFresh(reader);
    clip.source = reader.string("source");
    clip.start = reader.number("start");
    clip.sourceStart = reader.number("sourceStart");
    clip.sourceEnd = reader.number("sourceEnd");
    clip.speed = reader.optionalNumber("speed").value_or(1.0);
    clip.volume = reader.optionalNumber("volume").value_or(1.0);
    clip.muted = reader.optionalBoolean("muted").value_or(false);
    if (reader.optionalBoolean("voiceCleanup") == true) clip.voiceCleanup = true;
    return clip;
}

TimelineEditSnapshot readSnapshot(const JsonReader& reader) {
    if (!reader.isObject()) reader.fail(JsonError::Kind::wrongType, "expected an object");
    TimelineEditSnapshot snapshot;
    if (auto value = reader.optional("zoomRegions"))
        snapshot.zoomRegions = readList(*value, TimelineBounds::items, readZoomRegion);
    if (auto value = reader.optional("trimRegions"))
        snapshot.trimRegions = readList(*value, TimelineBounds::items, readTrimRegion);
    if (auto value = reader.optional("annotationRegions"))
        snapshot.annotationRegions = readList(*value, TimelineBounds::items, readAnnotationRegion);
    if (auto value = reader.optional("clipSplitTimes"))
        snapshot.clipSplitTimes =
            readList<double>(*value, TimelineBounds::items, [](const JsonReader& r) { return r.number(); });
    if (auto value = reader.optional("clipSpeeds")) snapshot.clipSpeeds = readClipSpeeds(*value);
    if (auto value = reader.optional("cameraClips"))
        snapshot.cameraClips = readList(*value, TimelineBounds::items, readCameraClip);
    if (auto value = reader.optional("clips")) {
        auto clips = readList(*value, TimelineBounds::items, readClip);
        if (!clips.empty()) snapshot.clipList = SharedList<TimelineClip>(std::move(clips));
    }
    if (auto value = reader.optional("sources"))
        snapshot.sources = readList(*value, TimelineBounds::sources, readSource);
    if (auto value = reader.optional("audioSources"))
        snapshot.audioSources = readList(*value, TimelineBounds::sources, readAudioSource);
    if (auto value = reader.optional("audioClips"))
        snapshot.audioClips = TimelineAudioTrack::normalized(readList(*value, TimelineBounds::items, readAudioClip));
    if (auto value = reader.optional("musicClips"))
        snapshot.musicClips = TimelineAudioTrack::normalized(readList(*value, TimelineBounds::items, readAudioClip));
    if (auto value = reader.optional("recordingSound")) snapshot.recordingSound = readSound(*value);
    if (auto value = reader.optional("mutedRows")) snapshot.mutedRows = readMutedRows(*value);
    snapshot.autoZoomsOff = reader.optionalBoolean("autoZoomsOff").value_or(false);
    if (auto value = reader.optional("hiddenAutoZooms"))
        snapshot.hiddenAutoZooms = readList(*value, TimelineBounds::items, readZoomRegion);
    if (auto value = reader.optional("captions")) snapshot.captions = TimelineCaptions::fromJson(*value);
    return snapshot;
}

} // namespace Editor::TimelineJson
