#include "app/Editor/Window/EditorFixture.h"

#include "Platform/files/FileReading.h"
#include "Platform/foundation/Async.h"
#include "app/Library/TakeRegistration.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#ifndef PALLIMOR_SOURCE_DIR
#error "PALLIMOR_SOURCE_DIR names the source tree that holds the committed editor fixture"
#endif

namespace App {

namespace fs = std::filesystem;

namespace {

// Fixture descriptors are a few hundred bytes.
constexpr std::size_t fixtureDescriptorSizeLimit = 64 * 1024;

bool isPlainFixtureName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A named file, when something is there, must be a regular file; the screen video must be there.
void requireRegularFixtureMedia(const fs::path& file, bool required) {
    std::error_code error;
    const bool present = fs::symlink_status(file, error).type() != fs::file_type::not_found && !error;
    if (!present && !required) return;
    if (!Platform::isRegularFile(file, Platform::LinkPolicy::refuse))
        throw EditorFixture::FixtureError("the fixture names media that is not a regular file: " + file.string());
}

} // namespace

std::optional<MicAudioStatus> micAudioStatus(const std::string& text) {
    if (text == "audible") return MicAudioStatus::audible;
    if (text == "silent") return MicAudioStatus::silent;
    return std::nullopt;
}

std::string rawValue(MicAudioStatus status) { return status == MicAudioStatus::silent ? "silent" : "audible"; }

EditorFixtureDescriptor EditorFixtureDescriptor::fromJSON(const Platform::json& value) {
    Platform::JsonReader reader(value);
    if (!reader.isObject()) reader.fail(Platform::JsonError::Kind::wrongType, "expected an object");
    EditorFixtureDescriptor descriptor;
    descriptor.sourceName = reader.string("sourceName");
    descriptor.screenVideo = reader.string("screenVideo");
    descriptor.cursorTelemetry = reader.optionalString("cursorTelemetry");
    descriptor.facecam = reader.optionalString("facecam");
    descriptor.facecamOffsetMs = reader.optionalInteger("facecamOffsetMs");
    auto mic = reader.at("micAudioStatus");
    auto status = App::micAudioStatus(mic.string());
    if (!status) mic.fail(Platform::JsonError::Kind::outOfRange, "expected \"audible\" or \"silent\"");
    descriptor.micAudioStatus = *status;
    descriptor.durationSeconds = reader.number("durationSeconds");
    descriptor.expectedAutoZoomCount = reader.integer("expectedAutoZoomCount");
    return descriptor;
}

Platform::json EditorFixtureDescriptor::toJSON() const {
    Platform::json value = {{"sourceName", sourceName},
                            {"screenVideo", screenVideo},
                            {"micAudioStatus", rawValue(micAudioStatus)},
                            {"durationSeconds", durationSeconds},
                            {"expectedAutoZoomCount", expectedAutoZoomCount}};
    if (cursorTelemetry) value["cursorTelemetry"] = *cursorTelemetry;
    if (facecam) value["facecam"] = *facecam;
    if (facecamOffsetMs) value["facecamOffsetMs"] = *facecamOffsetMs;
    return value;
}

fs::path EditorFixture::committedBundleDirectory() {
    return fs::path(PALLIMOR_SOURCE_DIR) / "tests" / "fixtures" / "EditorE1";
}

fs::path EditorFixture::file(const std::string& name) const {
    if (!isPlainFixtureName(name)) throw FixtureError("the fixture names a file outside its folder: \"" + name + "\"");
    return directory / name;
}

EditorWindowOpening EditorFixture::opening() const {
    EditorWindowOpening opening;
    opening.screenVideo = screenVideoURL();
    opening.sourceName = descriptor.sourceName;
    opening.projectId = projectId;
    opening.initialCursorVisible = initialCursorVisible;
    if (initialCursorVisible) opening.initialHighlightClicks = initialHighlightClicks.value_or(false);
    opening.hasFacecam = descriptor.facecam.has_value();
    return opening;
}

EditorFixture EditorFixture::readBlocking(const fs::path& directory) {
    EditorFixture fixture = readDescriptorFileBlocking(directory / descriptorName);
    fixture.directory = directory;
    return fixture;
}

EditorFixture EditorFixture::readDescriptorFileBlocking(const fs::path& descriptorFile) {
    const std::string text =
        Platform::readRegularFile(descriptorFile, Platform::LinkPolicy::refuse, fixtureDescriptorSizeLimit);
    EditorFixture fixture;
    fixture.directory = descriptorFile.parent_path();
    fixture.descriptor = EditorFixtureDescriptor::fromJSON(Platform::parseJson(text));
    requireRegularFixtureMedia(fixture.screenVideoURL(), true);
    for (const auto& companion : {fixture.descriptor.cursorTelemetry, fixture.descriptor.facecam})
        if (companion) requireRegularFixtureMedia(fixture.file(*companion), false);
    return fixture;
}

QCoro::Task<EditorFixture> EditorFixture::read(fs::path directory) {
    auto job = [directory] { return readBlocking(directory); };
    auto reading = Platform::runInPool(std::move(job));
    EditorFixture fixture = co_await std::move(reading);
    co_return fixture;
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

} // namespace App
