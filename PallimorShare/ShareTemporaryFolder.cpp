#include "PallimorShare/ShareTemporaryFolder.h"

#include "Platform/files/FileWriting.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace PallimorShare {

std::filesystem::path shareTemporaryFolder() {
    static std::mutex mutex;
    static std::optional<std::filesystem::path> folder;
    std::lock_guard lock(mutex);
    std::error_code error;
    // Made again when something removed it (a temporary-folder cleaner) while the process ran.
    if (folder && std::filesystem::is_directory(std::filesystem::symlink_status(*folder, error))) return *folder;
    const char* variable = std::getenv("TMPDIR");
    std::filesystem::path base = variable && *variable ? variable : "/tmp";
    std::string pattern = (base / "pallimor-share-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw Platform::FileError("create folder", base, errno);
    folder = pattern;
    return *folder;
}

} // namespace PallimorShare
