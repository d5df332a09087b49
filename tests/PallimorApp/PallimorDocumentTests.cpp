#include "app/Library/PallimorDocument.h"

#include "Editor/Media/AddClipError.h"
#include "Editor/Project/ProjectTitle.h"
#include "Editor/Timeline/TimelineBounds.h"
#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/TakeCompanions.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Library/LibraryFormat.h"
#include "app/Library/LibraryRecoverySweep.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using App::PallimorDocument::DocumentError;
using namespace Editor;
namespace fs = std::filesystem;
namespace PallimorDocument = App::PallimorDocument;

namespace {

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every entry of a folder, by name, with the contents of the regular files ("<link>" or "<other>" otherwise).
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    if (!fs::exists(folder)) return contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            contents[name] = "<link>";
        else if (entry.is_regular_file())
            contents[name] = Platform::readFile(entry.path());
        else
            contents[name] = "<other>";
    }
    return contents;
}

template <typename Operation>
std::optional<DocumentError::Kind> documentErrorOf(Operation operation) {
    try {
        operation();
    } catch (const DocumentError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// A take "R" in a recordings folder with its companions, an added source with its take marker, and a cleaned
// voice that belongs to the recording folder only; registered in a store, edited and shared.
class BundleFixture : public testing::Test {
protected:
    TestSupport::TempDir temp;
    fs::path recordings = temp / "Videos" / "Pallimor";
    ProjectStore store{temp / "projects"};
    std::string id = Platform::newUuidString();
    ProjectShareRecord share;
    // The fixture's media are placeholders, and the volume's free space is not this fixture's concern.
    PallimorDocument::ImportEnvironment placeholders{[](const fs::path&) { return std::optional<std::int64_t>(); },
                                                     [](const fs::path&) { return true; }};

    void SetUp() override {
        fs::create_directories(recordings);
        writeText(recordings / "R.mp4", "screen movie");
        writeText(recordings / "R.cursor.json", R"({"samples": []})");
        writeText(recordings / "R.facecam.mov", "facecam movie");
        writeText(recordings / "R.source-A1.m4a", "voiceover");
        writeText(recordings / "R.source-A1.take.json", "{}");
        writeText(recordings / "R.voice-clean.m4a", "cleaned voice");
        writeText(recordings / "Other.source-B2.m4a", "another take's source");
        RecordingHandoffFields take{(recordings / "R.mp4").string(), (recordings / "R.cursor.json").string(),
                                    (recordings / "R.facecam.mov").string(), 80, "R"};
        store.create(take, id, "Demo", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
        ProjectEditorState state;
        state.timelineEdits.clipSplitTimes = std::vector<double>{4};
        store.writeEditorState(state, id);
        share.slug = "abc";
        share.shareURL = "https://example.invalid/s/abc";
        share.status = ProjectShareStatus::ready;
        store.updateShare(share, id);
    }

    // A minimal importable bundle; `tweak` changes it before use.
    fs::path handMadeBundle(const std::function<void(const fs::path&)>& tweak = {}) {
        fs::path bundle = temp / "Hand made.pallimor";
        fs::create_directories(bundle);
        writeText(bundle / "project.json", store.exportedProject(id)->projectJSON);
        writeText(bundle / "screen.mp4", "screen movie");
        if (tweak) tweak(bundle);
        return bundle;
    }
};

} // namespace

TEST_F(BundleFixture, ExportThenImportCarriesTheProjectWithItsMediaAndAddedSources) {
    fs::path bundle = temp / "Exports" / "Demo.pallimor";
    PallimorDocument::exportProject(store, id, bundle);

    auto exported = store.exportedProject(id);
    EXPECT_EQ(contentsOf(bundle), (std::map<std::string, std::string>{
                                      {"project.json", exported->projectJSON},
                                      {"editorState.json", *exported->editorStateJSON},
                                      {"screen.mp4", "screen movie"},
                                      {"screen.cursor.json", R"({"samples": []})"},
                                      {"screen.facecam.mov", "facecam movie"},
                                      {"screen.source-A1.m4a", "voiceover"},
                                      {"screen.source-A1.take.json", "{}"},
                                  }));
    EXPECT_EQ(contentsOf(temp / "Exports").size(), 1u) << "no staging folder left beside the bundle";

    ProjectStore other(temp / "other-projects");
    fs::path media = temp / "Imported media";
    std::string imported = PallimorDocument::importBundle(bundle, other, media, placeholders);

    auto copies = contentsOf(media);
    ASSERT_EQ(copies.size(), 5u);
    std::string stem = copies.begin()->first.substr(0, copies.begin()->first.find('.'));
    ASSERT_EQ(stem.rfind("Imported-", 0), 0u);
    std::string mediaUuid = stem.substr(9);
    EXPECT_TRUE(Platform::parseUuidString(mediaUuid).has_value());
    EXPECT_NE(mediaUuid, imported);
    EXPECT_EQ(copies, (std::map<std::string, std::string>{
                          {stem + ".mp4", "screen movie"},
                          {stem + ".cursor.json", R"({"samples": []})"},
                          {stem + ".facecam.mov", "facecam movie"},
                          {stem + ".source-A1.m4a", "voiceover"},
                          {stem + ".source-A1.take.json", "{}"},
                      }));

    EXPECT_EQ(other.recording(imported),
              (RecordingHandoffFields{(media / (stem + ".mp4")).string(), (media / (stem + ".cursor.json")).string(),
                                      (media / (stem + ".facecam.mov")).string(), 80, "R"}));
    auto items = other.projects();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "Demo");
    EXPECT_EQ(other.share(imported), ProjectShareRecord{}) << "the sender's share stays the sender's";
    EXPECT_EQ(other.exportedProject(imported)->editorStateJSON, exported->editorStateJSON);

    std::string again = PallimorDocument::importBundle(bundle, other, media, placeholders);
    EXPECT_NE(again, imported);
    EXPECT_EQ(contentsOf(media).size(), 10u) << "a second import makes its own copies";
}

// A take named as long as a recording may be keeps some of its added sources' files under its shortened name: the
// bundle carries those as well as the others, under the bundle's own names.
TEST_F(BundleFixture, ExportCarriesTheAddedSourcesOfALongTake) {
    const fs::path take = recordings / (std::string(225, 'L') + ".mp4");
    writeText(take, "long screen movie");
    const auto& companions = Platform::takeCompanions;
    writeText(companions.addedSourceFile(take, "A1.m4a"), "voiceover");
    writeText(companions.addedSourceFile(take, "A1.transcript-system.json"), "{}");
    ASSERT_FALSE(companions.addedSourceFile(take, "A1.transcript-system.json")
                     .filename()
                     .string()
                     .starts_with(take.stem().string() + ".source-"))
        << "the transcript's name takes the shortened base";
    const std::string longId = Platform::newUuidString();
    store.create({take.string(), std::nullopt, std::nullopt, 80, "L"}, longId, "Long", "2024-03-01T09:00:00Z",
                 "2024-03-01T09:00:00Z", std::nullopt);
    const fs::path bundle = temp / "Exports" / "Long.pallimor";
    PallimorDocument::exportProject(store, longId, bundle);
    const auto contents = contentsOf(bundle);
    EXPECT_EQ(contents.at("screen.mp4"), "long screen movie");
    EXPECT_EQ(contents.at("screen.source-A1.m4a"), "voiceover");
    EXPECT_EQ(contents.at("screen.source-A1.transcript-system.json"), "{}");
}

TEST_F(BundleFixture, ExportReplacesAnOldBundleWhole) {
    fs::path bundle = temp / "Demo.pallimor";
    fs::create_directories(bundle);
    writeText(bundle / "project.json", "old");
    writeText(bundle / "stale.txt", "from an older export");

    PallimorDocument::exportProject(store, id, bundle);
    EXPECT_FALSE(fs::exists(bundle / "stale.txt"));
    EXPECT_EQ(Platform::readFile(bundle / "project.json"), store.exportedProject(id)->projectJSON);
    EXPECT_EQ(contentsOf(temp.path()).count("Demo.pallimor"), 1u);
    EXPECT_EQ(contentsOf(temp.path()).size(), 3u) << "only Videos, projects and the bundle";
}

// Any name a folder can hold can be the bundle's: the export's folder of work beside it fits too, and is gone after.
// A name holding a NUL is no name: the system would write to the one cut short there, a file of the user's.
TEST_F(BundleFixture, ExportsUnderAnyNameAFolderHoldsAndNoOther) {
    for (const std::string& name :
         {std::string(246, 'x') + ".pallimor", std::string(208, 'x') + "\u00E9" + std::string(30, 'y')}) {
        SCOPED_TRACE(name.size());
        PallimorDocument::exportProject(store, id, temp / name);
        EXPECT_EQ(Platform::readFile(temp / name / "project.json"), store.exportedProject(id)->projectJSON);
        EXPECT_EQ(contentsOf(temp.path()).size(), 3u) << "only Videos, projects and the bundle";
        fs::remove_all(temp / name);
    }
    fs::create_directories(temp / "victim");
    writeText(temp / "victim" / "project.json", "the user's");
    try {
        PallimorDocument::exportProject(store, id, temp / std::string("victim\0x", 8));
        ADD_FAILURE() << "exported";
    } catch (const Platform::FileError& error) {
        EXPECT_EQ(error.errorNumber(), EINVAL);
    }
    EXPECT_EQ(Platform::readFile(temp / "victim" / "project.json"), "the user's");
}

// Only a bundle is replaced: a folder of the user's that happens to stand at the destination (their home, a folder of
// documents), a file or a link is never swapped away.
TEST_F(BundleFixture, ExportReplacesOnlyABundle) {
    writeText(temp / "elsewhere.txt", "kept");
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Row rows[] = {{"a folder of documents",
                         [](const fs::path& at) {
                             fs::create_directories(at);
                             writeText(at / "thesis.odt", "years of work");
                         }},
                        {"an empty folder", [](const fs::path& at) { fs::create_directories(at); }},
                        {"a folder with a manifest that is a link",
                         [&](const fs::path& at) {
                             fs::create_directories(at);
                             fs::create_symlink(temp / "elsewhere.txt", at / "project.json");
                         }},
                        {"a file", [](const fs::path& at) { writeText(at, "a file"); }},
                        {"a link to a bundle", [&](const fs::path& at) {
                             PallimorDocument::exportProject(store, id, temp / "real.pallimor");
                             fs::create_directory_symlink(temp / "real.pallimor", at);
                         }}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::path destination = temp / "Chosen.pallimor";
        row.make(destination);
        auto before = fs::is_directory(fs::symlink_status(destination)) ? contentsOf(destination)
                                                                        : std::map<std::string, std::string>{};
        try {
            PallimorDocument::exportProject(store, id, destination);
            ADD_FAILURE() << "replaced";
        } catch (const Platform::FileError& error) {
            EXPECT_EQ(error.errorNumber(), EEXIST);
        }
        if (fs::is_directory(fs::symlink_status(destination))) {
            EXPECT_EQ(contentsOf(destination), before);
        }
        EXPECT_TRUE(fs::exists(fs::symlink_status(destination)));
        fs::remove_all(destination);
        fs::remove_all(temp / "real.pallimor");
    }
    EXPECT_EQ(Platform::readFile(temp / "elsewhere.txt"), "kept");
}

// The old bundle may be the only copy the user has: an export that fails half-way must leave it as it was.
TEST_F(BundleFixture, AFailedExportLeavesThePreviousBundleUntouched) {
    fs::path bundle = temp / "Demo.pallimor";
    PallimorDocument::exportProject(store, id, bundle);
    auto before = contentsOf(bundle);
    writeText(recordings / "R.mp4", std::string(64 * 1024, 'm'));
    {
        TestSupport::FileSizeLimit limit(16 * 1024);
        EXPECT_THROW(PallimorDocument::exportProject(store, id, bundle), Platform::FileError);
    }
    EXPECT_EQ(contentsOf(bundle), before);
    EXPECT_EQ(contentsOf(temp.path()).size(), 3u) << "no staging folder left behind";
}

TEST_F(BundleFixture, ExportRefusesUnknownProjectsAndProjectsWithoutTheirScreenVideo) {
    fs::path bundle = temp / "Demo.pallimor";
    EXPECT_EQ(documentErrorOf([&] { PallimorDocument::exportProject(store, Platform::newUuidString(), bundle); }),
              DocumentError::Kind::unknownProject);
    fs::remove(recordings / "R.mp4");
    EXPECT_EQ(documentErrorOf([&] { PallimorDocument::exportProject(store, id, bundle); }),
              DocumentError::Kind::missingMedia);
    EXPECT_FALSE(fs::exists(bundle));
}

// A bundle is outside input: whatever stands under a known name that is not a plain file of the bundle (a link
// to one of the user's files, a FIFO that would block a read for ever, a folder) is never read or copied.
TEST_F(BundleFixture, ImportTakesOnlyRegularFilesFromInsideTheBundle) {
    writeText(temp / "secret.txt", "the user's private file");
    auto linkTo = [&](const fs::path& target, const char* name) {
        return [=](const fs::path& bundle) {
            fs::remove(bundle / name);
            fs::create_symlink(target, bundle / name);
        };
    };
    auto fifoAt = [](const char* name) {
        return [=](const fs::path& bundle) {
            fs::remove(bundle / name);
            ::mkfifo((bundle / name).c_str(), 0644);
        };
    };
    auto remove = [](const char* name) { return [=](const fs::path& bundle) { fs::remove(bundle / name); }; };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> tweak;
        DocumentError::Kind expected;
    };
    const Case cases[] = {
        {"no project.json", remove("project.json"), DocumentError::Kind::notABundle},
        {"no project.json nor screen.mp4",
         [](const fs::path& b) {
             fs::remove_all(b);
             fs::create_directory(b);
         },
         DocumentError::Kind::notABundle},
        {"project.json a link", linkTo(temp / "secret.txt", "project.json"), DocumentError::Kind::notABundle},
        {"no screen.mp4", remove("screen.mp4"), DocumentError::Kind::missingMedia},
        {"screen.mp4 a link to a file", linkTo(temp / "secret.txt", "screen.mp4"), DocumentError::Kind::missingMedia},
        {"screen.mp4 a link to a device", linkTo("/dev/zero", "screen.mp4"), DocumentError::Kind::missingMedia},
        {"screen.mp4 a FIFO", fifoAt("screen.mp4"), DocumentError::Kind::missingMedia},
        {"screen.mp4 a folder",
         [](const fs::path& b) {
             fs::remove(b / "screen.mp4");
             fs::create_directory(b / "screen.mp4");
         },
         DocumentError::Kind::missingMedia},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        fs::path bundle = handMadeBundle(testCase.tweak);
        fs::path media = temp / "media";
        EXPECT_EQ(documentErrorOf([&] { PallimorDocument::importBundle(bundle, store, media, placeholders); }),
                  testCase.expected);
        EXPECT_TRUE(contentsOf(media).empty());
        EXPECT_EQ(store.projects().size(), 1u);
        fs::remove_all(bundle);
    }

    fs::path bundle = handMadeBundle([&](const fs::path& b) {
        fs::create_symlink(temp / "secret.txt", b / "screen.cursor.json");
        fs::create_symlink(temp / "secret.txt", b / "screen.source-X.m4a");
        fs::create_symlink(temp / "secret.txt", b / "editorState.json");
        ::mkfifo((b / "screen.facecam.mov").c_str(), 0644);
    });
    std::string imported = PallimorDocument::importBundle(bundle, store, temp / "media", placeholders);
    auto copies = contentsOf(temp / "media");
    ASSERT_EQ(copies.size(), 1u) << "only the screen video is a file of the bundle";
    EXPECT_EQ(copies.begin()->second, "screen movie");
    auto recording = store.recording(imported);
    EXPECT_EQ(recording->cursorTelemetryPath, std::nullopt);
    EXPECT_EQ(recording->facecamVideoPath, std::nullopt);
    EXPECT_EQ(store.exportedProject(imported)->editorStateJSON, std::nullopt);
}

TEST_F(BundleFixture, AnImportThatFailsTakesItsCopiesBackOut) {
    fs::path bundle = handMadeBundle([](const fs::path& b) {
        writeText(b / "project.json", R"({"title": "no share, no dates"})");
        writeText(b / "screen.source-A1.m4a", "voiceover");
    });
    EXPECT_THROW(PallimorDocument::importBundle(bundle, store, temp / "media", placeholders), Platform::JsonError);
    EXPECT_TRUE(contentsOf(temp / "media").empty());
    EXPECT_EQ(store.projects().size(), 1u);
}

// Bundles made to harm: each row is what the bundle holds, what the import says (the project made, or the error),
// and what is left on disk (copies in the media folder, projects in the store).
TEST_F(BundleFixture, HostileBundlesLeaveOnlyWhatTheySay) {
    const std::string richTitle = R"(<a href="https://evil.invalid">Click</a><img src="file:///etc/passwd">)";
    const std::string sharedManifest =
        R"({"schemaVersion": 1, "title": ")" + std::string(R"(<a href=\"https://evil.invalid\">Click</a>)") +
        R"(<img src=\"file:///etc/passwd\">", "createdAt": "2024-03-01T09:00:00Z",)"
        R"( "updatedAt": "2024-03-01T09:30:00Z", "share": {"status": "ready", "slug": "abc",)"
        R"( "shareURL": "https://evil.invalid/s/abc", "videoId": "v9"}})";
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> tweak;
        std::string outcome; // "imported" or the error's type
        size_t copiesLeft;
    };
    const Row rows[] = {
        {"a share record and a rich-text title",
         [&](const fs::path& b) { writeText(b / "project.json", sharedManifest); }, "imported", 1},
        {"a manifest that is not JSON", [](const fs::path& b) { writeText(b / "project.json", "{\"title\": "); },
         "JsonError", 0},
        {"a manifest without dates", [](const fs::path& b) { writeText(b / "project.json", R"({"title": "x"})"); },
         "JsonError", 0},
        {"an editor state that is not JSON", [](const fs::path& b) { writeText(b / "editorState.json", "\x01\xff"); },
         "imported", 1},
        {"a manifest that is a folder",
         [](const fs::path& b) {
             fs::remove(b / "project.json");
             fs::create_directory(b / "project.json");
         },
         "DocumentError", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::path bundle = handMadeBundle(row.tweak);
        fs::path media = temp / "media";
        size_t projectsBefore = store.projects().size();
        std::string outcome;
        std::optional<std::string> imported;
        try {
            imported = PallimorDocument::importBundle(bundle, store, media, placeholders);
            outcome = "imported";
        } catch (const Platform::JsonError&) {
            outcome = "JsonError";
        } catch (const DocumentError&) {
            outcome = "DocumentError";
        }
        EXPECT_EQ(outcome, row.outcome);
        EXPECT_EQ(contentsOf(media).size(), row.copiesLeft);
        EXPECT_EQ(store.projects().size(), projectsBefore + (imported ? 1 : 0));
        if (imported) {
            EXPECT_EQ(store.share(*imported), ProjectShareRecord{}) << "an import starts unshared";
            if (row.name == std::string("a share record and a rich-text title")) {
                auto projects = store.projects();
                auto listed = std::find_if(projects.begin(), projects.end(),
                                           [&](const auto& item) { return item.id == *imported; });
                ASSERT_NE(listed, projects.end());
                EXPECT_EQ(listed->title, richTitle) << "kept as text; shown as plain text";
                EXPECT_EQ(listed->shareURL, std::nullopt);
            }
        }
        fs::remove_all(bundle);
        fs::remove_all(media);
    }
}

namespace {

// A WebM's EBML header with its "webm" document type, and the start of a segment of unknown size.
std::string webmHeader() {
    const unsigned char bytes[] = {0x1A, 0x45, 0xDF, 0xA3, 0x9F, 0x42, 0x86, 0x81, 0x01, 0x42, 0xF7, 0x81,
                                   0x01, 0x42, 0xF2, 0x81, 0x04, 0x42, 0xF3, 0x81, 0x08, 0x42, 0x82, 0x84,
                                   'w',  'e',  'b',  'm',  0x42, 0x87, 0x81, 0x02, 0x42, 0x85, 0x81, 0x02,
                                   0x18, 0x53, 0x80, 0x67, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

// The editor reads only the containers of its own movies and sounds: a playlist, a concatenation script or a WebM
// under a movie's name is refused before anything is copied, so the library never lists a project that cannot open.
TEST_F(BundleFixture, ImportRefusesMediaTheEditorCannotOpenBeforeCopying) {
    const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile:///etc/passwd\n#EXT-X-ENDLIST\n";
    const std::string concat = "ffconcat version 1.0\nfile '/etc/passwd'\n";
    const fs::path movie = TestSupport::editorFixture().screenVideo;
    struct Case {
        const char* name;
        std::string file;     // the bundle's file that is replaced
        std::string contents; // what it holds instead of a movie
    };
    const Case cases[] = {
        {"an HLS playlist as the screen video", "screen.mp4", playlist},
        {"an ffconcat script as the screen video", "screen.mp4", concat},
        {"a WebM as the screen video", "screen.mp4", webmHeader()},
        {"an HLS playlist as an added source", "screen.source-A1.mp4", playlist},
        {"a WebM as the facecam movie", "screen.facecam.mov", webmHeader()},
    };
    PallimorDocument::ImportEnvironment roomEnough{[](const fs::path&) { return std::optional<std::int64_t>(); }, {}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        fs::path bundle = handMadeBundle([&](const fs::path& b) {
            fs::remove(b / "screen.mp4");
            fs::copy_file(movie, b / "screen.mp4");
            fs::remove(b / testCase.file);
            writeText(b / testCase.file, testCase.contents);
        });
        fs::path media = temp / "media";
        try {
            PallimorDocument::importBundle(bundle, store, media, roomEnough);
            ADD_FAILURE() << "imported";
        } catch (const PallimorDocument::ImportRefusal& refusal) {
            EXPECT_EQ(refusal.kind(), PallimorDocument::ImportRefusal::Kind::unreadableMedia);
            EXPECT_EQ(refusal.name(), testCase.file);
            EXPECT_NE(std::string(refusal.what()).find(testCase.file), std::string::npos) << refusal.what();
        }
        EXPECT_FALSE(fs::exists(media)) << "nothing copied, no folder made";
        EXPECT_EQ(store.projects().size(), 1u);
        fs::remove_all(bundle);
    }

    fs::path bundle = handMadeBundle([&](const fs::path& b) {
        fs::remove(b / "screen.mp4");
        fs::copy_file(movie, b / "screen.mp4");
        fs::copy_file(movie, b / "screen.source-A1.m4a");
        writeText(b / "screen.source-A1.take.json", "{}");
    });
    PallimorDocument::importBundle(bundle, store, temp / "media", roomEnough);
    EXPECT_EQ(contentsOf(temp / "media").size(), 3u) << "a real movie and its companions come in";
}

// A movie's picture costs its size in every decoded copy the editor and its export hold, and the export encodes at
// most H.264's largest frame: a bundle whose screen or facecam movie claims more, in its container's header or in its
// codec's, is refused before anything is copied, saying how large it is and what is taken; a movie up to that size
// comes in.
TEST_F(BundleFixture, ImportRefusesMoviesLargerThanAnExportTakes) {
    const fs::path small = temp / "small.mp4";
    TestSupport::makeTestMovie(small);
    const fs::path large = temp / "large.mp4";
    TestSupport::makeFlatMovie(large, 8208, 4352);
    struct Case {
        std::string file;
        int width;
        int height;
        bool refused;
        bool saidByCodec = false; // the codec holds the picture, the container claims 160 × 120
    };
    const Case cases[] = {
        {"screen.mp4", 16000, 16000, true},         // a gigabyte a frame
        {"screen.facecam.mov", 16000, 16000, true}, // the facecam's as well
        {"screen.mp4", 16400, 64, true},            // a side past the canvas
        {"screen.mp4", 8208, 4352, true},           // a column of macroblocks past the largest frame
        {"screen.mp4", 8208, 4352, true, true},     // the same, where only the codec says so
        {"screen.mp4", 8192, 4352, false},          // the largest frame
        {"screen.facecam.mov", 4352, 8192, false},  // and upright
    };
    PallimorDocument::ImportEnvironment roomEnough{[](const fs::path&) { return std::optional<std::int64_t>(); }, {}};
    for (const Case& testCase : cases) {
        const std::string size = std::to_string(testCase.width) + " \u00d7 " + std::to_string(testCase.height);
        SCOPED_TRACE(testCase.file + " of " + size + (testCase.saidByCodec ? " by its codec" : ""));
        fs::path bundle = handMadeBundle([&](const fs::path& b) {
            fs::copy_file(small, b / "screen.mp4", fs::copy_options::overwrite_existing);
            fs::copy_file(testCase.saidByCodec ? large : small, b / testCase.file,
                          fs::copy_options::overwrite_existing);
            const bool byCodec = testCase.saidByCodec;
            TestSupport::claimPictureSize(b / testCase.file, byCodec ? 160 : testCase.width,
                                          byCodec ? 120 : testCase.height);
        });
        fs::path media = temp / "media";
        const std::size_t projectsBefore = store.projects().size();
        try {
            PallimorDocument::importBundle(bundle, store, media, roomEnough);
            EXPECT_FALSE(testCase.refused) << "imported";
            EXPECT_EQ(store.projects().size(), projectsBefore + 1);
        } catch (const PallimorDocument::ImportRefusal& refusal) {
            EXPECT_TRUE(testCase.refused) << refusal.what();
            EXPECT_EQ(refusal.kind(), PallimorDocument::ImportRefusal::Kind::oversizeMovie);
            EXPECT_EQ(refusal.what(), "Its movie \u201c" + testCase.file + "\u201d is " + size +
                                          " pixels: Pallimor takes movies of up to 35.6 million pixels, at most "
                                          "16384 on a side.");
            EXPECT_FALSE(fs::exists(media)) << "nothing copied";
        }
        fs::remove_all(bundle);
        fs::remove_all(media);
    }
}

// A bundle's movie may claim gigabytes it does not hold (a sparse file: 52 KiB of data in 4 GiB): the import counts
// what the copies will take, its data, keeps the editor imports' free-space floor, says how much room it needs when
// that is not there, and copies the holes as holes when it is.
TEST_F(BundleFixture, ImportKeepsTheFreeSpaceFloorCountingWhatASparseFileHolds) {
    const std::int64_t data = 52 * 1024;
    const std::int64_t claimed = std::int64_t(4) << 30;
    fs::path bundle = handMadeBundle([&](const fs::path& b) {
        writeText(b / "screen.mp4", std::string(std::size_t(data), 'm'));
        fs::resize_file(b / "screen.mp4", claimed);
    });
    const std::int64_t needed = data + Editor::DiskSpaceFloor::bytes;
    std::int64_t freeBytes = needed - 1;
    PallimorDocument::ImportEnvironment measured{[&](const fs::path&) { return std::optional(freeBytes); },
                                                 [](const fs::path&) { return true; }};
    fs::path media = temp / "media";
    try {
        PallimorDocument::importBundle(bundle, store, media, measured);
        ADD_FAILURE() << "imported";
    } catch (const PallimorDocument::ImportRefusal& refusal) {
        EXPECT_EQ(refusal.kind(), PallimorDocument::ImportRefusal::Kind::notEnoughSpace);
        EXPECT_EQ(refusal.neededBytes(), needed);
        EXPECT_EQ(std::string(refusal.what()), "Importing it needs " + App::LibraryFormat::size(needed) +
                                                   " of free space on the disk that holds your recordings, and " +
                                                   App::LibraryFormat::size(freeBytes) +
                                                   " is free. Free some space and try again.");
    }
    EXPECT_FALSE(fs::exists(media));
    EXPECT_EQ(store.projects().size(), 1u);

    freeBytes = needed; // exactly the floor left afterwards
    std::string imported = PallimorDocument::importBundle(bundle, store, media, measured);
    fs::path copy = store.recording(imported)->screenVideoPath;
    struct stat copied {};
    ASSERT_EQ(::stat(copy.c_str(), &copied), 0);
    EXPECT_EQ(copied.st_size, claimed);
    EXPECT_LT(std::int64_t(copied.st_blocks) * 512, std::int64_t(1) << 20) << "the holes were written out";
}

// The manifest is read and checked first: a bundle whose project file the store will not take is refused before any
// of its media is opened, a folder is made or a byte is copied.
TEST_F(BundleFixture, ADamagedManifestIsRefusedBeforeAnyMediaIsTouched) {
    int opened = 0;
    PallimorDocument::ImportEnvironment counting{[](const fs::path&) { return std::optional<std::int64_t>(); },
                                                 [&opened](const fs::path&) { return ++opened, true; }};
    for (const char* manifest : {"{\"title\": ", R"({"title": "no dates"})"}) {
        SCOPED_TRACE(manifest);
        fs::path bundle = handMadeBundle([&](const fs::path& b) { writeText(b / "project.json", manifest); });
        fs::path media = temp / "media";
        EXPECT_THROW(PallimorDocument::importBundle(bundle, store, media, counting), Platform::JsonError);
        EXPECT_EQ(opened, 0) << "no movie opened";
        EXPECT_FALSE(fs::exists(media)) << "no folder made, nothing copied";
        fs::remove_all(bundle);
    }
}

// An import killed while it copies (here by the file size limit's signal, as kill -9 would) leaves a partial copy.
// The next launch's sweep removes what that import made, and only that: a file of the same form that no import
// marks, the copies of an import still running, and the copies of an import whose project made it into the store all
// stay.
TEST_F(BundleFixture, WhatAKilledImportLeftIsSweptAtTheNextLaunch) {
    fs::path bundle =
        handMadeBundle([](const fs::path& b) { writeText(b / "screen.mp4", std::string(256 * 1024, 'm')); });
    fs::path media = temp / "media";
    fs::create_directories(media);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit small{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &small);
        try {
            PallimorDocument::importBundle(bundle, store, media, placeholders);
        } catch (...) {
        }
        ::_exit(0); // not killed: the test below fails
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the import was not killed while copying";
    auto left = contentsOf(media);
    ASSERT_FALSE(left.empty()) << "the killed import left nothing to sweep";

    // Beside it: a user's file named as an import names its copies, an import under way (its marker held) and an
    // import whose project is in the store though its marker was not yet removed.
    auto stemOf = [] { return "Imported-" + Platform::newUuidString(); };
    const std::string users = stemOf(), running = stemOf(), registered = stemOf(),
                      registeredId = Platform::newUuidString();
    writeText(media / (users + ".mp4"), "the user's own");
    writeText(media / (running + ".mp4"), "being copied");
    writeText(media / (running + ".importing"), Platform::newUuidString());
    Platform::UniqueFd held(::open((media / (running + ".importing")).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
    writeText(media / (registered + ".mp4"), "the project's");
    writeText(media / (registered + ".importing"), registeredId);
    store.create({(media / (registered + ".mp4")).string(), std::nullopt, std::nullopt, std::nullopt, "R"},
                 registeredId, "Registered", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);

    TestSupport::blockOn(App::LibraryRecoverySweep::sweep(store, media));
    EXPECT_EQ(contentsOf(media), (std::map<std::string, std::string>{
                                     {users + ".mp4", "the user's own"},
                                     {running + ".mp4", "being copied"},
                                     {running + ".importing", Platform::readFile(media / (running + ".importing"))},
                                     {registered + ".mp4", "the project's"},
                                 }));
}

// The title is what the library and the editor show: the bundle's own, clamped to a length a window lays out at
// once, cut only between whole characters, without the characters that would end a file name made from it, break
// its line or turn it around; a blank one gives way to the bundle's name.
TEST_F(BundleFixture, AnImportedProjectCarriesTheBundlesTitleClamped) {
    const std::string thumbs = "\U0001F44D\U0001F3FD"; // one character of four UTF-16 units
    const std::string straddling = std::string(Editor::ProjectTitle::maximumLength - 2, 'x') + thumbs + "tail";
    struct Case {
        const char* name;
        std::string title;
        std::string expected;
    };
    const Case cases[] = {
        {"two million characters", std::string(2'000'000, 'x'), std::string(Editor::ProjectTitle::maximumLength, 'x')},
        {"a character across the limit", straddling, std::string(Editor::ProjectTitle::maximumLength - 2, 'x')},
        {"a short title", "Demo \u2014 take 2", "Demo \u2014 take 2"},
        {"a blank title", " \n", "Hand made"},
        {"a NUL", std::string("victim\0x", 8), "victimx"},
        {"a newline and a tab", "two\nlines\tjoined", "twolinesjoined"},
        {"a right-to-left override", "live\u202Emp4.exe", "livemp4.exe"},
        {"C1 controls, DEL and a bidirectional isolate", "a\u0085b\x7F\u2066c\u2069", "abc"},
        {"nothing but controls", "\u202E\x01\x7F", "Hand made"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        fs::path bundle = handMadeBundle([&](const fs::path& b) {
            auto manifest = nlohmann::json::parse(store.exportedProject(id)->projectJSON);
            manifest["title"] = testCase.title;
            writeText(b / "project.json", manifest.dump());
        });
        std::string imported = PallimorDocument::importBundle(bundle, store, temp / "media", placeholders);
        auto projects = store.projects();
        auto listed =
            std::find_if(projects.begin(), projects.end(), [&](const auto& item) { return item.id == imported; });
        ASSERT_NE(listed, projects.end());
        EXPECT_EQ(listed->title, testCase.expected);
        EXPECT_EQ(store.exportedProject(imported)->suggestedName, testCase.expected);
        fs::remove_all(bundle);
    }
}

// The editor state is read with the manifest, before any media is opened or copied: a damaged one, or one larger than
// a document may be, is found (and left out, the project coming in without it) before the import has spent a copy of
// the media on it, and a crafted one of a hundred thousand zooms comes in with as many as a project holds.
TEST_F(BundleFixture, TheEditorStateIsReadBeforeAnyMediaIsTouched) {
    TestSupport::LogCapture log("pallimor.editor.warning=true");
    auto warnings = [&] { return log.lines("pallimor.editor"); };
    std::vector<std::size_t> warningsAtFirstOpen;
    PallimorDocument::ImportEnvironment watching{[](const fs::path&) { return std::optional<std::int64_t>(); },
                                                 [&](const fs::path&) {
                                                     warningsAtFirstOpen.push_back(warnings().size());
                                                     return true;
                                                 }};
    nlohmann::json zooms = nlohmann::json::array();
    for (std::size_t i = 0; i < 100'000; ++i)
        zooms.push_back({{"span", {{"start", i * 0.01}, {"end", i * 0.01 + 0.005}}}});
    struct Case {
        const char* name;
        std::string editorState;
        std::optional<std::size_t> zoomsKept; // none: imported without an editor state
        std::uintmax_t grownTo = 0;           // when set, the file is made this long (a sparse file)
    };
    const Case cases[] = {
        {"a damaged editor state", "{\"timelineEdits\": {\"clips\": [{\"id\": 5}]}}", std::nullopt},
        {"a hundred thousand zooms", nlohmann::json{{"timelineEdits", {{"zoomRegions", zooms}}}}.dump(),
         Editor::TimelineBounds::items},
        {"an editor state past a document's size", "{}", std::nullopt, Platform::documentSizeLimit + 1},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        warningsAtFirstOpen.clear();
        fs::path bundle = handMadeBundle([&](const fs::path& b) {
            writeText(b / "editorState.json", testCase.editorState);
            if (testCase.grownTo) fs::resize_file(b / "editorState.json", testCase.grownTo);
        });
        const std::vector<std::string> before = warnings();
        const std::size_t warningsBefore = before.size();
        const std::string imported = PallimorDocument::importBundle(bundle, store, temp / "media", watching);
        ASSERT_FALSE(warningsAtFirstOpen.empty());
        EXPECT_EQ(warningsAtFirstOpen.front(), warningsBefore + 1) << "the editor state was read before the media";
        auto state = store.editorState(imported);
        EXPECT_EQ(state.has_value(), testCase.zoomsKept.has_value());
        if (state && testCase.zoomsKept) {
            EXPECT_EQ(state->timelineEdits.zoomRegions.size(), *testCase.zoomsKept);
        }
        if (!testCase.zoomsKept) {
            const std::vector<std::string> after = warnings();
            EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const std::string& line) {
                return line.find("the bundle's editor state is left out") != std::string::npos &&
                       std::find(before.begin(), before.end(), line) == before.end();
            })) << "said as for any state left out";
        }
        fs::remove_all(bundle);
    }
}
