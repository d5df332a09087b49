#pragma once

// Small recordings for the editor coordinator's tests, made once per test executable in a private folder:
//   a.b.mp4            2 s, 160 × 120 colour bars at 30 fps with a tone
//   a.b.facecam.mov    its facecam movie (1 s of video)
//   a.b.cursor.json    an empty pointer track (present, unreadable)
//   a.facecam.mov      a movie that is nobody's sibling
//   plain.mp4          a copy of a.b.mp4 with nothing beside it
//   sound.m4a          1 s of sound, no video
//   sound.facecam.mov  a file that is no movie
// Treat them as read-only.

#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>

namespace CoordinatorTestMedia {

inline const TestSupport::TempDir& folder() {
    static TestSupport::TempDir* made = [] {
        auto* dir = new TestSupport::TempDir;
        TestSupport::makeTestMovie(*dir / "a.b.mp4", {2});
        TestSupport::makeTestMovie(*dir / "a.b.facecam.mov", {1});
        TestSupport::makeTestMovie(*dir / "a.facecam.mov", {1});
        std::ofstream(*dir / "a.b.cursor.json").flush();
        std::filesystem::copy_file(*dir / "a.b.mp4", *dir / "plain.mp4");
        auto error = TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "1",
                                             "-c:a", "aac", QString::fromStdString((*dir / "sound.m4a").string())});
        if (!error.empty()) throw std::runtime_error(error);
        std::ofstream(*dir / "sound.facecam.mov") << "not a movie";
        return dir;
    }();
    return *made;
}

inline std::filesystem::path recording() { return folder() / "a.b.mp4"; }
inline std::filesystem::path plainRecording() { return folder() / "plain.mp4"; }

} // namespace CoordinatorTestMedia
