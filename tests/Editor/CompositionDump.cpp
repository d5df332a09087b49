#include "CompositionDump.h"

#include "Platform/FileReading.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace CompositionDump {

using Platform::MediaTime;
using Platform::ordered_json;

namespace {

template <typename Number>
std::string number(Number value) {
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string range(const Platform::MediaTimeRange& range) { return time(range.start) + "+" + time(range.duration); }

std::string segment(const Platform::CompositionSegment& segment) {
    if (segment.isEmpty()) return range(segment.target) + " empty";
    return range(segment.target) + " <- " + segment.asset->path().filename().string() + "#" +
           number(segment.sourceTrackID) + " " + range(segment.source);
}

} // namespace

std::string time(MediaTime time) {
    if (time.isNumeric()) return number(time.value()) + "/" + number(time.timescale());
    if (time.isPositiveInfinity()) return "+inf";
    if (time.isNegativeInfinity()) return "-inf";
    return time.isIndefinite() ? "indefinite" : "invalid";
}

ordered_json composition(const Platform::Composition& composition) {
    ordered_json tracks = ordered_json::array();
    for (const Platform::CompositionTrack& track : composition.tracks()) {
        ordered_json entry{{"id", track.trackID()},
                           {"kind", track.kind() == Platform::AssetTrack::Kind::video ? "video" : "audio"}};
        const auto& t = track.preferredTransform;
        if (!(t == Platform::AffineTransform::identity())) entry["transform"] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
        ordered_json segments = ordered_json::array();
        for (const auto& s : track.segments()) segments.push_back(segment(s));
        entry["segments"] = segments;
        tracks.push_back(entry);
    }
    return tracks;
}

ordered_json audioMix(const std::optional<Platform::AudioMix>& mix) {
    if (!mix) return nullptr;
    ordered_json tracks = ordered_json::array();
    for (const auto& parameters : mix->inputParameters) {
        ordered_json changes = ordered_json::array();
        for (const auto& change : parameters.changes()) {
            if (change.start == change.end)
                changes.push_back(number(change.start) + ": " + number(change.to));
            else
                changes.push_back(number(change.start) + "-" + number(change.end) + ": " + number(change.from) +
                                  " -> " + number(change.to));
        }
        tracks.push_back({{"track", parameters.trackID()}, {"changes", changes}});
    }
    return tracks;
}

void expectMatchesFixture(const ordered_json& picture, const std::string& name) {
    std::filesystem::path file = std::filesystem::path(PALLIMOR_FIXTURES_DIR) / "composition" / (name + ".json");
    std::string text = picture.dump(2) + "\n";
    if (std::getenv("PALLIMOR_UPDATE_GOLDENS")) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return;
    }
    std::string expected;
    ASSERT_NO_THROW(expected = Platform::readRegularFile(file, Platform::LinkPolicy::refuse)) << file;
    EXPECT_EQ(text, expected) << "the build of " << name << " differs from " << file;
}

} // namespace CompositionDump
