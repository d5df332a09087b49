#include "app/Modes/AreaOverlayCLI.h"

#include <gtest/gtest.h>

using App::AreaOverlayCLI;

TEST(AreaOverlayCLI, ReadsItsDurationAndTheProbedSize) {
    const std::vector<std::string> base = {"pallimor", "area-overlay"};
    EXPECT_TRUE(AreaOverlayCLI::shouldRun(base));
    EXPECT_FALSE(AreaOverlayCLI::shouldRun({"pallimor"}));
    struct DurationCase {
        std::vector<std::string> extra;
        double seconds;
    };
    const DurationCase durations[] = {
        {{}, 4.0},
        {{"--duration", "1.5"}, 1.5},
        {{"--duration"}, 4.0},
        {{"--duration", "x"}, 4.0},
        {{"--duration", "nan"}, 4.0},
        {{"--duration", "-2"}, 4.0},
        {{"--duration", "0"}, 4.0},
    };
    for (const auto& c : durations) {
        auto arguments = base;
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(AreaOverlayCLI::duration(arguments), c.seconds) << (c.extra.empty() ? "" : c.extra.back());
    }
    using Size = std::optional<std::pair<int, int>>;
    const std::pair<std::string, Size> probes[] = {
        {"700x360\n", Size({700, 360})},
        {"  1920x1080 ", Size({1920, 1080})},
        {"", std::nullopt},
        {"700", std::nullopt},
        {"700x360x2", std::nullopt},
        {"axb", std::nullopt},
        {"-7x360", std::nullopt},
        {"7.5x360", std::nullopt},
    };
    for (const auto& [text, size] : probes) EXPECT_EQ(AreaOverlayCLI::parseDimensions(text), size) << text;
}
