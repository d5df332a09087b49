#include "app/Editor/Common/FlowLayout.h"
#include "app/Editor/Sound/MusicLibraryPanel.h"
#include "app/Editor/Sound/MusicLibraryPanelState.h"

#include "app/Library/LibraryButton.h"
#include "tests/PallimorApp/MusicLibrarySupport.h"
#include "tests/support/BlockOn.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace App;
using PallimorCloud::LibraryTrack;

TEST(FlowLayout, wrapsAtTheLineEndAndAlignsItemsAtTheirTops) {
    const FlowLayout flow{6};
    EXPECT_EQ(flow.sizeThatFits(std::nullopt, {}), QSizeF(0, 0));
    const std::vector<QSizeF> chips = {{40, 20}, {50, 24}, {30, 20}};
    EXPECT_EQ(flow.sizeThatFits(std::nullopt, chips), QSizeF(40 + 6 + 50 + 6 + 30, 24));
    // 100 wide: the first two fit (96), the third starts a line below the taller of them.
    EXPECT_EQ(flow.sizeThatFits(100.0, chips), QSizeF(100, 24 + 6 + 20));
    EXPECT_EQ(flow.place(QRectF(10, 5, 100, 50), chips), (std::vector<QPointF>{{10, 5}, {56, 5}, {10, 35}}));
    // An item wider than the line sits alone and the next one starts a new line.
    const std::vector<QSizeF> wide = {{20, 10}, {150, 10}, {20, 10}};
    EXPECT_EQ(flow.place(QRectF(0, 0, 100, 50), wide), (std::vector<QPointF>{{0, 0}, {0, 16}, {0, 32}}));
    EXPECT_EQ(flow.sizeThatFits(100.0, wide).height(), 42);
}

TEST(MusicLibraryPanelState, subtitlesChipsDividersAndTheAddGuard) {
    auto track = [](std::string artist, std::vector<std::string> moods) {
        return LibraryTrack{"a", "A",     std::move(artist), 1,  std::move(moods),
                            {},  "a.mp3", std::nullopt,      "", std::nullopt};
    };
    EXPECT_EQ(MusicLibraryPanelState::subtitle(track("", {})), "");
    EXPECT_EQ(MusicLibraryPanelState::subtitle(track("", {"calm", "lo-fi beats"})), "Calm \u00B7 Lo-Fi Beats");
    EXPECT_EQ(MusicLibraryPanelState::subtitle(track("Ada", {"calm", "UPBEAT", "sad"})),
              "Ada \u00B7 Calm \u00B7 Upbeat");

    MusicLibraryTest::Library library;
    MusicLibraryModel& model = *library.model;
    auto idle = MusicLibraryPanelState::make(model, std::nullopt);
    EXPECT_EQ(idle.load.kind, MusicLibraryModel::Load::Kind::idle);
    TestSupport::blockOn(model.reload());

    auto state = MusicLibraryPanelState::make(model, std::nullopt);
    ASSERT_EQ(state.chips.size(), 4u);
    EXPECT_TRUE(state.chips[0].selected);
    EXPECT_EQ(state.chips[1].title, "Calm");
    ASSERT_EQ(state.rows.size(), 3u);
    EXPECT_TRUE(state.rows[0].divider);
    EXPECT_FALSE(state.rows[2].divider);
    EXPECT_EQ(state.rows[0].duration, "1:35");
    EXPECT_TRUE(state.rows[0].addEnabled);

    // While the editor imports another audio file no add is offered.
    state = MusicLibraryPanelState::make(model, std::string("voice.m4a"));
    EXPECT_FALSE(state.rows[0].addEnabled);

    model.setMood("calm");
    model.setQuery("sunny");
    state = MusicLibraryPanelState::make(model, std::nullopt);
    EXPECT_TRUE(state.rows.empty());
    EXPECT_EQ(state.noMatchText, "No tracks match \u201Csunny\u201D.");
    EXPECT_FALSE(state.chips[0].selected);
    EXPECT_TRUE(state.chips[1].selected);
}

TEST(MusicLibraryPanel, itsControlsReachTheModel) {
    MusicLibraryTest::Library library;
    MusicLibraryModel& model = *library.model;
    TestSupport::blockOn(model.reload());
    auto actions = MusicLibraryPanelActions::over(model);
    MusicLibraryPanel panel(MusicLibraryPanelState::make(model, std::nullopt), actions, PMPalette::light());
    QObject::connect(&model, &MusicLibraryModel::changed, &panel,
                     [&] { panel.setState(MusicLibraryPanelState::make(model, std::nullopt)); });
    panel.resize(408, panel.heightForWidth(408));

    auto* calm = panel.findChild<LibraryButton*>("moodChip-Calm");
    ASSERT_TRUE(calm);
    QTest::mouseClick(calm, Qt::LeftButton);
    EXPECT_EQ(model.mood(), std::optional<std::string>("calm"));
    QTest::mouseClick(panel.findChild<LibraryButton*>("moodChip-Calm"), Qt::LeftButton);
    EXPECT_FALSE(model.mood());

    EXPECT_FALSE(panel.findChild<LibraryButton*>("clearSearchButton"));
    auto* search = panel.findChild<QLineEdit*>("musicSearchField");
    ASSERT_TRUE(search);
    QTest::keyClicks(search, "night");
    EXPECT_EQ(model.query(), "night");
    EXPECT_EQ(model.visibleTracks().size(), 1u);
    auto* clear = panel.findChild<LibraryButton*>("clearSearchButton");
    ASSERT_TRUE(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(model.query(), "");
    EXPECT_EQ(search->text(), "");

    auto* add = panel.findChild<LibraryButton*>("addButton-night-drive");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->toolTip(), "Add to the music row");
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !model.addingID() && !model.addedIDs().empty(); },
                                       MusicLibraryTest::libraryDeadlineMs));
    EXPECT_EQ(panel.findChild<LibraryButton*>("addButton-night-drive")->toolTip(), "Add it again after the last song");
}
