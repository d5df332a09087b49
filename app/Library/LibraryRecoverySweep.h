#pragma once

// At launch: every take in the save folder that a crash, a forced quit or a power loss left unfinished, and
// whose partial movie can be played, becomes a project of the library, marked as interrupted.
//
// A take whose marker a live process still holds (a `pallimor record` running beside the application) is
// still being recorded and is left alone. A registered take's marker is removed, so the next launch does not
// register it twice; a take that cannot be played keeps its marker and files for the recover command.
//
// The same sweep removes what a bundle import killed part-way left in the folder (ImportLeftovers), and what the copy
// of a clip or a sound added to a take left when it was cut off (AddedSourceImporter::removeKilledCopies).

#include "Editor/Project/ProjectStore.h"

#include <QCoroTask>

#include <filesystem>
#include <functional>

namespace App::LibraryRecoverySweep {

inline constexpr const char* interruptedTitle = "Recording";
inline constexpr const char* interruptedCause = "recording stopped unexpectedly";

// Returns at once; `onChanged` is called on the main thread when at least one take was registered. The folder
// reads, probes and writes run on the thread pool.
void run(Editor::ProjectStore store, std::filesystem::path directory, std::function<void()> onChanged);

// The same sweep, awaited; the number of takes registered.
QCoro::Task<int> sweep(Editor::ProjectStore store, std::filesystem::path directory);

} // namespace App::LibraryRecoverySweep
