#pragma once

// A source's sound levels kept in the user's cache folder, so that a project opened again draws its waveforms without
// decoding its sound: an hour of a take's two tracks takes seconds to decode, its kept levels milliseconds to read.
//
// An entry belongs to one state of one file: the file's path, device, inode, size and modification time, with the
// way its tracks are sorted and the length the levels span, make its identity, hashed into the entry's name and kept
// inside it. A file changed in any of these has another identity, so a stale entry is never read. Entries are never
// written into a project: the folder is the user's cache (`$XDG_CACHE_HOME/Pallimor/Waveforms`), and the oldest go
// once the folder holds more than its bound, which counts what writes under way hold; what a write killed part of the
// way left goes first.
//
// The folder and the one above it (`Pallimor`) are the cache's own: where either is a symbolic link, nothing is read,
// written or removed through it (it is logged), since the link leads to files of another's. The folder is opened once
// for each call, without following a link, and used through its descriptor, so a swap along its path meanwhile cannot
// lead the call elsewhere either.
//
// What is read back may have been written by anything: it goes through the shared reader (a regular file, no link,
// capped at the largest entry a source can have) and is checked whole (its identity, its lengths within the bucket
// bound and matching the file's size, every level a number within 0 … 1). Anything else is ignored, and the next
// write replaces it. Nothing here throws; a failure to write is logged and costs only the next reading.
//
// Every member blocks on the disk: for the pool. Entries are written atomically, so readers and writers on several
// threads or processes only ever see whole entries.

#include "Editor/Audio/SourceSoundLevels.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace Editor {

class SoundLevelCache {
public:
    // One reading of a file's levels: besides the file's own state, the levels depend on how its tracks are sorted
    // (a number the reader gives each way it sorts) and on the length they span (none when it is measured as the
    // file is read, and then kept with the levels).
    struct Reading {
        std::filesystem::path file;
        int sorting = 0;
        std::optional<double> duration;
    };

    // What the folder holds before the oldest entries go: a few hundred hours of takes.
    static constexpr std::uintmax_t standardBoundBytes = std::uintmax_t(1) << 30;

    // `$XDG_CACHE_HOME/Pallimor/Waveforms`, by default `~/.cache/Pallimor/Waveforms`.
    static std::filesystem::path standardFolder();

    explicit SoundLevelCache(std::filesystem::path folder, std::uintmax_t boundBytes = standardBoundBytes);

    // The levels kept for `reading` of its file as it is now; none when nothing usable is kept or the file cannot be
    // seen.
    std::optional<SourceSoundLevels> read(const Reading& reading) const;
    // Keeps `levels` for `reading` of its file as it is now (the folder is made, private to the user, when missing),
    // then removes what killed writes left and lets the least recently used entries go while the folder holds more
    // than its bound.
    void write(const Reading& reading, const SourceSoundLevels& levels) const;

private:
    std::filesystem::path folder_;
    std::uintmax_t boundBytes_;
};

} // namespace Editor
