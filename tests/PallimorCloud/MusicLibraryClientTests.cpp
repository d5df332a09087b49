#include "PallimorCloud/Music/MusicDownload.h"
#include "PallimorCloud/Music/MusicLibraryClient.h"

#include "tests/support/BlockOn.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToneWav.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using PallimorCloud::LibraryTrack;
using PallimorCloud::MusicLibraryClient;
using PallimorCloud::MusicLibraryError;
using TestSupport::blockOn;
using Reply = TestSupport::LoopbackHttpService::Reply;

namespace {

LibraryTrack track(std::string id, std::string title, std::vector<std::string> moods = {}, std::string artist = "",
                   std::vector<std::string> genres = {}) {
    return {std::move(id),     std::move(title),   std::move(artist), 120, std::move(moods),
            std::move(genres), "ambient/song.mp3", std::nullopt,      "",  std::nullopt};
}

std::vector<std::string> ids(const std::vector<LibraryTrack>& tracks) {
    std::vector<std::string> out;
    for (const auto& each : tracks) out.push_back(each.id);
    return out;
}

Reply audio(std::string body, std::string type = "audio/wav") {
    Reply reply;
    reply.body = std::move(body);
    reply.contentType = std::move(type);
    return reply;
}

size_t entriesUnder(const std::filesystem::path& folder) {
    if (!std::filesystem::exists(folder)) return 0;
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(folder)) ++count;
    return count;
}

} // namespace

TEST(LibraryTrack, decodingKeepsTheFirstWellFormedEntryOfAnIdAndDropsTheRest) {
    const std::string body = R"({"tracks":[
        {"id":"calm","duration":10,"file":"a.mp3"},
        {"id":"calm","title":"Calm","duration":"10","file":"a.mp3"},
        {"id":"calm","title":"Calm one","duration":10,"file":"a.mp3","moods":["calm"],"preview":null},
        {"id":"calm","title":"Calm two","duration":10,"file":"b.mp3"},
        {"id":"Bad","title":"Bad","duration":10,"file":"b.mp3"},
        "not an object",
        {"id":"night","title":"Night","duration":5.5,"file":"x/night.WAV","extra":{"a":1},"source":"tape"}]})";
    auto tracks = MusicLibraryClient::decodeTracks(body);
    ASSERT_EQ(ids(tracks), (std::vector<std::string>{"calm", "night"}));
    EXPECT_EQ(tracks[0].title, "Calm one");
    EXPECT_EQ(tracks[0].artist, "");
    EXPECT_EQ(tracks[1].source, std::optional<std::string>("tape"));

    for (const char* notACatalog : {"", "nonsense", R"({"songs":[]})", R"({"tracks":{}})", R"({"tracks":[]})"}) {
        EXPECT_TRUE(MusicLibraryClient::decodeTracks(notACatalog).empty()) << notACatalog;
    }
    // What is encoded reads back the same.
    auto encoded = tracks[1].toJson();
    EXPECT_FALSE(encoded.contains("preview"));
    EXPECT_EQ(LibraryTrack::read(Platform::JsonReader(encoded)), tracks[1]);
}

TEST(LibraryTrack, wellFormednessGuardsTheIdAndThePathsThatBecomeFileNames) {
    struct Case {
        std::string id;
        std::string file;
        std::optional<std::string> preview;
        double duration;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"calm-piano-2", "a.mp3", std::nullopt, 1, true},
        {"Lo-Fi", "a.mp3", std::nullopt, 1, false},
        {"-calm", "a.mp3", std::nullopt, 1, false},
        {"calm-", "a.mp3", std::nullopt, 1, false},
        {"calm--piano", "a.mp3", std::nullopt, 1, false},
        {"..", "a.mp3", std::nullopt, 1, false},
        {"a/b", "a.mp3", std::nullopt, 1, false},
        {"calm", "a/../b.mp3", std::nullopt, 1, false},
        {"calm", "./b.mp3", std::nullopt, 1, false},
        {"calm", "/b.mp3", std::nullopt, 1, false},
        {"calm", "b/", std::nullopt, 1, false},
        {"calm", "a//b.mp3", std::nullopt, 1, false},
        {"calm", "Ambient/B_1.MP3", std::nullopt, 1, true},
        {"calm", "b.ogg", std::nullopt, 1, false},
        {"calm", "b", std::nullopt, 1, false},
        {"calm", "b.m4a", std::string("p/preview"), 1, true},
        {"calm", "b.aac", std::string("../p.mp3"), 1, false},
        {"calm", "b.wav", std::nullopt, 0, false},
        {"calm", "b.wav", std::nullopt, std::nan(""), false},
    };
    for (const Case& each : cases) {
        LibraryTrack candidate = track(each.id, "T");
        candidate.file = each.file;
        candidate.preview = each.preview;
        candidate.duration = each.duration;
        EXPECT_EQ(candidate.isWellFormed(), each.expected) << each.id << " " << each.file;
    }
    EXPECT_FALSE(track("calm", "").isWellFormed());
}

TEST(MusicLibraryClient, searchMatchesEveryTermAndTheLowerCasedMood) {
    const std::vector<LibraryTrack> tracks = {
        track("piano-dreams", "Piano Dreams", {"calm"}),
        track("piano", "Just piano"),
        track("up", "Up", {"upbeat"}, "Nobody", {"Rock"}),
        track("up-two", "Up two", {"Upbeat"}),
    };
    EXPECT_EQ(ids(MusicLibraryClient::search(tracks, "  Calm   PIANO ", std::nullopt)),
              (std::vector<std::string>{"piano-dreams"}));
    EXPECT_EQ(ids(MusicLibraryClient::search(tracks, "pian", std::nullopt)),
              (std::vector<std::string>{"piano-dreams", "piano"}));
    EXPECT_EQ(ids(MusicLibraryClient::search(tracks, "rock nobody", std::nullopt)), (std::vector<std::string>{"up"}));
    EXPECT_EQ(ids(MusicLibraryClient::search(tracks, "", std::string("Upbeat"))), (std::vector<std::string>{"up"}));
    EXPECT_EQ(ids(MusicLibraryClient::search(tracks, "", std::nullopt)).size(), 4u);
    EXPECT_TRUE(MusicLibraryClient::search({}, "", std::nullopt).empty());

    const std::vector<LibraryTrack> moody = {track("a", "A", {"calm", "upbeat"}), track("b", "B", {"calm"}),
                                             track("c", "C", {"Upbeat"})};
    EXPECT_EQ(MusicLibraryClient::moods(moody), (std::vector<std::string>{"calm", "Upbeat", "upbeat"}));
}

TEST(MusicLibraryClient, fileAddressesJoinTheEndpointAndThePathPieces) {
    MusicLibraryClient client("https://music.example/", "/tmp/cache", Platform::HttpClient::shared());
    LibraryTrack plain = track("night-drive", "Night");
    plain.file = "ambient/night drive.mp3";
    EXPECT_EQ(client.fileURL(plain), "https://music.example/api/music/files/ambient/night%20drive.mp3");
    EXPECT_EQ(client.streamURL(plain), client.fileURL(plain));
    plain.preview = "previews/night.mp3";
    EXPECT_EQ(client.streamURL(plain), "https://music.example/api/music/files/previews/night.mp3");
    EXPECT_EQ(client.cachePath(plain), std::filesystem::path("/tmp/cache/night-drive/night drive.mp3"));
}

class MusicLibraryServiceTest : public testing::Test {
protected:
    MusicLibraryClient client(int64_t limit = MusicLibraryClient::defaultDownloadByteLimit) const {
        return MusicLibraryClient(service.baseURL(), cache(), Platform::HttpClient::shared(), limit);
    }
    std::filesystem::path cache() const { return support.path() / "music-cache"; }

    template <typename T>
    std::optional<MusicLibraryError> failure(QCoro::Task<T> task) {
        try {
            blockOn(std::move(task));
        } catch (const MusicLibraryError& error) {
            return error;
        }
        ADD_FAILURE() << "the call succeeded";
        return std::nullopt;
    }

    TestSupport::LoopbackHttpService service;
    TestSupport::TempDir support;
};

TEST_F(MusicLibraryServiceTest, theCatalogIsOnePlainGetAndItsStatusesHaveTheirTexts) {
    service.answer("GET", "/api/music/catalog",
                   Reply::json(200, R"({"tracks":[{"id":"a","title":"A","duration":3,"file":"a.mp3"}]})"));
    EXPECT_EQ(ids(blockOn(client().catalog())), (std::vector<std::string>{"a"}));
    auto seen = service.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].hasHeader("Authorization"));

    struct Case {
        Reply reply;
        MusicLibraryError expected;
    };
    const std::vector<Case> cases = {
        {Reply::json(200, R"({"tracks":[]})"), MusicLibraryError::empty()},
        {Reply::json(200, "<html>"), MusicLibraryError::empty()},
        {Reply::json(404, ""), MusicLibraryError::empty()},
        {Reply::json(503, ""), MusicLibraryError::unavailable()},
        {Reply::json(500, ""), MusicLibraryError::badResponse(500)},
    };
    for (const Case& each : cases) {
        service.answer("GET", "/api/music/catalog", each.reply);
        auto error = failure(client().catalog());
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, each.expected) << error->what();
    }
    EXPECT_STREQ(MusicLibraryError::badResponse(500).what(),
                 "The music library answered with an error (500). Try again later.");
}

TEST_F(MusicLibraryServiceTest, aCatalogAddressThatIsNeitherHttpsNorLoopbackIsNeverAsked) {
    for (const char* base : {"http://music.example", "ftp://127.0.0.1", ""}) {
        MusicLibraryClient plain(base, cache(), Platform::HttpClient::shared());
        auto error = failure(plain.catalog());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), MusicLibraryError::Kind::unreachable) << base;
        auto downloadError = failure(plain.download(track("a", "A")));
        ASSERT_TRUE(downloadError);
        EXPECT_EQ(downloadError->reason(), "check your internet connection and try again.");
    }
    EXPECT_EQ(entriesUnder(cache()), 0u);
}

TEST_F(MusicLibraryServiceTest, aDownloadLandsInAPrivateCacheAndIsReusedWithoutAsking) {
    const std::string song = TestSupport::toneWav(0.5);
    service.answer("GET", "/api/music/files/ambient/song.mp3", audio(song, "audio/mpeg"));
    const LibraryTrack calm = track("calm", "Calm");
    EXPECT_FALSE(client().cachedFile(calm));

    auto path = blockOn(client().download(calm));
    EXPECT_EQ(path, cache() / "calm" / "song.mp3");
    EXPECT_EQ(Platform::readFile(path), song);
    EXPECT_EQ(client().cachedFile(calm), path);
    for (const auto& folder : {cache(), cache() / "calm"}) {
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_EQ(entriesUnder(cache()), 2u); // the track's folder and its file, no staging file

    service.answer("GET", "/api/music/files/ambient/song.mp3", Reply::json(500, ""));
    EXPECT_EQ(blockOn(client().download(calm)), path);
    EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(MusicLibraryServiceTest, aRefusedDownloadLeavesNothingInTheCache) {
    const std::string song = TestSupport::toneWav(0.5);
    struct Case {
        const char* what;
        Reply reply;
        int64_t limit;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"interrupted", Reply::closingHalfway(song), MusicLibraryClient::defaultDownloadByteLimit,
         "check your internet connection and try again."},
        {"forbidden", Reply::json(403, "no"), MusicLibraryClient::defaultDownloadByteLimit,
         "the library answered with an error (403)."},
        {"empty", audio(""), MusicLibraryClient::defaultDownloadByteLimit, "the file arrived empty."},
        {"a web page", audio(song, "text/html; charset=utf-8"), MusicLibraryClient::defaultDownloadByteLimit,
         "the file that arrived isn't a song."},
        {"not sound", audio(std::string(20000, 'x'), "audio/mpeg"), MusicLibraryClient::defaultDownloadByteLimit,
         "the file that arrived isn't a song."},
        {"too large", audio(song), 1000, "the file is larger than the music library allows."},
    };
    for (const Case& each : cases) {
        service.answer("GET", "/api/music/files/ambient/song.mp3", each.reply);
        auto error = failure(client(each.limit).download(track("calm", "Calm")));
        ASSERT_TRUE(error) << each.what;
        EXPECT_EQ(error->kind(), MusicLibraryError::Kind::downloadFailed);
        EXPECT_EQ(error->reason(), each.reason) << each.what;
        EXPECT_EQ(std::string(error->what()), "\u201C"
                                              "Calm\u201D couldn't be downloaded: " +
                                                  each.reason);
        EXPECT_EQ(entriesUnder(cache()), 0u) << each.what;
    }
}

TEST_F(MusicLibraryServiceTest, aMalformedEntryIsNeverFetchedNorUsedAsAFileName) {
    LibraryTrack escaping = track("../../outside", "Escape");
    auto error = failure(client().download(escaping));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), "the library entry is malformed.");
    EXPECT_FALSE(client().cachedFile(escaping));
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(entriesUnder(support.path()), 0u);
}

TEST_F(MusicLibraryServiceTest, aPreviewIsFetchedIntoAPrivateFileOutsideTheCache) {
    const std::string song = TestSupport::toneWav(0.3);
    LibraryTrack calm = track("calm", "Calm");
    calm.preview = "previews/calm.wav";
    service.answer("GET", "/api/music/files/previews/calm.wav", audio(song));
    auto file = blockOn(client().fetchPreview(calm));
    ASSERT_TRUE(file);
    EXPECT_EQ(Platform::readFile(file->path()), song);
    EXPECT_EQ(entriesUnder(cache()), 0u);
    const auto folder = file->folder();
    file.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

namespace {

// Short limits, so a server that trickles is seen failing within a test.
Platform::TransferLimits quickLimits() {
    using namespace std::chrono_literals;
    return {2000ms, 1000ms, 1'000, 500ms};
}

Reply typed(Reply reply, std::string type) {
    reply.contentType = std::move(type);
    return reply;
}

} // namespace

// The catalog against a hostile or broken library: each row is the answer, what the call says, and what is left on
// disk (nothing: the catalog is never stored).
TEST_F(MusicLibraryServiceTest, HostileCatalogAnswersEndTheCallWithTheirMessage) {
    using namespace std::chrono_literals;
    struct Row {
        const char* name;
        Reply reply;
        MusicLibraryError::Kind kind;
    };
    const std::vector<Row> rows = {
        {"a byte every 200 ms, never idle", Reply::trickling(200ms), MusicLibraryError::Kind::unreachable},
        {"an endless body", Reply::endless(), MusicLibraryError::Kind::unreachable},
        {"a web page under 200", typed(Reply::json(200, "<html><body>Login</body></html>"), "text/html"),
         MusicLibraryError::Kind::empty},
        {"tracks whose ids and files climb out of the cache",
         Reply::json(200, R"({"tracks":[{"id":"../x","title":"X","duration":3,"file":"a.mp3"},)"
                          R"({"id":"y","title":"Y","duration":3,"file":"../../etc/passwd"}]})"),
         MusicLibraryError::Kind::empty},
        {"a redirect elsewhere", typed(Reply::json(302, ""), "text/html"), MusicLibraryError::Kind::badResponse},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        service.answer("GET", "/api/music/catalog", row.reply);
        auto limited = client();
        limited.setTransferLimits(quickLimits(), quickLimits());
        auto error = failure(limited.catalog());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), row.kind) << error->what();
        EXPECT_EQ(entriesUnder(support.path()), 0u);
    }
}

// Songs against a hostile or broken library: each row is the answer, the reason the user reads, and what is left
// in the cache (nothing: only a checked song is moved in).
TEST_F(MusicLibraryServiceTest, HostileSongsAreRefusedWithTheirReasonAndLeaveNothing) {
    using namespace std::chrono_literals;
    const std::string song = TestSupport::toneWav(0.5);
    const std::string notASong = "the file that arrived isn't a song.";
    const std::string offline = "check your internet connection and try again.";
    struct Row {
        const char* name;
        Reply reply;
        std::string reason;
    };
    const std::vector<Row> rows = {
        {"a real song without a content type", audio(song, ""), notASong},
        {"a real song as untyped bytes", audio(song, "application/octet-stream"), notASong},
        {"a real song labelled as a picture", audio(song, "image/png"), notASong},
        {"a bare audio/ type", audio(song, "audio/"), notASong},
        {"a byte every 200 ms, never idle", typed(Reply::trickling(200ms), "audio/wav"), offline},
        {"an endless song", typed(Reply::endless(), "audio/wav"), "the file is larger than the music library allows."},
        {"sound-labelled text", audio(std::string(30'000, 'x'), "audio/wav; charset=x"), notASong},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        service.answer("GET", "/api/music/files/ambient/song.mp3", row.reply);
        auto limited = client(int64_t(4) << 20);
        limited.setTransferLimits(quickLimits(), quickLimits());
        auto error = failure(limited.download(track("calm", "Calm")));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), row.reason);
        EXPECT_EQ(entriesUnder(cache()), 0u);
        auto preview = failure(limited.fetchPreview(track("calm", "Calm")));
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->reason(), row.reason);
    }
    EXPECT_TRUE(PallimorCloud::MusicDownload::isAudioContentType("Audio/MPEG; q=1"));
}
