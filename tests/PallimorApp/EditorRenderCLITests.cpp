// The editor's render tool: its arguments, what its fixed states do to a freshly opened editor, the verification run
// (all passing on the shared fixture, failing on a descriptor that promises another zoom count), and a few states
// compared with kept pictures. The runs start the built executable over the shared editor fixture.

#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Window/EditorFixture.h"
#include "app/Modes/EditorRenderCLI.h"

#include "Platform/foundation/Json.h"
#include "tests/PallimorApp/RunPallimor.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/RgbPixels.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using App::EditorRenderCLI;
using App::EditorRenderState;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> list;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) list.push_back(line);
    return list;
}

const EditorRenderState& stateNamed(const std::vector<EditorRenderState>& states, const std::string& name) {
    auto found = std::find_if(states.begin(), states.end(), [&](const auto& state) { return state.name == name; });
    if (found == states.end()) throw std::runtime_error("no state " + name);
    return *found;
}

TEST(EditorRenderCLI, ArgumentsChooseTheFixtureTheFolderAndTheRun) {
    const fs::path here = fs::current_path();
    struct Case {
        std::vector<std::string> arguments;
        EditorRenderCLI::Options expected;
    };
    const Case cases[] = {
        {{"pallimor", "render-editor"}, {std::nullopt, here / "build/editor-shots", false, false}},
        {{"pallimor", "render-editor", "out", "more"}, {std::nullopt, here / "out", false, false}},
        {{"pallimor", "render-editor", "--fixture", "f/fixture.json", "shots"},
         {here / "f/fixture.json", here / "shots", false, false}},
        {{"pallimor", "render-editor", "--compact", "--fixture", "/x/d.json", "--verify", "/tmp/o"},
         {fs::path("/x/d.json"), "/tmp/o", true, true}},
        // "--fixture" given last has no value; other options beginning with "--" are ignored.
        {{"pallimor", "render-editor", "--other", "--fixture"},
         {std::nullopt, here / "build/editor-shots", false, false}},
        // Only the first "--fixture" names the file; the value of every one is never the folder.
        {{"pallimor", "render-editor", "--fixture", "a.json", "--fixture", "b.json", "c"},
         {here / "a.json", here / "c", false, false}},
    };
    for (const Case& each : cases) {
        EditorRenderCLI::Options options = EditorRenderCLI::options(each.arguments);
        EXPECT_EQ(options, each.expected) << each.arguments.back();
    }
}

TEST(EditorRenderCLI, StatesHaveDistinctNamesAndHoldTheCompactOnes) {
    std::vector<EditorRenderState> states = EditorRenderCLI::states();
    ASSERT_EQ(states.size(), 53u);
    std::set<std::string> names;
    for (const auto& state : states) names.insert(state.name);
    EXPECT_EQ(names.size(), states.size());
    for (const std::string& compact : EditorRenderCLI::compactStates()) EXPECT_TRUE(names.count(compact)) << compact;
    EXPECT_EQ(states.front().name, "ready");
    EXPECT_EQ(states.back().name, "zoom-auto-off");
}

// Each state's edit opened as the render tool opens it, without drawing.
class EditorRenderStateEdits : public ::testing::Test {
protected:
    std::unique_ptr<App::EditorViewModel> open(const std::string& name) {
        const auto& files = TestSupport::editorFixture();
        App::EditorFixture fixture = App::EditorFixture::readBlocking(files.folder);
        const EditorRenderState& state = stateNamed(states_, name);
        auto model = TestSupport::blockOn(App::EditorViewModel::make(fixture.opening(), state.phase, state.micStatus,
                                                                     state.currentTime, state.isPlaying, std::nullopt,
                                                                     false, state.edit));
        if (model && state.viewEdit) state.viewEdit(*model);
        return model;
    }

    std::vector<EditorRenderState> states_ = EditorRenderCLI::states();
};

TEST_F(EditorRenderStateEdits, TimelineEditsLeaveTheClipsTheirRowsName) {
    struct Case {
        const char* name;
        std::size_t clips;
        double duration;                     // seconds of output
        std::optional<std::size_t> selected; // items selected, where the row selects
    };
    // The fixture is six seconds long; a cut of 2.0 … 3.5 leaves 4.5, the clip 2.0 … 3.5 deleted likewise.
    const Case cases[] = {
        {"ready", 1, 6.0, 0},          {"after-trim", 1, 4.5, {}},
        {"after-split", 2, 6.0, 1},    {"after-clip-delete", 2, 4.5, {}},
        {"multi-selected", 2, 6.0, 2}, {"after-delete", 2, 4.5, {}},
        {"undo-restored", 1, 6.0, {}},
    };
    for (const Case& each : cases) {
        auto model = open(each.name);
        ASSERT_TRUE(model && model->coordinator()) << each.name;
        auto* coordinator = model->coordinator();
        EXPECT_EQ(coordinator->clips().clips().size(), each.clips) << each.name;
        EXPECT_NEAR(coordinator->timeline().outputDuration(), each.duration, 0.05) << each.name;
        if (each.selected) {
            EXPECT_EQ(coordinator->clips().selectedItems().size(), *each.selected) << each.name;
        }
    }
}

TEST_F(EditorRenderStateEdits, TranscriptStatesCutAndSelectTheSampleWords) {
    auto removed = open("transcript-removed");
    ASSERT_TRUE(removed && removed->coordinator());
    // "how the onboarding" spans 0.8 … 1.6 s.
    EXPECT_NEAR(removed->coordinator()->timeline().outputDuration(), 6.0 - 0.8, 0.05);
    EXPECT_TRUE(removed->transcript().showsTranscript());

    auto selected = open("transcript-selected");
    ASSERT_TRUE(selected);
    ASSERT_TRUE(selected->transcript().selection());
    EXPECT_EQ(*selected->transcript().selection(), std::make_pair(1, 3));
}

TEST_F(EditorRenderStateEdits, ZoomSelectedEditsTheFirstAutomaticZoom) {
    auto model = open("zoom-selected");
    ASSERT_TRUE(model && model->coordinator());
    ASSERT_GT(TestSupport::editorFixture().expectedAutoZoomCount, 0);
    auto zoom = model->coordinator()->zooms().selectedZoom();
    ASSERT_TRUE(zoom);
    EXPECT_EQ(zoom->id, model->coordinator()->zooms().zoomPills().front().id);
    EXPECT_NEAR(zoom->amount, 2.2, 1e-9);
}

// --- Runs of the built executable

fs::path descriptorCopy(const fs::path& folder, int extraZooms) {
    const auto& files = TestSupport::editorFixture();
    std::ifstream in(files.descriptor);
    nlohmann::json descriptor = nlohmann::json::parse(in);
    descriptor["expectedAutoZoomCount"] = descriptor["expectedAutoZoomCount"].get<int>() + extraZooms;
    // A descriptor of another name in another folder, its media beside it.
    fs::create_directories(folder);
    TestSupport::copyEditorFixture(folder);
    fs::path file = folder / "promises-more.json";
    std::ofstream(file) << descriptor.dump(2);
    return file;
}

TEST(EditorRenderCLIRun, VerifyPassesOnTheFixtureAndMakesNoFolder) {
    TestSupport::TempDir work;
    auto run = TestSupport::runPallimor({"render-editor", "--verify", "--compact", "shots", "--fixture",
                                         QString::fromStdString(TestSupport::editorFixture().descriptor.string())},
                                        work.path());
    EXPECT_EQ(run.status, 0) << run.standardOutput << run.standardError;
    std::vector<std::string> out = lines(run.standardOutput);
    ASSERT_EQ(out.size(), 11u) << run.standardOutput;
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(out[i].rfind("PASS  ", 0), 0u) << out[i];
    EXPECT_EQ(out[1], "PASS  phase is ready  (phase=ready)");
    EXPECT_EQ(out[3], "PASS  seek to 2.0s lands  (currentTime=2.000)");
    EXPECT_EQ(out[5], "PASS  delete closes up into 2 clips  (clips=2)");
    EXPECT_EQ(out[9], "PASS  banner dismissible  (after dismiss)");
    EXPECT_EQ(out[10], "render-editor --verify: ALL PASS");
    EXPECT_FALSE(fs::exists(work / "shots"));
}

TEST(EditorRenderCLIRun, VerifyFailsOnlyTheZoomCountOfADescriptorPromisingOneMore) {
    TestSupport::TempDir work;
    fs::path descriptor = descriptorCopy(work / "elsewhere", 1);
    auto run = TestSupport::runPallimor(
        {"render-editor", "--verify", "--fixture", QString::fromStdString(descriptor.string())}, work.path());
    EXPECT_EQ(run.status, 1) << run.standardError;
    std::vector<std::string> out = lines(run.standardOutput);
    ASSERT_EQ(out.size(), 11u) << run.standardOutput;
    const int expected = TestSupport::editorFixture().expectedAutoZoomCount;
    EXPECT_EQ(out[0], "FAIL  auto-zoom count == descriptor  (generator=" + std::to_string(expected) +
                          " descriptor=" + std::to_string(expected + 1) + ")");
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const auto& line) { return line.rfind("PASS  ", 0) == 0; }), 9);
    EXPECT_EQ(out[10], "render-editor --verify: 1 FAILURE(S)");
}

TEST(EditorRenderCLIRun, AFixtureThatCannotBeReadEndsTheRunBeforeAnyFolder) {
    TestSupport::TempDir work;
    fs::create_directories(work / "not-a-file.json");
    auto run = TestSupport::runPallimor({"render-editor", "--fixture", "not-a-file.json", "shots"}, work.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_NE(
        run.standardError.find("render-editor: no committed fixture \u2014 run `pallimor author-e1-fixture` first ("),
        std::string::npos)
        << run.standardError;
    EXPECT_FALSE(fs::exists(work / "shots"));
}

// The compact run, compared with kept pictures of three of its images; PALLIMOR_UPDATE_GOLDEN=1 writes them anew
// after a deliberate change of the look.
TEST(EditorRenderCLIRun, CompactRunWritesSixImagesThatLookAsTheKeptOnes) {
    TestSupport::TempDir work;
    auto run =
        TestSupport::runPallimor({"render-editor", "--compact", "--fixture",
                                  QString::fromStdString(TestSupport::editorFixture().descriptor.string()), "shots"},
                                 work.path());
    ASSERT_EQ(run.status, 0) << run.standardError;
    fs::path shots = work / "shots";
    EXPECT_EQ(run.standardOutput, "rendered 6 editor screenshots \u2192 " + shots.string() + "\n");
    for (const char* name : {"ready", "background", "save-idle"}) {
        for (const char* scheme : {"light", "dark"}) {
            QImage image(QString::fromStdString(
                (shots / (std::string("editor-compact-") + name + "-" + scheme + ".png")).string()));
            ASSERT_FALSE(image.isNull()) << name << " " << scheme;
            EXPECT_EQ(image.size(), QSize(2240, 1520)) << name << " " << scheme;
        }
    }

    const fs::path kept = TestSupport::fixturesFolder() / "editor-render";
    const bool update = std::getenv("PALLIMOR_UPDATE_GOLDEN") != nullptr;
    for (const char* file : {"editor-compact-ready-light.png", "editor-compact-background-dark.png",
                             "editor-compact-save-idle-light.png"}) {
        if (update) {
            fs::create_directories(kept);
            fs::copy_file(shots / file, kept / file, fs::copy_options::overwrite_existing);
        }
        QImage golden(QString::fromStdString((kept / file).string()));
        QImage rendered(QString::fromStdString((shots / file).string()));
        ASSERT_FALSE(golden.isNull()) << file;
        ASSERT_EQ(rendered.size(), golden.size()) << file;
        // A few thousand pixels of 3.4 million: room for hinting and the video's decoding, none for a lost panel,
        // label or moved separator.
        EXPECT_LT(TestSupport::differingPixelShare(rendered, golden), 0.002) << file;
    }
}

} // namespace
