#include "Editor/Audio/SoundLevelCache.h"

#include "Editor/Audio/WaveformSamples.h"
#include "Editor/Foundation/EditorLog.h"
#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/TemporarySibling.h"
#include "Platform/files/UserCacheFolder.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace Editor {

namespace fs = std::filesystem;

namespace {

// The entry's layout: the magic, the identity's hash, the duration, the two lists' lengths, then the two lists. The
// magic names the layout's version: an entry of another version is ignored and written again.
constexpr char magic[8] = {'P', 'M', 'L', 'E', 'V', 'E', 'L', '1'};
constexpr std::size_t identityBytes = 32;
constexpr std::size_t headerBytes = sizeof(magic) + identityBytes + 3 * 8;
// Each list holds at most a bucket per 10 ms of the longest source the buckets span.
constexpr std::size_t mostLevels = 360'000;
constexpr std::size_t largestEntry = headerBytes + 2 * mostLevels * sizeof(double);

// The file's state and the reading's terms, hashed: any change of the file or of how it is read names another entry.
std::optional<std::string> identity(const SoundLevelCache::Reading& source) {
    struct stat info {};
    if (::stat(source.file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string text = source.file.string();
    text.push_back('\0');
    for (long long number :
         {(long long)info.st_dev, (long long)info.st_ino, (long long)info.st_size, (long long)info.st_mtim.tv_sec,
          (long long)info.st_mtim.tv_nsec, (long long)source.sorting})
        text += std::to_string(number) + ' ';
    // The length's exact bits: a length that differs in its last digit spans other buckets.
    if (source.duration) text.append(reinterpret_cast<const char*>(&*source.duration), sizeof(double));
    QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
    return digest.toStdString();
}

std::string entryName(const std::string& identity) {
    return QByteArray::fromStdString(identity).toHex().toStdString() + ".levels";
}

bool isEntryName(const std::string& name) {
    constexpr std::string_view extension = ".levels";
    return name.size() == 2 * identityBytes + extension.size() && name.ends_with(extension) &&
           std::all_of(name.begin(), name.end() - extension.size(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

template <typename Number>
void append(std::string& bytes, Number number) {
    bytes.append(reinterpret_cast<const char*>(&number), sizeof(number));
}

template <typename Number>
Number numberAt(const std::string& bytes, std::size_t offset) {
    Number number{};
    std::memcpy(&number, bytes.data() + offset, sizeof(number));
    return number;
}

std::string encoded(const std::string& identity, const SourceSoundLevels& levels) {
    std::string bytes(magic, sizeof(magic));
    bytes += identity;
    append(bytes, levels.duration);
    append(bytes, std::uint64_t(levels.voice.size()));
    append(bytes, std::uint64_t(levels.other.size()));
    for (const auto* list : {&levels.voice, &levels.other})
        bytes.append(reinterpret_cast<const char*>(list->data()), list->size() * sizeof(double));
    return bytes;
}

// A list of `count` levels from `offset`; none when any is not a number within 0 … 1.
std::optional<std::vector<double>> levelsAt(const std::string& bytes, std::size_t offset, std::size_t count) {
    std::vector<double> levels(count);
    std::memcpy(levels.data(), bytes.data() + offset, count * sizeof(double));
    // The comparisons are false for a NaN, which is then refused with the numbers out of range.
    if (!std::all_of(levels.begin(), levels.end(), [](double level) { return level >= 0 && level <= 1; }))
        return std::nullopt;
    return levels;
}

std::optional<SourceSoundLevels> decoded(const std::string& bytes, const std::string& identity,
                                         std::optional<double> duration) {
    if (bytes.size() < headerBytes || bytes.compare(0, sizeof(magic), magic, sizeof(magic)) != 0 ||
        bytes.compare(sizeof(magic), identityBytes, identity) != 0)
        return std::nullopt;
    std::size_t at = sizeof(magic) + identityBytes;
    SourceSoundLevels levels;
    levels.duration = numberAt<double>(bytes, at);
    const auto voiceCount = numberAt<std::uint64_t>(bytes, at + 8);
    const auto otherCount = numberAt<std::uint64_t>(bytes, at + 16);
    // Each length is bounded before any sum, so no sum of them can wrap.
    if (!std::isfinite(levels.duration) || levels.duration < 0 || (duration && *duration != levels.duration) ||
        voiceCount > mostLevels || otherCount > mostLevels ||
        bytes.size() != headerBytes + (voiceCount + otherCount) * sizeof(double))
        return std::nullopt;
    auto voice = levelsAt(bytes, headerBytes, voiceCount);
    auto other = levelsAt(bytes, headerBytes + voiceCount * sizeof(double), otherCount);
    if (!voice || !other) return std::nullopt;
    levels.voice = std::move(*voice);
    levels.other = std::move(*other);
    return levels;
}

// A folder of the cache's own, opened from the one above it without following a link. Made (with `mode`) when
// missing, if `make`.
Platform::UniqueFd openOwnFolder(int above, const fs::path& folder, bool make, mode_t mode) {
    const std::string name = folder.filename().string();
    if (make && ::mkdirat(above, name.c_str(), mode) != 0 && errno != EEXIST)
        throw Platform::FileError("create", folder, errno);
    Platform::UniqueFd fd(::openat(above, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd) return fd;
    const int failure = errno;
    struct stat info {};
    if (::fstatat(above, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        throw Platform::FileError("keep the cache in the link", folder, ELOOP);
    throw Platform::FileError("open", folder, failure);
}

struct OpenFolder {
    Platform::UniqueFd fd;
    fs::path path; // a name that reaches the folder through its descriptor, for the shared readers and writers
};

// The folder and the one above it are the cache's own, refused as links (FileError ELOOP); the user's cache folder
// above them may be anything of the user's. What follows goes through the descriptor's name in /proc, which stays
// with the folder opened whatever is renamed or swapped along its path meanwhile. Throws FileError.
OpenFolder openCacheFolder(const fs::path& folder, bool make) {
    const fs::path parent = folder.parent_path(), userCache = parent.parent_path();
    if (make) fs::create_directories(userCache);
    Platform::UniqueFd above(::open(userCache.empty() ? "." : userCache.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!above) throw Platform::FileError("open", userCache, errno);
    above = openOwnFolder(above.get(), parent, make, 0777);
    OpenFolder open{openOwnFolder(above.get(), folder, make, 0700), {}};
    open.path = "/proc/self/fd/" + std::to_string(open.fd.get());
    return open;
}

// Temporaries a killed write left go; one still locked is a write under way, of this process or another, and counts
// towards the bound like the entries, which go least recently used first while the folder holds more than it.
void trim(const OpenFolder& folder, std::uintmax_t boundBytes) {
    struct Entry {
        fs::path path;
        fs::file_time_type used;
        std::uintmax_t size;
    };
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder.path, error)) {
        const std::string name = item.path().filename().string();
        const std::optional<std::string> target = Platform::temporarySiblingTarget(name);
        const bool leftover = target && isEntryName(*target);
        if (!leftover && !isEntryName(name)) continue;
        if (item.symlink_status(error).type() != fs::file_type::regular) continue;
        if (leftover && Platform::removeAbandonedTemporary(item.path())) continue;
        Entry entry{item.path(), item.last_write_time(error), item.file_size(error)};
        if (error) continue;
        total += entry.size;
        if (!leftover) entries.push_back(std::move(entry));
    }
    if (total <= boundBytes) return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& entry : entries) {
        if (total <= boundBytes) break;
        if (fs::remove(entry.path, error)) total -= entry.size;
    }
}

} // namespace

fs::path SoundLevelCache::standardFolder() { return Platform::userCacheFolder() / "Pallimor" / "Waveforms"; }

SoundLevelCache::SoundLevelCache(fs::path folder, std::uintmax_t boundBytes)
    : folder_(std::move(folder)), boundBytes_(boundBytes) {}

std::optional<SourceSoundLevels> SoundLevelCache::read(const Reading& source) const {
    const std::optional<std::string> id = identity(source);
    if (!id) return std::nullopt;
    const std::string name = entryName(*id);
    try {
        const OpenFolder folder = openCacheFolder(folder_, false);
        const fs::path entry = folder.path / name;
        if (!Platform::isRegularFile(entry, Platform::LinkPolicy::refuse)) return std::nullopt;
        std::optional<SourceSoundLevels> levels =
            decoded(Platform::readRegularFile(entry, Platform::LinkPolicy::refuse, largestEntry), *id, source.duration);
        if (!levels)
            qCWarning(editorLog, "kept sound levels %s are damaged; reading the sound again", (folder_ / name).c_str());
        // Read entries are the last to go when the folder is trimmed.
        if (levels) ::utimensat(folder.fd.get(), name.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
        return levels;
    } catch (const std::exception& error) {
        // Nothing kept yet is no failure.
        const auto* fileError = dynamic_cast<const Platform::FileError*>(&error);
        if (!fileError || fileError->errorNumber() != ENOENT)
            qCWarning(editorLog, "kept sound levels %s unreadable: %s", (folder_ / name).c_str(), error.what());
        return std::nullopt;
    }
}

void SoundLevelCache::write(const Reading& source, const SourceSoundLevels& levels) const {
    const std::optional<std::string> id = identity(source);
    if (!id || levels.voice.size() > mostLevels || levels.other.size() > mostLevels) return;
    try {
        const OpenFolder folder = openCacheFolder(folder_, true);
        Platform::writeAtomicallyPrivate(folder.path / entryName(*id), encoded(*id, levels));
        trim(folder, boundBytes_);
    } catch (const std::exception& error) {
        qCWarning(editorLog, "sound levels of %s not kept in %s: %s", source.file.c_str(), folder_.c_str(),
                  error.what());
    }
}

} // namespace Editor
