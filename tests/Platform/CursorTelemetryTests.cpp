#include "Platform/files/CursorTelemetryFiles.h"
#include "Platform/files/FileWriting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using Platform::CursorTelemetryPayload;

namespace {

CursorTelemetryPayload samplePayload() {
    CursorTelemetryPayload payload;
    payload.width = 301;
    payload.height = 201;
    payload.samples = {{0, 0, 0, "arrow"}, {12, 34, 17, "arrow"}};
    payload.clicks = {{12, 34, 17, "left", 1}, {301, 201, 250, "right", 2}};
    return payload;
}

// The bytes of `samplePayload()` as takes have always written them.
const char* const writtenTrack =
    R"({"width":301,"height":201,"samples":[{"x":0,"y":0,"timestamp":0,"cursorType":"arrow"},)"
    R"({"x":12,"y":34,"timestamp":17,"cursorType":"arrow"}],"clicks":[{"x":12,"y":34,"timestamp":17,)"
    R"("button":"left","clickCount":1},{"x":301,"y":201,"timestamp":250,"button":"right","clickCount":2}]})";

} // namespace

TEST(CursorTelemetryFormat, EncodesCompactlyWithTheKeysInOrder) {
    EXPECT_EQ(samplePayload().encoded(), writtenTrack);
    CursorTelemetryPayload empty;
    empty.width = 2;
    empty.height = 2;
    EXPECT_EQ(empty.encoded(), R"({"width":2,"height":2,"samples":[],"clicks":[]})");
}

TEST(CursorTelemetryFormat, ReadsAWrittenFileBackByteForByte) {
    TestSupport::TempDir folder;
    Platform::writeAtomically(folder / "take.cursor.json", writtenTrack);
    const auto read = Platform::readCursorTelemetry(folder / "take.cursor.json");
    EXPECT_EQ(read, samplePayload());
    EXPECT_EQ(read.encoded(), writtenTrack);
}

TEST(CursorTelemetryFormat, SizeAndSamplesAreRequiredWhileBadClicksCostOnlyTheClicks) {
    struct Case {
        std::string text;
        const char* failurePath; // "" when the track reads, without its clicks
    };
    // A vast array of bare numbers: its length once sized the list before any element was read.
    std::string zeros = "[";
    for (int i = 0; i < 1'000'000; ++i) zeros += "0,";
    zeros.back() = ']';
    const std::string oneSample = R"({"width":1,"height":1,"samples":[{"x":0,"y":0,"timestamp":0,"cursorType":"a"}])";
    const Case cases[] = {
        {R"({"width":1,"height":1,"samples":)" + zeros + "}", "$.samples[0]"},
        {oneSample + R"(,"clicks":)" + zeros + "}", ""},
        {R"({"height":1,"samples":[],"clicks":[]})", "$.width"},
        {R"({"width":1,"height":1,"samples":[{"x":0,"y":0,"timestamp":0}],"clicks":[]})", "$.samples[0].cursorType"},
        {R"({"width":1,"height":1,"samples":[{"x":0,"y":0,"timestamp":0,"cursorType":"arrow"}]})", ""},
        {R"({"width":1,"height":1,"samples":[{"x":0,"y":0,"timestamp":0,"cursorType":"arrow"}],"clicks":)"
         R"([{"x":0,"y":0,"timestamp":1.5,"button":"left","clickCount":1}]})",
         ""},
    };
    for (const auto& c : cases) {
        try {
            auto payload = CursorTelemetryPayload::decoded(c.text);
            EXPECT_EQ(std::string(c.failurePath), "") << "accepted " << c.text.substr(0, 80);
            EXPECT_EQ(payload.samples.size(), 1u) << c.text.substr(0, 80);
            EXPECT_TRUE(payload.clicks.empty()) << c.text.substr(0, 80);
        } catch (const Platform::JsonError& error) {
            EXPECT_EQ(error.path(), c.failurePath) << c.text.substr(0, 80);
        }
    }
}

TEST(CursorTelemetryFormat, FileSitsBesideTheMovie) {
    EXPECT_EQ(Platform::cursorTelemetryPath("/videos/take 1.mp4"), "/videos/take 1.cursor.json");
    EXPECT_EQ(Platform::cursorTelemetryPath("/videos/take"), "/videos/take.cursor.json");
}

TEST(CursorTelemetryFile, NeverWritesThroughASymbolicLink) {
    TestSupport::TempDir folder;
    const auto victim = folder / "victim.txt";
    Platform::writeAtomically(victim, "keep me");
    std::filesystem::create_symlink(victim, folder / "take.cursor.json");
    Platform::writeCursorTelemetry(samplePayload(), folder / "take.cursor.json");
    EXPECT_EQ(Platform::readFile(victim), "keep me");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / "take.cursor.json")));
}

TEST(CursorTelemetryFile, WrittenRecordByRecordItIsTheEncodedPayload) {
    TestSupport::TempDir folder;
    CursorTelemetryPayload samplesOnly = samplePayload();
    samplesOnly.clicks.clear();
    CursorTelemetryPayload clicksOnly = samplePayload();
    clicksOnly.samples.clear();
    CursorTelemetryPayload empty;
    const std::pair<const char*, CursorTelemetryPayload> cases[] = {
        {"samples and clicks", samplePayload()},
        {"samples only", samplesOnly},
        {"clicks only", clicksOnly},
        {"nothing", empty},
    };
    for (const auto& [name, payload] : cases) {
        const auto path = folder / "take.cursor.json";
        Platform::CursorTelemetryFileWriter writer(path, payload.width, payload.height);
        for (const auto& sample : payload.samples) writer.add(sample);
        for (const auto& click : payload.clicks) writer.add(click);
        EXPECT_FALSE(std::filesystem::exists(path)) << name << ": in place before it was complete";
        writer.commit();
        EXPECT_EQ(Platform::readFile(path), payload.encoded()) << name;
        EXPECT_EQ(Platform::readCursorTelemetry(path), payload) << name;
        std::filesystem::remove(path);
    }

    // Dropped before it was complete (a failure part-way): nothing is left in the folder.
    {
        Platform::CursorTelemetryFileWriter writer(folder / "cut.cursor.json", 10, 10);
        writer.add(samplePayload().samples[0]);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}
