#include "app/Modes/CameraContentionCLI.h"
#include "app/Modes/FacecamBubbleProofCLI.h"
#include "app/Modes/FacecamProbe.h"
#include "app/Modes/FacecamProofSupport.h"

#include "Platform/files/FileWriting.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/FolderContents.h"
#include "tests/support/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>

using App::CameraContentionCLI;
using App::FacecamBubbleProofCLI;
namespace FacecamProbe = App::FacecamProbe;

TEST(FacecamProbe, ReadsTheVideoStreamAndTheDurationAsTheToolPrintsThem) {
    struct Case {
        const char* name;
        const char* output;
        FacecamProbe::Result expected;
    };
    const Case cases[] = {
        {"the format's duration wins",
         R"({"streams":[{"codec_type":"audio","duration":"3.0"}],"format":{"duration":"3.02"}})",
         {false, 3.02}},
        {"the first stream with a duration",
         R"({"streams":[{"codec_type":"video"},{"codec_type":"video","duration":"4.5"}],"format":{}})",
         {true, 4.5}},
        {"a format duration that is no number",
         R"({"streams":[{"codec_type":"video","duration":"4.5"}],"format":{"duration":"N/A"}})",
         {true, 0}},
        {"a number duration is no text", R"({"streams":[{"codec_type":"video","duration":4.5}]})", {true, 0}},
        {"spaces around the number", R"({"streams":[],"format":{"duration":" 2.5"}})", {false, 0}},
        {"not a number at all", R"({"format":{"duration":"nan"}})", {false, 0}},
        {"no streams member", R"({"format":{"duration":"1.25"}})", {false, 1.25}},
        {"nothing printed", "", {false, 0}},
        {"not an object", "[1,2]", {false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FacecamProbe::parse(c.output), c.expected);
    }
}

TEST(FacecamProbe, AMovieIsLongEnoughAt70PercentOfTheTakeLessItsOffset) {
    struct Case {
        double duration;
        double take;
        std::optional<int64_t> offsetMs;
        bool enough;
    };
    const Case cases[] = {
        {3.4, 5, 200, true},   {3.3, 5, 200, false},   {3.5, 5, std::nullopt, true}, {3.49, 5, std::nullopt, false},
        {3.71, 5, -300, true}, {3.70, 5, -300, false}, {0, 1, 1500, true}, // an offset beyond the take: any length
        {3.43, 5, 100, true},  {3.42, 5, 100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FacecamProbe::longEnough(c.duration, c.take, c.offsetMs), c.enough)
            << c.duration << " of " << c.take << " offset " << c.offsetMs.value_or(0);
    EXPECT_FALSE(FacecamProbe::passes({false, 10}, 5, std::nullopt)); // no video fails whatever its length
    EXPECT_TRUE(FacecamProbe::passes({true, 0}, 1, 1500));
    EXPECT_EQ(FacecamProbe::offsetText(-12), "-12ms");
    EXPECT_EQ(FacecamProbe::offsetText(0), "0ms");
    EXPECT_EQ(FacecamProbe::offsetText(std::nullopt), "n/a");
}

TEST(FacecamProbe, AMissingFileMeasuresNothing) {
    EXPECT_EQ(FacecamProbe::probe("/nonexistent/facecam.mov"), (FacecamProbe::Result{false, 0}));
}

TEST(CameraContentionCLI, OptionsCountAtTheirFirstOccurrenceAndKeepTheirDefaultsOtherwise) {
    using Args = std::vector<std::string>;
    auto options = CameraContentionCLI::options({"pallimor", "facecam-contention"});
    EXPECT_EQ(options.dir, std::nullopt);
    EXPECT_EQ(options.duration, 5.0);
    EXPECT_EQ(options.cycles, 3);
    options = CameraContentionCLI::options(
        Args{"pallimor", "facecam-contention", "--cycles", "+2", "--cycles", "7", "--dir", "work", "--duration"});
    EXPECT_EQ(options.cycles, 2);
    EXPECT_EQ(options.duration, 5.0); // given last, without a value
    ASSERT_TRUE(options.dir);
    EXPECT_TRUE(options.dir->is_absolute());
    EXPECT_EQ(options.dir->filename(), "work");
    for (const char* unreadable : {"x", "", "0", "-1", "2.5"})
        EXPECT_EQ(CameraContentionCLI::options(Args{"p", "facecam-contention", "--cycles", unreadable}).cycles, 3)
            << unreadable;
    for (const char* unreadable : {"-1", "nan", "inf", "abc"})
        EXPECT_EQ(CameraContentionCLI::options(Args{"p", "facecam-contention", "--duration", unreadable}).duration, 5.0)
            << unreadable;
    EXPECT_EQ(CameraContentionCLI::options(Args{"p", "facecam-contention", "--duration", "1.5"}).duration, 1.5);
}

TEST(CameraContentionCLI, SummariesAndTheLeakLimit) {
    EXPECT_EQ(CameraContentionCLI::summary("preview-first", {}), "facecam-contention: offset preview-first: none");
    EXPECT_EQ(CameraContentionCLI::summary("recorder-first", {12, -3}),
              "facecam-contention: offset recorder-first: 12ms, -3ms");
    EXPECT_FALSE(CameraContentionCLI::leaked({12, -50}));
    EXPECT_TRUE(CameraContentionCLI::leaked({12, -51}));
}

TEST(FacecamBubbleProofCLI, AMagentaMeanMeansThePanelWasRecorded) {
    using Color = FacecamBubbleProofCLI::Color;
    EXPECT_TRUE(FacecamBubbleProofCLI::panelPresent({200, 40, 200}));
    EXPECT_TRUE(FacecamBubbleProofCLI::panelPresent({181, 79, 181}));
    EXPECT_FALSE(FacecamBubbleProofCLI::panelPresent({200, 80, 200}));
    EXPECT_FALSE(FacecamBubbleProofCLI::panelPresent({180, 0, 255}));
    EXPECT_EQ(FacecamBubbleProofCLI::sampleFromBytes(QByteArray("\xc8\x28\xc8\x01", 4)), (Color{200, 40, 200}));
    EXPECT_EQ(FacecamBubbleProofCLI::sampleFromBytes(QByteArray("\xc8\x28", 2)), std::nullopt);
    EXPECT_EQ(FacecamBubbleProofCLI::sampleFromBytes(QByteArray()), std::nullopt);
    auto options = FacecamBubbleProofCLI::options({"p", "facecam-bubble-proof", "--duration", "-2"});
    EXPECT_EQ(options.duration, 5.0);
    EXPECT_EQ(options.dir, std::nullopt);
}

// Without "--dir" each run of a proof takes a fresh folder in the shared temporary folder that only its user can
// enter: never the mode's fixed name there, which another user may have made first (here, with a file in it).
TEST(FacecamProofSupport, EachRunWithoutAFolderTakesAFreshPrivateOne) {
    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment environment;
    environment.set("TMPDIR", temp.path().string());
    struct Mode {
        std::string word;
        std::function<std::optional<std::filesystem::path>()> given;
    };
    const Mode modes[] = {
        {"facecam-contention",
         [] {
             return CameraContentionCLI::options({"p", "facecam-contention"}).dir;
         }},
        {"facecam-bubble-proof",
         [] {
             return FacecamBubbleProofCLI::options({"p", "facecam-bubble-proof"}).dir;
         }},
    };
    for (const auto& mode : modes) {
        std::filesystem::create_directories(temp / mode.word);
        Platform::writeAtomically(temp / mode.word / "planted.mp4", "not ours");
        testing::internal::CaptureStdout();
        const auto first = App::FacecamProofSupport::workFolder(mode.given(), mode.word).path;
        const auto second = App::FacecamProofSupport::workFolder(mode.given(), mode.word).path;
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(first, second) << mode.word;
        for (const auto& folder : {first, second}) {
            EXPECT_EQ(folder.parent_path(), temp.path()) << folder;
            EXPECT_TRUE(folder.filename().string().starts_with(mode.word + "-")) << folder;
            struct stat info {};
            ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
            EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
            EXPECT_EQ(info.st_uid, ::geteuid()) << folder;
            EXPECT_EQ(TestSupport::namesIn(folder), std::set<std::string>{App::FacecamProofSupport::ownFolderMark})
                << folder;
            EXPECT_NE(printed.find(mode.word + ": work folder " + folder.string() + "\n"), std::string::npos)
                << printed;
        }
        EXPECT_TRUE(std::filesystem::exists(temp / mode.word / "planted.mp4")) << "another user's folder is left alone";
    }
}

namespace {

// A folder a proof made, holding a movie of the user's, with these permissions, in the user's own group.
std::function<void(const std::filesystem::path&)> markedWithModes(std::filesystem::perms modes) {
    return [modes](const std::filesystem::path& dir) {
        std::filesystem::create_directories(dir);
        Platform::writeAtomically(dir / App::FacecamProofSupport::ownFolderMark, "");
        Platform::writeAtomically(dir / "movie.mp4", "the user's");
        ASSERT_EQ(::chown(dir.c_str(), uid_t(-1), ::getegid()), 0);
        std::filesystem::permissions(dir, modes);
    };
}

} // namespace

// A "--dir" is emptied only when a proof made it (its mark is there) or when it is empty already, and only when it is
// the user's alone and no link: a folder of the user's, a link to a proof's folder and a folder others may change are
// refused and keep every file, subfolders included, whatever the proof would have done next. The user's own group may
// change it, as a umask of 002 leaves a folder in a user's private group.
TEST(FacecamProofSupport, AGivenFolderIsEmptiedOnlyWhenAProofMadeIt) {
    namespace fs = std::filesystem;
    using App::FacecamProofSupport::ownFolderMark;
    const std::set<std::string> markOnly{ownFolderMark};
    auto linkToAProofsFolder = [](const fs::path& dir) {
        const fs::path elsewhere = dir.parent_path() / "elsewhere";
        fs::create_directories(elsewhere);
        Platform::writeAtomically(elsewhere / ownFolderMark, "");
        Platform::writeAtomically(elsewhere / "movie.mp4", "the user's");
        fs::create_directory_symlink(elsewhere, dir);
    };
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> arrange;
        // What the folder holds afterwards; none when it is refused.
        std::optional<std::set<std::string>> left;
        bool givenWithTrailingSlash = false;
    };
    const Row rows[] = {
        {"missing, with its parent", [](const fs::path&) {}, markOnly},
        {"empty", [](const fs::path& dir) { fs::create_directories(dir); }, markOnly},
        {"made by an earlier run",
         [](const fs::path& dir) {
             fs::create_directories(dir / "sub");
             Platform::writeAtomically(dir / ownFolderMark, "");
             Platform::writeAtomically(dir / "contention-1.mp4", "an earlier take");
             Platform::writeAtomically(dir / "sub/kept.txt", "");
             fs::create_symlink(dir.parent_path() / "outside", dir / "link");
         },
         markOnly},
        {"a folder of the user's",
         [](const fs::path& dir) {
             fs::create_directories(dir / "Letters");
             Platform::writeAtomically(dir / "movie.mp4", "the user's");
             Platform::writeAtomically(dir / "Letters/a.txt", "");
         },
         std::nullopt},
        {"a mark that is a link",
         [](const fs::path& dir) {
             fs::create_directories(dir);
             Platform::writeAtomically(dir / "movie.mp4", "the user's");
             fs::create_symlink(dir / "movie.mp4", dir / ownFolderMark);
         },
         std::nullopt},
        {"a file", [](const fs::path& dir) { Platform::writeAtomically(dir, "not a folder"); }, std::nullopt},
        {"a link to a folder a proof made", linkToAProofsFolder, std::nullopt},
        {"a link to a folder a proof made, given with a trailing slash", linkToAProofsFolder, std::nullopt, true},
        {"made by a proof, but others can change it", markedWithModes(fs::perms::all), std::nullopt},
        {"made by a proof, and the user's own group can change it",
         markedWithModes(fs::perms::owner_all | fs::perms::group_all), markOnly},
    };
    for (const auto& row : rows) {
        TestSupport::TempDir temp;
        Platform::writeAtomically(temp / "outside", "beside the folder");
        const fs::path dir = temp / "parent" / "work";
        fs::create_directories(dir.parent_path());
        row.arrange(dir);
        const bool wasFolder = fs::is_directory(dir);
        const auto before = wasFolder ? TestSupport::namesIn(dir) : std::set<std::string>{};
        testing::internal::CaptureStdout();
        std::optional<fs::path> made;
        bool refused = false;
        try {
            made = App::FacecamProofSupport::workFolder(row.givenWithTrailingSlash ? dir / "" : dir,
                                                        row.left ? "facecam-contention" : "facecam-bubble-proof")
                       .path;
        } catch (const App::FacecamProofSupport::FolderRefused&) {
            refused = true;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << row.name;
        if (row.left) {
            EXPECT_EQ(made, dir) << row.name;
            EXPECT_EQ(TestSupport::namesIn(dir), *row.left) << row.name;
        } else {
            EXPECT_TRUE(refused) << row.name;
            if (wasFolder) {
                EXPECT_EQ(TestSupport::namesIn(dir), before) << row.name;
                EXPECT_EQ(TestSupport::bytesOf(dir / "movie.mp4"), "the user's") << row.name;
            }
            if (fs::is_directory(dir / "Letters")) {
                EXPECT_EQ(TestSupport::namesIn(dir / "Letters"), std::set<std::string>{"a.txt"}) << row.name;
            }
        }
        EXPECT_EQ(TestSupport::bytesOf(temp / "outside"), "beside the folder") << row.name;
    }
}

// The takes go into the folder that was checked and emptied, held open: a folder renamed and replaced by another at
// its path (here a link to a folder of the user's) once the proof has it receives nothing, for the proof and for the
// tools it starts to read its takes alike.
TEST(FacecamProofSupport, TakesGoIntoTheHeldFolderWhateverBecomesOfItsPath) {
    namespace fs = std::filesystem;
    TestSupport::TempDir temp;
    const fs::path dir = temp / "work";
    const auto folder = App::FacecamProofSupport::workFolder(dir, "facecam-contention");
    fs::rename(dir, temp / "moved");
    fs::create_directories(temp / "Documents");
    fs::create_directory_symlink(temp / "Documents", dir);
    Platform::writeAtomically(folder.written() / "take.mp4", "a take");
    EXPECT_EQ(TestSupport::namesIn(temp / "Documents"), std::set<std::string>{});
    EXPECT_EQ(TestSupport::bytesOf(temp / "moved" / "take.mp4"), "a take");
    QProcess reader;
    reader.start("cat", {QString::fromStdString((folder.written() / "take.mp4").string())});
    ASSERT_TRUE(reader.waitForFinished(30'000));
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(), "a take");
}

// A folder a proof made for another user (its mark there) is that user's, and one of the user's that another group
// may change is theirs too: each is refused and keeps its files. Only the superuser can give a folder to another user
// or to a group it is not in, as CI runs.
TEST(FacecamProofSupport, AnotherUsersOrGroupsFolderIsRefused) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a folder to another user";
    constexpr uid_t nobody = 65534;
    constexpr gid_t nogroup = 65534;
    struct Row {
        const char* name;
        uid_t owner;
        fs::perms groupModes;
    };
    const Row rows[] = {
        {"another user's", nobody, fs::perms::group_read},
        {"the user's, another group may change it", ::geteuid(), fs::perms::group_all},
    };
    for (const Row& row : rows) {
        TestSupport::TempDir temp;
        const fs::path dir = temp / "work";
        markedWithModes(fs::perms::owner_all | row.groupModes | fs::perms::others_read)(dir);
        ASSERT_EQ(::chown(dir.c_str(), row.owner, nogroup), 0) << row.name;
        EXPECT_THROW(App::FacecamProofSupport::workFolder(dir, "facecam-contention"),
                     App::FacecamProofSupport::FolderRefused)
            << row.name;
        EXPECT_EQ(TestSupport::namesIn(dir),
                  (std::set<std::string>{App::FacecamProofSupport::ownFolderMark, "movie.mp4"}))
            << row.name;
    }
}
