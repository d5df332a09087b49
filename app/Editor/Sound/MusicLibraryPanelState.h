#pragma once

// What the music library panel shows, computed from the library's model and the editor's audio import, and the
// callbacks through which its controls reach the model. The panel is rebuilt from a new state at every change.

#include "PallimorCloud/Music/LibraryTrack.h"
#include "app/Editor/Sound/MusicLibraryModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct MusicLibraryPanelState {
    struct Chip {
        std::optional<std::string> mood; // none: "All"
        std::string title;
        bool selected = false;
        bool operator==(const Chip&) const = default;
    };
    struct Row {
        PallimorCloud::LibraryTrack track;
        std::string subtitle;
        std::string duration;
        bool previewing = false;
        bool buffering = false; // previewing and waiting for the sound
        double progress = 0;
        bool adding = false;
        bool added = false;
        bool addEnabled = true;
        bool divider = true;
        bool operator==(const Row&) const = default;
    };

    MusicLibraryModel::Load load;
    std::string query;
    std::vector<Chip> chips; // empty: no chip row
    std::optional<std::string> problem;
    std::vector<Row> rows;
    std::string noMatchText; // shown when `rows` is empty

    static MusicLibraryPanelState make(const MusicLibraryModel& library,
                                       const std::optional<std::string>& addingAudioName);

    // The artist and the first two moods, capitalized, empty ones left out, joined by " · ".
    static std::string subtitle(const PallimorCloud::LibraryTrack& track);
    // Every word's first letter upper-case, the rest lower-case.
    static std::string capitalized(const std::string& text);

    bool operator==(const MusicLibraryPanelState&) const = default;
};

struct MusicLibraryPanelActions {
    std::function<void()> appeared;
    std::function<void()> disappeared;
    std::function<void()> retry;
    std::function<void(std::string)> setQuery;
    std::function<void(std::optional<std::string>)> setMood;
    std::function<void(const PallimorCloud::LibraryTrack&)> togglePreview;
    std::function<void(const PallimorCloud::LibraryTrack&)> add;

    // Every action reaching the model; the tasks run on detached.
    static MusicLibraryPanelActions over(MusicLibraryModel& library);
};

} // namespace App
