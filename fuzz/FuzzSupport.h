#pragma once

// What every fuzz target shares: a private scratch folder for the readers that take a path, a quiet Qt log (the
// readers say a line for each file they pass over, which would cost a run most of its time), and the way a target
// reports a broken promise.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace Fuzz {

// A fresh 0700 folder of this process, on a memory file system when there is one; removed at exit.
const std::filesystem::path& scratchFolder();

// A sub-folder of the scratch folder, made empty.
std::filesystem::path emptyFolder(const std::string& name);

// Writes the bytes to `path`, replacing what is there.
void writeFile(const std::filesystem::path& path, const uint8_t* data, std::size_t size);

// Drops every Qt log line; a fatal one still ends the process.
void silenceQtLog();

std::string text(const uint8_t* data, std::size_t size);

// A broken promise of the reader (a value it let in that its own writer or reader then refuses): said, then
// ended like a crash so that the fuzzer keeps the input.
[[noreturn]] void fail(const std::string& what);

} // namespace Fuzz
