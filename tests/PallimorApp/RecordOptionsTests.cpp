#include "app/Modes/RecordOptions.h"

#include <gtest/gtest.h>

using App::RecordOptions;

namespace {

std::string parseFailure(const std::vector<std::string>& arguments) {
    try {
        RecordOptions::parsing(arguments);
    } catch (const RecordOptions::ParseError& error) {
        return error.what();
    }
    return "parsed";
}

} // namespace

TEST(RecordOptions, ReportsTheFirstFailure) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "missing required option --duration"},
        {{"--output", "a.mp4"}, "missing required option --duration"},
        {{"--duration", "5"}, "missing required option --output"},
        {{"--duration", "5", "--output"}, "missing required option --output <value>"},
        {{"--duration", "0"}, "invalid value '0' for --duration"},
        {{"--duration", "-1"}, "invalid value '-1' for --duration"},
        {{"--duration", "abc"}, "invalid value 'abc' for --duration"},
        {{"--duration", " 5"}, "invalid value ' 5' for --duration"},
        {{"--duration", "5 "}, "invalid value '5 ' for --duration"},
        {{"--duration", "nan"}, "invalid value 'nan' for --duration"},
        {{"--duration", "inf"}, "invalid value 'inf' for --duration"},
        {{"--duration", "1e300"}, "invalid value '1e300' for --duration"},
        {{"--pause-after", "0"}, "invalid value '0' for --pause-after"},
        {{"--display", "4294967296"}, "invalid value '4294967296' for --display"},
        {{"--display", "-1"}, "invalid value '-1' for --display"},
        {{"--display", " 5"}, "invalid value ' 5' for --display"},
        {{"--display", "one"}, "invalid value 'one' for --display"},
        {{"--verbose"}, "unknown option --verbose"},
        {{"--duration", "5", "--output", "a.mp4", "--Mic"}, "unknown option --Mic"},
        // Only a ".mp4" movie is found again by recovery, and only it can never be the marker or a companion.
        {{"--output", "take.mov"}, "invalid value 'take.mov' for --output: the movie's name must end in .mp4"},
        {{"--output", "take.recording"},
         "invalid value 'take.recording' for --output: the movie's name must end in .mp4"},
        {{"--output", "take.cursor.json"},
         "invalid value 'take.cursor.json' for --output: the movie's name must end in .mp4"},
        {{"--output", "take.MP4"}, "invalid value 'take.MP4' for --output: the movie's name must end in .mp4"},
        {{"--output", "take"}, "invalid value 'take' for --output: the movie's name must end in .mp4"},
        {{"--output", ".mp4"}, "invalid value '.mp4' for --output: the movie's name must end in .mp4"},
        // Every file of the take fits a file name beside the movie, the pointer track's temporary the longest of
        // them: a base that leaves no room is refused before the take, never found at its end with a file lost.
        {{"--duration", "5", "--output", "/tmp/" + std::string(225, 'a') + ".mp4"}, "parsed"},
        {{"--duration", "5", "--output", "/tmp/" + std::string(226, 'a') + ".mp4"},
         "invalid value '/tmp/" + std::string(226, 'a') +
             ".mp4' for --output: the name leaves no room for the take's files beside it (at most 225 bytes before "
             ".mp4)"},
        {{"--duration", "5", "--output", std::string("/home/victim\0x.mp4", 18)},
         "invalid value '/home/victimx.mp4' for --output: a path cannot hold a NUL"},
    };
    for (const auto& c : cases) EXPECT_EQ(parseFailure(c.arguments), c.expected);
}

TEST(RecordOptions, ReadsEveryOptionAndLaterValuesWin) {
    auto options = RecordOptions::parsing({"--duration", "2.5", "--output", "/tmp/a.mp4", "--mic-device", "USB",
                                           "--system-audio", "--facecam", "--no-telemetry", "--display", "+5",
                                           "--pause-after", "1", "--duration", "4", "--output", "--mic.mp4"});
    EXPECT_EQ(options.duration, 4.0);
    EXPECT_EQ(options.capture.outputURL.filename(),
              "--mic.mp4"); // a value option takes the next argument, whatever it is
    EXPECT_TRUE(options.capture.outputURL.is_absolute());
    EXPECT_TRUE(options.capture.mic);
    EXPECT_EQ(options.capture.micDeviceID, "USB");
    EXPECT_TRUE(options.capture.systemAudio);
    EXPECT_TRUE(options.capture.facecam);
    EXPECT_FALSE(options.capture.telemetry);
    EXPECT_EQ(options.capture.displayID, 5u);
    // The coordinator's request is the same record, with the length beside it.
    EXPECT_EQ(options.request().captureOptions(), options.capture);
    EXPECT_EQ(options.request().duration, 4.0);
    EXPECT_EQ(options.pauseAfter, 1.0);
    EXPECT_FALSE(options.pauseDuration.has_value());
}

TEST(RecordOptions, UsageIsTwoLinesWithoutATrailingNewline) {
    std::string usage = RecordOptions::usageText();
    EXPECT_EQ(usage.find("usage: pallimor record --duration <seconds> --output <path.mp4>"), 0u);
    EXPECT_NE(usage.find("\n       pallimor recover --dir <directory>"), std::string::npos);
    EXPECT_NE(usage.back(), '\n');
}

TEST(RecordOptions, DescribesItselfOnOneLine) {
    auto options = RecordOptions::parsing({"--duration", "10", "--output", "/tmp/a.mp4"});
    EXPECT_EQ(options.description(), "duration=10.0s output=/tmp/a.mp4");
    options = RecordOptions::parsing({"--duration", "2.5", "--output", "/tmp/a.mp4", "--mic", "--system-audio",
                                      "--facecam", "--no-telemetry", "--display", "3", "--pause-after", "1"});
    EXPECT_EQ(options.description(), "duration=2.5s output=/tmp/a.mp4 mic system-audio facecam no-telemetry display=3");
    options.capture.micDeviceID = "USB-1";
    EXPECT_NE(options.description().find(" mic=USB-1 system-audio"), std::string::npos);
}
