#pragma once

// Files whose headers understate their pictures, made on the spot with the ffmpeg tool: the container's header and
// sample description say 320 × 240, while the codec's own headers, which are what a decoder makes pictures from, claim
// a picture of any size. Only those headers are rewritten, so a file is a few kilobytes however large the picture it
// claims, but for a Motion JPEG frame, which a decoder reads only when it holds a byte for every 256 pixels it claims
// (a megabyte for 16000 × 16000).

#include <filesystem>

namespace TestSupport {

struct UnderstatedMovie {
    enum class Codec { motionJpeg, vp9 };

    Codec codec = Codec::motionJpeg;
    int width = 0; // what the codec's headers claim
    int height = 0;
    int frames = 1; // at 30 a second
    // Motion JPEG only: the first frame stays 320 × 240 and only those after it claim the size, as a movie whose
    // picture grows after its first frame. (A VP9 movie sizes its frames at its one key frame, the first.)
    bool afterFirstFrame = false;
};

// A movie (MOV for Motion JPEG, MP4 for VP9) of a test pattern at 320 × 240 whose codec claims `movie`'s size.
void makeUnderstatedMovie(const std::filesystem::path& path, UnderstatedMovie movie);

// An MP3 of a second's tone carrying a PNG cover whose header claims a picture of `width` × `height`.
void makeSoundWithCover(const std::filesystem::path& path, int width, int height);

} // namespace TestSupport
