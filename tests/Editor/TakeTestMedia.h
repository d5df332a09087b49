#pragma once

// A project folder for the coordinator's voiceover, caption and transcript suites: a small recording with a mono
// microphone track and a stereo system-audio track, loaded into a coordinator, with room beside it for takes.

#include "Editor/Coordinator/EditorCoordinator.h"
#include "tests/Editor/VoiceTestMedia.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <stdexcept>

namespace TakeTestMedia {

// `seconds` of a tone as AAC in M4A, as a take's sound file is.
inline void writeTone(const std::filesystem::path& to, double seconds) {
    auto error = TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=48000", "-t",
                                         QString::number(seconds), "-ac", "1", "-c:a", "aac", TestSupport::arg(to)});
    if (!error.empty()) throw std::runtime_error(error);
}

// An 8 s recording with a mono and a stereo audio track, made once per test executable; treat it as read-only.
inline const std::filesystem::path& recording() {
    static const std::filesystem::path made = [] {
        static TestSupport::TempDir folder;
        auto file = folder / "screen.mp4";
        VoiceTestMedia::writeRecording(file, {1, 2}, 8);
        return file;
    }();
    return made;
}

class Project {
public:
    Project() {
        std::filesystem::copy_file(recording(), primary);
        TestSupport::blockOn(coordinator.load(primary));
    }

    Editor::EditorCoordinator coordinator;
    TestSupport::TempDir folder;
    std::filesystem::path primary = folder / "screen.mp4";

    const Editor::TimelineEditSnapshot& snapshot() const { return coordinator.timeline().driver().state().snapshot; }
    // The voice-row clip with the id; null when there is none.
    const Editor::TimelineAudioClip* audioClip(const QUuid& id) const {
        for (const auto& clip : snapshot().audioClips)
            if (clip.id == id) return &clip;
        return nullptr;
    }
    // `<stem>.source-<id>.<suffix>` beside the recording.
    std::filesystem::path beside(const std::string& id, const std::string& suffix) const {
        return folder / ("screen.source-" + id + "." + suffix);
    }
};

} // namespace TakeTestMedia
