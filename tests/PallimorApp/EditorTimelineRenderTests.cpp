// The timeline, the transport bar and every inspector tab drawn in their main states, light and dark, the way the
// render mode draws the editor. Set PALLIMOR_EDITOR_RENDER_DIR to a folder to keep the pictures for looking at.

#include "EditorViewFixtures.h"

#include "app/Editor/Inspector/EditorInspector.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Window/EditorTransportBar.h"
#include "app/Modes/WindowRenderMode.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using App::ColorScheme;
using App::EditorInspectorTab;
using App::WindowRenderMode;

namespace {

constexpr int windowWidth = 1512;

using Prepare = std::function<void(App::EditorTimelineView&)>;

WindowRenderMode::Fixture timelineFixture(std::string name, std::function<App::EditorTimelineState()> state, int height,
                                          Prepare prepare = {}) {
    return {std::move(name), [state, height, prepare](ColorScheme scheme) -> std::unique_ptr<QWidget> {
                auto view = std::make_unique<App::EditorTimelineView>(state(), App::EditorTimelineActions{},
                                                                      App::PMPalette::forScheme(scheme),
                                                                      App::EditorPalette::forScheme(scheme));
                view->setFixedSize(windowWidth, height);
                if (prepare) prepare(*view);
                return view;
            }};
}

WindowRenderMode::Fixture inspectorFixture(std::string name, EditorInspectorTab tab,
                                           std::function<void(App::EditorInspectorState&)> change = {}) {
    return {std::move(name), [tab, change](ColorScheme scheme) -> std::unique_ptr<QWidget> {
                App::EditorInspectorState state = EditorViewFixtures::inspector(tab);
                if (change) change(state);
                auto view = std::make_unique<App::EditorInspector>(state, App::EditorInspectorActions{}, false,
                                                                   App::PMPalette::forScheme(scheme),
                                                                   App::EditorPalette::forScheme(scheme));
                view->setFixedHeight(640);
                return view;
            }};
}

WindowRenderMode::Fixture transportFixture(std::string name, App::EditorTransportBar::State state) {
    return {std::move(name), [state](ColorScheme scheme) -> std::unique_ptr<QWidget> {
                auto view = std::make_unique<App::EditorTransportBar>(state, App::EditorTransportBar::Actions{},
                                                                      App::PMPalette::forScheme(scheme),
                                                                      App::EditorPalette::forScheme(scheme));
                view->setFixedWidth(windowWidth);
                return view;
            }};
}

Prepare dragFrom(std::function<QPointF(const App::EditorTimelineView&)> press, QPointF by) {
    return [press, by](App::EditorTimelineView& view) {
        QPointF from = press(view);
        EditorViewFixtures::drag(view, from, {from + by / 2, from + by}, false);
    };
}

Prepare hoverAt(std::function<QPointF(const App::EditorTimelineView&)> at) {
    return [at](App::EditorTimelineView& view) {
        QPointF point = at(view);
        QMouseEvent move(QEvent::MouseMove, point, view.mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
    };
}

// A file held over the voice row (the mime data outlives the render: the drag never ends).
void fileOverVoiceRow(App::EditorTimelineView& view) {
    static QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/take.wav")});
    QPoint at = QPointF(view.scale().x(3), view.voiceRow()->center().y()).toPoint();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
}

std::vector<WindowRenderMode::Fixture> fixtures() {
    using EditorViewFixtures::editedTimeline;
    using EditorViewFixtures::readyTimeline;
    using EditorViewFixtures::soundTimeline;
    auto video = [](double time) {
        return
            [time](const App::EditorTimelineView& v) { return QPointF(v.scale().x(time), v.videoRow().center().y()); };
    };
    auto zoom = [](double time) {
        return
            [time](const App::EditorTimelineView& v) { return QPointF(v.scale().x(time), v.zoomRow().center().y()); };
    };
    auto voice = [](double time) {
        return
            [time](const App::EditorTimelineView& v) { return QPointF(v.scale().x(time), v.voiceRow()->center().y()); };
    };
    auto music = [](double time) {
        return
            [time](const App::EditorTimelineView& v) { return QPointF(v.scale().x(time), v.musicRow()->center().y()); };
    };
    using Sound = App::EditorInspectorState::Sound;
    return {
        timelineFixture("timeline-ready", readyTimeline, 220),
        timelineFixture("timeline-edited", editedTimeline, 220),
        timelineFixture("timeline-sound", soundTimeline, 340),
        timelineFixture("timeline-hover", editedTimeline, 220, hoverAt(video(0.9))),
        timelineFixture("timeline-trimPreview", editedTimeline, 220, dragFrom(video(4), {-120, 0})),
        timelineFixture("timeline-trimPreview-outwards", editedTimeline, 220, dragFrom(video(3.99), {150, 0})),
        timelineFixture("timeline-clipMove", editedTimeline, 220, dragFrom(video(1), {520, 0})),
        timelineFixture("timeline-zoomDrag", editedTimeline, 220, dragFrom(zoom(3.8), {300, 0})),
        timelineFixture("timeline-audioTrim", soundTimeline, 340, dragFrom(voice(4.2), {-150, 0})),
        timelineFixture("timeline-audioMove", soundTimeline, 340, dragFrom(music(3), {200, 0})),
        timelineFixture("timeline-scrollDrag", editedTimeline, 220,
                        dragFrom([](const App::EditorTimelineView& v) { return v.scrollThumb().center(); }, {400, 0})),
        timelineFixture("timeline-dragging", soundTimeline, 340, fileOverVoiceRow),
        transportFixture("transport-paused",
                         {true, false, 0, 6, false, 1.0, false, "Select a clip or a zoom to delete"}),
        transportFixture("transport-playing", {true, true, 2.04, 6, true, 1.5, true, "Delete the selected item (Del)"}),
        transportFixture("transport-no-clip",
                         {true, false, 6, 6, false, std::nullopt, false, "The only clip can't be deleted"}),
        transportFixture("transport-analyzing", {false, false, 0, 6, false, std::nullopt, false, ""}),
        inspectorFixture("inspector-zoom", EditorInspectorTab::zoom),
        inspectorFixture("inspector-zoom-auto-off", EditorInspectorTab::zoom,
                         [](auto& s) {
                             s.zoom = {false, 3, 0, std::nullopt, std::nullopt};
                         }),
        inspectorFixture("inspector-zoom-no-pointer-track", EditorInspectorTab::zoom,
                         [](auto& s) {
                             s.zoom = {true, 0, 0, std::nullopt,
                                       "This recording has no pointer track, so auto-zoom can't find moments. Add "
                                       "zooms by hand."};
                         }),
        inspectorFixture("inspector-background", EditorInspectorTab::background),
        inspectorFixture("inspector-cursor", EditorInspectorTab::cursor),
        inspectorFixture("inspector-crop", EditorInspectorTab::crop),
        inspectorFixture("inspector-facecam", EditorInspectorTab::facecam),
        inspectorFixture("inspector-facecam-none", EditorInspectorTab::facecam,
                         [](auto& s) { s.facecam.hasCamera = false; }),
        inspectorFixture("inspector-sound", EditorInspectorTab::sound),
        inspectorFixture("inspector-sound-none", EditorInspectorTab::sound, [](auto& s) { s.sound = {}; }),
        inspectorFixture("inspector-sound-no-tracks", EditorInspectorTab::zoom,
                         [](auto& s) { s.soundTabEnabled = false; }),
        inspectorFixture("inspector-sound-several", EditorInspectorTab::sound,
                         [](auto& s) {
                             s.sound = {Sound::Target::several, std::nullopt, std::nullopt, 2};
                         }),
        inspectorFixture("inspector-sound-failed", EditorInspectorTab::sound,
                         [](auto& s) {
                             s.sound.cleanup = Editor::VoiceCleanupJobs::Failed{
                                 "Not enough disk space to clean “Voiceover 2” (1.4 GB free)."};
                         }),
        inspectorFixture("inspector-sound-voice", EditorInspectorTab::sound,
                         [](auto& s) {
                             s.sound.target = Sound::Target::voice;
                             Editor::EditorAudioClip clip;
                             clip.name = "Voiceover 1";
                             clip.volume = 0.8;
                             clip.voiceCleanup = true;
                             s.sound.audioClip = clip;
                             s.sound.cleanup = Editor::VoiceCleanupJobs::Ready{1};
                         }),
        inspectorFixture("inspector-sound-music", EditorInspectorTab::sound,
                         [](auto& s) {
                             s.sound.target = Sound::Target::music;
                             Editor::EditorAudioClip clip;
                             clip.name = "Morning light.m4a";
                             clip.isMusic = true;
                             clip.volume = 0.4;
                             s.sound.audioClip = clip;
                             s.sound.rowMuted = true;
                             s.sound.cleanup = Editor::VoiceCleanupJobs::Off{};
                         }),
        inspectorFixture("inspector-captions", EditorInspectorTab::captions),
        inspectorFixture("inspector-captions-outline", EditorInspectorTab::captions,
                         [](auto& s) { s.captions.style = Editor::TimelineCaptionStyle::outline; }),
        inspectorFixture("inspector-captions-transcribing", EditorInspectorTab::captions,
                         [](auto& s) {
                             s.captions.blocks.clear();
                             s.captions.status =
                                 Editor::CaptionJobs::Status::transcribing("the recording (microphone)", 1, 2, 0.37);
                         }),
        inspectorFixture("inspector-captions-failed", EditorInspectorTab::captions,
                         [](auto& s) {
                             s.captions.blocks.clear();
                             s.captions.status =
                                 Editor::CaptionJobs::Status::failed("Captions aren't available for Klingon yet.");
                         }),
        inspectorFixture("inspector-not-ready", EditorInspectorTab::zoom, [](auto& s) { s.ready = false; }),
    };
}

} // namespace

TEST(EditorTimelineRender, EveryStateDrawsInBothAppearances) {
    WindowRenderMode mode{"editor-view", WindowRenderMode::Layout{}};
    const char* folder = std::getenv("PALLIMOR_EDITOR_RENDER_DIR");
    std::optional<WindowRenderMode::Writer> writer;
    if (folder) writer.emplace(folder);
    for (const auto& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        auto light = mode.render(fixture, ColorScheme::light);
        auto dark = mode.render(fixture, ColorScheme::dark);
        ASSERT_TRUE(light && dark);
        EXPECT_NE(*light, *dark);
        QImage image = QImage::fromData(*light, "PNG");
        EXPECT_EQ(image.width() % int(WindowRenderMode::scale), 0);
        if (writer) {
            writer->write(WindowRenderMode::fileName(mode.prefix, fixture.name, ColorScheme::light), light);
            writer->write(WindowRenderMode::fileName(mode.prefix, fixture.name, ColorScheme::dark), dark);
        }
    }
}

TEST(EditorTimelineRender, TheTransportBarIsFortyEightPointsHigh) {
    App::EditorTransportBar bar({}, {}, App::PMPalette::light(), App::EditorPalette::light());
    EXPECT_EQ(bar.sizeHint().height(), 48);
    EXPECT_EQ(bar.minimumHeight(), 48);
    EXPECT_EQ(bar.maximumHeight(), 48);
}
