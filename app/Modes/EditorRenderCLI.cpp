#include "app/Modes/EditorRenderCLI.h"

#include "Platform/foundation/Async.h"
#include "Platform/media/decoding/MediaFrameGrabber.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Sound/VoiceoverPanelView.h"
#include "app/Editor/Window/EditorView.h"
#include "app/Modes/DeveloperMode.h"
#include "app/Modes/DeveloperModeArguments.h"
#include "app/Modes/EditorCLISupport.h"
#include "app/Modes/EditorRenderVerification.h"
#include "app/Modes/ModeApplication.h"
#include "app/Modes/WindowRenderMode.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace App {
namespace {

namespace fs = std::filesystem;

constexpr ColorScheme editorRenderSchemes[] = {ColorScheme::light, ColorScheme::dark};

bool hasArgument(const std::vector<std::string>& arguments, const std::string& wanted) {
    return std::find(arguments.begin() + std::min<std::size_t>(2, arguments.size()), arguments.end(), wanted) !=
           arguments.end();
}

std::vector<EditorRenderState> statesToRender(bool compact) {
    std::vector<EditorRenderState> states = EditorRenderCLI::states();
    if (!compact) return states;
    const std::vector<std::string>& names = EditorRenderCLI::compactStates();
    std::erase_if(states, [&](const EditorRenderState& state) {
        return std::find(names.begin(), names.end(), state.name) == names.end();
    });
    return states;
}

// Everything a state forces onto its model before it is drawn, in the order the render tool has always used.
QCoro::Task<void> prepareForRender(EditorViewModel* viewModel, EditorRenderState state) {
    EditorViewModel& model = *viewModel;
    auto reading = model.sound().untilWaveformsRead();
    co_await std::move(reading);
    if (state.cleanupStatus) model.voiceCleanup().setPreviewStatus(*state.cleanupStatus, state.cleanedKeys);
    if (state.captionStatus) model.captionJobs().setPreviewStatus(*state.captionStatus, {});
    if (state.tab == EditorInspectorTab::sound) {
        // The sound panel shows which sources carry a microphone and which system audio.
        auto roles = model.sound().loadRecordingAudioRoles();
        co_await std::move(roles);
    }
    if (state.timelineZoom) model.timelineView().setZoom(*state.timelineZoom, std::nullopt);
    // Transcripts are wanted even with captions off.
    model.captionJobs().transcriptWanted = true;
    if (state.tab) model.setActiveTab(*state.tab);
    if (state.viewEdit) state.viewEdit(model);
    if (state.exportPhase) model.exportModel().setPreview(*state.exportPhase, state.exportDest);
}

// The output time a composited canvas shows: the middle of the selected zoom region, else the playhead.
double compositedTime(const Editor::EditorCoordinator& coordinator, double playhead) {
    std::optional<Editor::EditorZoomInspector> selected = coordinator.zooms().selectedZoom();
    if (!selected) return playhead;
    for (const Editor::EditorZoomPill& pill : coordinator.zooms().zoomPills())
        if (pill.id == selected->id) return (pill.start + pill.end) / 2;
    return playhead;
}

QCoro::Task<std::optional<QImage>> canvasImage(EditorViewModel* model, EditorFixture fixture, EditorRenderState state) {
    if (state.phase == Editor::EditorLoadPhase::failed) co_return std::nullopt;
    Editor::EditorCoordinator* coordinator = model->coordinatorOutsideWindow();
    if (!state.composited) {
        double time = coordinator ? coordinator->timeline().sourceTime(state.currentTime) : state.currentTime;
        auto decoding = EditorRenderCLI::posterFrame(fixture.screenVideoURL(), time);
        co_return co_await std::move(decoding);
    }
    if (!coordinator) co_return std::nullopt;
    auto compositing = coordinator->exporter().compositedFrame(compositedTime(*coordinator, state.currentTime));
    QImage frame = co_await std::move(compositing);
    if (frame.isNull()) co_return std::nullopt;
    co_return frame;
}

WindowRenderMode::Fixture viewOf(EditorViewModel& model, const EditorRenderState& state, std::optional<QImage> canvas,
                                 std::optional<QSize> renderSize) {
    return {state.name, [&model, canvas, renderSize](ColorScheme scheme) -> std::unique_ptr<QWidget> {
                EditorViewOptions options;
                options.posterFrame = canvas;
                options.showsLiveVideo = false;
                options.renderSize = renderSize;
                return std::make_unique<EditorView>(model, scheme, options);
            }};
}

// The voiceover panel alone, showing the state's values; it paints its own background.
void renderVoiceoverPanel(const EditorRenderState& state, WindowRenderMode::Writer* writer) {
    const WindowRenderMode mode{"editor", {}};
    const WindowRenderMode::Fixture panel{state.name, [&state](ColorScheme scheme) -> std::unique_ptr<QWidget> {
                                              return std::make_unique<VoiceoverPanelView>(
                                                  *state.voiceover, VoiceoverPanelActions{}, scheme);
                                          }};
    for (ColorScheme scheme : editorRenderSchemes)
        writer->write(WindowRenderMode::fileName(mode.prefix, state.name, scheme), mode.render(panel, scheme));
}

QCoro::Task<void> renderState(EditorFixture fixture, EditorRenderState state, std::optional<QSize> renderSize,
                              const WindowRenderMode* mode, WindowRenderMode::Writer* writer) {
    if (state.voiceover) {
        renderVoiceoverPanel(state, writer);
        co_return;
    }
    std::optional<MicAudioStatus> mic = state.micStatus ? state.micStatus : fixture.descriptor.micAudioStatus;
    auto making = EditorViewModel::make(fixture.opening(), state.phase, mic, state.currentTime, state.isPlaying,
                                        std::nullopt, false, state.edit);
    std::unique_ptr<EditorViewModel> model = co_await std::move(making);
    auto preparing = prepareForRender(model.get(), state);
    co_await std::move(preparing);
    auto imaging = canvasImage(model.get(), fixture, state);
    std::optional<QImage> canvas = co_await std::move(imaging);
    WindowRenderMode::Fixture view = viewOf(*model, state, canvas, renderSize);
    for (ColorScheme scheme : editorRenderSchemes)
        writer->write(WindowRenderMode::fileName(mode->prefix, state.name, scheme), mode->render(view, scheme));
}

} // namespace

bool EditorRenderCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

const std::vector<std::string>& EditorRenderCLI::compactStates() {
    static const std::vector<std::string> names = {"ready", "background", "save-idle"};
    return names;
}

EditorRenderCLI::Options EditorRenderCLI::options(const std::vector<std::string>& arguments) {
    Options options;
    if (std::optional<std::string> file = DeveloperModeArguments::textOption(arguments, "--fixture"))
        options.fixtureFile = fs::absolute(fs::path(*file));
    std::optional<std::string> folder = DeveloperModeArguments::folderArgument(arguments, {"--fixture"});
    options.outputFolder = DeveloperModeArguments::absoluteFolder(folder.value_or(defaultFolder));
    options.compact = hasArgument(arguments, "--compact");
    options.verify = hasArgument(arguments, "--verify");
    return options;
}

EditorFixture EditorRenderCLI::loadFixture(const std::optional<fs::path>& descriptorFile) {
    if (descriptorFile) return EditorFixture::readDescriptorFileBlocking(*descriptorFile);
    return EditorFixture::readBlocking(EditorFixture::committedBundleDirectory());
}

QCoro::Task<std::optional<QImage>> EditorRenderCLI::posterFrame(fs::path movie, double seconds) {
    auto job = [movie, seconds]() -> std::optional<QImage> {
        // The picture on screen at that time: the last frame that starts at or before it, looked for within a
        // tenth of a second (longer than a frame of any screen recording). Most playheads fall between two frames.
        std::optional<QImage> frame = Platform::uprightVideoFrame(movie, {seconds, 0.1, 0});
        if (!frame || frame->isNull()) return std::nullopt;
        if (frame->width() <= posterFrameMaxWidth && frame->height() <= posterFrameMaxHeight) return frame;
        return frame->scaled(posterFrameMaxWidth, posterFrameMaxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };
    auto decoding = Platform::runInPool(std::move(job));
    co_return co_await std::move(decoding);
}

QCoro::Task<int> EditorRenderCLI::renderAll(EditorFixture fixture, fs::path outDir, std::optional<QSize> renderSize) {
    const WindowRenderMode mode{renderSize ? "editor-compact" : "editor",
                                WindowRenderMode::Layout::framed(renderSize.value_or(fullSize))};
    WindowRenderMode::Writer writer(std::move(outDir));
    for (const EditorRenderState& state : statesToRender(renderSize.has_value())) {
        auto rendering = renderState(fixture, state, renderSize, &mode, &writer);
        co_await std::move(rendering);
    }
    co_return writer.finish("editor screenshots");
}

int EditorRenderCLI::run(const std::vector<std::string>& arguments) {
    const auto application = ModeApplication::make(ModeApplication::Kind::widgets, ModeApplication::Screen::offscreen);
    const Options chosen = options(arguments);
    EditorFixture fixture;
    try {
        fixture = loadFixture(chosen.fixtureFile);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "render-editor: no committed fixture \u2014 run `pallimor author-e1-fixture` first (%s)\n",
                     error.what());
        return 1;
    }
    std::function<QCoro::Task<int>()> work;
    if (chosen.verify) {
        work = [fixture] { return EditorRenderVerification::verify(fixture); };
    } else {
        std::optional<QSize> renderSize;
        if (chosen.compact) renderSize = compactSize;
        fs::path folder = chosen.outputFolder;
        work = [fixture, folder, renderSize] { return renderAll(fixture, folder, renderSize); };
    }
    return EditorCLISupport::runOnAppLoop(std::move(work));
}

} // namespace App
