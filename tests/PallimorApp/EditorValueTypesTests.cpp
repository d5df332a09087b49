#include "app/Editor/Model/EditorValueTypes.h"
#include "app/Editor/Model/EditorViewModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Editor::EditorClip clip(int index, double start, double end) {
    Editor::EditorClip made;
    made.index = index;
    made.start = start;
    made.end = end;
    return made;
}

TEST(EditorValueTypes, WhereADraggedClipLands) {
    const std::vector<Editor::EditorClip> three{clip(0, 0, 10), clip(1, 10, 20), clip(2, 20, 30)};
    struct Case {
        int moving;
        double by;
        int expected;
    };
    const Case cases[] = {
        {0, 12, 1},  {0, 5, 0}, // reaching the neighbour's middle exactly is not enough
        {2, -12, 1}, {1, 0, 1}, {7, 3, 7}, {0, 30, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(App::moveTarget(three, c.moving, c.by), c.expected) << c.moving << " by " << c.by;
    EXPECT_EQ(App::moveTarget({}, 3, 1), 3);
}

TEST(EditorValueTypes, LiveTakePeakAndInspectorTabs) {
    App::EditorViewModel::LiveTake take{10, 0.05, {0.1, 0.5, 0.2, 0.9, 0.3}, {}};
    EXPECT_DOUBLE_EQ(take.peak(10, 10.025), 0.5);
    EXPECT_DOUBLE_EQ(take.peak(10.025, 10), 0.5) << "either order";
    EXPECT_DOUBLE_EQ(take.peak(0, 5), 0.1) << "before the take: the first bucket";
    EXPECT_DOUBLE_EQ(take.peak(40, 50), 0.3) << "past the end: the last bucket";
    EXPECT_DOUBLE_EQ(take.peak(-1e300, 1e300), 0.9);
    EXPECT_EQ(take.peak(NAN, 1), 0);
    EXPECT_EQ(App::EditorViewModel::LiveTake{}.peak(0, 100), 0);

    EXPECT_EQ(App::editorInspectorTab("sound"), App::EditorInspectorTab::sound);
    EXPECT_EQ(App::editorInspectorTab("Sound"), std::nullopt);
}

} // namespace
