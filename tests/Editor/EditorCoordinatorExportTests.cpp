#include "Editor/Coordinator/EditorCoordinator.h"

#include "Editor/Captions/CaptionsNotReady.h"
#include "Editor/Export/RunningExports.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "tests/Editor/CoordinatorTestMedia.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Editor::EditorCoordinator;
using Editor::EditorExport;
using Editor::EditorExportQuality;
using Editor::VideoExportRendererError;
using EditorError = EditorCoordinator::EditorError;

std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// How an export ended: by its cancellation, or (the empty text) not.
std::string cancellationOf(QCoro::Task<Editor::VideoExportResult> exporting) {
    try {
        TestSupport::blockOn(std::move(exporting));
        return "it finished";
    } catch (const VideoExportRendererError& error) {
        return error.kind() == VideoExportRendererError::Kind::exportCancelled ? "" : error.what();
    }
}

class EditorCoordinatorExport : public ::testing::Test {
protected:
    void load(const std::filesystem::path& recording) { TestSupport::blockOn(coordinator.load(recording)); }
    // Changes the look the way a stored editor state brings it.
    void withLook(const std::function<void(Editor::ProjectVideoEditorState&)>& change) {
        auto state = coordinator.exportEditorState();
        change(*state.video);
        coordinator.apply(state);
    }

    EditorCoordinator coordinator;
    TestSupport::TempDir temp;
};

TEST_F(EditorCoordinatorExport, visualOptionsFollowTheLook) {
    load(CoordinatorTestMedia::recording());
    auto plain = coordinator.exporter().makeVisualOptions();
    EXPECT_EQ(plain.styling, Editor::VideoBackgroundStyling::none());
    EXPECT_EQ(plain.cursorOverlay, Editor::CursorOverlaySettings::hidden());
    EXPECT_EQ(plain.resolution, Editor::VideoExportResolution::p1080);
    EXPECT_EQ(plain.facecamVideoURL, CoordinatorTestMedia::folder() / "a.b.facecam.mov");

    coordinator.look().applyBackground("studio-blue");
    withLook([](auto& video) {
        video.cursorOverlay = Editor::CursorOverlaySettings::defaultSettings();
        video.cropSelection = {{0.25, 0, 0.5, 1}, Editor::VideoCropSizing::custom(1080, 1920)};
        video.facecamSettings->enabled = false;
    });
    auto styled = coordinator.exporter().makeVisualOptions();
    EXPECT_EQ(std::tuple(styled.styling.paddingRatio, styled.styling.borderRadiusRatio, styled.styling.shadowIntensity,
                         styled.styling.inset.amountRatio),
              std::tuple(0.048, 0.096, 0.35, 0.0));
    EXPECT_EQ(styled.cursorTelemetryURL, CoordinatorTestMedia::folder() / "a.b.cursor.json");
    EXPECT_TRUE(styled.cursorOverlay.isVisible);
    EXPECT_EQ(styled.resolution, Editor::VideoExportResolution::custom);
    EXPECT_EQ(styled.customOutputSize, (Editor::Size{1080, 1920}));
    // A facecam stored as off comes back on; every clip then hides the camera instead.
    EXPECT_FALSE(styled.facecamVideoURL);
    EXPECT_TRUE(styled.facecamFallbackSettings);

    withLook([](auto& video) { video.cropSelection = Editor::VideoCropSelection::fullFrame(); });
    EXPECT_FALSE(coordinator.exporter().makeVisualOptions().cropSelection);
    EXPECT_EQ(coordinator.exporter().makeVisualOptions().resolution, Editor::VideoExportResolution::p1080);

    load(CoordinatorTestMedia::plainRecording()); // no pointer track beside it
    EXPECT_EQ(coordinator.exporter().makeVisualOptions().cursorOverlay, Editor::CursorOverlaySettings::hidden());
    EXPECT_FALSE(coordinator.exporter().makeVisualOptions().cursorTelemetryURL);
}

TEST_F(EditorCoordinatorExport, nothingLoadedExportsNothingAndPredictsTheFallbackSize) {
    auto target = temp / "out.mp4";
    try {
        TestSupport::blockOn(coordinator.exporter().exportMP4(target, EditorExportQuality::source, true, {}));
        FAIL() << "exported without a recording";
    } catch (const EditorError& error) {
        EXPECT_EQ(error.kind(), EditorError::Kind::nothingLoaded);
    }
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(TestSupport::blockOn(coordinator.exporter().outputPixelSize(EditorExportQuality::p720)),
              (EditorCoordinator::PixelSize{1920, 1080}));
    EXPECT_TRUE(TestSupport::blockOn(coordinator.exporter().compositedFrame(1)).isNull());
    EXPECT_FALSE(TestSupport::blockOn(coordinator.exporter().writeSharePoster(temp / "poster.jpg", 1280)));
    EXPECT_FALSE(std::filesystem::exists(temp / "poster.jpg"));
    coordinator.exporter().cancelExport();
}

TEST_F(EditorCoordinatorExport, anExportReplacesTheFileAndIsTheSizePredicted) {
    load(CoordinatorTestMedia::plainRecording());
    coordinator.look().applyBackground("deep-teal");
    auto target = temp / "out.mp4";
    std::ofstream(target) << "an older export";
    std::vector<double> progress;
    auto result = TestSupport::blockOn(coordinator.exporter().exportMP4(
        target, EditorExportQuality::p720, true, [&](double fraction) { progress.push_back(fraction); }));
    EXPECT_FALSE(result.didPassthrough);
    auto predicted = TestSupport::blockOn(coordinator.exporter().outputPixelSize(EditorExportQuality::p720));
    EXPECT_EQ(Editor::Size(predicted.width, predicted.height), result.outputSize);
    EXPECT_EQ(predicted.height, 720);
    EXPECT_NE(contents(target), "an older export");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_FALSE(coordinator.exporter().activeExportToken());
}

TEST_F(EditorCoordinatorExport, captionsWithoutTheirTranscriptStopTheExportBeforeAnything) {
    load(CoordinatorTestMedia::plainRecording());
    coordinator.captions().setCaptionsOn(true);
    auto target = temp / "out.mp4";
    std::ofstream(target) << "an older export";
    EXPECT_THROW(TestSupport::blockOn(coordinator.exporter().exportMP4(target, EditorExportQuality::source, false, {})),
                 Editor::CaptionsNotReady);
    EXPECT_EQ(contents(target), "an older export");
    EXPECT_FALSE(coordinator.exporter().activeExportToken());
}

TEST_F(EditorCoordinatorExport, theRecordingItselfIsRefusedAsDestination) {
    auto copy = temp / "rec.mp4";
    std::filesystem::copy_file(CoordinatorTestMedia::plainRecording(), copy);
    load(copy);
    auto before = contents(copy);
    EXPECT_THROW(TestSupport::blockOn(coordinator.exporter().exportMP4(copy, EditorExportQuality::source, true, {})),
                 VideoExportRendererError);
    EXPECT_EQ(contents(copy), before);
}

TEST_F(EditorCoordinatorExport, cancellingReachesTheExportStartedLastEvenAfterAnEarlierOneEnded) {
    load(CoordinatorTestMedia::plainRecording());
    auto first = temp / "first.mp4";
    auto second = temp / "second.mp4";
    std::ofstream(second) << "kept";
    // A copy of the recording: done long before the re-encode that starts after it.
    auto copying = coordinator.exporter().exportMP4(first, EditorExportQuality::source, true, {});
    coordinator.look().applyBackground("studio-blue");
    auto encoding = coordinator.exporter().exportMP4(second, EditorExportQuality::p1080, true, {});
    EXPECT_TRUE(TestSupport::blockOn(std::move(copying)).didPassthrough);

    coordinator.exporter().cancelExport();
    EXPECT_EQ(cancellationOf(std::move(encoding)), "") << "the later export was not cancelled";
    EXPECT_EQ(contents(second), "kept");
    EXPECT_FALSE(coordinator.exporter().activeExportToken());
}

// An export whose editor goes (its window closed) goes on to the file the person chose: a closed window is not a quit.
TEST_F(EditorCoordinatorExport, anExportGoesOnToItsFileWhenItsEditorGoes) {
    auto editor = std::make_unique<EditorCoordinator>();
    TestSupport::blockOn(editor->load(CoordinatorTestMedia::plainRecording()));
    editor->look().applyBackground("studio-blue"); // a re-encode, which takes a while
    auto target = temp / "out.mp4";
    std::ofstream(target) << "an older export";
    auto exporting = editor->exporter().exportMP4(target, EditorExportQuality::p720, true, {});
    ASSERT_TRUE(editor->exporter().activeExportToken()) << "the export had begun";
    editor.reset();
    EXPECT_EQ(cancellationOf(std::move(exporting)), "it finished");
    EXPECT_TRUE(contents(target) != "an older export") << "the movie did not replace the earlier file";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1) << "no unfinished file is left";
}

// A quit stops every export under way: both of one editor (the last one started and the one before it) and one whose
// editor has gone. Nothing of them is left, and the earlier files at their destinations stay as they were.
TEST_F(EditorCoordinatorExport, aQuitStopsEveryExportUnderWayWhicheverEditorBeganIt) {
    load(CoordinatorTestMedia::plainRecording());
    coordinator.look().applyBackground("studio-blue");
    auto closed = std::make_unique<EditorCoordinator>();
    TestSupport::blockOn(closed->load(CoordinatorTestMedia::plainRecording()));
    closed->look().applyBackground("deep-teal");
    const std::vector<std::filesystem::path> targets{temp / "first.mp4", temp / "second.mp4", temp / "closed.mp4"};
    for (const auto& target : targets) std::ofstream(target) << "kept";
    std::vector<QCoro::Task<Editor::VideoExportResult>> exports;
    exports.push_back(coordinator.exporter().exportMP4(targets[0], EditorExportQuality::p720, true, {}));
    exports.push_back(coordinator.exporter().exportMP4(targets[1], EditorExportQuality::p1080, false, {}));
    exports.push_back(closed->exporter().exportMP4(targets[2], EditorExportQuality::p720, true, {}));
    closed.reset();

    Editor::RunningExports::cancelAll();
    for (std::size_t i = 0; i < exports.size(); ++i) {
        SCOPED_TRACE(targets[i].filename().string());
        EXPECT_EQ(cancellationOf(std::move(exports[i])), "");
        EXPECT_TRUE(contents(targets[i]) == "kept") << "the earlier file was replaced";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 3) << "no unfinished file is left";
}

TEST_F(EditorCoordinatorExport, framesAreHeldWithinTheVideoAndThePosterFitsTheMaximumWidth) {
    load(CoordinatorTestMedia::plainRecording());
    double end = coordinator.timeline().outputDuration();
    auto frame = [&](double time) { return TestSupport::blockOn(coordinator.exporter().compositedFrame(time)); };
    auto last = frame(end - 0.05);
    ASSERT_FALSE(last.isNull());
    EXPECT_EQ(frame(end + 10), last);
    EXPECT_EQ(frame(-1), frame(0));
    EXPECT_NE(frame(0), last);
    EXPECT_TRUE(frame(std::numeric_limits<double>::quiet_NaN()).isNull());

    auto poster = temp / "poster.jpg";
    ASSERT_TRUE(TestSupport::blockOn(coordinator.exporter().writeSharePoster(poster, 1280)));
    QImage written(QString::fromStdString(poster.string()), "JPEG");
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.width(), 1280); // the visual options render at 1080p
    EXPECT_EQ(written.height(), 960);
}

TEST(EditorCoordinatorPoster, downscalingGivesExactlyTheMaximumWidth) {
    struct Case {
        int width;
        int height;
        double maxWidth;
        std::optional<QSize> scaled;
    };
    const Case cases[] = {
        {2880, 1800, 1280, QSize(1280, 800)}, {1280, 720, 1280, std::nullopt},        {1000, 10, 1280, std::nullopt},
        {1000, 1, 999.5, QSize(999, 1)},      {1000, 10, std::nan(""), std::nullopt}, {1000, 10, 0.5, std::nullopt},
    };
    for (const auto& item : cases) {
        QImage image(item.width, item.height, QImage::Format_RGB32);
        auto scaled = EditorExport::downscale(image, item.maxWidth);
        EXPECT_EQ(scaled ? std::optional(scaled->size()) : std::nullopt, item.scaled) << item.width;
    }
    // Widths where maximum ÷ width × width falls just below the maximum.
    for (int width = 1281; width < 4000; width += 7) {
        QImage image(width, 2, QImage::Format_RGB32);
        EXPECT_EQ(EditorExport::downscale(image, 1280)->width(), 1280) << width;
    }
}

TEST(EditorCoordinatorPoster, aJpegThatCannotBeWrittenLeavesNoFile) {
    TestSupport::TempDir temp;
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(EditorExport::writeJPEG(image, temp / "a.jpg", 0.8));
    EXPECT_EQ(contents(temp / "a.jpg").substr(0, 2), "\xFF\xD8");
    EXPECT_FALSE(EditorExport::writeJPEG(image, temp / "missing" / "a.jpg", 0.8));
    EXPECT_FALSE(EditorExport::writeJPEG(QImage(), temp / "b.jpg", 0.8));
    EXPECT_FALSE(std::filesystem::exists(temp / "b.jpg"));
}

} // namespace
