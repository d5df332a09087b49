#include "app/Editor/Export/EditorExportProposal.h"

#include "Editor/Export/VideoExportDestination.h"
#include "Platform/foundation/NameFromWords.h"
#include "app/Common/FreeName.h"
#include "app/Common/RecordingsLocation.h"

#include <QDir>

#include <algorithm>
#include <system_error>

namespace App::EditorExportProposal {

Proposal make(const std::vector<std::filesystem::path>& folders, const std::string& fileName,
              const std::optional<std::filesystem::path>& recording) {
    const std::filesystem::path name(fileName);
    const std::string base = name.stem().string();
    const std::string extension = name.extension().string();
    const std::size_t maximumBytes = Platform::NameFromWords::maximumFileNameBytes;
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) continue;
        std::optional<Editor::RunningExports::Claim> claimed;
        auto taken = [&](const std::string& candidate) {
            const std::filesystem::path path = folder / (candidate + extension);
            if (FreeName::occupied(path) || (recording && Editor::VideoExportDestination::isRefused(path, *recording)))
                return true;
            // Claimed last, so that only the name proposed is kept from the others.
            claimed = Editor::RunningExports::claim(path);
            return !claimed;
        };
        if (auto free = FreeName::first(base, taken, maximumBytes - std::min(extension.size(), maximumBytes)))
            return {folder / (*free + extension), std::move(*claimed)};
    }
    return {folders.empty() ? name : folders.back() / name, {}};
}

std::vector<std::filesystem::path> folders(const std::optional<std::filesystem::path>& lastExportFolder) {
    std::vector<std::filesystem::path> tried;
    for (std::filesystem::path folder :
         {lastExportFolder.value_or(std::filesystem::path()), RecordingsLocation::videosFolder(),
          std::filesystem::path(QDir::homePath().toStdString())}) {
        folder = folder.lexically_normal();
        if (!folder.empty() && std::find(tried.begin(), tried.end(), folder) == tried.end()) tried.push_back(folder);
    }
    return tried;
}

} // namespace App::EditorExportProposal
