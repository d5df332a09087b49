#include "TimelineTestSupport.h"

#include "Editor/Timeline/TimelineLegacyClips.h"
#include "tests/support/NonFinite.h"

#include <limits>
#include <random>

using namespace TimelineTest;

namespace {

using TestSupport::infinity;
using TestSupport::notANumber;

TEST(TimelineLegacyClips, DerivedIDsAreByteExact) {
    struct Case {
        int64_t index;
        double start;
        const char* uuid;
    };
    for (auto [index, start, uuid] : {Case{0, 0, "00000000-0000-8000-0000-000000000000"},
                                      {1, 2.5, "00000000-0000-8001-4004-000000000000"},
                                      {1000000, 4, "00000000-000F-8240-4010-000000000000"},
                                      {-1, -0.0, "FFFFFFFF-FFFF-8FFF-8000-000000000000"},
                                      {0x0123456789ABCDEF, 1, "01234567-89AB-8DEF-3FF0-000000000000"}}) {
        EXPECT_EQ(Platform::uuidString(TimelineClipList::derivedID(index, start)), uuid) << index << " " << start;
    }
}

TEST(TimelineLegacyClips, SegmentsBetweenSplitTimes) {
    using Segments = std::vector<TimelineClipSegment>;
    EXPECT_EQ(TimelineClipSegment::segments(10, {3, 3.0005, 12, -1}, {}), (Segments{{0, 0, 3, 1}, {1, 3, 10, 1}}));
    EXPECT_EQ(TimelineClipSegment::segments(10, {notANumber, infinity, 4}, {{0, 1.13}, {1, notANumber}, {5, 2}}),
              (Segments{{0, 0, 4, 1.25}, {1, 4, 10, 1}}));
    for (double duration : {0.0, -1.0, notANumber, infinity}) {
        EXPECT_EQ(TimelineClipSegment::segments(duration, {1, 2}, {}), (Segments{{0, 0, 0, 1}})) << duration;
    }
}

TEST(TimelineLegacyClips, ClipsFromLegacyFields) {
    using Trims = std::vector<TimelineTrimRegion>;
    auto trim = [](double start, double end) { return TimelineTrimRegion{id(99), {start, end}}; };
    struct Case {
        const char* name;
        Trims trims;
        std::vector<double> splits;
        std::map<int64_t, double> speeds;
        double duration;
        std::vector<TimelineClip> expected; // ids derived from position and start
    };
    std::vector<Case> cases = {
        {"no edits", {}, {}, {}, 10, {clip(0, 10)}},
        {"one trim", {trim(2, 3)}, {}, {}, 10, {clip(0, 2), clip(3, 10)}},
        {"trim across a split, unsorted trims",
         {trim(8, 20), trim(4, 6)},
         {5},
         {{1, 2}},
         10,
         {clip(0, 4), clip(6, 8, 2)}},
        {"speeds snap, 1.1 and 0.5 to 1", {}, {5}, {{0, 1.1}, {1, 0.5}}, 10, {clip(0, 5), clip(5, 10)}},
        {"a tiny trim is ignored", {trim(5, 5.0008)}, {}, {}, 10, {clip(0, 10)}},
        {"a trim of everything", {trim(-1, 11)}, {}, {}, 10, {}},
        {"no duration", {}, {1}, {}, 0, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            c.expected[i].id = TimelineClipList::derivedID(int64_t(i), c.expected[i].start);
        EXPECT_EQ(TimelineClipList::fromLegacy(c.trims, c.splits, c.speeds, c.duration), c.expected);
    }
}

TEST(TimelineLegacyClips, LegacyFormOfClipLists) {
    auto plain = [](std::vector<TimelineClip> clips) { return clips; };
    // Overlaps up to 0.0005 s and a small overrun are tolerated; beyond that, or any clip setting, is not.
    EXPECT_TRUE(TimelineClipList::legacy({clip(0, 5), clip(4.9996, 10)}, 10));
    EXPECT_FALSE(TimelineClipList::legacy({clip(0, 5), clip(4.999, 10)}, 10));
    EXPECT_FALSE(TimelineClipList::legacy({clip(-0.001, 5)}, 10));
    EXPECT_FALSE(TimelineClipList::legacy({clip(0, 10.001)}, 10));
    EXPECT_FALSE(TimelineClipList::legacy({}, 10));
    EXPECT_FALSE(TimelineClipList::legacy({clip(0, 5)}, 0));
    auto withCamera = clip(0, 5);
    withCamera.cameraHidden = false; // even a stored false is a field the legacy form cannot hold
    EXPECT_FALSE(TimelineClipList::legacy({withCamera}, 10));

    auto cut = TimelineClipList::legacy(plain({clip(1, 4, 1.3), clip(4, 6), clip(8, 9.5, 2)}), 10);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->splitTimes, (std::vector<double>{1, 4, 6, 8, 9.5}));
    ASSERT_EQ(cut->trimRegions.size(), 3u);
    EXPECT_EQ(cut->trimRegions[0], (TimelineTrimRegion{TimelineClipList::derivedID(1000000, 0), {0, 1}}));
    EXPECT_EQ(cut->trimRegions[1], (TimelineTrimRegion{TimelineClipList::derivedID(1000001, 6), {6, 8}}));
    EXPECT_EQ(cut->trimRegions[2].span, (TimelineSpan{9.5, 10}));
    EXPECT_EQ(cut->clipSpeeds, (std::map<int64_t, double>{{1, 1.25}, {4, 2}}));
}

// Clip lists in legacy form come back from `fromLegacy` as the same cut (ids aside), when no edge lies within the
// 0.001 s that the legacy form merges.
TEST(TimelineLegacyClips, LegacyFormRoundTripsThroughFromLegacy) {
    std::mt19937 random(7);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        const double duration = 30;
        std::vector<TimelineClip> clips;
        double cursor = random() % 2 ? 0 : uniform(0.01, 2);
        while (cursor < duration - 1) {
            double end = cursor + uniform(0.2, 6);
            if (end > duration - 0.01) end = duration;
            clips.push_back(clip(cursor, end, std::array{1.0, 1.25, 1.5, 1.75, 2.0}[random() % 5]));
            cursor = end + (random() % 2 ? 0 : uniform(0.01, 3));
        }
        auto cut = TimelineClipList::legacy(clips, duration);
        ASSERT_TRUE(cut);
        auto derived = TimelineClipList::fromLegacy(cut->trimRegions, cut->splitTimes, cut->clipSpeeds, duration);
        ASSERT_EQ(derived.size(), clips.size());
        for (std::size_t i = 0; i < clips.size(); ++i) {
            EXPECT_NEAR(derived[i].start, clips[i].start, 1e-12);
            EXPECT_NEAR(derived[i].end, clips[i].end, 1e-12);
            EXPECT_EQ(derived[i].speed, clips[i].speed);
        }
    }
}

// The conversions in both directions once searched every trim or clip for every piece (a save of 100,000 clips
// took half a minute). Their single sweeps must give exactly what the plain definitions give, also for trims that
// overlap and clips that overlap within the tolerance or run backwards.
std::vector<TimelineClip> plainFromLegacy(const std::vector<TimelineTrimRegion>& trims,
                                          const std::vector<double>& splits, const std::map<int64_t, double>& speeds,
                                          double duration) {
    std::vector<TimelineSpan> spans;
    for (const auto& trim : trims) {
        TimelineSpan span{std::min(std::max(trim.span.start, 0.0), duration),
                          std::min(std::max(trim.span.end, 0.0), duration)};
        if (span.end - span.start > 0.001) spans.push_back(span);
    }
    std::stable_sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<TimelineClip> clips;
    for (const auto& segment : TimelineClipSegment::segments(duration, splits, speeds)) {
        double cursor = segment.start;
        for (const auto& span : spans) {
            if (!(cursor < span.end && span.start < segment.end)) continue;
            if (span.start - cursor > 0.001)
                clips.push_back(clip(cursor, std::min(segment.end, span.start), segment.speed));
            cursor = std::max(cursor, span.end);
        }
        if (segment.end - cursor > 0.001) clips.push_back(clip(cursor, segment.end, segment.speed));
    }
    return clips;
}

std::map<int64_t, double> plainSpeeds(const std::vector<TimelineClip>& clips, double duration,
                                      const std::vector<double>& splits) {
    std::map<int64_t, double> speeds;
    for (const auto& segment : TimelineClipSegment::segments(duration, splits, {})) {
        double middle = (segment.start + segment.end) * 0.5;
        auto found = std::find_if(clips.begin(), clips.end(),
                                  [&](const TimelineClip& c) { return c.start < middle && middle < c.end; });
        if (found == clips.end() || !std::isfinite(found->speed)) continue;
        if (TimelineClipSpeed::normalized(found->speed) != 1)
            speeds[segment.index] = TimelineClipSpeed::normalized(found->speed);
    }
    return speeds;
}

TEST(TimelineLegacyClips, OneSweepGivesWhatThePlainDefinitionsGive) {
    std::mt19937 random(11);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    const double duration = 60;
    for (int run = 0; run < 300; ++run) {
        SCOPED_TRACE(run);
        std::vector<TimelineTrimRegion> trims;
        for (int i = int(random() % 12); i > 0; --i) {
            double start = uniform(-5, 65);
            trims.push_back({QUuid::createUuid(), {start, start + uniform(-1, random() % 4 ? 4 : 40)}});
        }
        std::vector<double> splits;
        for (int i = int(random() % 15); i > 0; --i) splits.push_back(random() % 10 ? uniform(-2, 62) : notANumber);
        std::map<int64_t, double> speeds;
        for (int i = int(random() % 6); i > 0; --i) speeds[int64_t(random() % 16)] = uniform(0.5, 2.5);
        auto swept = TimelineClipList::fromLegacy(trims, splits, speeds, duration);
        auto plain = plainFromLegacy(trims, splits, speeds, duration);
        ASSERT_EQ(swept.size(), plain.size());
        for (std::size_t i = 0; i < swept.size(); ++i) {
            EXPECT_EQ(swept[i].start, plain[i].start);
            EXPECT_EQ(swept[i].end, plain[i].end);
            EXPECT_EQ(swept[i].speed, plain[i].speed);
        }

        std::vector<TimelineClip> clips;
        double cursor = uniform(0, 1);
        while (cursor < duration - 2) {
            double end = random() % 8 ? cursor + uniform(0.01, 5) : cursor - uniform(0, 1); // now and then backwards
            clips.push_back(clip(cursor, end, random() % 5 ? std::array{1.0, 1.25, 1.5, 2.0}[random() % 4] : infinity));
            cursor = end - (random() % 3 ? 0 : uniform(0, 0.0005)); // within the overlap the legacy form allows
        }
        if (auto cut = TimelineClipList::legacy(clips, duration)) {
            EXPECT_EQ(cut->clipSpeeds, plainSpeeds(clips, duration, cut->splitTimes));
        }
    }
}

TEST(TimelineLegacyClips, ATimelineOfManyClipsConvertsBothWays) {
    const double duration = 40000;
    std::vector<TimelineClip> clips;
    for (int i = 0; i < 20000; ++i) clips.push_back(clip(2.0 * i, 2.0 * i + 1.5, i % 3 ? 1.0 : 1.5));
    auto cut = TimelineClipList::legacy(clips, duration);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->clipSpeeds.size(), 6667u);
    auto derived = TimelineClipList::fromLegacy(cut->trimRegions, cut->splitTimes, cut->clipSpeeds, duration);
    ASSERT_EQ(derived.size(), clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        ASSERT_EQ(derived[i].start, clips[i].start) << i;
        ASSERT_EQ(derived[i].speed, clips[i].speed) << i;
    }
}

} // namespace
