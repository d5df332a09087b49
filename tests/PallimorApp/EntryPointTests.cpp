#include "app/Modes/EntryPoint.h"

#include <gtest/gtest.h>

#include <set>

using App::EntryPoint;

TEST(EntryPoint, FirstModeClaimingIndexOneWins) {
    struct Case {
        std::vector<std::string> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {{"pallimor"}, nullptr},
        {{"pallimor", "Record"}, nullptr},
        {{"pallimor", "render"}, nullptr},
        {{"pallimor", "--help"}, nullptr},
        {{"pallimor", "x", "record"}, nullptr},
        {{"pallimor", "record", "--nonsense"}, "HeadlessCLI"},
        {{"pallimor", "recover"}, "HeadlessCLI"},
        {{"pallimor", "whoami"}, "CloudCLI"},
        {{"pallimor", "render-editor"}, "EditorRenderCLI"},
        {{"pallimor", "facecam-bubble-proof"}, "FacecamBubbleProofCLI"},
    };
    for (const auto& c : cases) {
        auto* mode = EntryPoint::claimingMode(c.arguments);
        if (c.expected == nullptr) {
            EXPECT_EQ(mode, nullptr) << c.arguments.back();
        } else {
            ASSERT_NE(mode, nullptr) << c.arguments[1];
            EXPECT_EQ(mode->name, c.expected);
        }
    }
}

TEST(EntryPoint, WordsAreUniqueAcrossModes) {
    std::set<std::string> seen;
    size_t count = 0;
    for (const auto& mode : EntryPoint::modes())
        for (const auto& word : mode.words) {
            seen.insert(word);
            ++count;
        }
    EXPECT_EQ(seen.size(), count);
    EXPECT_EQ(EntryPoint::modes().size(), 14u);
}
