#include "app/Settings/SettingsFixtures.h"

#include "tests/PallimorApp/KeptPictures.h"
#include "tests/PallimorApp/RunPallimor.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(SettingsRenderCLI, FixturesInOrderWithTheirChanges) {
    auto fixtures = App::SettingsFixtures::all();
    ASSERT_EQ(fixtures.size(), 17u);
    EXPECT_EQ(fixtures, App::SettingsFixtures::all());
    std::vector<std::string> signedOut;
    std::vector<std::string> confirming;
    for (const auto& fixture : fixtures) {
        if (!fixture.data.signedIn) signedOut.push_back(fixture.name);
        if (fixture.confirm) confirming.push_back(fixture.name);
    }
    EXPECT_EQ(signedOut, (std::vector<std::string>{"general-local", "account-local", "storage-local-healthy",
                                                   "storage-local-blocked", "storage-confirm-local"}));
    EXPECT_EQ(confirming, (std::vector<std::string>{"storage-confirm-clear", "storage-confirm-local"}));
    EXPECT_EQ(fixtures[4].name, "recording-no-input");
    EXPECT_FALSE(fixtures[4].data.micHasInput);
    EXPECT_EQ(fixtures[4].data.micLevel, 0.6);
}

// Every fixture light and dark, 600 points wide at two pixels a point, without the user's preferences.
TEST(SettingsRenderCLI, WritesEveryFixtureLightAndDark) {
    TestSupport::TempDir temp;
    auto finished = TestSupport::runPallimor({QStringLiteral("render-settings"), QString::fromStdString(temp.path())});
    ASSERT_EQ(finished.status, 0) << finished.standardError;
    EXPECT_EQ(finished.standardOutput, "rendered 34 settings screenshots \u2192 " + temp.path().string() + "\n");
    for (const auto& fixture : App::SettingsFixtures::all()) {
        for (const char* scheme : {"light", "dark"}) {
            auto file = temp / ("settings-" + fixture.name + "-" + scheme + ".png");
            QImage image(QString::fromStdString(file.string()));
            ASSERT_FALSE(image.isNull()) << file;
            EXPECT_EQ(image.width(), 1200) << file;
            EXPECT_GE(image.height(), 840) << file;
        }
    }
    for (const char* kept : {"settings-general-light.png", "settings-recording-dark.png",
                             "settings-updates-downloading-light.png", "settings-storage-low-dark.png"})
        TestSupport::expectLooksAsKept(temp / kept, "settings");
}

} // namespace
