#include "PallimorShare/ShareTemporaryFolder.h"

#include "Platform/FileWriting.h"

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
    if (folder) return *folder;
    const char* variable = std::getenv("TMPDIR");
    std::filesystem::path base = variable && *variable ? variable : "/tmp";
    std::string pattern = (base / "pallimor-share-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw Platform::FileError("create folder", base, errno);
    folder = pattern;
    return *folder;
}

} // namespace PallimorShare
