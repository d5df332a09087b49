#include "EditorViewFixtures.h"

#include "Editor/Coordinator/EditorCoordinator.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace EditorViewFixtures {
namespace {

QUuid numbered(int n) { return QUuid::fromString(QString("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QChar('0'))); }

// A small screen picture: a window on a desktop.
QImage thumbnail(QColor desktop) {
    QImage image(160, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(desktop);
    QPainter painter(&image);
    painter.fillRect(QRect(20, 14, 120, 64), QColor(250, 250, 250));
    painter.fillRect(QRect(20, 14, 120, 10), QColor(200, 200, 205));
    painter.fillRect(QRect(30, 34, 60, 6), QColor(120, 120, 130));
    painter.fillRect(QRect(30, 46, 90, 6), QColor(160, 160, 170));
    return image;
}

Editor::SourceSoundLevels levels(double duration, double phase) {
    Editor::SourceSoundLevels levels;
    levels.duration = duration;
    for (int i = 0; i < 600; ++i) {
        double t = i / 600.0 * duration;
        double speech = std::abs(std::sin(t * 2.3 + phase)) * (0.35 + 0.3 * std::abs(std::sin(t * 0.7)));
        levels.voice.push_back(speech);
        levels.other.push_back(0.02);
    }
    return levels;
}

Editor::EditorClip fixtureClip(int index, double start, double end, double sourceStart, double speed = 1) {
    Editor::EditorClip clip;
    clip.index = index;
    clip.clipID = numbered(index + 1);
    clip.start = start;
    clip.end = end;
    clip.sourceStart = sourceStart;
    clip.speed = speed;
    clip.hasCamera = true;
    return clip;
}

App::EditorTimelineState base() {
    App::EditorTimelineState state;
    state.ready = true;
    state.acceptsDrops = true;
    state.length = 6;
    state.baseLength = 30;
    state.span = 30;
    state.levels["primary"] = levels(6, 0);
    return state;
}

} // namespace

App::EditorTimelineState readyTimeline() {
    App::EditorTimelineState state = base();
    state.clips.push_back({fixtureClip(0, 0, 6, 0), thumbnail(QColor(70, 110, 160)), false, false, 0.0, 0.0, {}});
    state.zooms.push_back({{numbered(100), 1.2, 2.6, true}, false});
    return state;
}

App::EditorTimelineState editedTimeline() {
    App::EditorTimelineState state = base();
    state.zoom = 4;
    state.span = 7.5;
    state.start = 0;
    state.currentTime = 3;
    state.clips.push_back({fixtureClip(0, 0, 2, 0), thumbnail(QColor(70, 110, 160)), false, false, 0.0, 4.0, {}});
    state.clips.push_back({fixtureClip(1, 2, 4, 2), thumbnail(QColor(90, 140, 100)), true, false, 2.0, 2.0, {}});
    state.clips.push_back(
        {fixtureClip(2, 4, 5.333, 4, 1.5), thumbnail(QColor(150, 100, 80)), false, false, 4.0 / 1.5, 0.0, {}});
    state.zooms.push_back({{numbered(100), 0.6, 1.8, true}, true});
    state.zooms.push_back({{numbered(101), 3.1, 4.4, false}, false});
    return state;
}

App::EditorTimelineState soundTimeline() {
    App::EditorTimelineState state = base();
    state.zoom = 2.5;
    state.span = 12;
    state.currentTime = 1.6;
    state.showsVoiceRow = true;
    state.showsMusicRow = true;
    state.clips.push_back({fixtureClip(0, 0, 3, 0),
                           thumbnail(QColor(70, 110, 160)),
                           false,
                           true,
                           0.0,
                           3.0,
                           {App::EditorClipMute::Kind::all, ""}});
    state.clips.push_back({fixtureClip(1, 3, 6, 3),
                           thumbnail(QColor(90, 140, 100)),
                           false,
                           false,
                           3.0,
                           0.0,
                           {App::EditorClipMute::Kind::partly, "Mic off"}});
    Editor::EditorAudioClip voice;
    voice.id = numbered(200);
    voice.sourceID = "VO-1";
    voice.name = "Voiceover 1";
    voice.isVoiceover = true;
    voice.start = 0.8;
    voice.end = 4.2;
    state.voice.push_back({voice, true, false, false, 0.0});
    Editor::EditorAudioClip song;
    song.id = numbered(300);
    song.sourceID = "M-1";
    song.name = "Morning light.m4a";
    song.isMusic = true;
    song.start = 0;
    song.end = 6;
    song.volume = 0.4;
    state.music.push_back({song, false, false, false, 20.0});
    state.levels["VO-1"] = levels(3.4, 1);
    state.levels["M-1"] = levels(26, 2);
    state.addingAudioName = "Second take.wav";
    state.addingAudioRow = App::EditorAudioRow::voice;
    return state;
}

App::EditorInspectorState inspector(App::EditorInspectorTab tab) {
    App::EditorInspectorState state =
        App::EditorInspectorState::make(tab, nullptr, Editor::VoiceCleanupJobs::Off{}, {}, {});
    state.ready = true;
    state.zoom = {true, 3, 3, Editor::EditorZoomInspector{numbered(100), 2.2, 0.7, true, true, true}, std::nullopt};
    state.background.current = state.background.choices.size() > 1 ? state.background.choices[1].name : "none";
    state.cursor.visible = true;
    state.cursor.style = state.cursor.styles.empty() ? "" : state.cursor.styles.front().id;
    state.cursor.size = 3;
    state.crop = {{0.2, 0.15, 0.6, 0.6}, true};
    state.facecam.hasCamera = true;
    state.facecam.anchor = "top-left";
    state.facecam.shape = "rounded";
    state.facecam.sizePercent = 34;
    state.facecam.clip = fixtureClip(0, 0, 3, 0);
    state.sound.target = App::EditorInspectorState::Sound::Target::video;
    Editor::EditorClip selected = fixtureClip(0, 0, 3, 0);
    selected.sound.micVolume = 0.6;
    selected.sound.voiceCleanup = true;
    state.sound.clip = selected;
    state.sound.cleanup = Editor::VoiceCleanupJobs::Cleaning{"the recording", 1, 2, 0.42};
    state.captions.on = true;
    const std::vector<std::pair<double, std::string>> lines{{0.4, "Here's how the onboarding works."},
                                                            {2.6, "First, open the settings."}};
    for (auto [start, text] : lines) {
        Editor::CaptionBlock block;
        block.start = start;
        block.end = start + 1.5;
        block.words.push_back({text, start, start + 1.5});
        state.captions.blocks.push_back(block);
    }
    state.captions.status = Editor::CaptionJobs::Status::ready();
    return state;
}

void drag(QWidget& widget, QPointF from, const std::vector<QPointF>& path, bool release) {
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (QPointF point : path) send(QEvent::MouseMove, point, Qt::LeftButton);
    if (release) send(QEvent::MouseButtonRelease, path.empty() ? from : path.back(), Qt::NoButton);
}

App::EditorExportPhase exportPhase(App::EditorExportPhase::Kind kind, double progress, std::filesystem::path url,
                                   Editor::EditorExportQuality quality, std::string message) {
    App::EditorExportPhase phase;
    phase.kind = kind;
    phase.progress = progress;
    phase.url = std::move(url);
    phase.quality = quality;
    phase.message = std::move(message);
    return phase;
}

} // namespace EditorViewFixtures
