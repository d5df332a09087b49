#pragma once

#include "CaptureEngine/Camera/FacecamMovieWriting.h"
#include "CaptureEngine/Foundation/PauseClock.h"
#include "CaptureEngine/Movie/FragmentedMP4Writer.h"
#include "Platform/foundation/SerialQueue.h"

#include <filesystem>
#include <memory>

namespace CaptureEngine {

// The take's fragmented movie writer in its facecam configuration: a QuickTime movie with one H.264 track and no
// audio, no colour tags, 30 frames per second expected, fragments every 1.5 s, retimed by the take's pause clock.
class FacecamMovieWriter final : public FacecamMovieWriting {
public:
    static constexpr int expectedFrameRate = 30;

    // Creates the file; throws the file's error or the writer's. Blocks briefly while the encoder opens.
    FacecamMovieWriter(std::filesystem::path outputURL, int width, int height,
                       std::shared_ptr<Platform::SerialQueue> queue, std::shared_ptr<PauseClock> pauseClock);

    void append(const Platform::PixelBuffer& frame, Platform::MediaTime hostTime) override;
    Platform::MediaTime sessionStartTime() const override;
    QCoro::Task<void> finish() override;

private:
    std::shared_ptr<FragmentedMP4Writer> writer_;
};

} // namespace CaptureEngine
