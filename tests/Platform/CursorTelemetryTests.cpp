#include "Platform/files/CursorTelemetryFiles.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/CursorTelemetryWrittenForm.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// The track is read as its text streams, never built as a document: it accepts what reading the parsed document
// accepts, into the same payload, and refuses the rest with the same error, at the same key path.
TEST(CursorTelemetryFormat, StreamedReadingAgreesWithTheParsedDocument) {
    const std::string head = R"({"width":1,"height":1,)";
    const std::string sample = R"({"x":1,"y":2,"timestamp":3,"cursorType":"arrow"})";
    const std::string click = R"({"x":1,"y":2,"timestamp":3,"button":"left","clickCount":1})";
    std::string deep = head + R"("extra":)";
    for (int i = 0; i < 70; ++i) deep += "[";
    for (int i = 0; i < 70; ++i) deep += "]";
    deep += "}";
    const std::string texts[] = {
        writtenTrack,
        head + R"("samples":[)" + sample + "," + sample + R"(],"clicks":[)" + click + "]}",
        head + R"("samples":null,"clicks":null})",
        R"({"samples":[],"width":7,"height":8,"other":{"samples":[1]},"clicks":[]})",
        head + R"("samples":[{"cursorType":"a","timestamp":3,"y":2,"x":1,"more":[{"x":"no"}]}]})",
        head + R"("samples":[)" + sample + R"(],"samples":[]})",
        head + R"("samples":[],"samples":[)" + sample + "]}",
        R"({"width":1,"width":null,"height":1})",
        R"({"width":1.0,"height":2e0})",
        R"({"width":1.5,"height":1})",
        R"({"width":18446744073709551615,"height":1})",
        R"({"width":-9223372036854775808,"height":1e19})",
        R"({"width":"1","height":1})",
        R"({"width":[1],"height":1})",
        R"({"width":1})",
        R"([1,2])",
        R"("track")",
        R"(null)",
        head + R"("samples":{"x":1}})",
        head + R"("samples":3})",
        head + R"("samples":[)" + sample + R"(,[],)" + sample + "]}",
        head + R"("samples":[)" + sample + R"(,{"x":1,"y":2,"timestamp":3}]})",
        head + R"("samples":[{"x":1,"y":{},"timestamp":3,"cursorType":"a"}]})",
        head + R"("samples":[{"x":1,"y":2,"timestamp":3,"cursorType":4}]})",
        head + R"("samples":[{"x":null,"y":2,"timestamp":3,"cursorType":"a"}]})",
        R"({"samples":[1],"height":1})",
        head + R"("samples":[)" + sample + R"(],"clicks":{}})",
        head + R"("samples":[)" + sample + R"(],"clicks":[)" + click + R"(,{"x":1}]})",
        head + R"("samples":[)" + sample + R"(],"clicks":[)" + click + R"(,[{}],)" + click + "]}",
        head + R"("samples":[)" + sample + "]",
        head + R"("samples":[)" + sample + "]} trailing",
        head + R"("samples":[1e400]})",
        "",
        deep,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 120));
        std::optional<CursorTelemetryPayload> parsed, streamed;
        std::string parsedError, streamedError;
        std::vector<std::string> parsedLog, streamedLog;
        {
            TestSupport::LogCapture log("pallimor.platform.warning=true");
            try {
                parsed = CursorTelemetryPayload::fromJson(Platform::JsonReader(Platform::parseJson(text)));
            } catch (const Platform::JsonError& error) {
                parsedError = std::to_string(int(error.kind())) + " " + error.path() + " " + error.what();
            }
            parsedLog = log.lines("pallimor.platform");
        }
        {
            TestSupport::LogCapture log("pallimor.platform.warning=true");
            try {
                streamed = CursorTelemetryPayload::decoded(text);
            } catch (const Platform::JsonError& error) {
                streamedError = std::to_string(int(error.kind())) + " " + error.path() + " " + error.what();
            }
            streamedLog = log.lines("pallimor.platform");
        }
        EXPECT_EQ(streamed, parsed);
        EXPECT_EQ(streamedError, parsedError);
        EXPECT_EQ(streamedLog, parsedLog);
    }
}

// The recorder's own form is read by a reader of that form alone; every other text is declined and read whole by the
// general one. What the form's reader takes, it takes into the payload the parsed document gives.
TEST(CursorTelemetryFormat, TheWriterFormIsTakenAsTheParsedDocumentGivesIt) {
    CursorTelemetryPayload extremes = samplePayload();
    extremes.width = 999'999'999'999'999'999;
    extremes.samples.push_back({-999'999'999'999'999'999, 0, 1, " ~!#/"});
    CursorTelemetryPayload empty;
    const std::string head = R"({"width":1,"height":1,"samples":[)";
    const std::string sample = R"({"x":1,"y":2,"timestamp":3,"cursorType":"arrow"})";
    const std::string tail = R"(],"clicks":[]})";
    const std::pair<std::string, bool> cases[] = {
        {writtenTrack, true},
        {extremes.encoded(), true},
        {empty.encoded(), true},
        {Platform::dumpDocument(Platform::parseJson(writtenTrack)), false}, // keys sorted
        {" {\n\t\"width\" : 1 ,\"height\":-0,\r\"samples\" : [ ] , \"clicks\":[ ] } \n", true},
        {head + sample + "," + sample + tail, true},
        {head + sample + tail + " x", false},
        {head + sample + tail.substr(0, 5), false},
        {head + sample + "]}", false},
        {head + sample + R"(],"clicks":[],"clicks":[]})", false},
        {head + sample + R"(],"clicks":null})", false},
        {head + R"({"x":1,"y":2,"timestamp":3,"cursorType":"arrow","x":4}],"clicks":[]})", false},
        {head + R"({"y":2,"x":1,"timestamp":3,"cursorType":"arrow"})" + tail, false},
        {head + R"({"x":1.0,"y":2,"timestamp":3,"cursorType":"arrow"})" + tail, false},
        {head + R"({"x":1e2,"y":2,"timestamp":3,"cursorType":"arrow"})" + tail, false},
        {head + R"({"x":01,"y":2,"timestamp":3,"cursorType":"arrow"})" + tail, false},
        {head + R"({"x":-,"y":2,"timestamp":3,"cursorType":"arrow"})" + tail, false},
        {head + R"({"x":1000000000000000000,"y":2,"timestamp":3,"cursorType":"arrow"})" + tail, false},
        {head + R"({"x":9223372036854775808,"y":2,"timestamp":3,"cursorType":"arrow"})" + tail, false},
        {head + R"({"x":1,"y":2,"timestamp":3,"cursorType":"\u0061rrow"})" + tail, false},
        {head + R"({"x":1,"y":2,"timestamp":3,"cursorType":"fl\u00e8che"})" + tail, false},
        {head +
             "{\"x\":1,\"y\":2,\"timestamp\":3,\"cursorType\":\"fl\xc3\xa8"
             "che\"}" +
             tail,
         false},
        {head + "{\"x\":1,\"y\":2,\"timestamp\":3,\"cursorType\":\"\xff\"}" + tail, false},
        {head + "{\"x\":1,\"y\":2,\"timestamp\":3,\"cursorType\":\"a\tb\"}" + tail, false},
        {head + R"({"x":1,"y":2,"timestamp":3,"cursorType":null})" + tail, false},
        {head + sample + R"(],"clicks":[{"x":1,"y":2,"timestamp":3,"button":"left"}]})", false},
        {"\xef\xbb\xbf" + std::string(writtenTrack), false},
        {std::string(writtenTrack) + std::string(1, '\0'), false},
        {"", false},
    };
    for (const auto& [text, taken] : cases) {
        SCOPED_TRACE(text.substr(0, 120));
        const auto written = Platform::readWrittenCursorTelemetry(text);
        EXPECT_EQ(written.has_value(), taken);
        // Arriving in pieces, cut anywhere (inside a name, a number or a key), it reads the same.
        for (std::size_t piece : {1, 7}) {
            std::size_t given = 0;
            auto more = [&](std::string& into, std::size_t room) {
                const std::string cut = text.substr(given, std::min(room, piece));
                into += cut;
                given += cut.size();
                return !cut.empty();
            };
            EXPECT_EQ(Platform::readWrittenCursorTelemetry(more, text.size()), written) << piece << "-byte pieces";
        }
        std::optional<CursorTelemetryPayload> parsed;
        std::string parsedError, decodedError;
        try {
            parsed = CursorTelemetryPayload::fromJson(Platform::JsonReader(Platform::parseJson(text)));
        } catch (const Platform::JsonError& error) {
            parsedError = error.what();
        }
        if (written) {
            EXPECT_EQ(*written, parsed);
        }
        try {
            EXPECT_EQ(CursorTelemetryPayload::decoded(text), parsed);
        } catch (const Platform::JsonError& error) {
            decodedError = error.what();
        }
        EXPECT_EQ(decodedError, parsedError);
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
