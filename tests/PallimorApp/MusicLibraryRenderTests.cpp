// The music library panel and the recording picker drawn light and dark into PNG files, for a person to look at:
// set PALLIMOR_RENDER_DIR to keep them. Each render is also checked to be drawn at all.

#include "app/Editor/Media/LibraryPickerCard.h"
#include "app/Editor/Media/LibraryPickerSheet.h"
#include "app/Editor/Sound/MusicLibraryPanel.h"

#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace App;
using PallimorCloud::LibraryTrack;

namespace {

constexpr double renderScale = 2.0;

QImage renderWidget(QWidget& widget) {
    QImage image(widget.size() * renderScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(renderScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

void keep(const QImage& image, const std::string& name) {
    const char* folder = std::getenv("PALLIMOR_RENDER_DIR");
    if (!folder || !*folder) return;
    std::filesystem::create_directories(folder);
    image.save(QString::fromStdString((std::filesystem::path(folder) / (name + ".png")).string()));
}

// Whether anything but the background colour was drawn.
bool hasDrawing(const QImage& image, const QColor& background) {
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixelColor(x, y) != background) return true;
        }
    }
    return false;
}

// The music sheet's content area: the panel padded 16 on the surface colour, 440 wide.
struct MusicSheet : QWidget {
    MusicLibraryPanel* panel;
    const PMPalette& pal;
    MusicSheet(MusicLibraryPanelState state, const PMPalette& palette) : pal(palette) {
        panel = new MusicLibraryPanel(std::move(state), {}, palette, this);
        panel->setGeometry(16, 16, 408, panel->heightForWidth(408));
        resize(440, panel->height() + 32);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), pal.surface); }
};

LibraryTrack song(std::string id, std::string title, std::string artist, double duration,
                  std::vector<std::string> moods) {
    return {
        std::move(id), std::move(title), std::move(artist), duration, std::move(moods), {}, "a.mp3", std::nullopt, "",
        std::nullopt};
}

MusicLibraryPanelState::Row row(LibraryTrack track) {
    MusicLibraryPanelState::Row row;
    row.subtitle = MusicLibraryPanelState::subtitle(track);
    row.duration = MusicLibraryModel::clock(track.duration);
    row.track = std::move(track);
    return row;
}

std::map<std::string, MusicLibraryPanelState> panelStates() {
    std::map<std::string, MusicLibraryPanelState> states;
    states["loading"].load = {MusicLibraryModel::Load::Kind::loading, {}};
    states["failed"].load =
        MusicLibraryModel::Load::failed("Can't reach the music library. Check your internet connection and try again.");

    MusicLibraryPanelState browse;
    browse.load = {MusicLibraryModel::Load::Kind::loaded, {}};
    browse.chips = {{std::nullopt, "All", true},
                    {"calm", "Calm", false},
                    {"upbeat", "Upbeat", false},
                    {"dreamy", "Dreamy", false},
                    {"cinematic", "Cinematic", false}};
    browse.rows = {row(song("piano-dreams", "Piano Dreams", "Ada Lovelace", 94.6, {"calm", "dreamy", "soft"})),
                   row(song("night-drive", "Night Drive", "", 212, {"calm"})),
                   row(song("sunny-day", "Sunny Day", "Bo", 61, {})),
                   row(song("open-road", "The Open Road and a Very Long Title That Does Not Fit", "Cara", 3725,
                            {"upbeat", "cinematic"}))};
    browse.rows[2].added = true;
    browse.rows.back().divider = false;
    states["browse"] = browse;

    MusicLibraryPanelState busy = browse;
    busy.query = "calm";
    busy.chips[0].selected = false;
    busy.chips[1].selected = true;
    busy.problem = "\u201CSunny Day\u201D couldn't be downloaded: the file arrived empty.";
    busy.rows[0].previewing = true;
    busy.rows[0].progress = 0.4;
    busy.rows[1].previewing = false;
    busy.rows[1].adding = true;
    for (auto& each : busy.rows) each.addEnabled = false;
    states["busy"] = busy;

    MusicLibraryPanelState buffering = browse;
    buffering.rows[1].previewing = true;
    buffering.rows[1].buffering = true;
    buffering.rows[2].adding = true;
    for (auto& each : buffering.rows) each.addEnabled = false;
    states["buffering"] = buffering;

    MusicLibraryPanelState none = browse;
    none.query = "zebra";
    none.rows.clear();
    none.noMatchText = "No tracks match \u201Czebra\u201D.";
    states["no-match"] = none;
    return states;
}

} // namespace

TEST(MusicLibraryRender, thePanelDrawsEveryStateLightAndDark) {
    for (const auto& [name, state] : panelStates()) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const PMPalette& pal = PMPalette::forScheme(scheme);
            MusicSheet sheet(state, pal);
            const QImage image = renderWidget(sheet);
            EXPECT_TRUE(hasDrawing(image, pal.surface)) << name;
            keep(image, "music-panel-" + name + (scheme == ColorScheme::dark ? "-dark" : "-light"));
        }
    }
}

TEST(MusicLibraryRender, thePickerDrawsItsGridAndItsMessagesLightAndDark) {
    const auto& fixture = TestSupport::editorFixture();
    const auto made = std::chrono::system_clock::from_time_t(1'709'283'600);
    std::vector<LibraryPickerRecording> recordings;
    const char* names[] = {"Product demo", "Onboarding walkthrough", "Bug report: export stalls", "Weekly update",
                           "Design review"};
    for (int i = 0; i < 5; ++i) {
        LibraryPickerRecording recording;
        recording.id = "R" + std::to_string(i);
        recording.title = names[i];
        if (i != 2) recording.createdAt = made + std::chrono::hours(26 * i);
        recording.video = i == 3 ? fixture.folder / "missing.mp4" : fixture.screenVideo;
        recordings.push_back(recording);
    }
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const PMPalette& pal = PMPalette::forScheme(scheme);
        const std::string suffix = scheme == ColorScheme::dark ? "-dark" : "-light";
        LibraryPickerSheet sheet({}, pal);
        sheet.show();
        sheet.setRecordings(recordings);
        renderWidget(sheet);
        ASSERT_TRUE(TestSupport::pumpUntil(
            [&] {
                return std::all_of(sheet.cards().begin(), sheet.cards().end(),
                                   [](auto* card) { return card->isLoaded(); });
            },
            EditorViewModelTest::modelDeadlineMs));
        keep(renderWidget(sheet), "picker-grid" + suffix);
        sheet.setSearch("zebra ");
        keep(renderWidget(sheet), "picker-no-match" + suffix);
        sheet.setSearch("");
        sheet.setRecordings({});
        const QImage empty = renderWidget(sheet);
        EXPECT_TRUE(hasDrawing(empty, pal.surface));
        keep(empty, "picker-empty" + suffix);
    }
}
