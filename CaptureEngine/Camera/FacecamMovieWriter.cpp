#include "CaptureEngine/Camera/FacecamMovieWriter.h"

namespace CaptureEngine {

FacecamMovieWriter::FacecamMovieWriter(std::filesystem::path outputURL, int width, int height,
                                       std::shared_ptr<Platform::SerialQueue> queue,
                                       std::shared_ptr<PauseClock> pauseClock)
    : writer_(std::make_shared<FragmentedMP4Writer>(std::move(outputURL), width, height, std::move(queue),
                                                    FragmentedMP4Writer::FileType::quickTimeMovie, expectedFrameRate,
                                                    /*tagBT709=*/false, /*micTrack=*/false,
                                                    /*systemAudioTrack=*/false, std::move(pauseClock))) {}

void FacecamMovieWriter::append(const Platform::PixelBuffer& frame, Platform::MediaTime hostTime) {
    writer_->append(frame, hostTime);
}

Platform::MediaTime FacecamMovieWriter::sessionStartTime() const { return writer_->sessionStartTime(); }

QCoro::Task<void> FacecamMovieWriter::finish() {
    // Holds the writer for the whole wait, so the facecam capture may go meanwhile.
    std::shared_ptr<FragmentedMP4Writer> writer = writer_;
    co_await writer->finish();
}

} // namespace CaptureEngine
