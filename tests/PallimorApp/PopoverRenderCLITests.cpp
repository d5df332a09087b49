#include "app/Modes/EntryPoint.h"
#include "app/Modes/PopoverRenderCLI.h"
#include "app/Popover/PopoverStateFixtures.h"

#include "tests/support/RgbPixels.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using App::ColorScheme;
using App::PopoverRenderCLI;
namespace fs = std::filesystem;

namespace {

struct RenderRun {
    int status = -1;
    std::string out, err;
};

RenderRun runRenderPopover(const QStringList& arguments, const fs::path& workingDirectory) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(workingDirectory.string()));
    process.start(TestSupport::pallimorExecutable(), QStringList{"render-popover"} + arguments);
    if (!process.waitForFinished(120'000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

TEST(PopoverRenderCLI, WritesEveryStateLightAndDarkIntoTheDefaultFolder) {
    TestSupport::TempDir work;
    RenderRun run = runRenderPopover({}, work.path());
    ASSERT_EQ(run.status, 0) << run.err;
    fs::path folder = work / "build" / "popover-shots";
    EXPECT_EQ(run.out, "rendered 12 popover screenshots \u2192 " + folder.string() + "\n");
    for (const auto& [name, state] : App::PopoverStateFixtures::all()) {
        for (const char* scheme : {"light", "dark"}) {
            QImage image(QString::fromStdString((folder / ("popover-" + name + "-" + scheme + ".png")).string()));
            ASSERT_FALSE(image.isNull()) << name << " " << scheme;
            EXPECT_EQ(image.width(), 776) << "(340 + 2 × 24) × 2";
        }
    }
}

TEST(PopoverRenderCLI, AFolderThatCannotBeWrittenIsSaidAndFailsTheRun) {
    TestSupport::TempDir work;
    { std::ofstream(work / "taken") << "a file, not a folder"; }
    RenderRun run = runRenderPopover({"--unknown", "taken/shots"}, work.path());
    EXPECT_EQ(run.status, App::WindowRenderMode::notAllWrittenStatus);
    EXPECT_NE(run.out.find("rendered 0 popover screenshots"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("cannot create the folder"), std::string::npos) << run.err;
}

// Kept pictures of three states; PALLIMOR_UPDATE_GOLDEN=1 writes them anew after a deliberate change of the look.
TEST(PopoverRenderCLI, StatesLookAsTheKeptPictures) {
    const std::pair<const char*, ColorScheme> kept[] = {
        {"idle", ColorScheme::light}, {"permissions", ColorScheme::dark}, {"window-mode", ColorScheme::light}};
    fs::path folder = TestSupport::fixturesFolder() / "popover";
    bool update = std::getenv("PALLIMOR_UPDATE_GOLDEN") != nullptr;
    auto fixtures = PopoverRenderCLI::fixtures();
    for (const auto& [name, scheme] : kept) {
        auto fixture = std::find_if(fixtures.begin(), fixtures.end(), [&](const auto& f) { return f.name == name; });
        ASSERT_NE(fixture, fixtures.end());
        std::optional<QByteArray> png = PopoverRenderCLI::mode().render(*fixture, scheme);
        ASSERT_TRUE(png) << name;
        fs::path file = folder / App::WindowRenderMode::fileName("popover", name, scheme);
        if (update) {
            fs::create_directories(folder);
            std::ofstream(file, std::ios::binary).write(png->constData(), png->size());
        }
        QImage golden(QString::fromStdString(file.string()));
        QImage rendered = QImage::fromData(*png);
        ASSERT_FALSE(golden.isNull()) << file;
        ASSERT_EQ(rendered.size(), golden.size()) << name;
        // About a hundred pixels: room for a hinting difference, none for a lost symbol or a moved line.
        EXPECT_LT(TestSupport::differingPixelShare(rendered, golden), 0.0001) << name;
    }
}

} // namespace
