#include "app/Editor/Export/EditorExportProposal.h"

#include "Editor/Export/RunningExports.h"
#include "Editor/Export/VideoExportDestination.h"
#include "app/Common/FreeName.h"
#include "app/Common/RecordingsLocation.h"

#include <QDir>

#include <algorithm>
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
            return FreeName::occupied(path) || Editor::RunningExports::writing(path) ||
                   (recording && Editor::VideoExportDestination::isRefused(path, *recording));
        };
        if (auto free = FreeName::first(base, taken)) return folder / (*free + extension);
    }
    return folders.empty() ? name : folders.back() / name;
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
