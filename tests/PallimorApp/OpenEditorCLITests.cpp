#include "app/Modes/OpenEditorCLI.h"

#include "Platform/files/FileWriting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using App::OpenEditorCLI;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> words(std::vector<std::string> rest) {
    rest.insert(rest.begin(), {"pallimor", "open-editor"});
    return rest;
}

TEST(OpenEditorCLI, ReadsPathDurationAndSilence) {
    struct Case {
        std::vector<std::string> arguments;
        OpenEditorCLI::Options options;
    };
    const Case cases[] = {
        {{}, {}},
        {{"~/clip.mp4", "--duration", "3"}, {"~/clip.mp4", 3.0, false}},
        {{"2", "clip.mp4"}, {"clip.mp4", std::nullopt, false}},
        {{"--duration", "soon", "clip.mp4"}, {"soon", std::nullopt, false}},
        {{"--duration", "0x10", "--silent"}, {std::nullopt, 16.0, true}},
        {{"--duration", " 3", "x"}, {" 3", std::nullopt, false}},
        {{"nan", "inf", "clip.mp4"}, {"clip.mp4", std::nullopt, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenEditorCLI::parse(words(c.arguments)), c.options) << c.arguments.size();

    for (const char* unusable : {"-1", "inf", "nan", "1e300"}) {
        std::string refusal;
        auto options = OpenEditorCLI::parse(words({"--duration", unusable}), &refusal);
        EXPECT_EQ(options.duration, std::nullopt) << unusable;
        EXPECT_FALSE(refusal.empty()) << unusable << ": refused, not slept on";
    }
}

TEST(OpenEditorCLI, ResolvesFilesAndFolders) {
    TestSupport::TempDir temp;
    auto make = [&](const fs::path& path) {
        fs::create_directories(path.parent_path());
        Platform::writeAtomically(path, "x");
    };
    make(temp / "one" / "A.MP4");
    make(temp / "one" / "notes.txt");
    make(temp / "two" / "b.mp4");
    make(temp / "two" / "a.mp4");
    make(temp / "movie.mov");
    fs::create_directories(temp / "empty");
    make(temp / "described" / "x.mp4");
    make(temp / "described" / "y.mp4");
    Platform::writeAtomically(temp / "described" / "fixture.json",
                              R"({"sourceName":"Demo","screenVideo":"y.mp4","micAudioStatus":"audible",)"
                              R"("durationSeconds":6,"expectedAutoZoomCount":2})");

    auto one = OpenEditorCLI::resolve((temp / "one").string(), temp.path());
    EXPECT_EQ(one.fixture.descriptor.sourceName, "A");
    EXPECT_EQ(one.fixture.screenVideoURL(), temp / "one" / "A.MP4");
    EXPECT_EQ(one.madeFolder, std::nullopt);
    auto movie = OpenEditorCLI::resolve((temp / "movie.mov").string(), temp.path());
    EXPECT_EQ(movie.fixture.descriptor.screenVideo, "movie.mov");
    auto described = OpenEditorCLI::resolve((temp / "described").string(), temp.path());
    EXPECT_EQ(described.fixture.descriptor.screenVideo, "y.mp4");
    EXPECT_EQ(described.fixture.directory, temp / "described");

    try {
        OpenEditorCLI::resolve((temp / "two").string(), temp.path());
        FAIL() << "two recordings";
    } catch (const OpenEditorCLI::ResolveError& error) {
        EXPECT_STREQ(error.what(), "multiple recordings found \u2014 pass one directly:\n  a.mp4\n  b.mp4");
    }
    try {
        OpenEditorCLI::resolve((temp / "empty").string(), temp.path());
        FAIL() << "no recording";
    } catch (const OpenEditorCLI::ResolveError& error) {
        EXPECT_EQ(std::string(error.what()), "no .mp4 screen recording found in " + (temp / "empty").string());
    }
    try {
        OpenEditorCLI::resolve((temp / "missing").string(), temp.path());
        FAIL() << "nothing there";
    } catch (const OpenEditorCLI::ResolveError& error) {
        EXPECT_EQ(std::string(error.what()), "no such file or folder: " + (temp / "missing").string());
    }
}

} // namespace
