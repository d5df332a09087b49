// The timeline from the keyboard: Return selects what lies under the playhead, Alt with an arrow goes along the
// selected item's row, and a screen reader hears each new selection.

#include "EditorViewFixtures.h"

#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Timeline/TimelineKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using App::TimelineKeys;
using Item = App::TimelineKeys::Item;
using Row = App::TimelineKeys::Row;

namespace {

// The edited fixture: clips 0–2, 2–4 and 4–5.333 of a 6 s timeline, zooms 0.6–1.8 and 3.1–4.4; nothing selected.
App::EditorTimelineState edited(double playhead) {
    App::EditorTimelineState state = EditorViewFixtures::editedTimeline();
    for (auto& clip : state.clips) clip.selected = false;
    for (auto& zoom : state.zooms) zoom.selected = false;
    state.currentTime = playhead;
    return state;
}

App::EditorTimelineState selecting(App::EditorTimelineState state, std::optional<Item> item) {
    if (!item) return state;
    if (item->row == Row::video) state.clips[item->slot].selected = true;
    if (item->row == Row::zoom) state.zooms[item->slot].selected = true;
    if (item->row == Row::voice) state.voice[item->slot].selected = true;
    if (item->row == Row::music) state.music[item->slot].selected = true;
    return state;
}

struct Calls {
    std::vector<std::string> names;
    int index = -1;
    double time = -1;
    std::optional<double> at;
};

std::unique_ptr<App::EditorTimelineView> keyedTimeline(App::EditorTimelineState state, Calls& calls) {
    App::EditorTimelineActions actions;
    actions.selectClip = [&calls](int index) {
        calls.names.push_back("selectClip");
        calls.index = index;
    };
    actions.selectZoom = [&calls](const QUuid&) { calls.names.push_back("selectZoom"); };
    actions.selectAudioClip = [&calls](const QUuid&, std::optional<double> at) {
        calls.names.push_back("selectAudioClip");
        calls.at = at;
    };
    actions.seek = [&calls](double time) {
        calls.names.push_back("seek");
        calls.time = time;
    };
    auto view = std::make_unique<App::EditorTimelineView>(std::move(state), std::move(actions), App::PMPalette::light(),
                                                          App::EditorPalette::light());
    view->resize(1512, 340);
    return view;
}

void press(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(TimelineKeys, ReturnGoesDownThroughTheRowsUnderThePlayhead) {
    struct Case {
        const char* name;
        App::EditorTimelineState state;
        std::optional<Item> selected;
        std::optional<Item> expected;
    };
    const Case cases[] = {
        {"nothing selected: the clip", edited(3), std::nullopt, Item{Row::video, 1}},
        {"the clip selected: the zoom over it", edited(3.5), Item{Row::video, 1}, Item{Row::zoom, 1}},
        {"the last there selected: the clip again", edited(3.5), Item{Row::zoom, 1}, Item{Row::video, 1}},
        {"another clip selected: this one", edited(3), Item{Row::video, 0}, Item{Row::video, 1}},
        {"between two clips: the one starting", edited(2), std::nullopt, Item{Row::video, 1}},
        {"at the last clip's end: that clip", edited(5.333), std::nullopt, Item{Row::video, 2}},
        {"past every item: nothing", edited(5.9), std::nullopt, std::nullopt},
        {"the voice clip after the clip", EditorViewFixtures::soundTimeline(), Item{Row::video, 0},
         Item{Row::voice, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App::EditorTimelineState state = c.state;
        for (auto& voice : state.voice) voice.selected = false;
        EXPECT_EQ(TimelineKeys::underPlayhead(selecting(state, c.selected)), c.expected);
    }
}

TEST(TimelineKeys, AltAndAnArrowGoAlongTheSelectedItemsRow) {
    struct Case {
        const char* name;
        Item selected;
        bool forward;
        std::optional<Item> expected;
    };
    const Case cases[] = {
        {"the next clip", {Row::video, 1}, true, Item{Row::video, 2}},
        {"the clip before", {Row::video, 1}, false, Item{Row::video, 0}},
        {"none after the last", {Row::video, 2}, true, std::nullopt},
        {"none before the first", {Row::video, 0}, false, std::nullopt},
        {"the zoom before, not a clip", {Row::zoom, 1}, false, Item{Row::zoom, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimelineKeys::beside(selecting(edited(0), c.selected), c.forward), c.expected);
    }
    EXPECT_EQ(TimelineKeys::beside(edited(4.5), true), (Item{Row::video, 2})) << "nothing selected: what Return takes";
}

TEST(TimelineKeys, TheSelectionIsToldByItsKindStartAndLength) {
    EXPECT_EQ(TimelineKeys::description(edited(0)), QString());
    EXPECT_EQ(TimelineKeys::description(selecting(edited(0), Item{Row::video, 1})),
              "Clip 2 selected, starts at 0:02.0, 2.0 seconds long");
    EXPECT_EQ(TimelineKeys::description(selecting(edited(0), Item{Row::zoom, 1})),
              "Zoom 2 selected, starts at 0:03.1, 1.3 seconds long");
    App::EditorTimelineState sound = EditorViewFixtures::soundTimeline(); // its voice clip selected
    EXPECT_EQ(TimelineKeys::description(sound), "Voice clip Voiceover 1 selected, starts at 0:00.8, 3.4 seconds long");
    EXPECT_EQ(TimelineKeys::description(selecting(sound, Item{Row::music, 0})), "2 items selected");
}

// The keys ask for the same selections a click does, and the playhead goes to an item reached along its row, so that
// the edits at the playhead (split, speed) act on it.
TEST(EditorTimelineKeys, ReturnAndAltArrowsSelectAsAClickDoes) {
    Calls calls;
    auto view = keyedTimeline(edited(3), calls);
    EXPECT_EQ(view->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << "Tab reaches the timeline";
    press(*view, Qt::Key_Return);
    EXPECT_EQ(calls.names, std::vector<std::string>{"selectClip"});
    EXPECT_EQ(calls.index, 1);

    view->setState(selecting(edited(3), Item{Row::video, 1}));
    calls = {};
    press(*view, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(calls.names, (std::vector<std::string>{"seek", "selectClip"}));
    EXPECT_EQ(calls.index, 2);
    EXPECT_DOUBLE_EQ(calls.time, 4);

    view->setState(selecting(edited(3.5), Item{Row::video, 1}));
    calls = {};
    press(*view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(calls.names, std::vector<std::string>{"selectZoom"});

    auto sound = EditorViewFixtures::soundTimeline(); // the voice clip 0.8–4.2 selected
    sound.music.push_back(sound.music.front());
    sound.voice.push_back(sound.voice.front());
    sound.voice.back().clip.start = 5;
    sound.voice.back().clip.end = 6;
    view->setState(sound);
    calls = {};
    press(*view, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(calls.names, std::vector<std::string>{"selectAudioClip"});
    EXPECT_EQ(calls.at, std::optional(5.0));

    calls = {};
    press(*view, Qt::Key_Right); // the window's frame step, not the timeline's
    press(*view, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(calls.names.empty());
}

// The timeline's own description carries the selection, which a screen reader reads with the timeline (and hears
// anew on each change: the running application's reader test reads it there).
TEST(EditorTimelineKeys, TheTimelinesDescriptionFollowsTheSelection) {
    Calls calls;
    auto view = keyedTimeline(edited(3), calls);
    EXPECT_EQ(view->accessibleDescription(), QString());
    view->setState(selecting(edited(3), Item{Row::video, 1}));
    EXPECT_EQ(view->accessibleDescription(), "Clip 2 selected, starts at 0:02.0, 2.0 seconds long");
    view->setState(selecting(edited(4), Item{Row::zoom, 1}));
    EXPECT_EQ(view->accessibleDescription(), "Zoom 2 selected, starts at 0:03.1, 1.3 seconds long");
    view->setState(edited(4));
    EXPECT_EQ(view->accessibleDescription(), QString());
}
