#include "app/Editor/Inspector/SoundPanel.h"

#include "app/Editor/Inspector/InspectorControls.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <variant>

namespace App {
namespace {

using Target = EditorInspectorState::Sound::Target;
using Cleanup = Editor::VoiceCleanupJobs;

constexpr double loudest = 2; // volumes are gains; twice the recorded level at most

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

QString volumeLabel(const QString& name, double volume) {
    return QString("%1  %2%").arg(name).arg(std::lround(volume * 100));
}

void commandButton(QVBoxLayout* column, const QString& title, const QString& name, std::function<void()> action,
                   const PMPalette& palette, QWidget* parent) {
    column->addWidget(InspectorLayout::button(title, name, std::move(action), palette, parent));
}

void videoSound(QVBoxLayout* column, const EditorInspectorState::Sound& state, const EditorInspectorActions& actions,
                const PMPalette& palette, QWidget* parent) {
    const Editor::TimelineRecordingSound& sound = state.clip->sound;
    if (state.clip->isRecording) {
        column->addWidget(InspectorLayout::row(
            volumeLabel("Microphone", sound.micVolume),
            new InspectorSlider(sound.micVolume, 0, loudest, palette, actions.setClipMicVolume), palette, parent));
        column->addWidget(InspectorLayout::row(
            "Mute microphone",
            InspectorLayout::toggle(sound.micMuted, palette, actions.setClipMicMuted, parent, "micMuted"), palette,
            parent));
    }
    column->addWidget(InspectorLayout::row(
        volumeLabel(state.clip->isRecording ? "System audio" : "Volume", sound.systemVolume),
        new InspectorSlider(sound.systemVolume, 0, loudest, palette, actions.setClipSystemVolume), palette, parent));
    column->addWidget(InspectorLayout::row(
        state.clip->isRecording ? "Mute system audio" : "Mute",
        InspectorLayout::toggle(sound.systemMuted, palette, actions.setClipSystemMuted, parent, "systemMuted"), palette,
        parent));
    if (state.clip->isRecording) {
        column->addWidget(InspectorLayout::row(
            "Clean up voice",
            InspectorLayout::toggle(sound.voiceCleanup, palette, actions.setClipVoiceCleanup, parent, "voiceCleanup"),
            palette, parent));
        if (sound.voiceCleanup && state.cleaned)
            column->addWidget(InspectorLayout::note("The cleaned voice plays.", palette, parent));
    }
    if (state.rowMuted) column->addWidget(InspectorLayout::note("The video row is muted.", palette, parent));
    commandButton(column, "Apply to all clips", "applySoundToAll", actions.applySoundToAllClips, palette, parent);
}

void audioSound(QVBoxLayout* column, const EditorInspectorState::Sound& state, const EditorInspectorActions& actions,
                const PMPalette& palette, QWidget* parent) {
    const Editor::EditorAudioClip& clip = *state.audioClip;
    column->addWidget(InspectorLayout::note(QString::fromStdString(clip.name), palette, parent));
    column->addWidget(
        InspectorLayout::row(volumeLabel("Volume", clip.volume),
                             new InspectorSlider(clip.volume, 0, loudest, palette,
                                                 [id = clip.id, set = actions.setAudioClipVolume](double volume) {
                                                     if (set) set(id, volume);
                                                 }),
                             palette, parent));
    column->addWidget(InspectorLayout::row("Mute",
                                           InspectorLayout::toggle(
                                               clip.muted, palette,
                                               [id = clip.id, set = actions.setAudioClipMuted](bool muted) {
                                                   if (set) set(id, muted);
                                               },
                                               parent, "audioMuted"),
                                           palette, parent));
    if (clip.isMusic) {
        if (state.rowMuted) column->addWidget(InspectorLayout::note("The music row is muted.", palette, parent));
        commandButton(column, "Fit music to the video", "fitMusic", actions.fitSelectedMusicToVideo, palette, parent);
        return;
    }
    column->addWidget(InspectorLayout::row("Clean up voice",
                                           InspectorLayout::toggle(
                                               clip.voiceCleanup, palette,
                                               [id = clip.id, set = actions.setAudioClipCleanup](bool on) {
                                                   if (set) set(id, on);
                                               },
                                               parent, "audioCleanup"),
                                           palette, parent));
    if (state.rowMuted) column->addWidget(InspectorLayout::note("The voice row is muted.", palette, parent));
    commandButton(column, "Apply to all voice clips", "applySoundToAll", actions.applySoundToAllClips, palette, parent);
}

} // namespace

SoundPanel::SoundPanel(const EditorInspectorState::Sound& state, bool ready, const EditorInspectorActions& actions,
                       const PMPalette& palette, QWidget* parent)
    : QWidget(parent) {
    setEnabled(ready);
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Sound", palette, this));
    switch (state.target) {
    case Target::none:
        column->addWidget(InspectorLayout::note("Select a clip on the timeline to change its sound.", palette, this));
        break;
    case Target::several:
        column->addWidget(InspectorLayout::note(
            QString("%1 clips are selected. Select one clip to change its sound.").arg(state.count), palette, this));
        break;
    case Target::video:
        videoSound(column, state, actions, palette, this);
        break;
    case Target::voice:
    case Target::music:
        audioSound(column, state, actions, palette, this);
        break;
    }
    if (auto line = cleanupLine(state.cleanup)) {
        QLabel* note = InspectorLayout::note(*line, palette, this);
        note->setObjectName("cleanupStatus");
        column->addWidget(note);
    }
}

} // namespace App
