#include "Platform/media/libav/InputFormatContext.h"

#include "Platform/media/libav/MediaError.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToneWav.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Whether the demuxers take the file; the error's text otherwise.
std::string openOutcome(const std::filesystem::path& path) {
    try {
        Platform::InputFormatContext::open(path);
        return "opened";
    } catch (const Platform::MediaError& error) {
        return "refused";
    }
}

} // namespace

// Media from elsewhere (a bundle's screen video, an added file, a downloaded song) reaches only the demuxers of
// the containers the product reads; a file made to probe as any other is refused before one runs on it, whatever
// its name says.
TEST(InputFormatContext, OnlyTheContainersTheProductReadsAreOpened) {
    TestSupport::TempDir temp;
    TestSupport::writeIndexedMovie(temp / "movie.mp4", {.frames = 5});
    writeBytes(temp / "tone.wav", TestSupport::toneWav(0.1));
    struct Row {
        const char* name;
        std::string bytes; // empty: the file is already there
        const char* outcome;
    };
    const Row rows[] = {
        {"movie.mp4", "", "opened"},
        {"tone.wav", "", "opened"},
        {"playlist.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nsecret.ts\n#EXT-X-ENDLIST\n", "refused"},
        {"concat.mp3", "ffconcat version 1.0\nfile movie.mp4\n", "refused"},
        {"raw.mov", "YUV4MPEG2 W2 H2 F25:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(6, '\x80'), "refused"},
        {"subtitles.m4a", "WEBVTT\n\n00:00.000 --> 00:01.000\nhello\n", "refused"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.bytes.empty()) writeBytes(temp / row.name, row.bytes);
        EXPECT_EQ(openOutcome(temp / row.name), row.outcome);
    }
}
