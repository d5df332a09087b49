#pragma once

// The folder of pending-upload records, one "<id>.json" per record, private to the user (folder 0700, files
// 0600: they hold presigned addresses, which are credentials). No index, no cache: every call goes to the disk
// and blocks on it. A file that is not a regular file, not readable or not a valid record is passed over.

#include "PallimorCloud/Uploads/PendingUpload.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace PallimorCloud {

class PendingUploadStore {
public:
    explicit PendingUploadStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

    const std::filesystem::path& directory() const { return directory_; }

    // Creates the folder when needed and replaces the record's file in one step. Throws Platform::FileError
    // (EINVAL for an id that is not a UUID) or Platform::JsonError; the earlier file then stays as it was.
    void save(const PendingUpload& upload) const;
    // For bookkeeping after a failure: when it cannot be saved, the earlier file stays and nothing is thrown.
    void saveIfPossible(const PendingUpload& upload) const;
    // Never throws; a missing file is fine.
    void remove(const std::string& id) const;
    std::optional<PendingUpload> load(const std::string& id) const;
    // Every valid record in a file named after its id, finished or not, oldest first (records of the same second
    // keep the listing order). A record under another name is left alone and reported once.
    std::vector<PendingUpload> all() const;

private:
    std::optional<std::filesystem::path> fileOf(const std::string& id) const;

    std::filesystem::path directory_;
};

} // namespace PallimorCloud
