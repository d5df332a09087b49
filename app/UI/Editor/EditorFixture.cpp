#include "app/UI/Editor/EditorFixture.h"

#include "Platform/FileReading.h"
#include "Platform/Json.h"
#include "app/EditorFixtureCLI.h"
#include "app/UI/TakeRegistration.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace App {

namespace {

// A descriptor names files of its own folder; anything else would open a file chosen by whoever wrote it.
std::string plainFileName(const Platform::JsonReader& reader, const std::string& key) {
    std::string name = reader.string(key);
    std::filesystem::path path(name);
    if (name.empty() || path.has_parent_path() || name == "." || name == "..")
        reader.at(key).fail(Platform::JsonError::Kind::wrongType, "a file name of the fixture's folder");
    return name;
}

std::optional<std::string> optionalFileName(const Platform::JsonReader& reader, const std::string& key) {
    if (!reader.has(key)) return std::nullopt;
    return plainFileName(reader, key);
}

MicAudioStatus readMicAudioStatus(const Platform::JsonReader& reader) {
    std::string raw = reader.string("micAudioStatus");
    if (raw == "audible") return MicAudioStatus::audible;
    if (raw == "silent") return MicAudioStatus::silent;
    reader.at("micAudioStatus").fail(Platform::JsonError::Kind::wrongType, "\"audible\" or \"silent\"");
}

} // namespace

EditorFixtureDescriptor EditorFixtureDescriptor::fromJson(const std::string& text) {
    Platform::json document = Platform::parseJson(text);
    Platform::JsonReader reader(document);
    EditorFixtureDescriptor descriptor;
    descriptor.sourceName = reader.string("sourceName");
    descriptor.screenVideo = plainFileName(reader, "screenVideo");
    descriptor.cursorTelemetry = optionalFileName(reader, "cursorTelemetry");
    descriptor.facecam = optionalFileName(reader, "facecam");
    descriptor.facecamOffsetMs = reader.optionalInteger("facecamOffsetMs");
    descriptor.micAudioStatus = readMicAudioStatus(reader);
    descriptor.durationSeconds = reader.number("durationSeconds");
    descriptor.expectedAutoZoomCount = reader.integer("expectedAutoZoomCount");
    return descriptor;
}

EditorFixtureDescriptor EditorFixtureDescriptor::forPlainRecording(const std::filesystem::path& file) {
    EditorFixtureDescriptor descriptor;
    descriptor.sourceName = file.stem().string();
    descriptor.screenVideo = file.filename().string();
    return descriptor;
}

EditorFixture EditorFixture::forRecording(const CaptureEngine::RecordingArtifacts& artifacts) {
    EditorFixture fixture;
    fixture.descriptor.sourceName = TakeRegistration::handoff(artifacts).sourceName.value_or("");
    fixture.descriptor.screenVideo = artifacts.screenVideo.filename().string();
    if (artifacts.cursorTelemetry) fixture.descriptor.cursorTelemetry = artifacts.cursorTelemetry->filename().string();
    if (artifacts.facecam) fixture.descriptor.facecam = artifacts.facecam->filename().string();
    if (artifacts.facecamOffsetMs) fixture.descriptor.facecamOffsetMs = *artifacts.facecamOffsetMs;
    fixture.directory = artifacts.screenVideo.parent_path();
    return fixture;
}

EditorFixture EditorFixture::forProject(const Editor::RecordingHandoffFields& recording, const std::string& projectId) {
    CaptureEngine::RecordingArtifacts artifacts;
    artifacts.screenVideo = recording.screenVideoPath;
    if (recording.facecamVideoPath) artifacts.facecam = std::filesystem::path(*recording.facecamVideoPath);
    // A stored offset outside what a take can have is kept at the nearest one, never wrapped.
    if (recording.facecamOffsetMs)
        artifacts.facecamOffsetMs = static_cast<int>(std::clamp<int64_t>(
            *recording.facecamOffsetMs, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (recording.cursorTelemetryPath)
        artifacts.cursorTelemetry = std::filesystem::path(*recording.cursorTelemetryPath);
    EditorFixture fixture = forRecording(artifacts);
    fixture.projectId = projectId;
    return fixture;
}

EditorFixture EditorFixture::readFolder(const std::filesystem::path& folder) {
    EditorFixture fixture;
    fixture.descriptor = EditorFixtureDescriptor::fromJson(
        Platform::readRegularFile(folder / descriptorFileName, Platform::LinkPolicy::refuse));
    fixture.directory = folder;
    return fixture;
}

std::filesystem::path EditorFixture::committedBundleDirectory() { return EditorFixtureCLI::committedFixtureFolder(); }

} // namespace App
