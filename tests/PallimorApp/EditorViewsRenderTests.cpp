// Renders each editor view in its main states, light and dark, at two pixels per point through the render modes'
// pipeline. The pictures go to $PALLIMOR_EDITOR_RENDER_DIR when it is set (to be looked at), else to a temporary
// folder; the test checks that every state renders at the size its window is laid out for.

#include "app/Editor/Canvas/EditorCanvas.h"
#include "app/Editor/Canvas/EditorCanvasOverlays.h"
#include "app/Editor/Captions/TranscriptPanel.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Share/SharePanel.h"
#include "app/Editor/Window/EditorHeaderBar.h"
#include "app/Editor/Window/EditorToolRail.h"
#include "app/Modes/WindowRenderMode.h"

#include "tests/PallimorApp/EditorViewFixtures.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using App::ColorScheme;
using App::EditorPalette;
using App::PMPalette;
using App::WindowRenderMode;
using PallimorShare::ShareState;

namespace {

// A plain fill behind a view, with padding: the colour the root layout puts behind it.
class RenderBackdrop : public QWidget {
public:
    RenderBackdrop(QWidget* view, QColor fill, int padding) : fill_(std::move(fill)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->setSpacing(0);
        view->setParent(this);
        layout->addWidget(view);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), fill_); }

private:
    QColor fill_;
};

struct EditorRenderCase {
    std::string name;
    QSize frame;
    std::function<QWidget*(const PMPalette&, const EditorPalette&)> make;
};

App::EditorHeaderState renderedHeader(bool busy) {
    App::EditorHeaderState state;
    state.title = QStringLiteral("Product demo take 3");
    state.lengthLabel = QStringLiteral("screen recording \u00B7 1:23");
    if (busy) {
        ShareState stale = ShareState::stale("https://pallimor.io/s/abc");
        state.status = App::ShareStatusPill::make(&stale);
        state.autosaveFailureHint = QStringLiteral("Your edits couldn't be autosaved: disk full");
        state.canUndo = true;
        state.canShare = true;
    } else {
        state.status = App::ShareStatusPill::make(nullptr);
    }
    return state;
}

App::SharePanelState renderedShare(ShareState state, bool signedIn = true) {
    App::SharePanelState::Inputs in;
    in.share = std::move(state);
    in.isSignedIn = signedIn;
    in.sourceName = "Product demo take 3";
    in.durationMs = 83900;
    in.uploadedSizeBytes = 14'200'000;
    in.currentShareURL = "https://pallimor.io/s/k3v9-product-demo";
    in.uploadEtaLabel = "\u2248 12s left";
    return App::SharePanelState::make(in);
}

App::EditorExportPanelState renderedExport(App::EditorExportPhase phase) {
    return App::EditorExportPanelState::make(phase, Editor::EditorExportQuality::p1080,
                                             std::filesystem::path("/home/me/Videos/Product demo take 3.mp4"),
                                             "Product demo take 3");
}

App::TranscriptPanelState renderedTranscript() {
    using Editor::TranscriptItem;
    App::TranscriptPanelState state;
    App::TranscriptPanelState::Paragraph first{"p1", QStringLiteral("Clip 1 \u00B7 Product demo take 3"), {}};
    const char* words[] = {"So", "here", "is", "the",  "new",  "editor,", "and",   "this",
                           "is", "what", "it", "does", "when", "you",     "click", "around."};
    for (int i = 0; i < 16; ++i)
        first.items.push_back({Editor::TranscriptWordItem{0, i, words[i], i * 0.4, i * 0.4 + 0.3}});
    first.items.push_back({TranscriptItem::Pause{6.4, 7.9}});
    App::TranscriptPanelState::Paragraph second{"p2", {}, {}};
    second.items.push_back({Editor::TranscriptRemovedItem{0, {16, 17}, {"um,", "so"}, 8, 8.6}});
    const char* more[] = {"Zooms", "follow", "your", "clicks."};
    for (int i = 0; i < 4; ++i)
        second.items.push_back({Editor::TranscriptWordItem{0, 18 + i, more[i], 9 + i * 0.4, 9.3 + i * 0.4}});
    second.items.push_back({TranscriptItem::Pending{12}});
    state.paragraphs = {first, second};
    for (const auto& paragraph : state.paragraphs) {
        for (const auto& item : paragraph.items) {
            if (item.span()) state.items.push_back(item);
        }
    }
    state.selection = std::pair(3, 5);
    return state;
}

std::vector<EditorRenderCase> editorRenderCases() {
    using Phase = App::EditorExportPhase;
    std::vector<EditorRenderCase> cases;
    for (bool busy : {false, true}) {
        cases.push_back(
            {busy ? "header-busy" : "header-plain", {1512, 54}, [busy](const PMPalette& pal, const EditorPalette&) {
                 return new App::EditorHeaderBar(renderedHeader(busy), {}, pal);
             }});
    }
    cases.push_back({"rail-analysing", {56, 240}, [](const PMPalette& pal, const EditorPalette&) {
                         App::EditorToolRailState state;
                         state.transcriptOn = true;
                         return new App::EditorToolRail(state, {}, pal);
                     }});
    cases.push_back({"rail-ready", {56, 240}, [](const PMPalette& pal, const EditorPalette&) {
                         App::EditorToolRailState state;
                         state.transcriptEnabled = state.splitEnabled = state.zoomEnabled = true;
                         return new App::EditorToolRail(state, {}, pal);
                     }});
    using LoadPhase = Editor::EditorLoadPhase;
    for (auto [name, phase] :
         {std::pair("canvas-ready", LoadPhase::ready), std::pair("canvas-analysing", LoadPhase::analyzing),
          std::pair("canvas-failed", LoadPhase::failed)}) {
        cases.push_back({name, {1000, 640}, [phase](const PMPalette& pal, const EditorPalette& ed) {
                             App::EditorCanvasState state;
                             state.phase = phase;
                             state.failure = App::FailedToLoadEdge::texts(
                                 QStringLiteral("The recording is missing"),
                                 QStringLiteral("Pallimor couldn't find the screen video of this project. It may have "
                                                "been moved or deleted."),
                                 QStringLiteral("/home/me/Videos/Pallimor/Product demo take 3/screen.mp4"));
                             auto* column = new QWidget;
                             auto* layout = new QVBoxLayout(column);
                             layout->setContentsMargins(0, 0, 0, 0);
                             layout->setSpacing(0);
                             if (phase == LoadPhase::ready) layout->addWidget(new App::NoMicBanner(pal, {}));
                             layout->addWidget(new App::EditorCanvas(state, {}, nullptr, QImage(), false, pal, ed), 1);
                             return column;
                         }});
    }
    std::vector<std::pair<std::string, Phase>> exports = {
        {"export-idle", Phase{}},
        {"export-rendering", EditorViewFixtures::exportPhase(Phase::Kind::rendering, 0.427)},
        {"export-done", EditorViewFixtures::exportPhase(Phase::Kind::done, 0, "/home/me/Videos/Product demo take 3.mp4",
                                                        Editor::EditorExportQuality::p720)},
        {"export-failed",
         EditorViewFixtures::exportPhase(Phase::Kind::failed, 0, {}, Editor::EditorExportQuality::source,
                                         "encoderFailed(\"No space left on device\")")},
    };
    for (const auto& [name, phase] : exports) {
        cases.push_back({name, {348, 520}, [phase](const PMPalette& pal, const EditorPalette&) {
                             return new App::EditorExportPanel(renderedExport(phase), {}, pal);
                         }});
    }
    std::vector<std::pair<std::string, App::SharePanelState>> shares = {
        {"share-signin", renderedShare(ShareState::ready(), false)},
        {"share-ready", renderedShare(ShareState::ready())},
        {"share-rendering", renderedShare(ShareState::rendering(0.42, false))},
        {"share-uploading", renderedShare(ShareState::uploading(0.375))},
        {"share-safe", renderedShare(ShareState::safe("https://pallimor.io/s/k3v9-product-demo"))},
        {"share-stale", renderedShare(ShareState::stale("https://pallimor.io/s/k3v9-product-demo"))},
        {"share-exporting", renderedShare(ShareState::exportingFile(0.2))},
        {"share-filesaved", renderedShare(ShareState::fileSaved("/home/me/Videos/Product demo take 3.mp4"))},
        {"share-failedmint", renderedShare(ShareState::failedMint("Could not connect to the server."))},
        {"share-failedaftermint",
         renderedShare(ShareState::failedAfterMint("https://pallimor.io/s/k3v9-product-demo",
                                                   PallimorShare::ShareFailPhase::upload, "HTTP 503 from storage"))},
    };
    for (const auto& [name, state] : shares) {
        cases.push_back({name, {348, 760}, [state](const PMPalette& pal, const EditorPalette&) {
                             return new App::SharePanel(state, {}, pal);
                         }});
    }
    for (bool editing : {false, true}) {
        cases.push_back({editing ? "transcript-editing" : "transcript",
                         {300, 520},
                         [editing](const PMPalette& pal, const EditorPalette&) -> QWidget* {
                             auto* panel = new App::TranscriptPanel(renderedTranscript(), {}, false, pal);
                             if (editing) {
                                 panel->beginEditing(Editor::TranscriptWordItem{0, 4, "new", 1.6, 1.9});
                             }
                             return new RenderBackdrop(panel, pal.surface, 16);
                         }});
    }
    return cases;
}

TEST(EditorViewsRender, EveryViewRendersInItsMainStatesLightAndDark) {
    TestSupport::TempDir temporary;
    const char* wanted = std::getenv("PALLIMOR_EDITOR_RENDER_DIR");
    std::filesystem::path folder = wanted ? std::filesystem::path(wanted) : temporary.path();
    std::filesystem::create_directories(folder);
    for (const auto& c : editorRenderCases()) {
        WindowRenderMode mode;
        mode.prefix = "editor";
        mode.layout = WindowRenderMode::Layout::framed(c.frame);
        WindowRenderMode::Fixture fixture{c.name, [&c](ColorScheme scheme) {
                                              const auto& pal = PMPalette::forScheme(scheme);
                                              const auto& ed = EditorPalette::forScheme(scheme);
                                              return std::unique_ptr<QWidget>(c.make(pal, ed));
                                          }};
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            auto png = mode.render(fixture, scheme);
            ASSERT_TRUE(png) << c.name;
            QImage image = QImage::fromData(*png, "PNG");
            EXPECT_EQ(image.size(), c.frame * WindowRenderMode::scale) << c.name;
            std::ofstream(folder / WindowRenderMode::fileName(mode.prefix, c.name, scheme), std::ios::binary)
                .write(png->constData(), png->size());
        }
    }
}

} // namespace
