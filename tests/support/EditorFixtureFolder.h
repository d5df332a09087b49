#pragma once

// The editor fixture, authored once per test executable and shared by every test in it, so editing, export and
// caption tests stand on the same six-second recording instead of each making its own media.
//
// The folder is made on first use by running the `author-e1-fixture` mode's author in this process, in a fresh
// private folder under the system's temporary folder, and removed with everything in it when the executable exits.
// It holds, under the names of App::EditorFixtureCLI:
//   recording-e1-fixture.mp4           960 × 540 H.264 (BT.709), 30 fps, 180 frames, AAC 48 kHz mono, 6 s
//   recording-e1-fixture.facecam.mov   240 × 240 H.264, 30 fps, 180 frames, no sound
//   recording-e1-fixture.cursor.json   361 pointer samples (60 Hz), 4 double clicks at 0.8, 2.3, 3.8 and 5.3 s
//   fixture.json                       the descriptor, with the editor's automatic zoom count
//
// Rules for users: call from the test's main thread (the shared test main's QApplication must exist; the call
// turns the event loop while the movies are encoded, a few seconds the first time). Treat the files as read-only:
// copy them into your own TempDir before changing, renaming or writing beside them. A failure to author fails
// every test that asks, with the author's error.
//
// Link: `target_link_libraries(<Module>Tests PRIVATE EditorFixtureSupport)`.

#include <filesystem>

namespace TestSupport {

struct EditorFixtureFiles {
    std::filesystem::path folder;
    std::filesystem::path screenVideo;
    std::filesystem::path facecam;
    std::filesystem::path cursorTelemetry;
    std::filesystem::path descriptor;
    // The count of automatic zooms the editor's analysis found, as written into the descriptor.
    int expectedAutoZoomCount = 0;
};

// The authored fixture; authors it on the first call. Throws std::runtime_error when authoring failed.
const EditorFixtureFiles& editorFixture();

// Copies the four files into `folder` (which must exist) and returns the copies' paths, for tests that change them.
EditorFixtureFiles copyEditorFixture(const std::filesystem::path& folder);

} // namespace TestSupport
