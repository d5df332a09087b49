#include "Editor/Timeline/TimelineCaptions.h"
#include "Platform/foundation/Json.h"
#include "ReadJson.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Editor;
using Platform::JsonError;
using Platform::JsonReader;

namespace {

TimelineCaptions readCaptions(const std::string& text) { return readJson<TimelineCaptions>(text); }
TimelineCaptionWord readWord(const std::string& text) { return readJson<TimelineCaptionWord>(text); }

TimelineTranscript transcript(std::string source, TimelineTranscriptTrack track, std::string language = "en-US") {
    return {std::move(source), track, std::move(language), {}};
}

TEST(TimelineCaptions, WordsRoundToWholeMilliseconds) {
    struct Case {
        const char* json;
        double start, end;
    };
    for (auto [json, start, end] : {Case{R"([1.0004, 0.9, "a"])", 1.0, 1.0}, // end raised to start, then rounded
                                    {R"([0.0625, 0.5, "a"])", 0.063, 0.5},
                                    {R"([-0.0625, 0.5, "a"])", -0.063, 0.5},
                                    {R"([2, 3, "a", "extra", 7])", 2, 3}}) {
        auto word = readWord(json);
        EXPECT_EQ(word.start, start) << json;
        EXPECT_EQ(word.end, end) << json;
    }
    for (const char* json : {R"([1, 2])", R"([1, "2", "a"])", R"([1, 2, 3])", R"({"start": 1})"}) {
        EXPECT_THROW(readWord(json), JsonError) << json;
    }
    EXPECT_EQ(TimelineCaptionWord({1.25, 1.5, "Hi."}).toJson(), Platform::parseJson(R"([1.25, 1.5, "Hi."])"));
}

// Rounding a time above about 1.8e305 s to milliseconds once gave infinity, after which no save could write the
// project again.
TEST(TimelineCaptions, HugeWordTimesReadAsFiniteTimesThatWriteAgain) {
    for (const char* json : {R"([1e306, 1.7e308, "far"])", R"([-1.7e308, -1e306, "far"])"}) {
        auto word = readWord(json);
        EXPECT_TRUE(std::isfinite(word.start) && std::isfinite(word.end)) << json;
        EXPECT_LE(word.start, word.end) << json;
        EXPECT_EQ(readWord(Platform::dumpDocument(word.toJson())), word) << json;
    }
    auto word = readWord(R"([1e306, 1.7e308, "far"])");
    EXPECT_EQ(word.start, 1e306);
    EXPECT_EQ(word.end, 1.7e308);
}

TEST(TimelineCaptions, ReadingIsLenientOnlyAboutOnAndStyle) {
    EXPECT_EQ(readCaptions("{}"), TimelineCaptions{});
    auto styled = readCaptions(R"({"on": true, "style": 3})");
    EXPECT_TRUE(styled.on);
    EXPECT_EQ(styled.style, TimelineCaptionStyle::box);
    EXPECT_EQ(readCaptions(R"({"style": "plain", "transcripts": null})").style, TimelineCaptionStyle::plain);
    for (const char* json :
         {R"({"on": 1})", R"({"transcripts": {}})",
          R"({"transcripts": [{"source": "primary", "track": "mic", "words": []}]})",
          R"({"transcripts": [{"source": "primary", "track": "MIC", "language": "en", "words": []}]})",
          R"({"transcripts": [{"source": "primary", "track": "mic", "language": "en", "words": [[1, 2]]}]})"}) {
        EXPECT_THROW(readCaptions(json), JsonError) << json;
    }
}

TEST(TimelineCaptions, RoundTripOfWholeMilliseconds) {
    TimelineCaptions captions{true, TimelineCaptionStyle::outline, {}};
    auto mic = transcript("primary", TimelineTranscriptTrack::mic);
    mic.words = {{0.12, 0.5, "Hello,"}, {0.5, 0.5, "world."}};
    captions.setTranscript(mic);
    captions.setTranscript(transcript("A1", TimelineTranscriptTrack::audio, "de-DE"));
    EXPECT_EQ(captions.toJson()["transcripts"][0]["track"], "mic");
    EXPECT_EQ(roundTrip(captions), captions);
}

TEST(TimelineCaptions, SetTranscriptReplacesInPlaceOrAppends) {
    TimelineCaptions captions;
    captions.setTranscript(transcript("primary", TimelineTranscriptTrack::mic));
    captions.setTranscript(transcript("primary", TimelineTranscriptTrack::system));
    captions.setTranscript(transcript("S1", TimelineTranscriptTrack::audio));
    ASSERT_EQ(captions.transcripts.size(), 3u);

    auto replacement = transcript("primary", TimelineTranscriptTrack::system, "fr-FR");
    captions.setTranscript(replacement);
    ASSERT_EQ(captions.transcripts.size(), 3u);
    EXPECT_EQ(captions.transcripts[1], replacement);
    EXPECT_EQ(captions.transcriptIndex("primary", TimelineTranscriptTrack::system), 1u);

    captions.setTranscript(transcript("s1", TimelineTranscriptTrack::audio)); // letter case makes another source
    ASSERT_EQ(captions.transcripts.size(), 4u);
    EXPECT_EQ(captions.transcriptIndex("s1", TimelineTranscriptTrack::audio), 3u);
    EXPECT_FALSE(captions.transcriptIndex("S1", TimelineTranscriptTrack::mic));
}

TEST(TimelineCaptions, CopiesShareTranscriptsUntilOneChanges) {
    TimelineCaptions captions;
    auto mic = transcript("primary", TimelineTranscriptTrack::mic);
    mic.words = std::vector<TimelineCaptionWord>(1000, {0, 1, "word"});
    captions.setTranscript(mic);
    TimelineCaptions copy = captions;
    copy.setTranscript(transcript("S1", TimelineTranscriptTrack::audio));
    EXPECT_EQ(captions.transcripts.size(), 1u);
    EXPECT_TRUE(copy.transcripts[0].words.sharesStorageWith(captions.transcripts[0].words));
}

} // namespace
