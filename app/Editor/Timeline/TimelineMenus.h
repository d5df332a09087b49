#pragma once

// The editor timeline's menus: the add-audio menu under its header button ("Record voiceover", an audio file, and
// the two ways to a song), what can be added to a row, and a clip's speeds. A right click offers what fits the
// place: on a clip, its speeds; on the empty voice or music row, what can be added there; elsewhere, the clips that
// can be added. The menus are built by `EditorMenus`; picking an item runs one of the timeline's actions, and does
// nothing once the timeline has gone.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Timeline/EditorTimelineActions.h"
#include "app/Editor/Timeline/EditorTimelineState.h"
#include "app/Editor/Timeline/TimelineHitTest.h"
#include "app/Editor/Timeline/TimelineLayout.h"

#include <QPointF>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace App {

class TimelineMenus {
public:
    // The menus open on `owner` (the timeline), where tests find them by name. `actions` must outlive the menus.
    TimelineMenus(QWidget& owner, const EditorTimelineActions& actions, const PMPalette& palette);

    // "Record voiceover", the audio file, and the two ways to a song, under the add-audio button.
    void showAddAudioMenu(QWidget& button);
    // What can be added to a row: at the pointer after a click, next to `control` (the row's button) after a key.
    void showAddMenu(EditorTimelineActions::DropRow row, const QWidget* control);
    // The speeds of video clip `index`, placed as `showAddMenu` places its menu (`control` is the clip's badge); the
    // playhead moves into the clip at `time` first.
    void showClipSpeedMenu(const EditorTimelineState& state, int index, double time, const QWidget* control);
    void showAudioSpeedMenu(const EditorTimelineState::Audio& audio);
    // The right click's menu at `point`, over `hover`.
    void showContextMenu(const TimelineLayout& layout, QPointF point, const TimelineHitTest::Hover& hover);

private:
    // A menu item's callback: the action, while the timeline lives.
    std::function<void()> callback(std::function<void()> EditorTimelineActions::*action) const;
    std::function<void(double)> speedCallback() const;

    QWidget& owner_;
    const EditorTimelineActions& actions_;
    const PMPalette& palette_;
    // The add-audio menu while it may be open; replaced by the next one.
    std::shared_ptr<QMenu> addAudioMenu_;
};

} // namespace App
