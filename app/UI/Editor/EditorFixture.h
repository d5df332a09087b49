#pragma once

// What an editor window opens: a recording's files, described by their names inside one folder, and, for a stored
// project, its id. The recorder model makes one from a finished take or a stored project (`forRecording`,
// `forProject`); the developer modes read one from a fixture folder's "fixture.json".
//
// The descriptor holds only file names: the cursor telemetry and the facecam movie are expected beside the
// screen video, where the capture engine writes them and where the editor's loader looks for them.

#include "CaptureEngine/RecordingArtifacts.h"
#include "Editor/Project/RecordingHandoff.h"
#include "app/UI/Editor/EditorViewModel.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace App {

struct EditorFixtureDescriptor {
    std::string sourceName;
    std::string screenVideo; // file name
    std::optional<std::string> cursorTelemetry;
    std::optional<std::string> facecam;
    std::optional<int64_t> facecamOffsetMs;
    MicAudioStatus micAudioStatus = MicAudioStatus::audible;
    double durationSeconds = 0;
    int64_t expectedAutoZoomCount = 0;

    bool operator==(const EditorFixtureDescriptor&) const = default;

    // Reads a "fixture.json" document; throws Platform::JsonError naming the bad key. A file name that is not a
    // plain name (a path, "..") is refused: the descriptor may come from anywhere and names files of its folder.
    static EditorFixtureDescriptor fromJson(const std::string& text);
    // A plain recording: the file's name without its extension as source name, nothing beside it named.
    static EditorFixtureDescriptor forPlainRecording(const std::filesystem::path& file);
};

struct EditorFixture {
    static constexpr const char* descriptorFileName = "fixture.json";

    EditorFixtureDescriptor descriptor;
    std::filesystem::path directory;
    std::optional<std::string> projectId;
    std::optional<bool> initialCursorVisible;
    std::optional<bool> initialHighlightClicks;

    bool operator==(const EditorFixture&) const = default;

    std::filesystem::path screenVideoPath() const { return directory / descriptor.screenVideo; }

    // A finished take, not (yet) a project: microphone audible, no duration, no expected zooms.
    static EditorFixture forRecording(const CaptureEngine::RecordingArtifacts& artifacts);
    // A stored project's take. The name shown always comes from the screen video's file name, whatever the
    // record's own `sourceName` says.
    static EditorFixture forProject(const Editor::RecordingHandoffFields& recording, const std::string& projectId);
    // Reads the folder's "fixture.json" through the shared reader; the folder is the fixture's directory. Blocks
    // on the disk: call it off the main thread. Throws Platform::FileError or Platform::JsonError.
    static EditorFixture readFolder(const std::filesystem::path& folder);
    // The committed editor fixture of the source tree this program was built from.
    static std::filesystem::path committedBundleDirectory();
};

} // namespace App
