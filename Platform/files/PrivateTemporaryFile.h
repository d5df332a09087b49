#pragma once

// A file in the temporary folder that only this user can reach, for sound or pictures of the user's on their way
// through a tool. The temporary folder is shared by every user of the machine, so the file sits in a fresh folder
// of its own made with mode 0700, and is itself created exclusively (never over an existing name, never through a
// link) with mode 0600. The file and its folder are removed when the value dies, on every way out.
//
// Construction and destruction touch the disk; a value belongs to one thread at a time.

#include "Platform/files/FileWriting.h"

#include <filesystem>
#include <string>

namespace Platform {

// Makes a new folder `<temp>/<prefix><random>` that only this user can enter (0700), where temp is the folder
// named by TMPDIR or else /tmp; never one that exists already. The caller owns it. Throws FileError.
std::filesystem::path makePrivateTemporaryFolder(const std::string& prefix);

class PrivateTemporaryFile {
public:
    // Makes `<temp>/<prefix><random>/<prefix><UUID><extension>`, open for writing, where temp is the folder named
    // by TMPDIR or else /tmp. Throws FileError.
    PrivateTemporaryFile(const std::string& prefix, const std::string& extension);
    ~PrivateTemporaryFile();
    PrivateTemporaryFile(PrivateTemporaryFile&& other) noexcept;
    PrivateTemporaryFile& operator=(PrivateTemporaryFile&&) = delete;
    PrivateTemporaryFile(const PrivateTemporaryFile&) = delete;
    PrivateTemporaryFile& operator=(const PrivateTemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The descriptor the file was created with; -1 once closed.
    int fd() const { return fd_.get(); }
    // Closes the descriptor after writing; throws FileError when the system reports a failed write then.
    void close();

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
    UniqueFd fd_;
};

} // namespace Platform
