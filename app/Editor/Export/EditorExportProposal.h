#pragma once

// The file the save dialog proposes for an export: the name it is given (the recording's name and ".mp4") in the first
// of the given folders that is one, numbered " 2", " 3", … while something already stands at that name, an export under
// way is writing it, or the name is one of the project's own files, which an export may not replace (the recording, or
// a file beside it named after it), or another save panel proposes it now. Accepting the proposal as it stands then
// writes a new file and never asks to replace one. A number is never what a long name loses: the name is cut at a
// whole character before it, so that the number and the extension still fit in a file name.

#include "Editor/Export/RunningExports.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App::EditorExportProposal {

struct Proposal {
    std::filesystem::path file;
    // Keeps `file` from every other proposal: held while the person answers and while the export that follows runs.
    // Holds nothing for the name handed over when no folder could be read.
    Editor::RunningExports::Claim claim;
};

// `folders` in the order they are tried (the folder of the last export, the videos folder, the home folder); when
// none is a folder, or every number is refused, the file name in the last of them (the dialog shows what it can).
// `recording` is the project's screen movie, when one is loaded. Reads the folders: blocks briefly, so not on the
// main thread.
Proposal make(const std::vector<std::filesystem::path>& folders, const std::string& fileName,
              const std::optional<std::filesystem::path>& recording);

// The folders `make` tries, each once: `lastExportFolder` when one is remembered, the videos folder, the home folder.
// Reads the user's folder names for the videos folder: not on the main thread.
std::vector<std::filesystem::path> folders(const std::optional<std::filesystem::path>& lastExportFolder);

} // namespace App::EditorExportProposal
