#include "Platform/files/FrameSpillFile.h"

#include "Platform/files/NamelessFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace Platform {

FrameSpillFile::FrameSpillFile(const std::filesystem::path& folder, int width, int height)
    : folder_(folder), width_(width), height_(height), fd_(createNameless(folder)) {}

void FrameSpillFile::write(std::int64_t number, const PixelBuffer& frame) {
    if (frame.width != width_ || frame.height != height_)
        throw std::invalid_argument("a frame of another size than the spill file's");
    const std::size_t row = std::size_t(width_) * 4;
    auto start = off_t(number) * off_t(frameBytes());
    bool packed = frame.bytesPerRow == int(row);
    for (int y = 0; y < height_; y += packed ? height_ : 1) {
        const std::uint8_t* bytes = frame.bytes.get() + std::size_t(y) * std::size_t(frame.bytesPerRow);
        std::size_t length = packed ? frameBytes() : row, done = 0;
        while (done < length) {
            ssize_t wrote = ::pwrite(fd_.get(), bytes + done, length - done, start + off_t(y * row + done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) throw FileError("write", folder_, errno);
            done += std::size_t(wrote);
        }
    }
}

PixelBuffer FrameSpillFile::read(std::int64_t number) const {
    PixelBuffer frame = PixelBuffer::allocate(width_, height_);
    auto start = off_t(number) * off_t(frameBytes());
    std::size_t done = 0;
    while (done < frameBytes()) {
        ssize_t got = ::pread(fd_.get(), frame.bytes.get() + done, frameBytes() - done, start + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError("read", folder_, errno);
        if (got == 0) throw FileError("read", folder_, ENODATA);
        done += std::size_t(got);
    }
    return frame;
}

} // namespace Platform
