#pragma once

// The timing fields of an animated GIF read straight from its bytes, as an independent reader sees them.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TestSupport {

// The loop count of the NETSCAPE2.0 block (-1 without one: the animation plays once) and the delay, in hundredths
// of a second, of every graphic control extension in file order.
struct GifTiming {
    int loops = -1;
    std::vector<int> delays;
};

inline GifTiming gifTiming(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string gif{std::istreambuf_iterator<char>(in), {}};
    GifTiming timing;
    size_t netscape = gif.find("NETSCAPE2.0");
    if (netscape != std::string::npos && netscape + 14 < gif.size())
        timing.loops = uint8_t(gif[netscape + 13]) | (uint8_t(gif[netscape + 14]) << 8);
    for (size_t at = gif.find("\x21\xf9\x04"); at != std::string::npos && at + 5 < gif.size();
         at = gif.find("\x21\xf9\x04", at + 1))
        timing.delays.push_back(uint8_t(gif[at + 4]) | (uint8_t(gif[at + 5]) << 8));
    return timing;
}

} // namespace TestSupport
