#include "app/Editor/Inspector/SoundPanel.h"

#include "Editor/Timeline/TimelineVolume.h"
#include "app/Common/TogglePill.h"
#include "app/Editor/Inspector/InspectorControls.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>
#include <variant>

namespace App {
namespace {

using SoundValues = EditorInspectorState::Sound;
using Target = SoundValues::Target;
using Cleanup = Editor::VoiceCleanupJobs;

std::optional<QString> cleanupLine(const Cleanup::Status& status) {
    if (auto* cleaning = std::get_if<Cleanup::Cleaning>(&status))
        return QString("Cleaning up the voice of %1 (%2 of %3), %4%")
            .arg(QString::fromStdString(cleaning->name))
            .arg(cleaning->index)
            .arg(cleaning->count)
            .arg(std::lround(cleaning->progress * 100));
    if (auto* failed = std::get_if<Cleanup::Failed>(&status)) return QString::fromStdString(failed->text);
    if (std::holds_alternative<Cleanup::Checking>(status)) return QString("Checking the voice…");
    return std::nullopt;
}

// What decides which controls and notes the tab shows; the rest are values shown in place.
auto soundShape(const SoundValues& state) {
    bool recording = state.clip && state.clip->isRecording;
    bool cleanedNote = state.clip && state.clip->sound.voiceCleanup && state.cleaned;
    bool music = state.audioClip && state.audioClip->isMusic;
    return std::make_tuple(state.target, state.clip.has_value(), state.audioClip.has_value(), recording, cleanedNote,
                           music, state.rowMuted, cleanupLine(state.cleanup).has_value());
}

QString severalLine(int count) {
    return QString("%1 clips are selected. Select one clip to change its sound.").arg(count);
}

// Where one kind of target's controls go, and the shown state their callbacks and in-place changes read.
struct SoundRows {
    QVBoxLayout* column;
    const EditorInspectorActions& actions;
    const PMPalette& palette;
    QWidget* parent;
    std::vector<SoundPanel::Show>& shows;
    const SoundValues& shown;

    void note(const QString& text) const { column->addWidget(InspectorLayout::note(text, palette, parent)); }
    void command(const QString& title, const QString& name, std::function<void()> action) const {
        column->addWidget(InspectorLayout::button(title, name, std::move(action), palette, parent));
    }
    // A volume row whose label and knob follow `valueOf` the shown state. The knob runs over the volumes the project
    // keeps, so its ends are the quietest and the loudest that play; the row writes a gain as a percentage of the
    // recorded level.
    void volume(const QString& name, const QString& objectName, double (*valueOf)(const SoundValues&),
                std::function<void(double)> set) const {
        auto* slider = new InspectorSlider(valueOf(shown), 0, Editor::loudestVolume, palette, std::move(set),
                                           InspectorLayout::percent());
        slider->setObjectName(objectName);
        QWidget* row = InspectorLayout::numberRow(name, slider, valueOf(shown), palette, parent);
        column->addWidget(row);
        shows.push_back(
            [row, slider, valueOf](const SoundValues& s) { InspectorLayout::showNumberRow(row, *slider, valueOf(s)); });
    }
    // A switch row that follows `isOn` of the shown state.
    void toggle(const QString& label, const QString& objectName, bool (*isOn)(const SoundValues&),
                std::function<void(bool)> set) const {
        TogglePill* pill = InspectorLayout::toggle(isOn(shown), palette, std::move(set), parent, objectName);
        column->addWidget(InspectorLayout::row(label, pill, palette, parent));
        shows.push_back([pill, isOn](const SoundValues& s) { pill->setOn(isOn(s)); });
    }
};

void videoSound(const SoundRows& rows) {
    const bool recording = rows.shown.clip->isRecording;
    const EditorInspectorActions& actions = rows.actions;
    if (recording) {
        rows.volume(
            "Microphone", "micVolume", [](const SoundValues& s) { return s.clip->sound.micVolume; },
            actions.setClipMicVolume);
        rows.toggle(
            "Mute microphone", "micMuted", [](const SoundValues& s) { return s.clip->sound.micMuted; },
            actions.setClipMicMuted);
    }
    rows.volume(
        recording ? "System audio" : "Volume", "systemVolume",
        [](const SoundValues& s) { return s.clip->sound.systemVolume; }, actions.setClipSystemVolume);
    rows.toggle(
        recording ? "Mute system audio" : "Mute", "systemMuted",
        [](const SoundValues& s) { return s.clip->sound.systemMuted; }, actions.setClipSystemMuted);
    if (recording) {
        rows.toggle(
            "Clean up voice", "voiceCleanup", [](const SoundValues& s) { return s.clip->sound.voiceCleanup; },
            actions.setClipVoiceCleanup);
        if (rows.shown.clip->sound.voiceCleanup && rows.shown.cleaned) rows.note("The cleaned voice plays.");
    }
    if (rows.shown.rowMuted) rows.note("The video row is muted.");
    rows.command("Apply to all clips", "applySoundToAll", actions.applySoundToAllClips);
}

void audioSound(const SoundRows& rows) {
    const SoundValues& shown = rows.shown;
    const EditorInspectorActions& actions = rows.actions;
    QLabel* name = InspectorLayout::note(QString::fromStdString(shown.audioClip->name), rows.palette, rows.parent);
    name->setObjectName("audioClipName");
    rows.column->addWidget(name);
    rows.shows.push_back([name](const SoundValues& s) { name->setText(QString::fromStdString(s.audioClip->name)); });
    rows.volume(
        "Volume", "audioVolume", [](const SoundValues& s) { return s.audioClip->volume; },
        [&shown, set = actions.setAudioClipVolume](double volume) {
            if (set) set(shown.audioClip->id, volume);
        });
    rows.toggle(
        "Mute", "audioMuted", [](const SoundValues& s) { return s.audioClip->muted; },
        [&shown, set = actions.setAudioClipMuted](bool muted) {
            if (set) set(shown.audioClip->id, muted);
        });
    if (shown.audioClip->isMusic) {
        if (shown.rowMuted) rows.note("The music row is muted.");
        rows.command("Fit music to the video", "fitMusic", actions.fitSelectedMusicToVideo);
        return;
    }
    rows.toggle(
        "Clean up voice", "audioCleanup", [](const SoundValues& s) { return s.audioClip->voiceCleanup; },
        [&shown, set = actions.setAudioClipCleanup](bool on) {
            if (set) set(shown.audioClip->id, on);
        });
    if (shown.rowMuted) rows.note("The voice row is muted.");
    rows.command("Apply to all voice clips", "applySoundToAll", actions.applySoundToAllClips);
}

} // namespace

SoundPanel::SoundPanel(const EditorInspectorState::Sound& state, bool ready, const EditorInspectorActions& actions,
                       const PMPalette& palette, QWidget* parent)
    : QWidget(parent), state_(state) {
    setEnabled(ready);
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Sound", palette, this));
    const SoundRows rows{column, actions, palette, this, shows_, state_};
    switch (state.target) {
    case Target::none:
        rows.note("Select a clip on the timeline to change its sound.");
        break;
    case Target::several: {
        QLabel* several = InspectorLayout::note(severalLine(state.count), palette, this);
        several->setObjectName("severalSelected");
        column->addWidget(several);
        shows_.push_back([several](const SoundValues& s) { several->setText(severalLine(s.count)); });
        break;
    }
    case Target::video:
        videoSound(rows);
        break;
    case Target::voice:
    case Target::music:
        audioSound(rows);
        break;
    }
    if (auto line = cleanupLine(state.cleanup)) {
        QLabel* note = InspectorLayout::note(*line, palette, this);
        note->setObjectName("cleanupStatus");
        column->addWidget(note);
        shows_.push_back([note](const SoundValues& s) { note->setText(cleanupLine(s.cleanup).value_or(QString())); });
    }
}

bool SoundPanel::setState(const EditorInspectorState::Sound& state, bool ready) {
    if (soundShape(state) != soundShape(state_)) return false;
    state_ = state;
    setEnabled(ready);
    for (const auto& show : shows_) show(state_);
    return true;
}

} // namespace App
