#include "app/Library/ProjectLibraryFixtures.h"
#include "app/Modes/ProjectLibraryRenderCLI.h"

#include "tests/PallimorApp/KeptPictures.h"
#include "tests/PallimorApp/RunPallimor.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace App;

TEST(ProjectLibraryFixtures, FullListsTheSamplesYoungestFirstAndTheToastNamesTheInterruptedOne) {
    const auto& states = ProjectLibraryFixtures::states();
    ASSERT_EQ(states.size(), 4u);
    std::vector<std::string> ids;
    for (const auto& row : states[0].second.rows) ids.push_back(row.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"p-checkout", "p-sprint", "p-zorla", "p-figma", "p-standup",
                                             "p-onboarding", "p-extra"}));
    EXPECT_EQ(states[0].second.rows[1].metaLine, "Today, 1:16 PM \u00B7 342 MB \u00B7 2560\u00D71440 \u00B7 12 views");
    ASSERT_TRUE(states[1].second.toast);
    EXPECT_EQ(states[1].second.toast->projectID, "p-checkout");
    EXPECT_EQ(states[1].second.rows, states[0].second.rows);
    EXPECT_TRUE(states[2].second.isEmpty);
    EXPECT_FALSE(states[2].second.toast);
    EXPECT_TRUE(states[3].second.rows.empty());
    EXPECT_FALSE(states[3].second.isEmpty);
}

TEST(ProjectLibraryRenderCLI, WritesEveryStateLightThenDarkAtTwicePointSize) {
    TestSupport::TempDir temp;
    auto run = TestSupport::runPallimor({"render-library", QString::fromStdString((temp / "shots").string()), "extra"});
    ASSERT_EQ(run.status, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "rendered 10 library screenshots \u2192 " + (temp / "shots").string() + "\n");
    for (const char* name : {"full", "interrupted-toast", "empty", "no-match", "focused-row"}) {
        for (const char* scheme : {"light", "dark"}) {
            QImage image(QString::fromStdString(
                (temp / "shots" / (std::string("library-") + name + "-" + scheme + ".png")).string()));
            EXPECT_EQ(image.size(), QSize(1880, 1280)) << name << " " << scheme;
        }
    }
    for (const char* kept : {"library-full-light.png", "library-interrupted-toast-dark.png", "library-empty-light.png",
                             "library-no-match-dark.png", "library-focused-row-dark.png"})
        TestSupport::expectLooksAsKept(temp / "shots" / kept, "library");
    EXPECT_FALSE(fs::exists(temp / "extra"));
}
