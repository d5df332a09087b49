#include "app/Modes/OnboardingRenderCLI.h"

#include "tests/PallimorApp/KeptPictures.h"
#include "tests/PallimorApp/RunPallimor.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(OnboardingRenderCLI, WritesTheTenStepsLightAndDarkAtTwoPixelsPerPoint) {
    TestSupport::TempDir work;
    auto run = TestSupport::runPallimor({"render-onboarding", "shots"}, work.path());
    ASSERT_EQ(run.status, 0) << run.standardError;
    fs::path folder = fs::canonical(work / "shots");
    EXPECT_EQ(run.standardOutput, "rendered 20 onboarding screenshots \u2192 " + folder.string() + "\n");
    EXPECT_EQ(run.standardError.find("failed to render"), std::string::npos) << run.standardError;
    const char* names[] = {"signin",
                           "permissions",
                           "permissions-partial",
                           "permissions-denied",
                           "permissions-restart",
                           "permissions-ready",
                           "record-cloud",
                           "record-local",
                           "complete-cloud",
                           "complete-local"};
    ASSERT_EQ(App::OnboardingRenderCLI::rows().size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(App::OnboardingRenderCLI::rows()[i].name, std::string(names[i]));
        for (const char* scheme : {"light", "dark"}) {
            QImage image(QString::fromStdString(
                (folder / (std::string("onboarding-") + names[i] + "-" + scheme + ".png")).string()));
            ASSERT_FALSE(image.isNull()) << names[i] << " " << scheme;
            EXPECT_EQ(image.width(), 1520) << "the 760-point view at two pixels per point";
            // The corner is the backdrop: the card sits inside its shadow margin.
            QColor corner = image.pixelColor(2, 2);
            EXPECT_EQ(corner, std::string(scheme) == "dark" ? QColor(12, 11, 10) : QColor(199, 196, 190));
        }
    }
    for (const char* kept : {"onboarding-permissions-light.png", "onboarding-record-local-dark.png",
                             "onboarding-complete-cloud-light.png"})
        TestSupport::expectLooksAsKept(folder / kept, "onboarding");
}

} // namespace
