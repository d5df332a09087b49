#include "tests/support/FlashAndBeepMovie.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/OutputMonitor.h"
#include "tests/support/WatchedPlayer.h"

#include <QImage>

#include <algorithm>

namespace TestSupport {

namespace {

double brightness(const QImage& image) {
    if (image.isNull()) return 0;
    QRgb pixel = image.pixel(image.width() / 2, image.height() / 2);
    return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / (3.0 * 255);
}

QString flashExpression() {
    QStringList windows;
    for (double start : FlashAndBeepMovie::flashStarts)
        windows << QString("between(t,%1,%2)").arg(start).arg(start + FlashAndBeepMovie::flashSeconds);
    return windows.join('+');
}

} // namespace

std::string FlashAndBeepMovie::write(const std::filesystem::path& movie) {
    const QString flashes = flashExpression();
    return runFfmpeg(
        {"-f",       "lavfi",
         "-i",       QString("color=c=black:s=160x120:r=30:d=3.5,drawbox=c=white:t=fill:enable='%1'").arg(flashes),
         "-f",       "lavfi",
         "-i",       QString("sine=f=1000:r=48000:d=3.5,volume=volume=0:enable='not(%1)'").arg(flashes),
         "-c:v",     "libx264",
         "-preset",  "ultrafast",
         "-g",       "15",
         "-pix_fmt", "yuv420p",
         "-c:a",     "aac",
         "-b:a",     "128k",
         arg(movie)});
}

bool FlashAndBeepMovie::flashes(Platform::MediaTime time) {
    const double seconds = time.seconds();
    return std::any_of(std::begin(flashStarts), std::end(flashStarts),
                       [&](double start) { return seconds >= start - 1e-6 && seconds <= start + flashSeconds + 1e-6; });
}

std::vector<std::int64_t> FlashAndBeepPlay::flashesShown() const {
    std::vector<std::int64_t> onsets;
    bool lit = false;
    for (const Picture& picture : shown) {
        if (picture.bright && !lit) onsets.push_back(picture.hostNanoseconds);
        lit = picture.bright;
    }
    return onsets;
}

FlashAndBeepPlay playFlashesAndBeeps(const std::filesystem::path& movie) {
    OutputMonitor heard;
    heard.settle();
    WatchedPlayer watched(wholeFileItem(movie));
    watched.player.play();
    FlashAndBeepPlay played;
    played.ended = pumpUntil([&] { return watched.ends == 1; }, WatchedPlayer::deadlineMs);
    heard.stop();
    for (const WatchedPlayer::Shown& picture : watched.shown)
        played.shown.push_back({picture.time, brightness(picture.image) > 0.5, picture.hostNanoseconds});
    played.beepsHeard = heard.onsets(0.1f, 200);
    played.loudSeconds = heard.loudSeconds(0.05f);
    // The stretch the measurement reads, with the quiet before each beep.
    std::vector<std::int64_t> times = played.flashesShown();
    times.insert(times.end(), played.beepsHeard.begin(), played.beepsHeard.end());
    if (!times.empty()) {
        auto [first, last] = std::minmax_element(times.begin(), times.end());
        constexpr std::int64_t margin = 250'000'000;
        played.slipMs = heard.slipMilliseconds(*first - margin, *last + margin);
    }
    return played;
}

} // namespace TestSupport
