#pragma once

// The open request of an editor window: every finished take and every library project opens through one
// `EditorFixture` (the shell builds it from the recorder's `EditorOpenRequest` with `forProject`, and the view
// model's factory opens it), and so do the developer modes. It names one recording on disk (its screen video,
// optional cursor telemetry and facecam movie, the facecam's offset, the source's name and whether its microphone
// picked up sound), the folder those files lie in and, for a stored project, the project's id.
//
// Why "fixture" for what production opens: the record began as the developer modes' fixture and stayed one type
// for both, so that the modes open a recording exactly as a take opens; a fixture folder is this record written to
// disk, its descriptor as "fixture.json" beside the media it names (`read`, and the "author-e1-fixture" mode that
// writes one).
//
// The descriptor's file names are resolved inside the fixture's folder, each as exactly one plain path component:
// a name such as "../x" or "/home/…" or "a/b" is refused when the file is read, so a fixture can never point the
// editor at a file outside its own folder. The media a read fixture names must be regular files (a FIFO would block
// the editor's opening for ever, a device would never end, a link could lead anywhere).
//
// Values; `read` reads the disk on the pool and resumes on the calling (main) thread.

#include "CaptureEngine/Coordinator/RecordingArtifacts.h"
#include "Editor/Project/RecordingHandoff.h"
#include "app/Editor/Model/EditorValueTypes.h"

#include "Platform/foundation/Error.h"
#include "Platform/foundation/Json.h"

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace App {

// "audible" or "silent"; none for any other text.
std::optional<MicAudioStatus> micAudioStatus(const std::string& text);
std::string rawValue(MicAudioStatus status);

struct EditorFixtureDescriptor {
    std::string sourceName;
    std::string screenVideo; // a file name inside the fixture's folder
    std::optional<std::string> cursorTelemetry;
    std::optional<std::string> facecam;
    std::optional<std::int64_t> facecamOffsetMs;
    MicAudioStatus micAudioStatus = MicAudioStatus::audible;
    double durationSeconds = 0;
    std::int64_t expectedAutoZoomCount = 0;

    bool operator==(const EditorFixtureDescriptor&) const = default;

    // Keys in any order; an optional key missing or null is absent; a missing required key, a value of the wrong
    // type or another microphone text throws Platform::JsonError. Ranges are not checked.
    static EditorFixtureDescriptor fromJSON(const Platform::json& value);
    // Absent optional keys are left out, never written as null.
    Platform::json toJSON() const;
    // A plain recording: the file's name without its extension as source name, nothing beside it named.
    static EditorFixtureDescriptor forPlainRecording(const std::filesystem::path& file);
};

struct EditorFixture {
    // A fixture that names a file outside its folder, or media that is not a regular file.
    class FixtureError : public Platform::ErrorOf<FixtureError> {
    public:
        using ErrorOf::ErrorOf;
    };

    static constexpr const char* descriptorName = "fixture.json";

    EditorFixtureDescriptor descriptor;
    std::filesystem::path directory;
    std::optional<std::string> projectId;
    std::optional<bool> initialCursorVisible;
    std::optional<bool> initialHighlightClicks; // used only with `initialCursorVisible`; absent counts as false

    // A finished take, not (yet) a project: microphone audible, no duration, no expected zooms. The cursor
    // telemetry and the facecam movie are expected beside the screen video, where the capture engine writes them.
    static EditorFixture forRecording(const CaptureEngine::RecordingArtifacts& artifacts);
    // A stored project's take. The name shown always comes from the screen video's file name, whatever the
    // record's own `sourceName` says.
    static EditorFixture forProject(const Editor::RecordingHandoffFields& recording, const std::string& projectId);

    // The committed fixture of the source tree this program was built from (developer modes only).
    static std::filesystem::path committedBundleDirectory();

    // The folder joined with one of the descriptor's names. Throws FixtureError unless the name is one plain path
    // component (not empty, ".", "..", nor holding a "/").
    std::filesystem::path file(const std::string& name) const;
    std::filesystem::path screenVideoURL() const { return file(descriptor.screenVideo); }

    // What the view model's factory opens.
    EditorWindowOpening opening() const;

    // Reads "fixture.json" of a folder (a regular file, not a link, of a bounded size), checks every name and that
    // each named file that exists is a regular file (the screen video must exist). Throws FixtureError,
    // Platform::JsonError or Platform::FileError.
    static QCoro::Task<EditorFixture> read(std::filesystem::path directory);
    // The same, blocking: for a pool job.
    static EditorFixture readBlocking(const std::filesystem::path& directory);
    // The same for a descriptor file of any name; its folder is the fixture's folder.
    static EditorFixture readDescriptorFileBlocking(const std::filesystem::path& descriptorFile);
};

} // namespace App
