// Sound levels kept in the cache folder: read back only for the file as it was, a damaged entry ignored and replaced,
// the folder held to its bound with the entries read last kept, what killed writes left removed, and nothing read,
// written or removed through a link in the cache's own place.

#include "Editor/Audio/SoundLevelCache.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/TemporarySibling.h"
#include "tests/support/FolderContents.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Editor;
namespace fs = std::filesystem;

namespace {

const SourceSoundLevels levels{{0, 0.5, 1}, {0.25}, std::nullopt, 2};

class SoundLevelCacheTest : public testing::Test {
protected:
    SoundLevelCacheTest() { std::ofstream(file_) << "a movie"; }

    SoundLevelCache::Reading source(int sorting = 0, std::optional<double> duration = 2.0) const {
        return {file_, sorting, duration};
    }
    // The one entry the folder holds.
    fs::path entry() const {
        std::vector<fs::path> entries;
        for (const auto& item : fs::directory_iterator(folder_)) entries.push_back(item.path());
        EXPECT_EQ(entries.size(), 1u);
        return entries.empty() ? fs::path() : entries.front();
    }

    TestSupport::TempDir temp_;
    fs::path file_ = temp_ / "Take.mp4";
    fs::path folder_ = temp_ / "cache" / "Waveforms";
    SoundLevelCache cache_{folder_};
};

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Overwrites the 8 bytes at `offset` with `value`'s.
template <typename Number>
std::string patched(std::string bytes, std::size_t offset, Number value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
    return bytes;
}

} // namespace

TEST_F(SoundLevelCacheTest, AnswersOnlyForTheFileAsItWasAndAsItIsRead) {
    EXPECT_FALSE(cache_.read(source()));
    cache_.write(source(), levels);
    EXPECT_EQ(cache_.read(source()), levels);
    EXPECT_EQ(fs::status(folder_).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    // Another way of sorting its tracks or another length spans other buckets.
    EXPECT_FALSE(cache_.read(source(1)));
    EXPECT_FALSE(cache_.read(source(0, 3.0)));
    // A file measured when read keeps the length it measured.
    cache_.write(source(1, std::nullopt), levels);
    EXPECT_EQ(cache_.read(source(1, std::nullopt)), levels);
    // The file changed since: what was kept is stale.
    std::ofstream(file_, std::ios::app) << " and more";
    EXPECT_FALSE(cache_.read(source()));
    fs::remove(file_);
    EXPECT_FALSE(cache_.read(source()));
}

TEST_F(SoundLevelCacheTest, ADamagedEntryIsIgnoredAndWrittenAgain) {
    // The layout: 8 bytes of magic, 32 of identity, the duration, the two lengths, then the levels.
    constexpr std::size_t durationAt = 40, voiceCountAt = 48, firstLevelAt = 64;
    struct Case {
        const char* damage;
        std::function<void(const fs::path&)> apply;
    };
    const std::vector<Case> cases{
        {"empty", [](const fs::path& at) { writeBytes(at, ""); }},
        {"cut short", [](const fs::path& at) { writeBytes(at, bytesOf(at).substr(0, bytesOf(at).size() - 1)); }},
        {"longer", [](const fs::path& at) { writeBytes(at, bytesOf(at) + "x"); }},
        {"another layout", [](const fs::path& at) { writeBytes(at, patched(bytesOf(at), 0, 'Q')); }},
        {"another file's", [](const fs::path& at) { writeBytes(at, patched(bytesOf(at), 8, 'Q')); }},
        {"NaN length", [&](const fs::path& at) { writeBytes(at, patched(bytesOf(at), durationAt, std::nan(""))); }},
        {"NaN level", [&](const fs::path& at) { writeBytes(at, patched(bytesOf(at), firstLevelAt, std::nan(""))); }},
        {"level above 1", [&](const fs::path& at) { writeBytes(at, patched(bytesOf(at), firstLevelAt, 2.0)); }},
        {"negative level", [&](const fs::path& at) { writeBytes(at, patched(bytesOf(at), firstLevelAt, -0.5)); }},
        {"endless list",
         [&](const fs::path& at) { writeBytes(at, patched(bytesOf(at), voiceCountAt, std::uint64_t(1) << 61)); }},
        {"a link to a good copy",
         [&](const fs::path& at) {
             fs::copy_file(at, temp_ / "copy");
             fs::remove(at);
             fs::create_symlink(temp_ / "copy", at);
         }},
        {"a folder",
         [](const fs::path& at) {
             fs::remove(at);
             fs::create_directory(at);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        fs::remove_all(folder_);
        fs::remove(temp_ / "copy");
        cache_.write(source(), levels);
        c.apply(entry());
        EXPECT_FALSE(cache_.read(source()));
        if (fs::is_directory(entry())) fs::remove(entry());
        cache_.write(source(), levels);
        EXPECT_EQ(cache_.read(source()), levels);
    }
}

TEST_F(SoundLevelCacheTest, TheFolderKeepsToItsBoundLettingTheLeastUsedGo) {
    const fs::path others[] = {temp_ / "B.mp4", temp_ / "C.mp4"};
    for (const auto& other : others) std::ofstream(other) << "another movie";
    auto sourceOf = [](const fs::path& file) { return SoundLevelCache::Reading{file, 0, 2.0}; };
    // Room for two entries, not three.
    cache_.write(source(), levels);
    SoundLevelCache bounded(folder_, fs::file_size(entry()) * 5 / 2);
    auto age = [&](std::chrono::minutes by) {
        for (const auto& item : fs::directory_iterator(folder_))
            fs::last_write_time(item.path(), fs::last_write_time(item.path()) - by);
    };
    age(std::chrono::minutes(60));
    bounded.write(sourceOf(others[0]), levels);
    age(std::chrono::minutes(10));
    // Read again, the oldest entry is the last used.
    ASSERT_EQ(bounded.read(source()), levels);
    bounded.write(sourceOf(others[1]), levels);
    EXPECT_EQ(bounded.read(source()), levels);
    EXPECT_FALSE(bounded.read(sourceOf(others[0])));
    EXPECT_EQ(bounded.read(sourceOf(others[1])), levels);
}

// A write killed part of the way leaves its temporary, which goes at the next write; one under way (its temporary
// locked, in this process or another) is left to finish, and what it holds counts towards the bound.
TEST_F(SoundLevelCacheTest, WhatKilledWritesLeftGoesAndWritesUnderWayCount) {
    struct Case {
        const char* temporary;
        bool underWay;
    };
    const std::string partOfAnEntry(std::size_t(1) << 17, 'x'); // written through at once, not held back
    const std::string entryName = std::string(64, 'a') + ".levels";
    for (const Case& c : {Case{"left by a killed write", false}, Case{"of a write under way", true}}) {
        SCOPED_TRACE(c.temporary);
        fs::remove_all(folder_);
        const fs::path other = temp_ / "B.mp4";
        std::ofstream(other) << "another movie";
        cache_.write(source(), levels);
        fs::last_write_time(entry(), fs::last_write_time(entry()) - std::chrono::minutes(60));
        // Room for the temporary and one entry and a half: two entries fit only beside no temporary.
        SoundLevelCache bounded(folder_, partOfAnEntry.size() + fs::file_size(entry()) * 3 / 2);
        std::unique_ptr<Platform::AtomicFileWriter> underWay;
        fs::path temporary;
        if (c.underWay) {
            underWay = std::make_unique<Platform::AtomicFileWriter>(folder_ / entryName, 0600);
            underWay->write(partOfAnEntry);
            for (const auto& item : fs::directory_iterator(folder_))
                if (Platform::temporarySiblingTarget(item.path().filename())) temporary = item.path();
        } else {
            temporary = Platform::temporarySibling(folder_ / entryName);
            std::ofstream(temporary, std::ios::binary) << partOfAnEntry;
        }
        ASSERT_EQ(fs::file_size(temporary), partOfAnEntry.size());
        bounded.write({other, 0, 2.0}, levels);
        EXPECT_EQ(fs::exists(temporary), c.underWay);
        EXPECT_EQ(bounded.read(source()).has_value(), !c.underWay) << "the least used entry";
        EXPECT_EQ(bounded.read({other, 0, 2.0}), levels);
        if (underWay) underWay->commit();
    }
}

// Where the cache's folder or the one above it is a link, it leads to another's files: nothing is read, written or
// removed through it, whatever the folder there holds.
TEST_F(SoundLevelCacheTest, NothingGoesThroughALinkInTheCachesPlace) {
    struct Case {
        const char* link;
        fs::path at;     // the name that is a link
        fs::path target; // the folder the cache would use through it
    };
    const fs::path elsewhere = temp_ / "elsewhere";
    const Case cases[] = {
        {"the folder", folder_, elsewhere},
        {"the folder above it", folder_.parent_path(), elsewhere / folder_.filename()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        fs::remove_all(temp_ / "cache");
        fs::remove_all(elsewhere);
        // The target holds an entry for the file, what looks like a killed write's, and another's hidden file.
        SoundLevelCache(c.target).write(source(), levels);
        std::ofstream(Platform::temporarySibling(c.target / (std::string(64, 'b') + ".levels"))) << "half";
        std::ofstream(c.target / ".notes") << "of another's";
        fs::create_directories(c.at.parent_path());
        fs::create_directory_symlink(c.at == folder_ ? c.target : elsewhere, c.at);
        std::map<std::string, std::string> before;
        for (const auto& name : TestSupport::namesIn(c.target)) before[name] = TestSupport::bytesOf(c.target / name);

        SoundLevelCache linked(folder_, 1); // any entry is over the bound
        EXPECT_FALSE(linked.read(source()));
        linked.write(source(1), levels);
        std::map<std::string, std::string> after;
        for (const auto& name : TestSupport::namesIn(c.target)) after[name] = TestSupport::bytesOf(c.target / name);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(fs::is_symlink(c.at));
    }
}
