#include "Editor/Compositor/LentPixels.h"

namespace Editor {

Platform::PixelBuffer lentPixels(const QImage& frame) {
    bool bgra = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32 ||
                frame.format() == QImage::Format_ARGB32_Premultiplied;
    QImage image = bgra ? frame : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Platform::PixelBuffer buffer;
    buffer.width = image.width();
    buffer.height = image.height();
    buffer.bytesPerRow = int(image.bytesPerLine());
    buffer.bytes =
        std::shared_ptr<std::uint8_t[]>(const_cast<std::uint8_t*>(image.constBits()), [keep = image](std::uint8_t*) {});
    return buffer;
}

} // namespace Editor
