#pragma once

// What the editor's timeline asks of its model: every gesture and button of the timeline ends in one of these
// calls. An empty callback does nothing (the render mode leaves them all empty). Times are seconds of output time.

#include "Editor/TimelineEdits/TimelineEditState.h"

#include <QUuid>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace App {

struct EditorTimelineActions {
    // Rows a dropped file can land on.
    enum class DropRow { video, voice, music };

    std::function<void(double time)> seek;
    // The playhead carried along the ruler or an empty stretch of a row: each move of the pointer with the button
    // held, after the press's `seek`; the release seeks where it ends.
    std::function<void(double time)> scrub;
    std::function<void(int index)> selectClip;
    std::function<void(const QUuid& id)> selectZoom;
    std::function<void(const QUuid& id, std::optional<double> at)> selectAudioClip;
    // Shift- or Ctrl-click: adds the item to the selection or takes it out.
    std::function<void(const Editor::TimelineSelectedItem& item)> toggleSelection;

    std::function<void(int index, bool leadingEdge, double toOutputTime)> trimClip;
    // `toIndex`: the clip's place in the list once it is taken out of its old one.
    std::function<void(int index, int toIndex)> moveClip;
    std::function<void(const QUuid& id, double start, double end)> setZoomSpan;
    std::function<void(const QUuid& id, bool leadingEdge, double time)> trimAudioClip;
    std::function<void(const QUuid& id, double toStart)> moveAudioClip;
    // The time at the lane's left edge; the model keeps it in range.
    std::function<void(double start)> scrollTo;
    // The zoom buttons and slider; the model keeps the zoom in range and zooms around the playhead.
    std::function<void(double zoom)> setZoom;
    // The speed of the selected voice or music clip, else of the video clip under the playhead.
    std::function<void(double speed)> setClipSpeed;

    // A video file on the video row at a time, an audio file on the voice row at a time, a song on the music row.
    std::function<void(const std::filesystem::path& file, DropRow row, double time)> dropFile;
    // Sets the text of the "That couldn't be added" alert.
    std::function<void(const std::string& message)> refuseDrop;

    std::function<void()> addClipFromComputer;
    std::function<void()> openLibraryPicker;
    std::function<void()> openMusicLibrary;
    std::function<void()> addAudioFromComputer;
    std::function<void()> addMusicFromComputer;
    // Opens the voiceover panel; the add-audio menu greys its "Record voiceover" item without it.
    std::function<void()> recordVoiceover;

    // (fraction of the lane's width, the lane's width in points); none when the pointer leaves the lane.
    std::function<void(std::optional<std::pair<double, double>> pointer)> pointerMoved;
};

// Calls `callback` with the arguments when it is set.
template <typename Callback, typename... Args>
void callIfSet(const Callback& callback, Args&&... args) {
    if (callback) callback(std::forward<Args>(args)...);
}

} // namespace App
