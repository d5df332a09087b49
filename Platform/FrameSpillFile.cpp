#include "Platform/FrameSpillFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <stdexcept>
#include <string>

namespace Platform {

namespace {

// Where the file system cannot make a nameless file: a fresh name that is gone again at once.
UniqueFd openUnlinked(const std::filesystem::path& folder) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto path = folder / (".spill-" + std::to_string(random()) + std::to_string(random()));
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd && errno == EEXIST) continue;
        if (!fd) throw FileError("create", path, errno);
        if (::unlink(path.c_str()) != 0) throw FileError("remove", path, errno);
        return fd;
    }
    throw FileError("create", folder, EEXIST);
}

UniqueFd openNameless(const std::filesystem::path& folder) {
    UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd) return fd;
    if (errno == EOPNOTSUPP || errno == EISDIR) return openUnlinked(folder);
    throw FileError("create a file in", folder, errno);
}

} // namespace

FrameSpillFile::FrameSpillFile(const std::filesystem::path& folder, int width, int height)
    : folder_(folder), width_(width), height_(height), fd_(openNameless(folder)) {}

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
