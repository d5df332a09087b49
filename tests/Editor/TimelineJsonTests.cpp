#include "TimelineTestSupport.h"

#include "Editor/Timeline/TimelineJsonReader.h"
#include "Editor/Timeline/TimelineJsonWriter.h"
#include "Editor/Timeline/TimelineLegacyClips.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

using namespace TimelineTest;
using Platform::json;
using Platform::JsonError;

namespace {

json parse(const std::string& text) { return Platform::parseJson(text); }

// Writes and reads back through the stored-document form.
TimelineEditSnapshot writtenAndRead(const TimelineEditSnapshot& snapshot) {
    return readSnapshot(Platform::dumpDocument(TimelineJson::writeSnapshot(snapshot)));
}

TEST(TimelineJson, EmptyObjectReadsAsEmptyAndEmptyWritesOnlyTheAlwaysKeys) {
    auto snapshot = readSnapshot("{}");
    EXPECT_EQ(snapshot, TimelineEditSnapshot::empty());
    EXPECT_EQ(TimelineJson::writeSnapshot(TimelineEditSnapshot::empty()),
              parse(R"({"zoomRegions": [], "trimRegions": [],
        "annotationRegions": [], "clipSplitTimes": [], "cameraClips": [], "clipSpeeds": {}})"));
}

// A document using every key, with lower-case ids, nulls and keys nobody reads.
const char* fullDocument = R"({
  "zoomRegions": [{"id": "0a1b2c3d-0000-4000-8000-00000000abcd", "span": {"start": 1, "end": 2, "extra": 1},
                   "depth": 2.5, "focusX": 0.25, "focusY": 0.75, "mode": "auto", "animationPreset": "guided",
                   "sourceClickTimestamp": 1500, "softness": 0.4, "easing": "easeOut", "followsCursor": true,
                   "source": "S1", "future": {"a": 1}}],
  "trimRegions": [{"id": "00000000-0000-4000-8000-000000000001", "span": {"start": 3, "end": 4}}],
  "annotationRegions": [{"id": "00000000-0000-4000-8000-000000000002", "span": {"start": 0, "end": 1},
                         "text": "Hi", "x": 0.5, "y": 0.1, "fontSize": 24}],
  "clipSplitTimes": [5],
  "clipSpeeds": {"1": 1.5},
  "cameraClips": [{"id": "00000000-0000-4000-8000-000000000003", "span": {"start": 0, "end": 10},
                   "settings": {"enabled": false, "shape": " Rounded\n", "size": 80, "cornerRadius": 10,
                                "borderWidth": 2, "borderColor": "#000000", "margin": 2, "anchor": "top"}}],
  "clips": [{"id": "00000000-0000-4000-8000-000000000004", "start": 0, "end": 4, "speed": 1, "source": "S1",
             "sound": {"micVolume": 0.5}, "cameraHidden": false, "cameraFullScreen": true}],
  "sources": [{"id": "S1", "kind": "recording", "fileExtension": "mp4", "facecamOffsetMs": -40,
               "displayName": "Take 2"}],
  "audioSources": [{"id": "A1", "kind": "voiceover", "fileExtension": "m4a", "displayName": "Voice"}],
  "audioClips": [{"id": "00000000-0000-4000-8000-000000000005", "source": "A1", "start": 1, "sourceStart": 0,
                  "sourceEnd": 2, "speed": 1.25, "volume": 0.5, "muted": true, "voiceCleanup": true}],
  "musicClips": null,
  "recordingSound": {"systemMuted": true},
  "mutedRows": ["voice", "clips"],
  "autoZoomsOff": true,
  "hiddenAutoZooms": [{"span": {"start": 6, "end": 7}, "mode": "auto"}],
  "captions": {"on": true, "style": "outline", "transcripts": [
      {"source": "primary", "track": "mic", "language": "en-US", "words": [[0.5, 0.75, "Hello"]]}]},
  "somethingNew": 42
})";

TEST(TimelineJson, FullDocumentReadsEveryField) {
    auto s = readSnapshot(fullDocument);
    ASSERT_EQ(s.zoomRegions.size(), 1u);
    const auto& zoom = s.zoomRegions[0];
    EXPECT_EQ(Platform::uuidString(zoom.id), "0A1B2C3D-0000-4000-8000-00000000ABCD");
    EXPECT_EQ(zoom.span, (TimelineSpan{1, 2}));
    EXPECT_EQ(zoom.mode, TimelineZoomMode::automatic);
    EXPECT_EQ(zoom.animationPreset, TimelineZoomAnimationPreset::guided);
    EXPECT_EQ(zoom.sourceClickTimestamp, 1500);
    EXPECT_EQ(zoom.easing, TimelineZoomEasing::easeOut);
    EXPECT_EQ(zoom.followsCursor, true);
    EXPECT_EQ(zoom.source, "S1");
    EXPECT_EQ(s.clipSpeeds, (std::map<int64_t, double>{{1, 1.5}}));
    // Camera settings are stored clamped.
    const auto& settings = s.cameraClips[0].settings;
    EXPECT_EQ(settings.shape, "rounded");
    EXPECT_EQ(settings.size, 40);
    EXPECT_FALSE(settings.enabled);
    ASSERT_TRUE(s.clipList);
    const auto& c = (*s.clipList)[0];
    EXPECT_EQ(c.source, "S1");
    EXPECT_EQ(c.sound, (TimelineRecordingSound{0.5, false, 1, false, false}));
    EXPECT_EQ(c.cameraHidden, false); // a stored false is kept, and counts like absent
    EXPECT_EQ(c.cameraLayout(), TimelineCameraLayout::fullScreen);
    EXPECT_EQ(s.clipListDuration, 0);
    EXPECT_EQ(s.sources[0].facecamOffsetMs, -40);
    EXPECT_EQ(s.audioClips[0].voiceCleanup, true);
    EXPECT_TRUE(s.musicClips.empty());
    EXPECT_TRUE(s.recordingSound.systemMuted);
    EXPECT_EQ(s.mutedRows, (std::vector{TimelineMuteRow::clips, TimelineMuteRow::voice}));
    EXPECT_TRUE(s.autoZoomsOff);
    EXPECT_FALSE(s.hiddenAutoZooms[0].id.isNull()); // a fresh id
    ASSERT_TRUE(s.captions);
    EXPECT_EQ(s.captions->style, TimelineCaptionStyle::outline);
    EXPECT_EQ(s.captions->transcripts[0].words[0].text, "Hello");
}

TEST(TimelineJson, FullDocumentWritesBackKeyByKey) {
    auto s = readSnapshot(fullDocument);
    auto written = TimelineJson::writeSnapshot(s);
    auto hiddenID = Platform::uuidString(s.hiddenAutoZooms[0].id);
    auto expected = parse(R"({
      "zoomRegions": [{"id": "0A1B2C3D-0000-4000-8000-00000000ABCD", "span": {"start": 1.0, "end": 2.0},
                       "depth": 2.5, "focusX": 0.25, "focusY": 0.75, "mode": "auto", "animationPreset": "guided",
                       "sourceClickTimestamp": 1500, "softness": 0.4, "easing": "easeOut", "followsCursor": true,
                       "source": "S1"}],
      "trimRegions": [], "clipSplitTimes": [], "clipSpeeds": {},
      "annotationRegions": [{"id": "00000000-0000-4000-8000-000000000002", "span": {"start": 0.0, "end": 1.0},
                             "text": "Hi", "x": 0.5, "y": 0.1, "fontSize": 24.0}],
      "cameraClips": [{"id": "00000000-0000-4000-8000-000000000003", "span": {"start": 0.0, "end": 10.0},
                       "settings": {"enabled": false, "shape": "rounded", "size": 40.0, "cornerRadius": 10.0,
                                    "borderWidth": 2.0, "borderColor": "#000000", "margin": 2.0, "anchor": "top"}}],
      "clips": [{"id": "00000000-0000-4000-8000-000000000004", "start": 0.0, "end": 4.0, "speed": 1.0,
                 "source": "S1", "sound": {"micVolume": 0.5, "micMuted": false, "systemVolume": 1.0,
                 "systemMuted": false, "voiceCleanup": false}, "cameraHidden": false, "cameraFullScreen": true}],
      "sources": [{"id": "S1", "kind": "recording", "fileExtension": "mp4", "facecamOffsetMs": -40,
                   "displayName": "Take 2"}],
      "audioSources": [{"id": "A1", "kind": "voiceover", "fileExtension": "m4a", "displayName": "Voice"}],
      "audioClips": [{"id": "00000000-0000-4000-8000-000000000005", "source": "A1", "start": 1.0,
                      "sourceStart": 0.0, "sourceEnd": 2.0, "speed": 1.25, "volume": 0.5, "muted": true,
                      "voiceCleanup": true}],
      "recordingSound": {"micVolume": 1.0, "micMuted": false, "systemVolume": 1.0, "systemMuted": true,
                         "voiceCleanup": false},
      "mutedRows": ["clips", "voice"],
      "autoZoomsOff": true,
      "hiddenAutoZooms": [{"id": "HIDDEN", "span": {"start": 6.0, "end": 7.0}, "depth": 1.75, "focusX": 0.5,
                           "focusY": 0.5, "mode": "auto", "animationPreset": "balanced"}],
      "captions": {"on": true, "style": "outline", "transcripts": [
          {"source": "primary", "track": "mic", "language": "en-US", "words": [[0.5, 0.75, "Hello"]]}]}
    })");
    expected["hiddenAutoZooms"][0]["id"] = hiddenID;
    EXPECT_EQ(written, expected) << written.dump(2);
}

TEST(TimelineJson, ElementDefaultsAndLenientKeys) {
    struct Case {
        const char* name;
        const char* document;
        std::function<void(const TimelineEditSnapshot&)> check;
    };
    std::vector<Case> cases = {
        {"zoom with only a span", R"({"zoomRegions": [{"span": {"start": 1, "end": 2}}]})",
         [](const auto& s) {
             auto zoom = s.zoomRegions[0];
             EXPECT_FALSE(zoom.id.isNull());
             EXPECT_EQ(zoom.depth, 1.75);
             EXPECT_EQ(zoom.focusX, 0.5);
             EXPECT_EQ(zoom.focusY, 0.5);
             EXPECT_EQ(zoom.mode, TimelineZoomMode::manual);
             EXPECT_EQ(zoom.animationPreset, TimelineZoomAnimationPreset::balanced);
             EXPECT_FALSE(zoom.sourceClickTimestamp || zoom.softness || zoom.easing || zoom.followsCursor ||
                          zoom.source);
         }},
        {"null means absent", R"({"zoomRegions": null, "clips": null, "captions": null, "autoZoomsOff": null,
           "zoomRegions2": null, "hiddenAutoZooms": [{"span": {"start": 0, "end": 1}, "depth": null,
           "source": null, "id": null}]})",
         [](const auto& s) {
             EXPECT_TRUE(s.zoomRegions.empty());
             EXPECT_FALSE(s.clipList);
             EXPECT_FALSE(s.captions);
             EXPECT_EQ(s.hiddenAutoZooms[0].depth, 1.75);
             EXPECT_FALSE(s.hiddenAutoZooms[0].source);
         }},
        {"an empty clip array is no clip list", R"({"clips": []})", [](const auto& s) { EXPECT_FALSE(s.clipList); }},
        {"muted rows: unknown texts skipped, unique, sorted", R"({"mutedRows": ["voice", "drums", "clips", "voice"]})",
         [](const auto& s) {
             EXPECT_EQ(s.mutedRows, (std::vector{TimelineMuteRow::clips, TimelineMuteRow::voice}));
         }},
        {"audio clip: false clean-up is absent, id and defaults filled",
         R"({"audioClips": [{"source": "A", "start": 0, "sourceStart": 0, "sourceEnd": 1, "voiceCleanup": false}]})",
         [](const auto& s) {
             auto c = s.audioClips[0];
             EXPECT_FALSE(c.voiceCleanup);
             EXPECT_FALSE(c.id.isNull());
             EXPECT_EQ(c.speed, 1);
             EXPECT_EQ(c.volume, 1);
             EXPECT_FALSE(c.muted);
             EXPECT_FALSE(TimelineJson::writeSnapshot(s)["audioClips"][0].contains("voiceCleanup"));
         }},
        {"camera clip without settings gets the default look", R"({"cameraClips": [{"span": {"start": 0, "end": 3}}]})",
         [](const auto& s) { EXPECT_EQ(s.cameraClips[0].settings, FacecamSettings{}); }},
        {"sound object keys all optional", R"({"recordingSound": {}})",
         [](const auto& s) { EXPECT_TRUE(s.recordingSound.isDefault()); }},
        {"piece indices may carry a sign", R"({"clipSpeeds": {"+2": 1.5, "-1": 2}})",
         [](const auto& s) {
             EXPECT_EQ(s.clipSpeeds, (std::map<int64_t, double>{{-1, 2}, {2, 1.5}}));
         }},
        {"an integer field accepts a whole float", R"({"sources": [{"id": "S", "kind": "file",
           "fileExtension": "mov", "displayName": "x", "facecamOffsetMs": 40.0}]})",
         [](const auto& s) { EXPECT_EQ(s.sources[0].facecamOffsetMs, 40); }},
        {"unknown caption style is box", R"({"captions": {"on": true, "style": "neon"}})",
         [](const auto& s) {
             EXPECT_TRUE(s.captions->on);
             EXPECT_EQ(s.captions->style, TimelineCaptionStyle::box);
             EXPECT_TRUE(s.captions->transcripts.empty());
         }},
        {"audio rows are normalized on read",
         R"({"musicClips": [{"id": "00000000-0000-4000-8000-000000000002", "source": "M", "start": 1,
              "sourceStart": 0, "sourceEnd": 2},
             {"id": "00000000-0000-4000-8000-000000000001", "source": "M", "start": -1, "sourceStart": 0,
              "sourceEnd": 3}]})",
         [](const auto& s) {
             ASSERT_EQ(s.musicClips.size(), 2u);
             EXPECT_EQ(s.musicClips[0].start, 0);
             EXPECT_EQ(s.musicClips[1].start, 3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineEditSnapshot s;
        ASSERT_NO_THROW(s = readSnapshot(c.document));
        c.check(s);
    }
}

TEST(TimelineJson, MalformedDocumentsFailWhole) {
    const std::string clip = R"("id": "00000000-0000-4000-8000-000000000004", "start": 0, "end": 4, "speed": 1)";
    struct Case {
        std::string document;
        JsonError::Kind kind;
    };
    std::vector<Case> cases = {
        {R"([])", JsonError::Kind::wrongType},
        {R"({"zoomRegions": [{"depth": 2}]})", JsonError::Kind::missingKey},
        {R"({"zoomRegions": {}})", JsonError::Kind::wrongType},
        {R"({"zoomRegions": [{"span": {"start": 0, "end": null}}]})", JsonError::Kind::missingKey},
        {R"({"zoomRegions": [{"span": {"start": 0, "end": 1}, "id": "not-a-uuid"}]})", JsonError::Kind::wrongType},
        {R"({"zoomRegions": [{"span": {"start": 0, "end": 1}, "id": "{00000000-0000-4000-8000-000000000004}"}]})",
         JsonError::Kind::wrongType},
        {R"({"zoomRegions": [{"span": {"start": 0, "end": 1}, "mode": "Auto"}]})", JsonError::Kind::wrongType},
        {R"({"zoomRegions": [{"span": {"start": 0, "end": 1}, "animationPreset": "wild"}]})",
         JsonError::Kind::wrongType},
        {R"({"zoomRegions": [{"span": {"start": 0, "end": 1}, "easing": "linear"}]})", JsonError::Kind::wrongType},
        {R"({"zoomRegions": [{"span": {"start": 0, "end": 1}, "sourceClickTimestamp": 12.5}]})",
         JsonError::Kind::notWhole},
        {R"({"zoomRegions": [{"span": {"start": 0, "end": 1}, "depth": "2"}]})", JsonError::Kind::wrongType},
        {R"({"trimRegions": [{"span": {"start": 0, "end": 1}}]})", JsonError::Kind::missingKey},
        {R"({"annotationRegions": [{"id": "00000000-0000-4000-8000-000000000004", "span": {"start": 0, "end": 1},
             "text": "a", "x": 0, "y": 0}]})",
         JsonError::Kind::missingKey},
        {R"({"clips": [{"start": 0, "end": 4, "speed": 1}]})", JsonError::Kind::missingKey},
        {R"({"clips": [{)" + clip + R"(, "cameraHidden": "yes"}]})", JsonError::Kind::wrongType},
        {R"({"clips": [{)" + clip + R"(, "sound": {"micMuted": 1}}]})", JsonError::Kind::wrongType},
        {R"({"clipSpeeds": {"two": 1.5}})", JsonError::Kind::wrongType},
        {R"({"clipSpeeds": {"1.5": 1.5}})", JsonError::Kind::wrongType},
        {R"({"clipSpeeds": {"99999999999999999999": 1.5}})", JsonError::Kind::wrongType},
        {R"({"clipSplitTimes": [1, "2"]})", JsonError::Kind::wrongType},
        {R"({"cameraClips": [{"span": {"start": 0, "end": 1}, "settings": {"enabled": true}}]})",
         JsonError::Kind::missingKey},
        {R"({"sources": [{"id": "S", "kind": "folder", "fileExtension": "mov", "displayName": "x"}]})",
         JsonError::Kind::wrongType},
        {R"({"sources": [{"id": "S", "kind": "file", "fileExtension": "mov", "displayName": "x",
             "facecamOffsetMs": 2.5}]})",
         JsonError::Kind::notWhole},
        {R"({"audioSources": [{"id": "A", "kind": "music", "fileExtension": "m4a", "displayName": "x"}]})",
         JsonError::Kind::wrongType},
        {R"({"audioClips": [{"start": 0, "sourceStart": 0, "sourceEnd": 1}]})", JsonError::Kind::missingKey},
        {R"({"mutedRows": ["voice", 3]})", JsonError::Kind::wrongType},
        {R"({"autoZoomsOff": "true"})", JsonError::Kind::wrongType},
        {R"({"captions": {"on": "yes"}})", JsonError::Kind::wrongType},
        {R"({"captions": {"transcripts": [{"source": "primary", "track": "mic", "words": []}]}})",
         JsonError::Kind::missingKey},
        {R"({"captions": {"transcripts": [{"source": "primary", "track": "voice", "language": "en",
             "words": []}]}})",
         JsonError::Kind::wrongType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        try {
            readSnapshot(c.document);
            ADD_FAILURE() << "read without error";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
        }
    }
}

TEST(TimelineJson, ErrorsNameTheKeyPath) {
    try {
        readSnapshot(R"({"zoomRegions": [{"span": {"start": 0, "end": 1}}, {"span": {"start": "0", "end": 1}}]})");
        FAIL();
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), "$.zoomRegions[1].span.start");
    }
}

TEST(TimelineJson, LegacyChoiceWhenWriting) {
    auto recordingClips = numberedClips({clip(0, 4, 1), clip(6, 10, 1.5)});
    auto withSource = recordingClips;
    withSource[1].source = "S1";

    TimelineEditSnapshot expressible;
    expressible.clipList = recordingClips;
    expressible.clipListDuration = 10;
    auto written = TimelineJson::writeSnapshot(expressible);
    EXPECT_EQ(written["trimRegions"],
              parse(R"([{"id": "00000000-000F-8240-4010-000000000000", "span": {"start": 4.0, "end": 6.0}}])"));
    EXPECT_EQ(written["clipSplitTimes"], parse("[4.0, 6.0]"));
    EXPECT_EQ(written["clipSpeeds"], parse(R"({"2": 1.5})"));
    EXPECT_FALSE(written.contains("clips"));
    // Read back, the clips are derived again with derived ids.
    auto reread = writtenAndRead(expressible);
    EXPECT_FALSE(reread.clipList);
    auto derived = reread.clips(10);
    ASSERT_EQ(derived.size(), 2u);
    EXPECT_EQ(derived[1].id, TimelineClipList::derivedID(1, 6));
    EXPECT_EQ(derived[1].speed, 1.5);

    for (auto [clips, duration] : {std::pair{withSource, 10.0}, std::pair{recordingClips, 0.0}}) {
        TimelineEditSnapshot s;
        s.trimRegions = {TimelineTrimRegion{id(9), {1, 2}}}; // the snapshot's own legacy fields are not written
        s.clipList = clips;
        s.clipListDuration = duration;
        auto out = TimelineJson::writeSnapshot(s);
        EXPECT_EQ(out["trimRegions"], json::array());
        EXPECT_EQ(out["clipSplitTimes"], json::array());
        EXPECT_EQ(out["clipSpeeds"], json::object());
        ASSERT_EQ(out["clips"].size(), 2u);
        EXPECT_EQ(writtenAndRead(s).clipList->get(), clips);
    }
}

TEST(TimelineJson, OptionalKeysAreLeftOutNeverNull) {
    TimelineEditSnapshot s;
    TimelineZoomRegion zoom;
    zoom.id = id(1);
    s.zoomRegions = {zoom};
    s.clipList = {clip(0, 1, 1, 2)};
    auto text = Platform::dumpDocument(TimelineJson::writeSnapshot(s));
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    EXPECT_NE(text.find("\"00000001-0000-0000-0000-000000000000\""), std::string::npos) << text;
}

// Random snapshots covering what writing normalizes: clip lists with and without a legacy form, unsorted and
// overlapping audio rows, unrounded caption times, duplicated muted rows, lower-level optional fields.
class SnapshotGenerator {
public:
    explicit SnapshotGenerator(unsigned seed) : random_(seed) {}

    TimelineEditSnapshot next() {
        TimelineEditSnapshot s;
        for (int i = number(0, 3); i > 0; --i) s.zoomRegions.push_back(zoom());
        for (int i = number(0, 2); i > 0; --i) s.trimRegions.push_back({uuid(), span()});
        for (int i = number(0, 3); i > 0; --i) s.clipSplitTimes.push_back(time(-1, 12));
        for (int i = number(0, 2); i > 0; --i) s.clipSpeeds[number(0, 4)] = pick({1.0, 1.1, 1.3, 2.0, 7.0});
        if (chance()) {
            std::vector<TimelineClip> clips;
            double cursor = time(0, 1);
            for (int i = number(0, 4); i > 0; --i) clips.push_back(videoClip(cursor));
            s.clipList = clips;
            s.clipListDuration = pick({0.0, 10.0, 20.0});
        }
        if (chance()) s.sources = {TimelineSource{"S1", TimelineSource::Kind::recording, "mp4", 40, "Take"}};
        for (int i = number(0, 4); i > 0; --i) s.audioClips.push_back(audio());
        for (int i = number(0, 3); i > 0; --i) s.musicClips.push_back(audio());
        if (chance()) s.recordingSound.micVolume = time(0, 2);
        for (int i = number(0, 3); i > 0; --i) s.mutedRows.push_back(TimelineMuteRow(number(0, 2)));
        s.autoZoomsOff = chance();
        if (chance()) s.hiddenAutoZooms.push_back(zoom());
        if (chance()) s.captions = captions();
        return s;
    }

private:
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double time(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    bool chance() { return number(0, 1) == 1; }
    double pick(std::initializer_list<double> values) { return values.begin()[number(0, int(values.size()) - 1)]; }
    QUuid uuid() { return QUuid(uint(random_()), ushort(random_()), ushort(random_()), 1, 2, 3, 4, 5, 6, 7, 8); }
    TimelineSpan span() {
        double start = time(0, 10);
        return {start, start + time(0, 3)};
    }

    TimelineZoomRegion zoom() {
        TimelineZoomRegion z;
        z.id = uuid();
        z.span = span();
        z.depth = time(1, 3);
        z.mode = chance() ? TimelineZoomMode::automatic : TimelineZoomMode::manual;
        if (chance()) z.sourceClickTimestamp = number(0, 100000);
        if (chance()) z.easing = TimelineZoomEasing::easeInOut;
        if (chance()) z.source = "S1";
        return z;
    }

    TimelineClip videoClip(double& cursor) {
        TimelineClip c;
        c.id = uuid();
        c.start = cursor + (chance() ? 0 : time(0, 2));
        c.end = c.start + time(0.1, 4);
        cursor = c.end;
        c.speed = pick({1.0, 1.25, 2.0, 1.4});
        if (number(0, 3) == 0) c.source = "S1";
        if (number(0, 3) == 0) c.sound = TimelineRecordingSound{time(0, 1), chance(), 1, false, chance()};
        if (number(0, 3) == 0) c.setCameraLayout(TimelineCameraLayout::fullScreen);
        return c;
    }

    TimelineAudioClip audio() {
        TimelineAudioClip c;
        c.id = uuid();
        c.source = "A1";
        c.start = time(-1, 20);
        c.sourceStart = time(0, 5);
        c.sourceEnd = c.sourceStart + time(0, 5);
        c.speed = pick({1.0, 1.5, 0.01});
        if (chance()) c.voiceCleanup = true;
        return c;
    }

    TimelineCaptions captions() {
        TimelineCaptions c;
        c.on = chance();
        TimelineTranscript transcript{"primary", TimelineTranscriptTrack::mic, "en-US", {}};
        for (int i = number(0, 3); i > 0; --i) {
            double start = time(-1, 10);
            transcript.words.push_back({start, start + time(-0.5, 1), "word"});
        }
        c.setTranscript(transcript);
        return c;
    }

    std::mt19937 random_;
};

TEST(TimelineJson, WrittenFormIsStableFromTheFirstRead) {
    SnapshotGenerator generator(20240531);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        auto original = generator.next();
        auto once = writtenAndRead(original);
        auto twice = writtenAndRead(once);
        ASSERT_EQ(twice, once);
        ASSERT_EQ(TimelineJson::writeSnapshot(twice), TimelineJson::writeSnapshot(once));
        expectNormalizedRow(once.audioClips);
        expectNormalizedRow(once.musicClips);
    }
}

} // namespace

// Reading derives new numbers from stored ones (rounded caption times, voice clips pushed past each other); from a
// crafted document they once came out infinite, and then no save could write the project again.
TEST(TimelineJson, ADocumentWithHugeTimesReadsIntoOneThatWritesAgain) {
    const char* const crafted = R"({
        "audioClips": [
            {"source": "v", "start": 0, "sourceStart": -1.7e308, "sourceEnd": 1.7e308, "speed": 0.05},
            {"source": "v", "start": 5, "sourceStart": 0, "sourceEnd": 1e308, "speed": 0.05},
            {"source": "v", "start": 9, "sourceStart": 0, "sourceEnd": 1}],
        "captions": {"on": true, "transcripts": [
            {"source": "primary", "track": "mic", "language": "en", "words": [[1e306, 1.7e308, "far"]]}]}})";
    auto snapshot = readSnapshot(crafted);
    std::string written;
    ASSERT_NO_THROW(written = Platform::dumpDocument(TimelineJson::writeSnapshot(snapshot)));
    EXPECT_EQ(Platform::dumpDocument(TimelineJson::writeSnapshot(readSnapshot(written))), written);
    ASSERT_EQ(snapshot.audioClips.size(), 3u);
    EXPECT_EQ(snapshot.audioClips[1].start, std::numeric_limits<double>::max());
}

// Times come from a file. A finite time, however far, is read as it is and written again as it was read (bounding it
// within the recording is the editor's, which knows the recording); a number the text cannot hold is refused whole,
// as is one that a value built in memory carries that is not finite.
TEST(TimelineJson, HostileTimesAreReadAsTheyAreOrRefused) {
    for (const char* time : {"1.7976931348623157e308", "1e308", "1e7", "-5", "-1e308", "5e-324"}) {
        SCOPED_TRACE(time);
        const std::string t = time;
        const double read = std::strtod(time, nullptr);
        const std::string span = R"({"start": )" + t + R"(, "end": )" + t + "}";
        auto snapshot =
            readSnapshot(R"({"clips": [{"id": "6B29FC40-CA47-1067-B31D-00DD010662DA", "start": )" + t + R"(, "end": )" +
                         t + R"(, "speed": 1}], "zoomRegions": [{"span": )" + span + R"(}], "clipSplitTimes": [)" + t +
                         R"(], "trimRegions": [{"id": "6B29FC40-CA47-1067-B31D-00DD010662DB", "span": )" + span +
                         R"(}], "cameraClips": [{"span": )" + span + R"(}]})");
        const TimelineClip& clip = snapshot.clipList->get().at(0);
        EXPECT_EQ(std::vector<double>({clip.start, clip.end, snapshot.zoomRegions.get()[0].span.start,
                                       snapshot.zoomRegions.get()[0].span.end, snapshot.clipSplitTimes.get()[0],
                                       snapshot.trimRegions.get()[0].span.end, snapshot.cameraClips.get()[0].span.end}),
                  std::vector<double>(7, read));
        const std::string written = Platform::dumpDocument(TimelineJson::writeSnapshot(snapshot));
        EXPECT_EQ(Platform::dumpDocument(TimelineJson::writeSnapshot(readSnapshot(written))), written);
    }

    try {
        readSnapshot(R"({"clipSplitTimes": [1e400]})");
        ADD_FAILURE() << "a time too large to hold was read";
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), "$");
    }
    for (double notFinite : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(notFinite);
        json document = {{"clipSplitTimes", {1.0, notFinite}}};
        try {
            TimelineJson::readSnapshot(Platform::JsonReader(document));
            ADD_FAILURE() << "read";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.kind(), JsonError::Kind::notFinite);
            EXPECT_EQ(error.path(), "$.clipSplitTimes[1]");
        }
    }
}
