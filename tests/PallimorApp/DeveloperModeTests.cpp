#include "app/Editor/Window/EditorFixture.h"
#include "app/Modes/DeveloperMode.h"
#include "app/Modes/DeveloperModeArguments.h"
#include "app/Modes/EditorFixtureCLI.h"
#include "app/Modes/EntryPoint.h"

#include <gtest/gtest.h>

namespace Arguments = App::DeveloperModeArguments;
using App::EditorFixtureCLI;
using Strings = std::vector<std::string>;

namespace {

static_assert(App::DeveloperMode<EditorFixtureCLI>);

TEST(DeveloperMode, ClaimsOnlyItsExactWordInSecondPlace) {
    const std::pair<Strings, bool> cases[] = {
        {{"pallimor", "author-e1-fixture"}, true},
        {{"pallimor", "author-e1-fixture", "out"}, true},
        {{"pallimor", "Author-e1-fixture"}, false},
        {{"pallimor", "author-e1-fixture-x"}, false},
        {{"pallimor", " author-e1-fixture"}, false},
        {{"pallimor", "out", "author-e1-fixture"}, false},
        {{"author-e1-fixture"}, false},
        {{}, false},
    };
    for (const auto& [arguments, claimed] : cases) {
        EXPECT_EQ(EditorFixtureCLI::shouldRun(arguments), claimed) << testing::PrintToString(arguments);
        const App::CommandLineMode* mode = App::EntryPoint::claimingMode(arguments);
        EXPECT_EQ(mode && mode->name == "EditorFixtureCLI", claimed) << testing::PrintToString(arguments);
    }
}

TEST(DeveloperMode, FolderIsTheFirstArgumentThatIsNoOption) {
    const std::tuple<Strings, Strings, std::optional<std::string>> cases[] = {
        {{"pallimor", "author-e1-fixture"}, {}, std::nullopt},
        {{"pallimor", "author-e1-fixture", "out"}, {}, "out"},
        {{"pallimor", "author-e1-fixture", "--x", "out", "later"}, {}, "out"},
        {{"pallimor", "author-e1-fixture", "--x"}, {}, std::nullopt},
        {{"pallimor", "render-editor", "--fixture", "f.json", "shots"}, {"--fixture"}, "shots"},
        {{"pallimor", "render-editor", "--fixture"}, {"--fixture"}, std::nullopt},
        {{"pallimor", "render-editor", "-", "x"}, {}, "-"},
    };
    for (const auto& [arguments, valued, folder] : cases)
        EXPECT_EQ(Arguments::folderArgument(arguments, valued), folder) << testing::PrintToString(arguments);
}

TEST(DeveloperMode, NumberOptionKeepsTheDefaultUnlessItParses) {
    const std::pair<Strings, std::optional<double>> cases[] = {
        {{"pallimor", "area-overlay", "--duration", "2.5"}, 2.5},
        {{"pallimor", "area-overlay", "--duration", "3", "--duration", "9"}, 3},
        {{"pallimor", "area-overlay", "--duration", "2,5"}, std::nullopt},
        {{"pallimor", "area-overlay", "--duration", "two"}, std::nullopt},
        {{"pallimor", "area-overlay", "--duration", "nan"}, std::nullopt},
        {{"pallimor", "area-overlay", "--duration", "inf"}, std::nullopt},
        {{"pallimor", "area-overlay", "--duration"}, std::nullopt},
        {{"pallimor", "--duration", "4"}, std::nullopt},
    };
    for (const auto& [arguments, value] : cases)
        EXPECT_EQ(Arguments::numberOption(arguments, "--duration"), value) << testing::PrintToString(arguments);
}

TEST(DeveloperMode, RelativeFolderLandsUnderTheCurrentDirectory) {
    EXPECT_EQ(Arguments::absoluteFolder("out"), std::filesystem::current_path() / "out");
    EXPECT_EQ(Arguments::absoluteFolder("/tmp/x"), std::filesystem::path("/tmp/x"));
}

TEST(DeveloperMode, DefaultFixtureFolderIsInTheSourceTree) {
    std::filesystem::path folder = App::EditorFixture::committedBundleDirectory();
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_EQ(folder.filename(), "EditorE1");
    EXPECT_TRUE(
        std::filesystem::exists(folder.parent_path().parent_path().parent_path() / "app" / "Modes" / "EntryPoint.cpp"));
}

} // namespace
