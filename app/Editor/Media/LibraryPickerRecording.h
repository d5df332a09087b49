#pragma once

// The other recordings of the project library that the recording picker offers, and adding one of them to the
// open project as a clip.
//
// `read` lists the projects of a store that have a recording whose screen video exists and is not the open
// project's own, in the store's order. It reads the disk, so it runs on the thread pool; `load` awaits it from the
// main thread. `addToEditor` hands a chosen recording to the editor's own import from the library (its facecam and
// pointer track with it, appended after the last clip), which shows it while it copies and its refusal in the
// editor's error text; true when it was added.

#include "app/Editor/Model/EditorValueTypes.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App {

class EditorViewModel;

// The editor's own description of a library recording, with the picker's ways to list and add them.
struct LibraryPickerRecording : EditorLibraryRecording {
    bool operator==(const LibraryPickerRecording&) const = default;

    // Blocks on the disk.
    static std::vector<LibraryPickerRecording> read(const std::filesystem::path& projectsDirectory,
                                                    const std::optional<std::filesystem::path>& ownVideo);
    // The recordings of the current scope's projects folder, other than the editor's own.
    static QCoro::Task<std::vector<LibraryPickerRecording>> load(std::filesystem::path projectsDirectory,
                                                                 std::optional<std::filesystem::path> ownVideo);
    // The recordings whose title contains the search text (spaces and tabs at its ends left out), ignoring case.
    static std::vector<LibraryPickerRecording> matching(const std::vector<LibraryPickerRecording>& recordings,
                                                        const std::string& search);
    // True when the clip was added.
    static QCoro::Task<bool> addToEditor(QPointer<EditorViewModel> editor, LibraryPickerRecording recording);
};

} // namespace App
