// The timeline widget under the pointer: what a drag, a click and a dropped file on each row ask of the model,
// each as exactly one call.

#include "EditorViewFixtures.h"

#include "app/Editor/Model/TimelineViewport.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Timeline/TimelineDrop.h"
#include "app/Editor/Timeline/TimelineLayout.h"
#include "app/Editor/Timeline/TimelinePainter.h"
#include "app/Editor/Timeline/TimelinePointer.h"
#include "app/Editor/Timeline/TimelineZoomControls.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSlider>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

using App::EditorTimelineActions;
using App::EditorTimelineView;

namespace {

struct TimelineCalls {
    std::vector<std::string> names;
    int index = -1;
    int toIndex = -1;
    bool leadingEdge = false;
    double time = -1;
    std::vector<double> scrubbed;
    std::filesystem::path file;
    std::optional<EditorTimelineActions::DropRow> row;
    std::string message;
};

EditorTimelineActions recordingActions(TimelineCalls& calls) {
    EditorTimelineActions actions;
    actions.trimClip = [&calls](int index, bool leading, double time) {
        calls.names.push_back("trimClip");
        calls.index = index;
        calls.leadingEdge = leading;
        calls.time = time;
    };
    actions.moveClip = [&calls](int index, int toIndex) {
        calls.names.push_back("moveClip");
        calls.index = index;
        calls.toIndex = toIndex;
    };
    actions.setZoomSpan = [&calls](const QUuid&, double start, double) {
        calls.names.push_back("setZoomSpan");
        calls.time = start;
    };
    actions.moveAudioClip = [&calls](const QUuid&, double start) {
        calls.names.push_back("moveAudioClip");
        calls.time = start;
    };
    actions.trimAudioClip = [&calls](const QUuid&, bool, double) { calls.names.push_back("trimAudioClip"); };
    actions.scrollTo = [&calls](double start) {
        calls.names.push_back("scrollTo");
        calls.time = start;
    };
    actions.selectClip = [&calls](int index) {
        calls.names.push_back("selectClip");
        calls.index = index;
    };
    actions.selectZoom = [&calls](const QUuid&) { calls.names.push_back("selectZoom"); };
    actions.selectAudioClip = [&calls](const QUuid&, std::optional<double>) {
        calls.names.push_back("selectAudioClip");
    };
    actions.seek = [&calls](double time) {
        calls.names.push_back("seek");
        calls.time = time;
    };
    actions.scrub = [&calls](double time) {
        calls.names.push_back("scrub");
        calls.scrubbed.push_back(time);
    };
    actions.dropFile = [&calls](const std::filesystem::path& file, EditorTimelineActions::DropRow row, double time) {
        calls.names.push_back("dropFile");
        calls.file = file;
        calls.row = row;
        calls.time = time;
    };
    actions.refuseDrop = [&calls](const std::string& message) {
        calls.names.push_back("refuseDrop");
        calls.message = message;
    };
    actions.setClipSpeed = [&calls](double speed) {
        calls.names.push_back("setClipSpeed");
        calls.time = speed;
    };
    actions.setZoom = [&calls](double zoom) {
        calls.names.push_back("setZoom");
        calls.time = zoom;
    };
    actions.addClipFromComputer = [&calls] { calls.names.push_back("addClipFromComputer"); };
    actions.openMusicLibrary = [&calls] { calls.names.push_back("openMusicLibrary"); };
    actions.addAudioFromComputer = [&calls] { calls.names.push_back("addAudioFromComputer"); };
    return actions;
}

std::unique_ptr<EditorTimelineView> timeline(App::EditorTimelineState state, TimelineCalls& calls, int height = 220) {
    auto view = std::make_unique<EditorTimelineView>(std::move(state), recordingActions(calls), App::PMPalette::light(),
                                                     App::EditorPalette::light());
    view->resize(1512, height);
    return view;
}

double rowMiddle(const QRectF& row) { return row.center().y(); }

void dropAddress(EditorTimelineView& view, const QUrl& address, QPointF at) {
    QMimeData mime;
    mime.setUrls({address});
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    EXPECT_TRUE(view.dragging());
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &dropped);
    EXPECT_FALSE(view.dragging());
}

void drop(EditorTimelineView& view, const QString& file, QPointF at) {
    dropAddress(view, QUrl::fromLocalFile(file), at);
}

} // namespace

TEST(EditorTimelineView, DraggingAClipsEdgeTrimsItOnceWithAPreviewOnTheWay) {
    TimelineCalls calls;
    auto view = timeline(EditorViewFixtures::editedTimeline(), calls);
    App::TimelineScale scale = view->scale();
    double y = rowMiddle(view->videoRow());
    QPointF edge(scale.x(4), y); // the second clip's trailing edge
    EditorViewFixtures::drag(*view, edge, {edge - QPointF(50, 0), edge - QPointF(100, 0)}, false);
    ASSERT_TRUE(view->trimPreview());
    EXPECT_EQ(view->trimPreview()->index, 1);
    EXPECT_TRUE(calls.names.empty());

    EditorViewFixtures::drag(*view, edge, {edge - QPointF(100, 0)}, true);
    EXPECT_EQ(calls.names, std::vector<std::string>{"trimClip"});
    EXPECT_EQ(calls.index, 1);
    EXPECT_FALSE(calls.leadingEdge);
    EXPECT_NEAR(calls.time, 4 - 100 * scale.secondsPerPoint(), 1e-6);
    EXPECT_FALSE(view->trimPreview());
}

TEST(EditorTimelineView, EachRowsDragEndsInItsOwnCall) {
    struct Case {
        const char* name;
        App::EditorTimelineState state;
        int height;
        std::function<QPointF(const EditorTimelineView&)> press;
        double dx;
        std::string call;
    };
    const Case cases[] = {
        {"a clip carried past its neighbour", EditorViewFixtures::editedTimeline(), 220,
         [](const EditorTimelineView& v) { return QPointF(v.scale().x(1), rowMiddle(v.videoRow())); }, 500, "moveClip"},
        {"a zoom region moved", EditorViewFixtures::editedTimeline(), 220,
         [](const EditorTimelineView& v) { return QPointF(v.scale().x(1.2), rowMiddle(v.zoomRow())); }, 60,
         "setZoomSpan"},
        {"a voice clip moved", EditorViewFixtures::soundTimeline(), 340,
         [](const EditorTimelineView& v) { return QPointF(v.scale().x(2.5), rowMiddle(*v.voiceRow())); }, 80,
         "moveAudioClip"},
        {"a song's edge trimmed", EditorViewFixtures::soundTimeline(), 340,
         [](const EditorTimelineView& v) { return QPointF(v.scale().x(6), rowMiddle(*v.musicRow())); }, -80,
         "trimAudioClip"},
        {"the scroll bar dragged", EditorViewFixtures::editedTimeline(), 220,
         [](const EditorTimelineView& v) { return v.scrollThumb().center(); }, 200, "scrollTo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineCalls calls;
        auto view = timeline(c.state, calls, c.height);
        QPointF from = c.press(*view);
        EditorViewFixtures::drag(*view, from, {from + QPointF(c.dx / 2, 0), from + QPointF(c.dx, 0)}, true);
        EXPECT_EQ(calls.names, std::vector<std::string>{c.call});
    }
}

TEST(EditorTimelineView, AClickSelectsWhatIsUnderItOrMovesThePlayhead) {
    TimelineCalls calls;
    auto view = timeline(EditorViewFixtures::editedTimeline(), calls);
    App::TimelineScale scale = view->scale();
    EditorViewFixtures::drag(*view, QPointF(scale.x(3), rowMiddle(view->videoRow())), {}, true);
    EditorViewFixtures::drag(*view, QPointF(scale.x(3.8), rowMiddle(view->zoomRow())), {}, true);
    EditorViewFixtures::drag(*view, QPointF(scale.x(6.5), rowMiddle(view->videoRow())), {}, true);
    EXPECT_EQ(calls.names, (std::vector<std::string>{"selectClip", "selectZoom", "seek"}));
    EXPECT_NEAR(calls.time, 6, 1e-9); // past the end the playhead stops at the end
}

// A press on the ruler or an empty stretch of a row takes the playhead: every move with the button held scrubs to
// the pointer's time and the release lands there. A press on a clip carries the clip instead.
TEST(EditorTimelineView, DraggingAlongTheRulerOrAnEmptyRowCarriesThePlayhead) {
    enum class Row { ruler, zoom, video };
    struct Case {
        const char* name;
        Row row;
        double from;
        bool scrubs;
    };
    const std::vector<Case> cases{
        {"the ruler", Row::ruler, 1, true},
        {"the zoom row past its regions", Row::zoom, 4.6, true},
        {"a clip", Row::video, 0.5, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        TimelineCalls calls;
        auto view = timeline(EditorViewFixtures::editedTimeline(), calls);
        App::TimelineScale scale = view->scale();
        const double y = each.row == Row::ruler  ? 46
                         : each.row == Row::zoom ? rowMiddle(view->zoomRow())
                                                 : rowMiddle(view->videoRow());
        std::vector<QPointF> path;
        for (double offset : {0.3, 0.6, 0.9}) path.emplace_back(scale.x(each.from + offset), y);
        EditorViewFixtures::drag(*view, QPointF(scale.x(each.from), y), path, false);
        EXPECT_EQ(view->scrubbing(), each.scrubs);
        QMouseEvent release(QEvent::MouseButtonRelease, path.back(), view->mapToGlobal(path.back()), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &release);
        EXPECT_FALSE(view->scrubbing());
        if (!each.scrubs) {
            EXPECT_TRUE(calls.scrubbed.empty());
            continue;
        }
        EXPECT_EQ(calls.names, (std::vector<std::string>{"seek", "scrub", "scrub", "scrub", "seek"}));
        ASSERT_EQ(calls.scrubbed.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(calls.scrubbed[i], each.from + 0.3 * double(i + 1), 0.02);
        EXPECT_NEAR(calls.time, each.from + 0.9, 0.02) << "the release lands where the pointer let go";
    }
}

TEST(EditorTimelineView, DroppedFilesGoToTheirRowAndOthersAreRefused) {
    TimelineCalls calls;
    auto view = timeline(EditorViewFixtures::soundTimeline(), calls, 340);
    App::TimelineScale scale = view->scale();
    drop(*view, "/tmp/clip.mp4", QPointF(scale.x(2), rowMiddle(view->videoRow())));
    EXPECT_EQ(calls.row, EditorTimelineActions::DropRow::video);
    EXPECT_EQ(calls.file, std::filesystem::path("/tmp/clip.mp4"));
    EXPECT_NEAR(calls.time, 2, scale.secondsPerPoint());
    drop(*view, "/tmp/song.mp3", QPointF(scale.x(1), rowMiddle(*view->musicRow())));
    EXPECT_EQ(calls.row, EditorTimelineActions::DropRow::music);
    drop(*view, "/tmp/take.wav", QPointF(scale.x(1), rowMiddle(view->videoRow())));
    EXPECT_EQ(calls.row, EditorTimelineActions::DropRow::voice); // sound never lands on the video row
    drop(*view, "/tmp/notes.txt", QPointF(scale.x(1), rowMiddle(view->videoRow())));
    EXPECT_EQ(calls.names, (std::vector<std::string>{"dropFile", "dropFile", "dropFile", "refuseDrop"}));
    EXPECT_NE(calls.message.find("notes.txt"), std::string::npos);
}

// A "%00" in a dropped file's address would end its path where the system reads it, and another file than the one
// dropped would be added: on any row, whatever kind its name ends in, it is refused with the name as the address
// spells it (from the folder holding it, when a folder's name holds it), and nothing is added.
TEST(EditorTimelineView, ADroppedAddressHoldingANulIsRefusedNotCutShort) {
    TimelineCalls calls;
    auto view = timeline(EditorViewFixtures::soundTimeline(), calls, 340);
    const double x = view->scale().x(1);
    struct Case {
        const char* address;
        QRectF row;
        const char* shown;
    };
    const Case cases[] = {
        {"file:///tmp/clip.mp4%00.mp4", view->videoRow(), "clip.mp4%00.mp4"},
        {"file:///tmp/notes.txt%00.mp4", view->videoRow(), "notes.txt%00.mp4"},
        {"file:///tmp/my%20take.wav%00.wav", *view->voiceRow(), "my take.wav%00.wav"},
        {"file:///tmp/song%00.mp3", *view->musicRow(), "song%00.mp3"},
        {"file:///tmp/clip.mp4%00", view->videoRow(), "clip.mp4%00"},
        {"file:///tmp/d%00/a.mp4", view->videoRow(), "d%00/a.mp4"},
        {"file:///tmp/my%20d%00%20x/sub/b.wav", *view->voiceRow(), "my d%00 x/sub/b.wav"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.address);
        calls = {};
        dropAddress(*view, QUrl(QString::fromLatin1(testCase.address)), QPointF(x, rowMiddle(testCase.row)));
        EXPECT_EQ(calls.names, std::vector<std::string>{"refuseDrop"});
        EXPECT_EQ(calls.message, std::string("\u201c") + testCase.shown +
                                     "\u201d isn't a name a file can have, so it can't be added to the timeline.");
    }
}

// A right click offers what fits the place under it, titled as everywhere else; the pick is the one call that
// follows. On a clip the playhead first moves into it, because the speed is set on the clip under the playhead.
TEST(EditorTimelineView, ARightClickOffersWhatFitsThePlace) {
    struct Case {
        const char* name;
        App::EditorTimelineState state;
        int height;
        std::function<QPointF(const EditorTimelineView&)> at;
        QString menu;
        QStringList titles;
        QString pick;
        std::vector<std::string> calls;
    };
    const QStringList speeds = {
        "1\u00D7  Normal", "1.25\u00D7", "1.5\u00D7", "1.75\u00D7", "2\u00D7", "", "Press S to step through speeds"};
    const Case cases[] = {
        {"a clip away from the playhead",
         EditorViewFixtures::editedTimeline(),
         220,
         [](const EditorTimelineView& v) { return QPointF(v.scale().x(4.6), rowMiddle(v.videoRow())); },
         "clipSpeedMenu",
         speeds,
         "2\u00D7",
         {"seek", "selectClip", "setClipSpeed"}},
        {"the clip under the playhead",
         EditorViewFixtures::editedTimeline(),
         220,
         [](const EditorTimelineView& v) { return QPointF(v.scale().x(2.5), rowMiddle(v.videoRow())); },
         "clipSpeedMenu",
         speeds,
         "1.5\u00D7",
         {"selectClip", "setClipSpeed"}},
        {"a voice clip",
         EditorViewFixtures::soundTimeline(),
         340,
         [](const EditorTimelineView& v) { return QPointF(v.scale().x(2), rowMiddle(*v.voiceRow())); },
         "clipSpeedMenu",
         speeds,
         "1.25\u00D7",
         {"selectAudioClip", "setClipSpeed"}},
        {"the empty voice row",
         EditorViewFixtures::soundTimeline(),
         340,
         [](const EditorTimelineView& v) { return QPointF(v.scale().x(10), rowMiddle(*v.voiceRow())); },
         "addVoiceMenu",
         {"Upload audio\u2026", "Record voiceover (coming soon)"},
         "Upload audio\u2026",
         {"addAudioFromComputer"}},
        {"the empty music row",
         EditorViewFixtures::soundTimeline(),
         340,
         [](const EditorTimelineView& v) { return QPointF(v.scale().x(10), rowMiddle(*v.musicRow())); },
         "addMusicMenu",
         {"Browse the music library", "Upload a song file\u2026"},
         "Browse the music library",
         {"openMusicLibrary"}},
        {"the video row past the last clip",
         EditorViewFixtures::editedTimeline(),
         220,
         [](const EditorTimelineView& v) { return QPointF(v.scale().x(6.5), rowMiddle(v.videoRow())); },
         "addClipMenu",
         {"Upload from computer\u2026", "Project library\u2026"},
         "Upload from computer\u2026",
         {"addClipFromComputer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineCalls calls;
        auto view = timeline(c.state, calls, c.height);
        const QPoint at = c.at(*view).toPoint();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QCoreApplication::sendEvent(view.get(), &event);
        auto* menu = view->findChild<QMenu*>(c.menu);
        ASSERT_TRUE(menu);
        QStringList titles;
        QAction* pick = nullptr;
        for (QAction* action : menu->actions()) {
            titles << action->text();
            if (action->text() == c.pick) pick = action;
        }
        EXPECT_EQ(titles, c.titles);
        ASSERT_TRUE(pick);
        pick->trigger();
        EXPECT_EQ(calls.names, c.calls);
        if (c.menu == "clipSpeedMenu") {
            EXPECT_DOUBLE_EQ(calls.time, std::stod(c.pick.chopped(1).toStdString())) << "the speed picked";
        }
        menu->close();
    }
}

// The zoom buttons step by the keyboard's factor and the slider spans every zoom the timeline allows; the model's
// own zoom moves the slider without asking for one.
TEST(EditorTimelineView, TheZoomButtonsAndSliderAskForAZoom) {
    TimelineCalls calls;
    auto view = timeline(EditorViewFixtures::editedTimeline(), calls); // zoom 4 of a 6 s take
    auto* slider = view->findChild<QSlider*>("timelineZoomSlider");
    ASSERT_TRUE(slider);
    const double largest = App::TimelineViewport::largestZoom(6);
    EXPECT_EQ(slider->value(), App::TimelineZoomControls::sliderPosition(4, largest));
    EXPECT_GT(slider->value(), 0);

    view->findChild<QAbstractButton*>("Zoom in")->click();
    EXPECT_EQ(calls.names, std::vector<std::string>{"setZoom"});
    EXPECT_DOUBLE_EQ(calls.time, 6);
    view->findChild<QAbstractButton*>("Zoom out")->click();
    EXPECT_DOUBLE_EQ(calls.time, 4 / 1.5);
    slider->setValue(slider->maximum());
    EXPECT_NEAR(calls.time, largest, 1e-9);
    EXPECT_EQ(calls.names.size(), 3u);

    auto state = EditorViewFixtures::editedTimeline();
    state.zoom = 1;
    view->setState(state);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(calls.names.size(), 3u) << "the model's zoom asks for nothing";
    EXPECT_FALSE(view->findChild<QAbstractButton*>("Zoom out")->isEnabled()) << "the whole take already shows";
}

// The voiceover being recorded grows on the voice row: each bar draws the level of its own stretch of the take, so a
// take that grows louder draws bars that grow taller from left to right.
TEST(EditorTimelineView, TheLiveTakesBarsFollowItsLevelsOverTime) {
    TimelineCalls calls;
    App::EditorTimelineState state = EditorViewFixtures::editedTimeline();
    state.showsVoiceRow = true;
    state.currentTime = 0;
    App::EditorLiveTake take;
    take.start = 1;
    take.duration = 4;
    const int buckets = 400; // the recorder's hundred levels a second
    for (int i = 0; i < buckets; ++i) take.levels.push_back(0.05 + 0.95 * i / (buckets - 1));
    take.rawLevels = take.levels;
    state.liveTake = take;
    auto view = timeline(state, calls, 300);
    const QImage image = view->grab().toImage();
    const double ratio = image.devicePixelRatio();
    const App::EditorPalette palette = App::EditorPalette::light();
    const QColor fill = palette.audioFill, wave = palette.audioWave;
    // How much of a pixel is bar rather than the take's fill, 0 … 1: the painter blends the bars' edges.
    auto ink = [&](QColor pixel) {
        const double dr = wave.redF() - fill.redF(), dg = wave.greenF() - fill.greenF(),
                     db = wave.blueF() - fill.blueF();
        const double along = (pixel.redF() - fill.redF()) * dr + (pixel.greenF() - fill.greenF()) * dg +
                             (pixel.blueF() - fill.blueF()) * db;
        return std::clamp(along / (dr * dr + dg * dg + db * db), 0.0, 1.0);
    };
    const QRectF row = *view->voiceRow();
    const App::TimelineScale scale = view->scale();
    // The bars' ink in each stretch of one bar's pitch (three points), across the take less its rounded ends.
    const int pitch = int(std::lround(3 * ratio));
    std::vector<double> bars;
    for (int x = int((scale.x(take.start) + 8) * ratio);
         x + pitch < int((scale.x(take.start + take.duration) - 8) * ratio); x += pitch) {
        double sum = 0;
        for (int column = x; column < x + pitch; ++column)
            for (int y = int((row.top() + 4) * ratio); y < int((row.bottom() - 4) * ratio); ++y)
                sum += ink(image.pixelColor(column, y));
        bars.push_back(sum);
    }
    ASSERT_GT(bars.size(), 40u) << "the take spans many bars";
    const std::size_t quarter = bars.size() / 4;
    auto mean = [&](std::size_t from) {
        return std::accumulate(bars.begin() + long(from), bars.begin() + long(from + quarter), 0.0) / double(quarter);
    };
    EXPECT_LT(mean(0) * 3, mean(bars.size() - quarter)) << "the quiet start draws lower than the loud end";
    for (std::size_t i = 1; i < bars.size(); ++i)
        EXPECT_GE(bars[i] + 2 * ratio, bars[i - 1]) << "bars rise with the levels, bar " << i;
}

namespace {

// A device that draws nothing and counts the drawing it is asked for: a paint's work, told apart from its time.
class CountingDevice : public QPaintDevice {
public:
    explicit CountingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    long drawn() const { return engine_.calls; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 96; // the resolutions
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return QPaintEngine::User; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++calls; }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++calls; }
        void drawRects(const QRectF*, int count) override { calls += count; }
        void drawRects(const QRect*, int count) override { calls += count; }
        void drawLines(const QLineF*, int count) override { calls += count; }
        void drawLines(const QLine*, int count) override { calls += count; }
        void drawPoints(const QPointF*, int count) override { calls += count; }
        void drawPoints(const QPoint*, int count) override { calls += count; }
        void drawEllipse(const QRectF&) override { ++calls; }
        void drawPath(const QPainterPath&) override { ++calls; }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++calls; }
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++calls; }
        void drawTextItem(const QPointF&, const QTextItem&) override { ++calls; }
        long calls = 0;
    };
    mutable Engine engine_;
    QSize size_;
};

// What drawing the timeline in `state` asks of the device; of a paint that renews `exposed` alone when given.
long paintWork(const App::EditorTimelineState& state, std::optional<QRectF> exposed = std::nullopt) {
    const QSize size(1512, 320);
    EditorTimelineActions actions;
    App::TimelinePointer pointer(actions);
    App::TimelineDrop dropped(actions);
    App::TimelineLayout layout{state, QSizeF(size), state.start, state.start};
    CountingDevice device(size);
    QPainter painter(&device);
    if (exposed) painter.setClipRect(*exposed);
    App::TimelinePainter(layout, pointer, dropped, App::PMPalette::light(), App::EditorPalette::light(), exposed)
        .paint(painter);
    painter.end();
    return device.drawn();
}

// The sound timeline with its last video clip, its voice clip, its song and a take being recorded all running from
// where they start to `end`, and the view showing its first `shown` seconds.
App::EditorTimelineState reachingTo(double end, double shown) {
    App::EditorTimelineState state = EditorViewFixtures::soundTimeline();
    state.length = state.baseLength = state.span = shown;
    state.zoom = 1;
    state.clips.back().clip.end = end;
    state.voice.back().clip.end = end;
    state.music.back().clip.end = end;
    state.liveTake = App::EditorLiveTake{0, end, std::vector<double>(64, 0.5), {}};
    return state;
}

} // namespace

// A paint costs what the view shows, never what an item spans: a project whose clip ended at 1e308 once kept the main
// thread drawing thumbnails for ever. Items and a whole timeline that reach far past the view ask for no more drawing
// than items that end where the view does.
TEST(EditorTimelineView, ItemsFarWiderThanTheViewPaintOnlyWhatShows) {
    const long filling = paintWork(reachingTo(12, 12));
    struct Row {
        const char* name;
        double end;
        double shown;
    };
    const Row rows[] = {
        {"items ten thousand views long", 12e4, 12},
        {"items ending near the largest number", 1e300, 12},
        {"a timeline of ten million seconds, all shown", 1e7, 1e7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_LE(paintWork(reachingTo(row.end, row.shown)), filling + filling / 2) << "against " << filling;
    }
}

namespace {

// `count` clips of 0.9 s a second apart with a zoom over every tenth, the view showing the first `shown` seconds.
App::EditorTimelineState manyClips(int count, double shown) {
    App::EditorTimelineState state = EditorViewFixtures::editedTimeline();
    const auto thumbnail = state.clips.front().thumbnail;
    state.clips.clear();
    state.zooms.clear();
    for (int i = 0; i < count; ++i) {
        App::EditorTimelineState::Clip clip;
        clip.clip.index = i;
        clip.clip.start = i;
        clip.clip.end = i + 0.9;
        clip.thumbnail = thumbnail;
        state.clips.push_back(clip);
        if (i % 10 == 0) state.zooms.push_back({{QUuid::createUuid(), i + 0.2, i + 0.7, false}, false});
    }
    state.length = state.baseLength = count;
    state.start = 0;
    state.span = shown;
    state.zoom = count / shown;
    return state;
}

} // namespace

// A paint draws the items it renews and asks nothing of the device for the rest: the clips beyond the lane of a
// zoomed-in view, or all but those in the strip a playhead's step renews (many times a second while playing).
TEST(EditorTimelineView, APaintDrawsOnlyTheItemsItRenews) {
    const long tenShown = paintWork(manyClips(10, 10));
    EXPECT_LE(paintWork(manyClips(5'000, 10)), tenShown + tenShown / 10) << "against " << tenShown;
    const long whole = paintWork(manyClips(5'000, 5'000));
    const long strip = paintWork(manyClips(5'000, 5'000), QRectF(700, 0, 16, 320));
    EXPECT_LE(strip * 20, whole) << strip << " of " << whole;
}

namespace {

// `count` video clips and as many voice clips named by 300 characters, side by side over the whole view, each 0.9 of
// its second: under a pixel each for thousands.
App::EditorTimelineState narrowClips(int count) {
    App::EditorTimelineState state = manyClips(count, count);
    state.zooms.clear();
    state.showsVoiceRow = true;
    state.voice.clear();
    for (int i = 0; i < count; ++i) {
        Editor::EditorAudioClip voice;
        voice.id = QUuid::createUuid();
        voice.name = std::string(300, 'n');
        voice.start = i;
        voice.end = i + 0.9;
        state.voice.push_back({voice, false, false, false, std::nullopt});
    }
    return state;
}

} // namespace

// Clips narrower than a pixel draw about one in each pixel column of the lane, and a voice clip too narrow for its
// label lays out none: twenty thousand of them, all shown, ask little more of the device than as many clips as the
// lane has pixels.
TEST(EditorTimelineView, ClipsNarrowerThanAPixelDrawAboutOneAColumn) {
    const long fewer = paintWork(narrowClips(1'500));
    for (const int count : {5'000, 20'000}) {
        SCOPED_TRACE(count);
        EXPECT_LE(paintWork(narrowClips(count)), 2 * fewer) << "against " << fewer;
    }
}
