#include "PallimorCloud/Uploads/PendingUploadStore.h"

#include "PallimorCloud/Service/CloudLog.h"

#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"

#include <QLoggingCategory>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>
#include <system_error>
#include <unistd.h>

namespace PallimorCloud {

namespace {

namespace fs = std::filesystem;

constexpr auto folderPermissions = fs::perms::owner_all;
constexpr auto filePermissions = fs::perms::owner_read | fs::perms::owner_write;

void makePrivateFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw Platform::FileError("create folder", folder, error.value());
    fs::permissions(folder, folderPermissions, fs::perm_options::replace, error);
    if (error) throw Platform::FileError("restrict folder", folder, error.value());
}

std::optional<PendingUpload> readRecord(const fs::path& file) {
    try {
        auto text = Platform::readRegularFile(file, Platform::LinkPolicy::refuse);
        return PendingUpload::read(Platform::JsonReader::parse(text));
    } catch (const Platform::FileError& error) {
        // A record that is not there is simply not pending; one that is there but unreadable is worth a line.
        if (error.errorNumber() != ENOENT)
            qCWarning(cloudLog, "pending-upload record %s is skipped: %s", file.string().c_str(), error.what());
        return std::nullopt;
    } catch (const Platform::Error& error) {
        qCWarning(cloudLog, "pending-upload record %s is skipped: %s", file.string().c_str(), error.what());
        return std::nullopt;
    }
}

// A record under another name than its own would be sent again by every pass and never removed (removing goes
// by the id). It is left alone, and said once per process, not at every listing.
void reportMisnamed(const fs::path& file, const std::string& id) {
    static std::mutex mutex;
    static std::set<fs::path> reported;
    std::lock_guard lock(mutex);
    if (!reported.insert(file).second) return;
    qCWarning(cloudLog, "pending-upload record %s is not named after its id %s.json; it is left alone",
              file.string().c_str(), id.c_str());
}

} // namespace

std::optional<fs::path> PendingUploadStore::fileOf(const std::string& id) const {
    if (!PendingUpload::isValidId(id)) return std::nullopt;
    return directory_ / (id + ".json");
}

void PendingUploadStore::save(const PendingUpload& upload) const {
    auto file = fileOf(upload.id);
    if (!file) throw Platform::FileError("save", directory_ / "(invalid id)", EINVAL);
    auto text = Platform::dumpDocument(upload.toJson());
    makePrivateFolder(directory_);
    Platform::writeAtomically(*file, text);
    std::error_code error;
    fs::permissions(*file, filePermissions, fs::perm_options::replace, error);
    if (error) throw Platform::FileError("restrict", *file, error.value());
}

void PendingUploadStore::saveIfPossible(const PendingUpload& upload) const {
    try {
        save(upload);
    } catch (const Platform::Error& error) {
        qCWarning(cloudLog, "pending upload %s not saved: %s", upload.id.c_str(), error.what());
    }
}

void PendingUploadStore::remove(const std::string& id) const {
    if (auto file = fileOf(id)) ::unlink(file->c_str());
}

std::optional<PendingUpload> PendingUploadStore::load(const std::string& id) const {
    auto file = fileOf(id);
    return file ? readRecord(*file) : std::nullopt;
}

std::vector<PendingUpload> PendingUploadStore::all() const {
    std::vector<PendingUpload> records;
    std::error_code error;
    fs::directory_iterator entries(directory_, error);
    if (error) return records;
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const auto& path = it->path();
        if (path.extension() != ".json") continue;
        auto record = readRecord(path);
        if (!record) continue;
        if (path.stem() != record->id) {
            reportMisnamed(path, record->id);
            continue;
        }
        records.push_back(std::move(*record));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const PendingUpload& a, const PendingUpload& b) { return a.createdAt < b.createdAt; });
    return records;
}

} // namespace PallimorCloud
