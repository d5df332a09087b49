#include "Platform/media/encoding/AudioEncoder.h"
#include "Platform/media/encoding/MediaMuxer.h"
#include "Platform/media/libav/InputFormatContext.h"
#include "Platform/media/libav/Libav.h"
#include "Platform/media/libav/MediaError.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Platform::MediaError;

std::string failureText(const auto& call) {
    try {
        call();
    } catch (const MediaError& error) {
        return error.what();
    }
    return "(no failure)";
}

// A movie whose header promises an index that never comes: the demuxer logs an error line while it refuses it.
std::filesystem::path movieWithoutIndex(const TestSupport::TempDir& folder) {
    auto path = folder / "no-index.mp4";
    const unsigned char fileType[] = {0, 0, 0, 16, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0};
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(fileType), sizeof fileType);
    return path;
}

TEST(LibavCallLog, aFailureNeverCarriesALineLoggedBeforeItsOwnCall) {
    TestSupport::TempDir folder;
    // The demuxer's complaint about another file stays on this thread's log...
    EXPECT_THROW(Platform::InputFormatContext::open(movieWithoutIndex(folder)), MediaError);
    // ...and must not explain a full disk a moment later.
    Platform::AudioEncoder sound(Platform::AudioEncoder::Settings{});
    Platform::UniqueFd full(::open("/dev/full", O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(full) << "no /dev/full";
    Platform::MediaMuxer muxer(std::move(full), "/dev/full", {});
    muxer.addStream(sound.streamFormat());
    std::string text = failureText([&] { muxer.start(); });
    EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
    EXPECT_EQ(text.find("moov"), std::string::npos) << text;
}

TEST(LibavCallLog, aFailingCallCarriesTheErrorLinesItLoggedItself) {
    Platform::libav::installLogHandler();
    av_log(nullptr, AV_LOG_ERROR, "error while decoding MB 12 7\n");
    struct Case {
        const char* name;
        int (*call)();
        std::string expected;
    };
    const Case cases[] = {
        {"no line", [] { return AVERROR(ENOSPC); }, "open the thing failed: No space left on device"},
        {"its own line",
         [] {
             av_log(nullptr, AV_LOG_ERROR, "width not divisible by 2\n");
             return AVERROR(EINVAL);
         },
         "open the thing failed: Invalid argument (width not divisible by 2)"},
        {"a line logged in pieces, warnings left out",
         [] {
             av_log(nullptr, AV_LOG_WARNING, "a warning\n");
             av_log(nullptr, AV_LOG_ERROR, "dimensions ");
             av_log(nullptr, AV_LOG_ERROR, "not set\n");
             return AVERROR(EINVAL);
         },
         "open the thing failed: Invalid argument (dimensions not set)"},
    };
    for (const Case& c : cases) {
        std::string text = failureText([&] { Platform::libav::checkCall("open the thing", c.call); });
        EXPECT_EQ(text, c.expected) << c.name;
    }
    // A call that succeeds leaves nothing behind for the next failure either.
    Platform::libav::checkCall("open the thing", [] {
        av_log(nullptr, AV_LOG_ERROR, "concealing errors\n");
        return 0;
    });
    EXPECT_EQ(failureText([] { Platform::libav::checkCall("open the thing", [] { return AVERROR(EIO); }); }),
              "open the thing failed: Input/output error");
}

TEST(LibavCallLog, theLibrariesLinesReachTheirCategoryOnlyWhenTurnedOn) {
    Platform::libav::installLogHandler();
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        TestSupport::LogCapture capture("");
        av_log(nullptr, AV_LOG_ERROR, "hidden by default\n");
        EXPECT_TRUE(capture.lines("pallimor.ffmpeg").empty());
    }
    TestSupport::LogCapture capture("pallimor.*=true");
    av_log(nullptr, AV_LOG_ERROR, "moov atom not found\n");
    av_log(nullptr, AV_LOG_DEBUG, "one line per packet\n");
    EXPECT_EQ(capture.lines("pallimor.ffmpeg"), std::vector<std::string>{"moov atom not found"});
}

} // namespace
