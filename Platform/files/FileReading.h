#pragma once

// The one reader for files that may come from elsewhere: project documents and the index, bundles, telemetry,
// caches, take markers, pending uploads. Whatever sits under a known name may be a symbolic link to a file of
// the user's, a FIFO that would block an open for ever, a device that reads without end, or a sparse file of
// gigabytes. Only a regular file is opened (a FIFO or device is told apart by lstat before the open, and the
// opened descriptor is checked to be the file that was looked at), never blocking, and no more than a cap is
// read. Every function blocks on the disk; call them off the main thread for large files.

#include "Platform/files/FileWriting.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace Platform {

enum class LinkPolicy {
    follow, // the path may be a symbolic link to a regular file (the user's own recordings)
    refuse, // only a regular file that is not a link (anything that may come from elsewhere)
};

// Stored documents are small; this bounds what any of them may cost to read.
inline constexpr std::size_t documentSizeLimit = std::size_t(64) << 20;

// True when a regular file is at the path (for `refuse`, without following a link there). Never throws.
bool isRegularFile(const std::filesystem::path& path, LinkPolicy links);

// Opens a regular file for reading. Throws FileError: ELOOP for a refused link, EINVAL for anything that is not
// a regular file, or the system's error.
UniqueFd openRegularFile(const std::filesystem::path& path, LinkPolicy links);

// Reads a whole regular file of at most `maxBytes`; a larger one throws FileError(EFBIG) without reading it all.
std::string readRegularFile(const std::filesystem::path& path, LinkPolicy links,
                            std::size_t maxBytes = documentSizeLimit);

// A regular file read a piece at a time, opened and capped as `readRegularFile` opens and caps it, for a reader that
// takes a large file as it streams instead of holding its whole text.
class RegularFileReader {
public:
    // Throws FileError as `openRegularFile` does, or EFBIG for a file larger than `maxBytes`.
    RegularFileReader(const std::filesystem::path& path, LinkPolicy links, std::size_t maxBytes = documentSizeLimit);

    // The file's size when it was opened.
    std::size_t size() const { return size_; }
    // Appends at most `room` more bytes to `text`; false at the end of the file. Throws FileError, EFBIG once more
    // than `maxBytes` were read (the file may grow while it is read).
    bool readMore(std::string& text, std::size_t room);
    // The rest of the file, from where the reading stands to its end. Throws as `readMore`.
    std::string rest();
    // Back to the file's first byte, to read it again from there.
    void rewind();

private:
    std::filesystem::path path_;
    UniqueFd fd_;
    std::size_t size_ = 0;
    std::size_t maxBytes_;
    std::size_t read_ = 0;
};

} // namespace Platform
