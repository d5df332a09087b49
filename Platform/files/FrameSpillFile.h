#pragma once

// Frames of one size set aside on disk while a job needs them again later, so that memory stays the same however
// many frames there are. The file has no name from the start (or loses it at once where the file system cannot
// make nameless files): nothing of it can be left behind, whatever way the process ends, and nobody else can open
// it.
//
// Frames are stored at their number; several threads may write and read distinct numbers at once.

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/PixelBuffer.h"

#include <cstdint>
#include <filesystem>

namespace Platform {

class FrameSpillFile {
public:
    // A file in `folder` for BGRA frames of `width` × `height`. Throws FileError.
    FrameSpillFile(const std::filesystem::path& folder, int width, int height);

    // `frame` has the file's size (std::invalid_argument otherwise). Throws FileError (a full disk, say).
    void write(std::int64_t number, const PixelBuffer& frame);
    // The frame written at `number`, tightly packed. Throws FileError, also for a frame never written.
    PixelBuffer read(std::int64_t number) const;

private:
    std::filesystem::path folder_;
    int width_;
    int height_;
    UniqueFd fd_;

    std::size_t frameBytes() const { return std::size_t(width_) * std::size_t(height_) * 4; }
};

} // namespace Platform
