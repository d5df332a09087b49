#include "Editor/Look/BackgroundStyle.h"
#include "Editor/Timeline/TimelineBounds.h"
#include "Editor/Timeline/TimelineJsonReader.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/support/LogCapture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace Editor;
using Platform::json;

namespace {

std::string uuid(std::size_t number) {
    std::string digits = std::to_string(number);
    return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

json span(std::size_t i) { return {{"start", double(i)}, {"end", i + 0.5}}; }

// One row per list of the snapshot: its key, its bound, how its i-th entry is written, and how many entries a
// snapshot read from it holds with the first of them.
struct ListCase {
    const char* key;
    std::size_t bound;
    std::function<json(std::size_t)> entry;
    std::function<std::size_t(const TimelineEditSnapshot&)> count;
    std::function<bool(const TimelineEditSnapshot&)> keepsTheFirst;
};

std::vector<ListCase> listCases() {
    const auto items = TimelineBounds::items;
    const auto sources = TimelineBounds::sources;
    return {
        {"clips", items,
         [](std::size_t i) {
             return json{{"id", uuid(i)}, {"start", double(i)}, {"end", i + 1.0}, {"speed", 1}};
         },
         [](const auto& s) { return s.clipList ? s.clipList->size() : 0; },
         [](const auto& s) {
             return s.clipList && s.clipList->front().id.toString(QUuid::WithoutBraces).toStdString() == uuid(0);
         }},
        {"zoomRegions", items,
         [](std::size_t i) {
             return json{{"id", uuid(i)}, {"span", span(i)}};
         },
         [](const auto& s) { return s.zoomRegions.size(); },
         [](const auto& s) { return s.zoomRegions.front().span.start == 0; }},
        {"hiddenAutoZooms", items,
         [](std::size_t i) {
             return json{{"id", uuid(i)}, {"span", span(i)}};
         },
         [](const auto& s) { return s.hiddenAutoZooms.size(); },
         [](const auto& s) { return s.hiddenAutoZooms.front().span.start == 0; }},
        {"trimRegions", items,
         [](std::size_t i) {
             return json{{"id", uuid(i)}, {"span", span(i)}};
         },
         [](const auto& s) { return s.trimRegions.size(); },
         [](const auto& s) { return s.trimRegions.front().span.start == 0; }},
        {"annotationRegions", items,
         [](std::size_t i) {
             return json{{"id", uuid(i)}, {"span", span(i)}, {"text", "a"}, {"x", 0.5}, {"y", 0.5}, {"fontSize", 24}};
         },
         [](const auto& s) { return s.annotationRegions.size(); },
         [](const auto& s) { return s.annotationRegions.front().span.start == 0; }},
        {"cameraClips", items,
         [](std::size_t i) {
             return json{{"span", span(i)}};
         },
         [](const auto& s) { return s.cameraClips.size(); },
         [](const auto& s) { return s.cameraClips.front().span.start == 0; }},
        {"clipSplitTimes", items, [](std::size_t i) { return json(i + 0.5); },
         [](const auto& s) { return s.clipSplitTimes.size(); },
         [](const auto& s) { return s.clipSplitTimes.front() == 0.5; }},
        {"audioClips", items,
         [](std::size_t i) {
             return json{{"source", "A"}, {"start", double(i)}, {"sourceStart", 0}, {"sourceEnd", 0.5}};
         },
         [](const auto& s) { return s.audioClips.size(); },
         [](const auto& s) { return s.audioClips.front().start == 0; }},
        {"musicClips", items,
         [](std::size_t i) {
             return json{{"source", "M"}, {"start", double(i)}, {"sourceStart", 0}, {"sourceEnd", 0.5}};
         },
         [](const auto& s) { return s.musicClips.size(); },
         [](const auto& s) { return s.musicClips.front().start == 0; }},
        {"sources", sources,
         [](std::size_t i) {
             return json{
                 {"id", "S" + std::to_string(i)}, {"kind", "file"}, {"fileExtension", "mp4"}, {"displayName", "s"}};
         },
         [](const auto& s) { return s.sources.size(); }, [](const auto& s) { return s.sources.front().id == "S0"; }},
        {"audioSources", sources,
         [](std::size_t i) {
             return json{
                 {"id", "A" + std::to_string(i)}, {"kind", "file"}, {"fileExtension", "m4a"}, {"displayName", "a"}};
         },
         [](const auto& s) { return s.audioSources.size(); },
         [](const auto& s) { return s.audioSources.front().id == "A0"; }},
    };
}

json arrayOf(std::size_t count, const std::function<json(std::size_t)>& entry) {
    json array = json::array();
    for (std::size_t i = 0; i < count; ++i) array.push_back(entry(i));
    return array;
}

TimelineEditSnapshot read(const json& document) { return TimelineJson::readSnapshot(Platform::JsonReader(document)); }

} // namespace

// A crafted document holds a hundred thousand clips or regions in a few megabytes: each list of the timeline keeps
// its first entries up to a bound no person's project reaches and drops the rest with a line in the log, so the
// project still opens with what lies within it. A list at its bound reads whole and says nothing.
TEST(TimelineBounds, EachListKeepsItsFirstEntriesUpToItsBound) {
    for (const ListCase& list : listCases()) {
        SCOPED_TRACE(list.key);
        {
            TestSupport::LogCapture log("pallimor.editor.warning=true");
            const auto atBound = read(json{{list.key, arrayOf(list.bound, list.entry)}});
            EXPECT_EQ(list.count(atBound), list.bound);
            EXPECT_TRUE(log.lines("pallimor.editor").empty());
        }
        TestSupport::LogCapture log("pallimor.editor.warning=true");
        const auto beyond = read(json{{list.key, arrayOf(list.bound + 7, list.entry)}});
        EXPECT_EQ(list.count(beyond), list.bound);
        EXPECT_TRUE(list.keepsTheFirst(beyond));
        const auto lines = log.lines("pallimor.editor");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string("$.") + list.key + " holds " + std::to_string(list.bound + 7)),
                  std::string::npos)
            << lines[0];
    }
}

// The legacy per-piece speeds are an object keyed by piece: bounded like the clips they describe.
TEST(TimelineBounds, PieceSpeedsKeepTheirFirstEntries) {
    json speeds = json::object();
    for (std::size_t i = 0; i < TimelineBounds::items + 3; ++i) speeds[std::to_string(i)] = 2;
    EXPECT_EQ(read(json{{"clipSpeeds", speeds}}).clipSpeeds.size(), TimelineBounds::items);
}

// A transcript keeps its first words, and the captions their first transcripts.
TEST(TimelineBounds, CaptionsKeepTheirFirstTranscriptsAndWords) {
    json words = json::array();
    for (std::size_t i = 0; i < TimelineBounds::transcriptWords + 2; ++i) words.push_back(json::array({i, i, "w"}));
    json transcripts = json::array();
    transcripts.push_back({{"source", "primary"}, {"track", "mic"}, {"language", "en-US"}, {"words", words}});
    for (std::size_t i = 1; i < TimelineBounds::transcripts + 4; ++i)
        transcripts.push_back(
            {{"source", "S" + std::to_string(i)}, {"track", "audio"}, {"language", "en-US"}, {"words", json::array()}});
    const auto snapshot = read(json{{"captions", {{"on", true}, {"transcripts", transcripts}}}});
    ASSERT_TRUE(snapshot.captions);
    ASSERT_EQ(snapshot.captions->transcripts.size(), TimelineBounds::transcripts);
    EXPECT_EQ(snapshot.captions->transcripts[0].words.size(), TimelineBounds::transcriptWords);
    EXPECT_EQ(snapshot.captions->transcripts[0].words[0].start, 0);
}

// Every frame's backdrop is drawn through all of a gradient's stops: a stored gradient keeps its first few dozen.
TEST(TimelineBounds, AGradientKeepsItsFirstStops) {
    json stops = json::array();
    for (int i = 0; i < 10'000; ++i)
        stops.push_back({{"color", {{"red", 1}, {"green", 0}, {"blue", 0}, {"alpha", 1}}}, {"position", i / 10'000.0}});
    const json gradient = {{"id", "crafted"}, {"kind", {{"linear", {{"angleDegrees", 90}}}}}, {"stops", stops}};
    const auto preset = GradientPreset::fromJson(Platform::JsonReader(gradient));
    ASSERT_EQ(preset.stops.size(), 64u);
    EXPECT_EQ(preset.stops.front().position, 0);
}
