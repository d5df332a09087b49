#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "CaptureEngine/Camera/FacecamCapture.h"
#include "tests/support/BlockOn.h"

#include "tests/CaptureEngine/SyntheticCameraSession.h"

#include <gtest/gtest.h>

using namespace CaptureEngine;
using Platform::MediaTime;
using TestSupport::SyntheticCameraSession;

namespace {

MediaTime ms(int64_t value) { return MediaTime(value, 1000); }

// Stands in for the facecam movie writer: keeps the times it wrote, starts its movie at the first frame it
// keeps, and can drop early frames (a take paused from its start), fail, or fail to finish.
class FakeFacecamWriter : public FacecamMovieWriting {
public:
    explicit FakeFacecamWriter(std::shared_ptr<Platform::SerialQueue> queue) : queue_(std::move(queue)) {}

    void append(const Platform::PixelBuffer&, MediaTime hostTime) override {
        if (!queue_->isCurrent()) offQueue = true;
        if (failAfter && int(written.size()) >= *failAfter) throw Platform::Error("asset writer failed: disk full");
        if (hostTime < dropBefore) return;
        if (!start.isValid()) start = hostTime;
        written.push_back(hostTime.value());
    }
    MediaTime sessionStartTime() const override { return start; }
    QCoro::Task<void> finish() override {
        if (finishError) throw Platform::Error(*finishError);
        co_return;
    }

    std::vector<int64_t> written; // on the queue
    bool offQueue = false;
    MediaTime start;
    MediaTime dropBefore = MediaTime::negativeInfinity();
    std::optional<int> failAfter;
    std::optional<std::string> finishError;

private:
    std::shared_ptr<Platform::SerialQueue> queue_;
};

class FacecamCaptureTest : public testing::Test {
protected:
    FacecamCaptureTest() {
        auto control = std::make_unique<SyntheticCameraSession>();
        session = control.get();
        broker = std::make_unique<CameraSessionBroker>(std::move(control));
    }

    std::unique_ptr<FacecamCapture> makeCapture() {
        return std::make_unique<FacecamCapture>(
            "/takes/Demo.facecam.mov", *broker, queue, [this](std::exception_ptr error) { failures.push_back(error); },
            [this](const std::filesystem::path& path, int width, int height) {
                madeWith = {path.string(), width, height};
                writer = std::make_shared<FakeFacecamWriter>(queue);
                return writer;
            });
    }
    // Every frame handed over so far has been through the writer once this returns.
    void drain() {
        queue->sync([] {});
    }

    struct Made {
        std::string path;
        int width = 0;
        int height = 0;
        bool operator==(const Made&) const = default;
    };

    std::optional<Made> madeWith;
    std::vector<std::exception_ptr> failures; // written on the queue, read after drain()
    SyntheticCameraSession* session;
    std::unique_ptr<CameraSessionBroker> broker;
    // After what its jobs touch: it goes first and runs what is still queued.
    std::shared_ptr<Platform::SerialQueue> queue = std::make_shared<Platform::SerialQueue>("pallimor.capture.facecam");
    std::shared_ptr<FakeFacecamWriter> writer;
};

} // namespace

TEST_F(FacecamCaptureTest, WritesTheFramesBetweenStartAndStopInOrderBesideARunningPreview) {
    auto preview = broker->attachPreview();
    session->setRecordingSize({640, 480}); // a camera without 1280x720
    auto capture = makeCapture();
    EXPECT_EQ(madeWith, (Made{"/takes/Demo.facecam.mov", 640, 480}));
    EXPECT_EQ(capture->width(), 640);

    session->produce(ms(1)); // the preview's only: the take has not started
    capture->start();
    for (int t = 2; t <= 6; ++t) session->produce(ms(t));
    capture->stop();
    session->produce(ms(7));
    drain();

    EXPECT_EQ(writer->written, (std::vector<int64_t>{2, 3, 4, 5, 6}));
    EXPECT_FALSE(writer->offQueue);
    EXPECT_EQ(capture->framesDelivered(), 5);
    EXPECT_TRUE(session->isRunning()); // the preview still holds the camera
    broker->release(preview);
    EXPECT_FALSE(session->isRunning());
}

TEST_F(FacecamCaptureTest, AWriterFailureIsReportedAndNotCounted) {
    auto capture = makeCapture();
    writer->failAfter = 2;
    capture->start();
    for (int t = 1; t <= 4; ++t) session->produce(ms(t));
    drain();
    EXPECT_EQ(capture->framesDelivered(), 2);
    ASSERT_EQ(failures.size(), 2u);
    try {
        std::rethrow_exception(failures.front());
    } catch (const Platform::Error& error) {
        EXPECT_STREQ(error.what(), "asset writer failed: disk full");
    }
    capture->stop();
}

TEST_F(FacecamCaptureTest, AMovieThatNeverGotAFrameIsNotReported) {
    auto capture = makeCapture();
    writer->dropBefore = ms(100); // paused from the start of the take until after the camera went quiet
    capture->start();
    for (int t = 1; t <= 3; ++t) session->produce(ms(t));
    capture->stop();
    drain();
    EXPECT_EQ(capture->framesDelivered(), 0);
    FacecamCapture::TakeResult result = TestSupport::blockOn(capture->finish(ms(0)));
    EXPECT_EQ(result, (FacecamCapture::TakeResult{
                          std::nullopt, std::nullopt, {"facecam produced no frames — camera stream never delivered"}}));
}

TEST_F(FacecamCaptureTest, FinishReportsTheMovieWithItsOffsetFromTheScreenMovie) {
    struct Case {
        MediaTime facecamStart;
        MediaTime screenStart;
        std::optional<int64_t> offsetMs;
        std::optional<std::string> finishError;
    };
    const Case cases[] = {
        {ms(10'500), ms(10'000), 500, std::nullopt},
        {ms(9'750), ms(10'000), -250, std::nullopt},
        {MediaTime(20'001, 2'000), MediaTime(10, 1), 1, std::nullopt}, // half a millisecond rounds away from 0
        {MediaTime(19'999, 2'000), MediaTime(10, 1), -1, std::nullopt},
        {ms(10'500), MediaTime::invalid(), std::nullopt, std::nullopt},      // the screen movie has no frame
        {ms(10'500), ms(10'000), 500, "asset writer failed: unknown error"}, // warned, and still reported
    };
    for (const Case& c : cases) {
        auto capture = makeCapture();
        writer->finishError = c.finishError;
        capture->start();
        session->produce(c.facecamStart);
        capture->stop();
        drain();
        FacecamCapture::TakeResult result = TestSupport::blockOn(capture->finish(c.screenStart));
        EXPECT_EQ(result.movie, std::filesystem::path("/takes/Demo.facecam.mov"));
        EXPECT_EQ(result.offsetMs, c.offsetMs);
        std::vector<std::string> warnings;
        if (c.finishError) warnings.push_back("facecam finalize failed: " + *c.finishError);
        EXPECT_EQ(result.warnings, warnings);
    }
}

TEST_F(FacecamCaptureTest, ACameraThatCannotBeConfiguredStopsTheSetUpBeforeAnyFile) {
    session->failConfigure(FacecamError::Kind::cannotConfigure);
    EXPECT_THROW(
        {
            try {
                makeCapture();
            } catch (const FacecamError& error) {
                EXPECT_STREQ(error.what(), "could not configure camera capture session");
                throw;
            }
        },
        FacecamError);
    EXPECT_FALSE(madeWith.has_value());
}

TEST_F(FacecamCaptureTest, ACaptureDroppedWhileRunningGivesTheCameraBack) {
    auto capture = makeCapture();
    capture->start();
    EXPECT_TRUE(session->isRunning());
    capture.reset();
    EXPECT_FALSE(session->isRunning());
}

TEST(FacecamCapturePath, ReplacesOnlyTheLastExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/v/Recording 2025-01-31T09-05-00Z.mp4", "/v/Recording 2025-01-31T09-05-00Z.facecam.mov"},
        {"/v/my.take.v2.mp4", "/v/my.take.v2.facecam.mov"},
        {"/v/Demo", "/v/Demo.facecam.mov"},
    };
    for (const auto& [screen, facecam] : cases) EXPECT_EQ(FacecamCapture::outputPathFor(screen), facecam);
}
