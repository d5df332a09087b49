#include "Platform/media/pictures/PictureTooLarge.h"

#include "Platform/foundation/ElidedName.h"
#include "Platform/media/pictures/FrameSizeLimit.h"

namespace Platform {

std::string oversizePictureText(int width, int height) {
    using namespace FrameSizeLimit;
    const long long tenthsOfMillions = largestPixels / 100'000;
    return std::to_string(width) + " \u00d7 " + std::to_string(height) + " pixels: Pallimor takes movies of up to " +
           std::to_string(tenthsOfMillions / 10) + "." + std::to_string(tenthsOfMillions % 10) +
           " million pixels, at most " + std::to_string(largestSide) + " on a side.";
}

PictureTooLarge::PictureTooLarge(std::filesystem::path file, int width, int height)
    : ErrorOf("The movie " + quotedElidedName(file.filename().string()) + " is " + oversizePictureText(width, height)),
      file_(std::move(file)), width_(width), height_(height) {}

} // namespace Platform
