#include "app/Editor/Export/EditorExportProposal.h"

#include "Editor/Export/VideoExportDestination.h"
#include "app/Common/FreeName.h"

#include <system_error>

namespace App::EditorExportProposal {

std::filesystem::path make(const std::vector<std::filesystem::path>& folders, const std::string& fileName,
                           const std::optional<std::filesystem::path>& recording) {
    const std::filesystem::path name(fileName);
    const std::string base = name.stem().string();
    const std::string extension = name.extension().string();
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) continue;
        auto taken = [&](const std::string& candidate) {
            const std::filesystem::path path = folder / (candidate + extension);
            return FreeName::occupied(path) ||
                   (recording && Editor::VideoExportDestination::isRefused(path, *recording));
        };
        if (auto free = FreeName::first(base, taken)) return folder / (*free + extension);
    }
    return folders.empty() ? name : folders.back() / name;
}

} // namespace App::EditorExportProposal
