#pragma once

// Sound as a take's is written (AAC in a fragmented M4A, a fragment a second) and copies of it damaged as a disk, a
// copy or a crash damages a file, for the readers that must tell a whole track from one they read only in part.

#include <filesystem>
#include <optional>

namespace TestSupport {

enum class SoundDamage {
    cutInsidePacket,      // the file ends halfway through the second fragment's sound, as a crash leaves it
    cutInsideHeader,      // the file ends inside the third fragment's header
    packetsOverwritten,   // the second fragment's sound is garbage: its packets do not decode, the rest does
    fragmentHeaderBroken, // the third fragment's header claims more samples than any file holds: reading stops
};

// Three seconds of a 300 Hz tone at half scale, mono at 48 kHz: three fragments; damaged as asked. Replaces what
// the path held.
void writeFragmentedTone(const std::filesystem::path& path, std::optional<SoundDamage> damage = std::nullopt);

// The same tone as a take's voice (mono), beside a stereo track of other sound whose sample entry says MPEG-H 3D
// audio, which no decoder here reads: the file opens and lists both tracks, and reading the second one fails.
void writeToneBesideAnUndecodableTrack(const std::filesystem::path& path);

// Damages the file `writeFragmentedTone` wrote, in place.
void damage(const std::filesystem::path& fragmentedTone, SoundDamage damage);

} // namespace TestSupport
