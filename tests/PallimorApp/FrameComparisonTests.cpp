#include "app/Modes/FrameComparison.h"
#include "app/Modes/VerifyAreaCLI.h"
#include "app/Modes/VerifyDisplayCLI.h"

#include <gtest/gtest.h>

namespace {

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(FrameComparison, MeanSquaredErrorOfTheGraySamples) {
    using App::FrameComparison::grayscaleMSE;
    EXPECT_EQ(grayscaleMSE(filled(640, 360, Qt::black), filled(640, 360, Qt::black)), 0.0);
    EXPECT_EQ(grayscaleMSE(filled(640, 360, Qt::black), filled(64, 40, Qt::white)), 65025.0);
    EXPECT_EQ(grayscaleMSE(QImage(), filled(64, 40, Qt::white)), std::numeric_limits<double>::max());
}

TEST(FrameComparison, DisplayIndexArgument) {
    using App::FrameComparison::displayIndexArgument;
    const std::pair<std::vector<std::string>, std::optional<int64_t>> cases[] = {
        {{"pallimor", "verify-display"}, std::nullopt},
        {{"pallimor", "verify-display", "+1"}, 1},
        {{"pallimor", "verify-display", "-1"}, -1},
        {{"pallimor", "verify-display", "1x"}, std::nullopt},
        {{"pallimor", "verify-display", ""}, std::nullopt},
        {{"pallimor", "verify-display", "99999999999999999999"}, std::nullopt},
    };
    for (const auto& [arguments, index] : cases) EXPECT_EQ(displayIndexArgument(arguments), index) << arguments.back();
}

TEST(FrameComparison, TheWrongCropIsTheNeighbourUpAndLeft) {
    using App::VerifyAreaCLI;
    EXPECT_EQ(VerifyAreaCLI::wrongCrop({480, 270, 960, 540}), (Platform::Rect{0, 0, 960, 540}));
    EXPECT_EQ(VerifyAreaCLI::wrongCrop({0, 0, 960, 540}), (Platform::Rect{960, 0, 960, 540}));
    EXPECT_TRUE(VerifyAreaCLI::passes(399.99, 500));
    EXPECT_FALSE(VerifyAreaCLI::passes(400, 500));
    EXPECT_FALSE(VerifyAreaCLI::passes(10, 10));
}

TEST(FrameComparison, AreaCropsThatLookAlikeAreNeitherPassNorFail) {
    using App::VerifyAreaCLI;
    using Outcome = VerifyAreaCLI::Outcome;
    struct Case {
        double chosen, wrong, references;
        Outcome outcome;
    };
    const Case cases[] = {
        {0, 0, 0, Outcome::indistinguishable},     // a uniform screen: both errors 0.00
        {0, 900, 0.5, Outcome::indistinguishable}, // references alike: a lower error proves nothing
        {10, 900, 900, Outcome::pass},
        {900, 10, 900, Outcome::fail},
        {10, 10, 900, Outcome::fail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VerifyAreaCLI::outcome(c.chosen, c.wrong, c.references), c.outcome) << c.chosen << " " << c.wrong;
}

TEST(FrameComparison, TheClosestDisplayIsTheEarliestOnEqualErrors) {
    using App::VerifyDisplayCLI;
    QImage frame = filled(64, 40, Qt::red);
    auto matches = VerifyDisplayCLI::matches(frame, {{5, filled(64, 40, Qt::red)}, {6, filled(64, 40, Qt::red)}});
    EXPECT_EQ(VerifyDisplayCLI::closest(matches).displayID, 5u);
    matches = VerifyDisplayCLI::matches(frame, {{5, filled(64, 40, Qt::blue)}, {6, filled(64, 40, Qt::red)}});
    EXPECT_EQ(VerifyDisplayCLI::closest(matches).displayID, 6u);
}

} // namespace
