#pragma once

// A file made without a name in a folder and named only once it is complete. A writer that fails, is cancelled or is
// killed leaves nothing behind, and whatever has the destination's name stays untouched until the finished file
// replaces it in one rename. Where the file system cannot make nameless files, the file has a hidden name in the
// folder instead, removed when the file is dropped (only a kill leaves that one behind). The hidden names are short
// and fixed in length, so any name the folder can hold can be the destination. Every call blocks on the disk; each
// failure throws FileError.

#include "Platform/files/FileWriting.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace Platform {

class NamelessFile {
public:
    // `mode` is the finished file's permissions before the umask.
    explicit NamelessFile(std::filesystem::path folder, mode_t mode = 0644);
    // Drops the file unless it was named.
    ~NamelessFile();
    NamelessFile(const NamelessFile&) = delete;
    NamelessFile& operator=(const NamelessFile&) = delete;

    int fd() const { return fd_.get(); }
    // A name that opens the file while it lives, for writers that open files by name: a link of this process to the
    // open file where it has no name.
    const std::filesystem::path& openPath() const { return openPath_; }

    // Makes the file durable, then gives it `name` in the folder, replacing whatever had it, and makes the name
    // durable. Once only.
    void name(const std::string& name);
    // The file's descriptor, with no name left to it at all (a hidden name is removed at once): scratch space that
    // leaves nothing behind however the process ends.
    UniqueFd releaseUnnamed();

private:
    std::filesystem::path folder_;
    UniqueFd fd_;
    std::filesystem::path hidden_; // its name where the file system cannot make nameless files
    std::filesystem::path openPath_;
    bool named_ = false;
};

// A file in `folder` that has no name (or loses it at once where the file system cannot make nameless files), open
// for reading and writing: nothing of it can be left behind, whatever way the process ends, and nobody else can open
// it. Throws FileError.
UniqueFd createNameless(const std::filesystem::path& folder);

} // namespace Platform
