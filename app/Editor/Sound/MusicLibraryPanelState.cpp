#include "app/Editor/Sound/MusicLibraryPanelState.h"

#include "app/Common/Detached.h"

#include <QPointer>
#include <QString>
#include <QStringList>

namespace App {

using PallimorCloud::LibraryTrack;
using PallimorCloud::MusicLibraryClient;

std::string MusicLibraryPanelState::capitalized(const std::string& text) {
    QString result = QString::fromStdString(text).toLower();
    bool wordStart = true;
    for (QChar& each : result) {
        if (each.isLetterOrNumber()) {
            if (wordStart) each = each.toUpper();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return result.toStdString();
}

std::string MusicLibraryPanelState::subtitle(const LibraryTrack& track) {
    std::vector<std::string> parts{track.artist};
    for (size_t i = 0; i < std::min<size_t>(2, track.moods.size()); ++i) parts.push_back(capitalized(track.moods[i]));
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!joined.empty()) joined += " \u00B7 ";
        joined += part;
    }
    return joined;
}

MusicLibraryPanelState MusicLibraryPanelState::make(const MusicLibraryModel& library,
                                                    const std::optional<std::string>& addingAudioName) {
    MusicLibraryPanelState state;
    state.load = library.load();
    state.query = library.query();
    state.problem = library.problem();
    const auto moods = MusicLibraryClient::moods(library.tracks());
    if (!moods.empty()) {
        state.chips.push_back({std::nullopt, "All", !library.mood()});
        for (const std::string& mood : moods) state.chips.push_back({mood, capitalized(mood), library.mood() == mood});
    }
    const bool anyAdd = library.addingID() || addingAudioName;
    const auto visible = library.visibleTracks();
    for (const LibraryTrack& track : visible) {
        Row row;
        row.track = track;
        row.subtitle = subtitle(track);
        row.duration = MusicLibraryModel::clock(track.duration);
        row.previewing = library.previewingID() == track.id;
        row.buffering = row.previewing && library.previewBuffering();
        row.progress = row.previewing ? library.previewProgress() : 0;
        row.adding = library.addingID() == track.id;
        row.added = library.addedIDs().count(track.id) > 0;
        row.addEnabled = !anyAdd;
        row.divider = track.id != visible.back().id;
        state.rows.push_back(std::move(row));
    }
    state.noMatchText = "No tracks match \u201C" + library.query() + "\u201D.";
    return state;
}

MusicLibraryPanelActions MusicLibraryPanelActions::over(MusicLibraryModel& library) {
    QPointer<MusicLibraryModel> model = &library;
    MusicLibraryPanelActions actions;
    actions.appeared = [model] {
        if (model) model->loadIfNeeded();
    };
    actions.disappeared = [model] {
        if (model) model->stopPreview();
    };
    actions.retry = [model] {
        if (model) runDetached(model->reload());
    };
    actions.setQuery = [model](std::string query) {
        if (model) model->setQuery(std::move(query));
    };
    actions.setMood = [model](std::optional<std::string> mood) {
        if (model) model->setMood(std::move(mood));
    };
    actions.togglePreview = [model](const LibraryTrack& track) {
        if (model) model->togglePreview(track);
    };
    actions.add = [model](const LibraryTrack& track) {
        if (model) runDetached(model->add(track));
    };
    return actions;
}

} // namespace App
