#include "app/Editor/Timeline/EditorTimelineBindings.h"

#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Model/ReadyEdit.h"
#include "app/Editor/Timeline/EditorClipActions.h"

namespace App {

namespace {

using Coordinator = Editor::EditorCoordinator;
using ModelCallbacks::allFinite;
using ModelCallbacks::readyEdit;
using ModelCallbacks::whileModelLives;

void bindPlayhead(EditorTimelineActions& actions, EditorViewModel& model) {
    actions.seek = whileModelLives(model, [](EditorViewModel& self, double time) {
        if (allFinite({time})) self.playback().seek(time);
    });
    actions.scrub = whileModelLives(model, [](EditorViewModel& self, double time) {
        if (allFinite({time})) self.playback().scrub(time);
    });
    actions.selectClip = whileModelLives(model, &EditorClipActions::selectClip);
    actions.selectZoom = whileModelLives(model, &EditorClipActions::selectZoom);
    actions.selectAudioClip = whileModelLives(model, &EditorClipActions::selectAudioClip);
    actions.toggleSelection = whileModelLives(model, &EditorClipActions::toggleSelection);
}

void bindEdits(EditorTimelineActions& actions, EditorViewModel& model) {
    actions.trimClip = readyEdit(model, [](Coordinator& c, int index, bool leadingEdge, double time) {
        const std::optional<QUuid> id = c.clips().clipID(index);
        return id ? c.clips().trimClip(*id, leadingEdge, time) : Coordinator::EditOutcome{};
    });
    actions.moveClip = readyEdit(model, [](Coordinator& c, int index, int toIndex) {
        const std::optional<QUuid> id = c.clips().clipID(index);
        return id && index != toIndex ? c.clips().moveClip(*id, toIndex) : Coordinator::EditOutcome{};
    });
    actions.setZoomSpan = readyEdit(model, [](Coordinator& c, const QUuid& id, double start, double end) {
        return c.zooms().setZoomSpan(id, start, end);
    });
    actions.trimAudioClip = readyEdit(model, [](Coordinator& c, const QUuid& id, bool leadingEdge, double time) {
        c.audio().trimAudioClip(id, leadingEdge, time);
        return true;
    });
    actions.moveAudioClip = readyEdit(model, [](Coordinator& c, const QUuid& id, double toStart) {
        c.audio().moveAudioClip(id, toStart);
        return true;
    });
    actions.setClipSpeed = whileModelLives(model, &EditorClipActions::setClipSpeed);
}

// The visible span, its zoom, and where the pointer is over the lanes.
void bindView(EditorTimelineActions& actions, EditorViewModel& model) {
    actions.scrollTo = whileModelLives(model, [](EditorViewModel& self, double start) {
        if (!allFinite({start})) return;
        self.timelineView().setStart(start);
        self.timelineView().clamp();
    });
    actions.setZoom = whileModelLives(model, [](EditorViewModel& self, double zoom) {
        if (allFinite({zoom})) self.timelineView().setZoom(zoom, std::nullopt);
    });
    actions.pointerMoved = whileModelLives(model.timelineView(), &EditorTimelineViewModel::setPointer);
}

} // namespace

EditorTimelineState EditorTimelineBindings::state(const EditorViewModel& model, bool acceptsDrops) {
    const EditorNoticesModel& notices = model.notices();
    const EditorTimelineState::Window window{.phase = model.phase(),
                                             .length = model.timelineLength(),
                                             .showsVoiceRow = model.showsVoiceRow(),
                                             .showsMusicRow = model.showsMusicRow(),
                                             .liveTake = model.liveTake(),
                                             .addingClipName = notices.addingClipName(),
                                             .addingAudioName = notices.addingAudioName(),
                                             .addingAudioRow = notices.addingAudioRow()};
    return EditorTimelineState::make(window, model.coordinator(), model.playback(), model.timelineView(), model.sound(),
                                     acceptsDrops);
}

EditorTimelineActions EditorTimelineBindings::actions(EditorViewModel& model) {
    EditorTimelineActions actions;
    bindPlayhead(actions, model);
    bindEdits(actions, model);
    bindView(actions, model);
    return actions;
}

} // namespace App
