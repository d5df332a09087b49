#pragma once

#include <cstdint>
#include <memory>

namespace Platform {

// One video frame in 32-bit BGRA (bytes B, G, R, A in memory order, 8 bits each, alpha ignored by the encoders),
// as the screen capturer and the camera deliver it.
//
// Copying the value shares the pixels; nothing ever copies them implicitly. The producer fills the pixels before
// it hands the buffer on and nobody writes them afterwards, so a buffer may be read from any thread. A producer
// that lends memory it must get back (a shared-memory segment, a mapped camera buffer) wraps it with a deleter
// that returns it: the memory stays lent until the last copy of the value is gone.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0; // at least 4 × width; rows may be padded
    std::shared_ptr<std::uint8_t[]> bytes;

    // A buffer of the given size with tightly packed rows; its pixels are left unset for the producer to fill.
    static PixelBuffer allocate(int width, int height) {
        PixelBuffer buffer{width, height, width * 4, nullptr};
        buffer.bytes = std::make_shared_for_overwrite<std::uint8_t[]>(std::size_t(buffer.bytesPerRow) * height);
        return buffer;
    }

    bool isValid() const { return width > 0 && height > 0 && bytesPerRow >= width * 4 && bytes != nullptr; }
    std::uint8_t* row(int y) const { return bytes.get() + std::size_t(y) * bytesPerRow; }
};

} // namespace Platform
