#pragma once

// A picture larger than Platform::FrameSizeLimit takes, found in a file before anything of its size was made: by a
// probe of its headers, by the reading of its tracks, or by a decoder that refused to make it.

#include "Platform/foundation/Error.h"

#include <filesystem>
#include <string>

namespace Platform {

// What is said of such a picture wherever it is found: "16000 × 16000 pixels: Pallimor takes movies of up to 35.6
// million pixels, at most 16384 on a side."
std::string oversizePictureText(int width, int height);

// `what()`: "The movie “clip.mp4” is " and the text above, the file named by its own name.
class PictureTooLarge : public ErrorOf<PictureTooLarge> {
public:
    PictureTooLarge(std::filesystem::path file, int width, int height);

    const std::filesystem::path& file() const { return file_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    std::filesystem::path file_;
    int width_;
    int height_;
};

} // namespace Platform
