#pragma once

// The three ways the system writes files:
//  - `writeAtomically`: documents that must never be seen half-written (a temporary file beside the target,
//    fsync, rename, fsync of the folder).
//  - `createExclusive`: files that must never replace an existing one (a take's movies); fails if anything,
//    including a symbolic link, already has the name.
//  - `replaceWithoutFollowing`: the capture's small files, replaced in one plain write, never through a link.
// All of them block; call them off the main thread when the file can be large.

#include "Platform/foundation/Error.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace Platform {

class FileError : public ErrorOf<FileError> {
public:
    FileError(std::string operation, std::filesystem::path path, int errorNumber);

    const std::filesystem::path& path() const { return path_; }
    int errorNumber() const { return errorNumber_; }

private:
    std::filesystem::path path_;
    int errorNumber_;
};

// A file descriptor closed on destruction.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    int release();
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// `mode` is the new file's permissions before the umask.
void writeAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0644);
// As `writeAtomically`, for a file only its user may read (0600): documents holding share links or other things
// of the user's.
void writeAtomicallyPrivate(const std::filesystem::path& path, std::string_view bytes);
UniqueFd createExclusive(const std::filesystem::path& path);
void createExclusive(const std::filesystem::path& path, std::string_view bytes);
void replaceWithoutFollowing(const std::filesystem::path& path, std::string_view bytes);

// `writeAtomically` for a document made a piece at a time, too large to hold whole: the pieces go to a temporary
// file beside the target as they come (a little at a time), and only `commit()` puts the file at `path`. A writer
// dropped uncommitted (a failure part-way) leaves nothing behind. The temporary stays locked (flock) while its
// writer lives, so another process tells a save under way from what a killed one left
// (`removeAbandonedTemporary`). Throws FileError.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path path, mode_t mode = 0644);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(std::string_view bytes);
    // Writes what is left, syncs, and renames the file into place. Once only.
    void commit();

private:
    void flush();
    void openTemporary(mode_t mode);

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    UniqueFd fd_;
    std::string pending_;
    bool committed_ = false;
};

// Removes a temporary an `AtomicFileWriter` left when its process died; one whose writer still lives (in this
// process or another) is left alone. Whether it was removed; never throws.
bool removeAbandonedTemporary(const std::filesystem::path& temporary);

// Whether `path` still names the file open as `fd`: a file locked after it was opened by name may have lost the name
// to a cleaner in between. Never throws.
bool stillNamed(const std::filesystem::path& path, int fd);

// Makes a folder's entries (a new, renamed or removed name) survive a power cut; throws FileError.
void syncFolder(const std::filesystem::path& folder);

// Writes all bytes to an open descriptor, retrying short writes and EINTR; throws FileError.
void writeAll(int fd, std::string_view bytes, const std::filesystem::path& pathForErrors);
// Reads a whole file; throws FileError.
std::string readFile(const std::filesystem::path& path);

} // namespace Platform
