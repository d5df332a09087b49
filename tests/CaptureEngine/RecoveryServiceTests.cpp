#include "CaptureEngine/Movie/RecoveryService.h"

#include "Platform/files/TakeCompanions.h"
#include "Platform/foundation/Json.h"
#include "tests/support/BlockOn.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

using CaptureEngine::RecoveryService;
using Recording = RecoveryService::RecoverableRecording;
using Marker = RecoveryService::Marker;
namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const std::string& bytes = "x") { std::ofstream(path, std::ios::binary) << bytes; }

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

Platform::Date at(const char* iso) { return *Platform::parseIso8601(iso); }

std::string markerAt(const char* iso) { return Marker{at(iso), 4242}.encoded(); }

// Stands in for the media probe: every existing movie plays for the given length.
RecoveryService::MovieProbe playsFor(double seconds) {
    return [seconds](const fs::path&) { return RecoveryService::MovieReading{1, seconds}; };
}

std::string reasonOf(const Recording& recording) {
    const auto* unsalvageable = std::get_if<Recording::Unsalvageable>(&recording.status);
    return unsalvageable ? unsalvageable->reason : "playable";
}

} // namespace

TEST(RecoveryMarker, EncodesCompactStartedAtThenPid) {
    Marker marker{Platform::dateFromReferenceSeconds(756'000'000.25), 4242};
    EXPECT_EQ(marker.encoded(), R"({"startedAt":756000000.25,"pid":4242})");
    Marker decoded = Marker::decode(marker.encoded());
    EXPECT_EQ(decoded.pid, 4242);
    EXPECT_NEAR(Platform::secondsSinceReferenceDate(decoded.startedAt), 756'000'000.25, 1e-6);
}

TEST(RecoveryMarker, DecodesEitherOrderAndRejectsWhatATakeNeverWrites) {
    struct Case {
        const char* json;
        bool valid;
    } cases[] = {
        {R"({"pid":7,"startedAt":1.5})", true},
        {R"({"startedAt":100,"pid":7,"extra":[1,2]})", true},
        {R"({"startedAt":-5.25,"pid":7.0})", true},
        {R"({"startedAt":1,"pid":-2147483648})", true},
        {"", false},
        {"not json", false},
        {"[1,2]", false},
        {R"({"startedAt":1})", false},
        {R"({"pid":7})", false},
        {R"({"startedAt":"2025-01-31T10:00:00Z","pid":7})", false},
        {R"({"startedAt":null,"pid":7})", false},
        {R"({"startedAt":1,"pid":1.5})", false},
        {R"({"startedAt":1,"pid":2147483648})", false},
        {R"({"startedAt":1,"pid":"7"})", false},
        {R"({"startedAt":1e300,"pid":7})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.valid) {
            EXPECT_NO_THROW(Marker::decode(c.json));
        } else {
            EXPECT_THROW(Marker::decode(c.json), Platform::JsonError);
        }
    }
}

TEST(RecoveryMarker, WritingLocksTheMarkerForTheLifeOfTheTake) {
    TestSupport::TempDir folder;
    auto video = folder / "Demo.mp4";
    write(folder / "Demo.recording", std::string(200, ' ')); // a stale, longer marker is replaced whole
    Marker marker = Marker::now();
    {
        RecoveryService::MarkerLock lock = RecoveryService::writeMarker(video, marker);
        EXPECT_EQ(lock.path(), folder / "Demo.recording");
        EXPECT_EQ(read(folder / "Demo.recording"), marker.encoded());
        EXPECT_EQ(Marker::decode(read(folder / "Demo.recording")).pid, int32_t(::getpid()));
        EXPECT_TRUE(RecoveryService::isMarkerHeld(folder / "Demo.recording"));

        // A second take under the same name must not clobber a marker that a live take holds.
        EXPECT_THROW(RecoveryService::writeMarker(video, Marker{marker.startedAt, 1}), Platform::FileError);
        EXPECT_EQ(read(folder / "Demo.recording"), marker.encoded());
    }
    EXPECT_FALSE(RecoveryService::isMarkerHeld(folder / "Demo.recording"));
    EXPECT_EQ(read(folder / "Demo.recording"), marker.encoded()) << "dropping the lock keeps the file";
    EXPECT_FALSE(RecoveryService::isMarkerHeld(folder / "Missing.recording"));
}

TEST(RecoveryMarker, IsNeverWrittenThroughASymbolicLink) {
    TestSupport::TempDir folder;
    write(folder / "elsewhere.txt", "precious");
    fs::create_symlink(folder / "elsewhere.txt", folder / "Demo.recording");
    EXPECT_THROW(RecoveryService::writeMarker(folder / "Demo.mp4", Marker::now()), Platform::FileError);
    EXPECT_EQ(read(folder / "elsewhere.txt"), "precious");
    EXPECT_TRUE(fs::is_symlink(folder / "Demo.recording"));
}

TEST(RecoveryMarkerDeathTest, SurvivesItsProcessAndItsLockDoesNot) {
    TestSupport::TempDir folder;
    auto video = folder / "Demo.mp4";
    EXPECT_EXIT(
        {
            RecoveryService::MarkerLock lock = RecoveryService::writeMarker(video, Marker::now());
            ::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    ASSERT_TRUE(fs::exists(folder / "Demo.recording"));
    EXPECT_NO_THROW(Marker::decode(read(folder / "Demo.recording")));
    EXPECT_FALSE(RecoveryService::isMarkerHeld(folder / "Demo.recording"));
}

TEST(RecoverySweep, FindsNothingWithoutMarkers) {
    TestSupport::TempDir folder;
    fs::create_directory(folder / "empty");
    fs::create_directory(folder / "plain");
    for (const char* name : {"A.mp4", "A.recording.bak", "B.RECORDING", "recording", "C.recordings"})
        write(folder / "plain" / name);
    for (const char* name : {"empty", "missing", "plain"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(RecoveryService(folder / name, playsFor(3)).sweepBlocking().empty());
    }
}

TEST(RecoverySweep, ReportsEveryMarkerNewestFirstAndUndatedLast) {
    TestSupport::TempDir folder;
    write(folder / "Ten.recording", markerAt("2025-01-31T10:00:00Z"));
    write(folder / "Noon.recording", markerAt("2025-01-31T12:00:00Z"));
    write(folder / ".Hidden.recording", markerAt("2025-01-31T11:00:00Z"));
    write(folder / "Empty.recording", "");
    write(folder / "Garbled.recording", "{not json");
    write(folder / "NoPid.recording", R"({"startedAt":760000000})");
    write(folder / "TextDate.recording", R"({"startedAt":"2025-01-31T09:00:00Z","pid":1})");
    fs::create_directory(folder / "Folder.recording");
    write(folder / "A.recording.bak", markerAt("2025-01-31T13:00:00Z"));

    auto found = RecoveryService(folder.path(), playsFor(3)).sweepBlocking();
    std::vector<std::string> dated, undated;
    for (const Recording& recording : found) {
        auto stem = recording.marker.stem().string();
        (recording.startedAt ? dated : undated).push_back(stem);
        EXPECT_EQ(recording.screenVideo, folder / (stem + ".mp4"));
    }
    EXPECT_EQ(dated, (std::vector<std::string>{"Noon", ".Hidden", "Ten"}));
    EXPECT_EQ(found[0].startedAt, at("2025-01-31T12:00:00Z"));
    ASSERT_EQ(found.size(), 8u);

    // Undated takes keep the order of the folder listing among themselves.
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        if (entry.path().extension() == ".recording" &&
            std::find(undated.begin(), undated.end(), entry.path().stem().string()) != undated.end())
            listed.push_back(entry.path().stem().string());
    EXPECT_EQ(undated, listed);
    EXPECT_EQ(std::set<std::string>(undated.begin(), undated.end()),
              (std::set<std::string>{"Empty", "Garbled", "NoPid", "TextDate", "Folder"}));
}

TEST(RecoverySweep, FillsTheTakesFilesAndAssessesOnlyAnExistingMovie) {
    TestSupport::TempDir folder;
    write(folder / "Lost.recording", markerAt("2025-01-31T12:00:00Z"));
    write(folder / "Lost.facecam.mov");
    write(folder / "Lost.cursor.json");
    write(folder / "Kept.recording", markerAt("2025-01-31T10:00:00Z"));
    write(folder / "Kept.mp4");
    std::vector<fs::path> probed;
    RecoveryService service(folder.path(), [&probed](const fs::path& movie) {
        probed.push_back(movie);
        return RecoveryService::MovieReading{1, 4.5};
    });

    auto found = service.sweepBlocking();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (Recording{folder / "Lost.mp4", folder / "Lost.facecam.mov", folder / "Lost.cursor.json",
                                   at("2025-01-31T12:00:00Z"), Recording::Unsalvageable{"recording file is missing"},
                                   folder / "Lost.recording"}));
    EXPECT_EQ(found[1], (Recording{folder / "Kept.mp4", std::nullopt, std::nullopt, at("2025-01-31T10:00:00Z"),
                                   Recording::Playable{4.5}, folder / "Kept.recording"}));
    EXPECT_TRUE(found[1].isPlayable());
    EXPECT_EQ(probed, std::vector<fs::path>{folder / "Kept.mp4"});
}

TEST(RecoverySweep, ReportsATakeThatIsStillRecording) {
    TestSupport::TempDir folder;
    auto lock = RecoveryService::writeMarker(folder / "Live.mp4", Marker::now());
    write(folder / "Live.mp4");
    auto found = TestSupport::blockOn(RecoveryService(folder.path(), playsFor(2)).sweep());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].status, Recording::Status(Recording::Playable{2}));
    EXPECT_TRUE(RecoveryService::isMarkerHeld(found[0].marker));
}

TEST(RecoveryAssessment, TellsUnreadableEmptyAndVideolessMoviesApart) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string unreadable = RecoveryService::unreadableReason;
    struct Case {
        std::optional<int> videoTracks;
        std::optional<double> duration;
        std::string expected;
    } cases[] = {
        {std::nullopt, 5.0, unreadable},   {0, 5.0, "no video track in the partial"},
        {1, std::nullopt, unreadable},     {1, 0.0, "video track is empty"},
        {2, -1.0, "video track is empty"}, {1, inf, "video track is empty"},
        {1, nan, "video track is empty"},  {1, 2.5, "playable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Recording recording;
        recording.status = RecoveryService::assess({c.videoTracks, c.duration});
        EXPECT_EQ(reasonOf(recording), c.expected);
    }
    EXPECT_EQ(unreadable, "unreadable partial \xE2\x80\x94 the recording died before the first fragment flush (~2s), "
                          "so nothing playable reached disk");

    TestSupport::TempDir folder;
    write(folder / "T.recording", markerAt("2025-01-31T12:00:00Z"));
    write(folder / "T.mp4");
    RecoveryService throwing(folder.path(), [](const fs::path&) -> RecoveryService::MovieReading {
        throw std::runtime_error("decoder exploded");
    });
    EXPECT_EQ(reasonOf(throwing.sweepBlocking().at(0)), unreadable);
}

TEST(RecoveryRemoval, RemovesEveryFileOfTheTakeAndNothingElseNorAnyFolder) {
    TestSupport::TempDir outside;
    write(outside / "linked.txt", "keep me");
    fs::create_directory(outside / "linked-folder");
    write(outside / "linked-folder" / "inner.txt", "keep me too");

    TestSupport::TempDir folder;
    for (const char* name : {"Demo.mp4", "Demo.facecam.mov", "Demo.recording", "Demo.source-1.m4a",
                             "Demo.voice-clean.m4a", "Demo2.source-1.m4a", "Demo2.mp4", "Other.cursor.json"})
        write(folder / name);
    fs::create_directory(folder / "Demo.source-2");
    write(folder / "Demo.source-2" / "cache.bin");
    fs::create_symlink(outside / "linked.txt", folder / "Demo.cursor.json");
    fs::create_directory_symlink(outside / "linked-folder", folder / "Demo.source-3");

    RecoveryService::removeArtifacts(folder / "Demo.mp4");

    // A folder (or a link to one) that only bears a take's name is not the take's: it is never emptied.
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"Demo.voice-clean.m4a", "Demo2.source-1.m4a", "Demo2.mp4",
                                                             "Other.cursor.json", "Demo.source-2", "Demo.source-3"}));
    EXPECT_EQ(read(folder / "Demo.source-2" / "cache.bin"), "x");
    EXPECT_EQ(read(outside / "linked.txt"), "keep me");
    EXPECT_EQ(read(outside / "linked-folder" / "inner.txt"), "keep me too");

    RecoveryService::removeArtifacts(folder / "Demo.mp4"); // nothing left of the take: no effect
    RecoveryService::removeArtifacts(folder / "missing-folder" / "Demo.mp4");
    EXPECT_EQ(namesIn(folder.path()).size(), 6u);
}

// A take whose name leaves an added source's files too little room keeps them under its shortened name: they go with
// the take too, and another long take's files that begin alike stay.
TEST(RecoveryRemoval, RemovesTheFilesOfALongTakesAddedSources) {
    TestSupport::TempDir folder;
    const std::string base(225, 'a');
    const fs::path take = folder / (base + ".mp4");
    const fs::path other = folder / (base + "b.mp4");
    write(take);
    write(other);
    const auto& companions = Platform::takeCompanions;
    for (const fs::path& movie : {take, other})
        for (const std::string rest : {"1a2b3c4d.m4a", "1a2b3c4d.transcript-system.json"})
            write(companions.addedSourceFile(movie, rest));
    ASSERT_EQ(namesIn(folder.path()).size(), 6u);

    RecoveryService::removeArtifacts(take);

    std::set<std::string> left{other.filename().string()};
    for (const std::string rest : {"1a2b3c4d.m4a", "1a2b3c4d.transcript-system.json"})
        left.insert(companions.addedSourceFile(other, rest).filename().string());
    EXPECT_EQ(namesIn(folder.path()), left);
}

// A take may be named exactly as another, longer take's shortened base, so both give some names alike. Removing
// either touches only files named as its own: none of the other's, and a name both give stays until one of the two is
// gone; after both, nothing of either is left.
TEST(RecoveryRemoval, ATakeNamedAsAnothersShortenedBaseKeepsToItsOwnFiles) {
    const auto& companions = Platform::takeCompanions;
    const std::string longBase(225, 'L');
    const std::string prefix = companions.addedSourcePrefixes(fs::path(longBase + ".mp4")).back();
    const std::string shortBase = prefix.substr(0, prefix.size() - std::string(companions.addedSource).size());
    // A sound's name fits the long base whole; a transcript's takes the shortened base, the short take's very name.
    auto filesOf = [&](const fs::path& take, const std::string& id) {
        return std::set<std::string>{
            take.filename().string(), companions.addedSourceFile(take, id + ".m4a").filename().string(),
            companions.addedSourceFile(take, id + ".transcript-system.json").filename().string()};
    };
    struct Row {
        const char* first;
        bool longFirst;
    };
    for (const Row row : {Row{"the long take first", true}, Row{"the short take first", false}}) {
        SCOPED_TRACE(row.first);
        TestSupport::TempDir folder;
        const fs::path longTake = folder / (longBase + ".mp4"), shortTake = folder / (shortBase + ".mp4");
        const std::set<std::string> longFiles = filesOf(longTake, "a0000001");
        const std::set<std::string> shortFiles = filesOf(shortTake, "b0000001");
        for (const auto& name : longFiles) write(folder / name, "long");
        for (const auto& name : shortFiles) write(folder / name, "short");
        const std::string sharedByLong =
            companions.addedSourceFile(longTake, "a0000001.transcript-system.json").filename().string();
        const std::string sharedByShort = shortBase + ".source-b0000001.transcript-system.json";
        ASSERT_TRUE(sharedByLong.starts_with(prefix));
        ASSERT_EQ(namesIn(folder.path()).size(), 6u);

        RecoveryService::removeArtifacts(row.longFirst ? longTake : shortTake);
        std::set<std::string> left = row.longFirst ? shortFiles : longFiles;
        left.insert(row.longFirst ? sharedByLong : sharedByShort);
        EXPECT_EQ(namesIn(folder.path()), left);
        for (const auto& name : row.longFirst ? shortFiles : longFiles)
            EXPECT_EQ(read(folder / name), row.longFirst ? "short" : "long") << name;

        RecoveryService::removeArtifacts(row.longFirst ? shortTake : longTake);
        EXPECT_TRUE(namesIn(folder.path()).empty());
    }
}

TEST(RecoveryRemoval, KeepDeletesOnlyTheMarkerAndDiscardDeletesTheTake) {
    TestSupport::TempDir folder;
    auto fill = [&] {
        for (const char* name : {"Demo.mp4", "Demo.facecam.mov", "Demo.cursor.json", "Demo.source-1.m4a"})
            write(folder / name);
        write(folder / "Demo.recording", markerAt("2025-01-31T12:00:00Z"));
    };
    const std::set<std::string> withoutMarker{"Demo.mp4", "Demo.facecam.mov", "Demo.cursor.json", "Demo.source-1.m4a"};
    RecoveryService service(folder.path(), playsFor(1));

    fill();
    auto found = service.sweepBlocking();
    ASSERT_EQ(found.size(), 1u);
    service.keep(found[0]);
    EXPECT_EQ(namesIn(folder.path()), withoutMarker);
    service.keep(found[0]); // already gone: nothing happens
    EXPECT_EQ(namesIn(folder.path()), withoutMarker);

    fill();
    RecoveryService::removeMarker(folder / "Demo.mp4");
    EXPECT_EQ(namesIn(folder.path()), withoutMarker);

    fill();
    service.discard(service.sweepBlocking().at(0));
    EXPECT_TRUE(namesIn(folder.path()).empty());

    fill();
    service.discard(folder / "Demo.mp4");
    EXPECT_TRUE(namesIn(folder.path()).empty());
}
