#include "app/Editor/Timeline/TimelineMenus.h"

#include "app/Common/MenuPlacement.h"
#include "app/Editor/Common/EditorMenus.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

namespace App {

TimelineMenus::TimelineMenus(QWidget& owner, const EditorTimelineActions& actions, const PMPalette& palette)
    : owner_(owner), actions_(actions), palette_(palette) {
    MenuPlacement::watchInput();
}

std::function<void()> TimelineMenus::callback(std::function<void()> EditorTimelineActions::*action) const {
    return [owner = QPointer<QWidget>(&owner_), actions = &actions_, action] {
        if (owner) callIfSet(actions->*action);
    };
}

std::function<void(double)> TimelineMenus::speedCallback() const {
    return [owner = QPointer<QWidget>(&owner_), actions = &actions_](double speed) {
        if (owner) callIfSet(actions->setClipSpeed, speed);
    };
}

void TimelineMenus::showAddAudioMenu(QWidget& button) {
    std::optional<EditorMenus::Action> record;
    if (actions_.recordVoiceover) record = callback(&EditorTimelineActions::recordVoiceover);
    std::shared_ptr<QMenu> menu =
        EditorMenus::buildAddAudioToolbarMenu(std::move(record), callback(&EditorTimelineActions::addAudioFromComputer),
                                              callback(&EditorTimelineActions::addMusicFromComputer),
                                              callback(&EditorTimelineActions::openMusicLibrary), palette_);
    menu->setObjectName(QStringLiteral("addAudioMenu"));
    addAudioMenu_ = menu;
    MenuPlacement::openNextTo(*menu, button);
}

void TimelineMenus::showAddMenu(EditorTimelineActions::DropRow row, const QWidget* control) {
    using Row = EditorTimelineActions::DropRow;
    switch (row) {
    case Row::video:
        EditorMenus::open(EditorMenus::buildAddClipMenu(callback(&EditorTimelineActions::addClipFromComputer),
                                                        callback(&EditorTimelineActions::openLibraryPicker)),
                          &owner_, QStringLiteral("addClipMenu"), control);
        return;
    case Row::voice: {
        std::optional<EditorMenus::Action> record;
        if (actions_.recordVoiceover) record = callback(&EditorTimelineActions::recordVoiceover);
        EditorMenus::open(
            EditorMenus::buildAddAudioMenu(callback(&EditorTimelineActions::addAudioFromComputer), std::move(record)),
            &owner_, QStringLiteral("addVoiceMenu"), control);
        return;
    }
    case Row::music:
        EditorMenus::open(EditorMenus::buildAddMusicMenu(callback(&EditorTimelineActions::openMusicLibrary),
                                                         callback(&EditorTimelineActions::addMusicFromComputer)),
                          &owner_, QStringLiteral("addMusicMenu"), control);
        return;
    }
}

void TimelineMenus::showClipSpeedMenu(const EditorTimelineState& state, int index, double time,
                                      const QWidget* control) {
    auto found = std::find_if(state.clips.begin(), state.clips.end(),
                              [&](const auto& clip) { return clip.clip.index == index; });
    if (found == state.clips.end()) return;
    // A copy: the calls below may hand the timeline a new state.
    const Editor::EditorClip clip = found->clip;
    // The speed is set on the clip under the playhead: it moves into this clip unless it is there already.
    if (!(state.currentTime >= clip.start && state.currentTime < clip.end))
        callIfSet(actions_.seek,
                  std::clamp(time, clip.start, std::max(clip.start, clip.end - state.frameDuration / 2)));
    callIfSet(actions_.selectClip, index);
    EditorMenus::open(EditorMenus::buildClipSpeedMenu(clip.speed, speedCallback()), &owner_,
                      QStringLiteral("clipSpeedMenu"), control);
}

void TimelineMenus::showAudioSpeedMenu(const EditorTimelineState::Audio& audio) {
    const double speed = audio.clip.speed;
    callIfSet(actions_.selectAudioClip, audio.clip.id, std::nullopt);
    EditorMenus::open(EditorMenus::buildClipSpeedMenu(speed, speedCallback()), &owner_, QStringLiteral("clipSpeedMenu"),
                      nullptr);
}

void TimelineMenus::showContextMenu(const TimelineLayout& layout, QPointF point, const TimelineHitTest::Hover& hover) {
    using Row = EditorTimelineActions::DropRow;
    using Kind = TimelineHitTest::Hover::Kind;
    switch (hover.kind) {
    case Kind::clip:
    case Kind::clipEdge:
        return showClipSpeedMenu(layout.state, hover.index, hover.time, nullptr);
    case Kind::audio:
    case Kind::audioEdge: {
        const auto& clips = TimelineHitTest::audioClipsAt(layout, point);
        if (hover.index < int(clips.size())) showAudioSpeedMenu(clips[std::size_t(hover.index)]);
        return;
    }
    case Kind::zoom:
    case Kind::zoomEdge:
        return;
    case Kind::lane:
        break;
    }
    if (layout.zoomRow().contains(point)) return;
    if (layout.musicRow() && layout.musicRow()->contains(point)) return showAddMenu(Row::music, nullptr);
    if (layout.voiceRow() && layout.voiceRow()->contains(point)) return showAddMenu(Row::voice, nullptr);
    showAddMenu(Row::video, nullptr);
}

} // namespace App
