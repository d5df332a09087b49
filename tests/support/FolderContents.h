#pragma once

// What a test folder holds: a file's bytes and the names of a folder's entries, for checking what a run left.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace TestSupport {

// The whole file, or "" when it cannot be read.
inline std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

} // namespace TestSupport
