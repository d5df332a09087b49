#include "app/Editor/Common/EditorMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using App::EditorMenus;

struct Shown {
    std::string title;
    bool enabled;
    bool checked;
    bool separator;
    bool hasIcon;
};

std::vector<Shown> itemsOf(const QMenu& menu) {
    std::vector<Shown> items;
    for (QAction* action : menu.actions())
        items.push_back({action->text().toStdString(), action->isEnabled(), action->isChecked(), action->isSeparator(),
                         !action->icon().isNull()});
    return items;
}

std::vector<std::string> titles(const QMenu& menu) {
    std::vector<std::string> all;
    for (const auto& item : itemsOf(menu)) all.push_back(item.separator ? "---" : item.title);
    return all;
}

TEST(EditorMenus, TheSpeedMenuChecksTheCurrentSpeedAndPicksOne) {
    std::vector<double> picked;
    auto menu = EditorMenus::buildClipSpeedMenu(1.5, [&](double speed) { picked.push_back(speed); });
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"1\u00D7  Normal", "1.25\u00D7", "1.5\u00D7", "1.75\u00D7",
                                                       "2\u00D7", "---", "Press S to step through speeds"}));
    auto items = itemsOf(*menu);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(items[i].checked, i == 2) << items[i].title;
    EXPECT_FALSE(items.back().enabled);
    menu->actions().at(3)->trigger();
    EXPECT_EQ(picked, std::vector<double>{1.75});

    auto unusual = EditorMenus::buildClipSpeedMenu(1.3, [](double) {});
    for (const auto& item : itemsOf(*unusual)) EXPECT_FALSE(item.checked) << item.title;
}

TEST(EditorMenus, AddMenusOfferTheirItemsInOrder) {
    int uploads = 0, libraries = 0;
    auto clip = EditorMenus::buildAddClipMenu([&] { ++uploads; }, [&] { ++libraries; });
    EXPECT_EQ(titles(*clip), (std::vector<std::string>{"Upload from computer\u2026", "Project library\u2026"}));
    clip->actions().at(1)->trigger();
    EXPECT_EQ(libraries, 1);
    EXPECT_EQ(uploads, 0);

    auto music = EditorMenus::buildAddMusicMenu([] {}, [] {});
    EXPECT_EQ(titles(*music), (std::vector<std::string>{"Browse the music library", "Upload a song file\u2026"}));
}

TEST(EditorMenus, RecordingAVoiceoverIsGreyedWithoutItsCallback) {
    auto without = EditorMenus::buildAddAudioMenu([] {}, std::nullopt);
    auto items = itemsOf(*without);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "Upload audio\u2026");
    EXPECT_EQ(items[1].title, "Record voiceover (coming soon)");
    EXPECT_FALSE(items[1].enabled);

    int recorded = 0;
    auto with = EditorMenus::buildAddAudioMenu([] {}, EditorMenus::Action([&] { ++recorded; }));
    EXPECT_EQ(itemsOf(*with)[1].title, "Record voiceover");
    with->actions().at(1)->trigger();
    EXPECT_EQ(recorded, 1);

    auto toolbar = EditorMenus::buildAddAudioToolbarMenu(
        std::nullopt, [] {}, [] {}, [] {});
    EXPECT_EQ(titles(*toolbar),
              (std::vector<std::string>{"Record voiceover", "Upload audio file\u2026", "---", "Background music",
                                        "Browse the music library\u2026", "Song from your computer\u2026"}));
    auto shown = itemsOf(*toolbar);
    EXPECT_FALSE(shown[0].enabled);
    EXPECT_TRUE(shown[0].hasIcon) << "greyed, the item keeps its symbol";
    EXPECT_FALSE(shown[3].enabled);
    EXPECT_FALSE(shown[3].hasIcon);
    EXPECT_TRUE(shown[5].hasIcon);
    // A greyed item that is triggered anyway calls nothing.
    toolbar->actions().at(0)->trigger();
}

} // namespace
