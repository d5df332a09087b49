#include "Editor/Media/AddedSourceImporter.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Project/ProjectStore.h"
#include "Platform/files/TakeCompanions.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Library/LibraryMediaRemoval.h"
#include "app/Library/LibraryRecoverySweep.h"
#include "app/Library/PallimorDocument.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/FolderContents.h"
#include "tests/support/ProcessSignal.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using TestSupport::namesIn;

namespace {

// What the child copies and how its copy ends, through its environment.
constexpr const char* takeVariable = "PALLIMOR_COPY_CHILD_TAKE";
constexpr const char* clipVariable = "PALLIMOR_COPY_CHILD_CLIP";
constexpr const char* holdVariable = "PALLIMOR_COPY_CHILD_HOLDS";
// Far less than the clip: the copy is cut off part of the way.
constexpr rlim_t cutAtBytes = 16 * 1024;

// Adds the clip to the take in a process of its own, which starts the copy and is not let finish it: either the file
// size limit's signal ends it inside the copy's writes, as kill -9 would, or (`holds`) it waits inside the copy, its
// copy in progress held, until the test ends it.
void startCopy(QProcess& child, const fs::path& take, const fs::path& clip, bool holds) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(takeVariable, QString::fromStdString(take.string()));
    environment.insert(clipVariable, QString::fromStdString(clip.string()));
    if (holds) environment.insert(holdVariable, "1");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=AddedClipCopyChild.*"});
    ASSERT_TRUE(child.waitForStarted());
}

void cutOffACopy(const fs::path& take, const fs::path& clip) {
    QProcess child;
    startCopy(child, take, clip, false);
    ASSERT_TRUE(child.waitForFinished(60'000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the copy was not cut off: " << child.readAll().toStdString();
    ASSERT_EQ(child.exitCode(), SIGXFSZ);
}

// The folder's names other than the take's movie.
std::set<std::string> leftBeside(const fs::path& take) {
    auto names = namesIn(take.parent_path());
    names.erase(take.filename().string());
    return names;
}

class AddedClipCopies : public testing::Test {
protected:
    static void SetUpTestSuite() {
        clips_ = std::make_unique<TestSupport::TempDir>();
        TestSupport::makeTestMovie(clip(), {4.0});
    }
    static void TearDownTestSuite() { clips_.reset(); }
    static fs::path clip() { return *clips_ / "Clip.mp4"; }

    // A take of the library named `base`, with its project.
    fs::path takeNamed(const std::string& base) {
        fs::create_directories(folder);
        const fs::path take = folder / (base + ".mp4");
        fs::copy_file(clip(), take);
        store.create({take.string(), std::nullopt, std::nullopt, 80, base}, id, "Demo", "2024-03-01T09:00:00Z",
                     "2024-03-01T09:00:00Z", std::nullopt);
        return take;
    }

    TestSupport::TempDir temp;
    fs::path folder = temp / "Videos";
    Editor::ProjectStore store{temp / "projects"};
    std::string id = Platform::newUuidString();

    static inline std::unique_ptr<TestSupport::TempDir> clips_;
};

} // namespace

// Runs only as the child of the tests below.
TEST(AddedClipCopyChild, CopiesAClipUntilCutOff) {
    const char* take = std::getenv(takeVariable);
    const char* clip = std::getenv(clipVariable);
    if (!take || !clip) GTEST_SKIP() << "runs only as the child of AddedClipCopies";
    Editor::AddedSourceImporter::Environment environment;
    if (std::getenv(holdVariable)) {
        environment.copyFile = [](const fs::path& from, const fs::path& to) {
            std::ofstream(to, std::ios::binary) << TestSupport::bytesOf(from).substr(0, cutAtBytes);
            std::printf("copying\n");
            std::fflush(stdout);
            for (;;) ::pause();
        };
    } else {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit cut{cutAtBytes, cutAtBytes};
        ::setrlimit(RLIMIT_FSIZE, &cut);
    }
    try {
        Editor::AddedSourceImporter::importSource(clip, Editor::TimelineSource::Kind::file, "Clip.mp4", std::nullopt,
                                                  std::nullopt, std::nullopt, take, 0, environment);
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
    }
    std::fflush(stdout);
    ::_exit(0); // not cut off: the parent's test fails
}

// A clip's copy cut off part of the way leaves its copy in progress, whatever the take's name: short, long enough that
// the copy's name in progress would not fit whole, or so long that every added source's name takes the shortened
// base. No bundle of the project carries it, the next start removes it, and so does the project's deletion.
TEST_F(AddedClipCopies, WhatACutOffCopyLeftGoesAtTheNextStartOrWithItsProjectAndIsNeverBundled) {
    ASSERT_GT(fs::file_size(clip()), 4 * cutAtBytes);
    for (const std::string& base : {std::string("Take"), std::string(225, 't'), std::string(240, 't')}) {
        SCOPED_TRACE(std::to_string(base.size()) + "-byte name");
        const fs::path take = takeNamed(base);

        cutOffACopy(take, clip());
        ASSERT_EQ(leftBeside(take).size(), 1u) << "the cut-off copy left its file";
        const fs::path bundle = temp / "Demo.pallimor";
        App::PallimorDocument::exportProject(store, id, bundle);
        for (const std::string& name : namesIn(bundle))
            EXPECT_EQ(name.find("incomplete"), std::string::npos) << name << " was carried into the bundle";
        TestSupport::blockOn(App::LibraryRecoverySweep::sweep(store, folder));
        EXPECT_EQ(leftBeside(take), std::set<std::string>{}) << "the next start removes it";

        cutOffACopy(take, clip());
        ASSERT_EQ(leftBeside(take).size(), 1u);
        EXPECT_TRUE(App::LibraryMediaRemoval::discardTake(take, {folder}));
        store.deleteProject(id);
        EXPECT_EQ(namesIn(folder), std::set<std::string>{}) << "the project's deletion removes it";
        fs::remove_all(bundle);
    }
}

// A copy still under way is left where it is, by however many starts; once its process is gone, the next start removes
// what it left.
TEST_F(AddedClipCopies, ACopyUnderWayIsLeftByTheSweepUntilItsProcessIsGone) {
    const fs::path take = takeNamed("Take");
    QProcess child;
    startCopy(child, take, clip(), true);
    while (!child.readAllStandardOutput().contains("copying") && child.state() == QProcess::Running)
        child.waitForReadyRead(100);
    ASSERT_EQ(child.state(), QProcess::Running);
    const std::set<std::string> underWay = leftBeside(take);
    ASSERT_EQ(underWay.size(), 1u);
    const fs::path copy = folder / *underWay.begin();

    TestSupport::blockOn(App::LibraryRecoverySweep::sweep(store, folder));
    EXPECT_EQ(leftBeside(take), underWay);
    EXPECT_EQ(fs::file_size(copy), cutAtBytes) << "its bytes are as the copy wrote them";

    TestSupport::signalProcess(child, SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10'000));
    TestSupport::blockOn(App::LibraryRecoverySweep::sweep(store, folder));
    EXPECT_EQ(leftBeside(take), std::set<std::string>{});
}

// What copies of earlier versions left goes too, whichever name they took: the whole one, or, where that would not
// fit, the name cut and marked with a digest. A file the sweep cannot tell for a copy's stays: the person's own, and
// a cleaned voice being written.
TEST_F(AddedClipCopies, WhatEarlierCopiesLeftGoesAtTheNextStartAndNothingElse) {
    const fs::path take = takeNamed(std::string(225, 't'));
    const fs::path shortTake = folder / "Take.mp4";
    fs::copy_file(clip(), shortTake);
    const auto leftover = [](const fs::path& primary, const std::string& rest) {
        return Editor::ProjectSourceFiles::incompletePath(Platform::takeCompanions.addedSourceFile(primary, rest));
    };
    const std::set<fs::path> leftovers{leftover(take, "0a1b2c3d.mp4"), leftover(take, "0a1b2c3d.facecam.mov"),
                                       leftover(take, "0a1b2c3d.cursor.json"), leftover(shortTake, "0a1b2c3d.mov")};
    const std::set<fs::path> kept{folder / "Holiday.incomplete.mp4", folder / "Take.source-x.y.incomplete.mp4",
                                  leftover(take, "primary.voice-clean.m4a"),
                                  leftover(shortTake, "primary.voice-clean.m4a")};
    for (const auto& files : {leftovers, kept})
        for (const fs::path& file : files) std::ofstream(file) << "left";
    ASSERT_FALSE(leftover(take, "0a1b2c3d.mp4").filename().string().starts_with(take.stem().string()))
        << "the earlier copy's name is the cut one";

    TestSupport::blockOn(App::LibraryRecoverySweep::sweep(store, folder));
    std::set<std::string> left{take.filename().string(), shortTake.filename().string()};
    for (const fs::path& file : kept) left.insert(file.filename().string());
    EXPECT_EQ(namesIn(folder), left);
}
