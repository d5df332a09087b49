#include "Editor/Audio/MusicFitting.h"
#include "Editor/Media/AddClipError.h"

#include "TimelineTestSupport.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace TimelineTest;
namespace Fitting = Editor::MusicFitting;

namespace {

TimelineAudioSource songSource(std::string id, std::string name) {
    return {std::move(id), TimelineAudioSource::Kind::file, "wav", std::move(name)};
}

TimelineAudioClip musicClip(int number, std::string source, double start, double sourceStart, double sourceEnd,
                            double volume = 0.25) {
    TimelineAudioClip clip = audioClip(start, sourceStart, sourceEnd, number, 1, std::move(source));
    clip.volume = volume;
    return clip;
}

struct Laid {
    std::string source;
    double start, end;
};

std::vector<Laid> laid(const TimelineAudioTrack::Row& clips) {
    std::vector<Laid> result;
    for (const auto& clip : clips) result.push_back({clip.source, clip.start, TimelineAudioTrack::end(clip)});
    return result;
}

std::string failure(const std::function<void()>& attempt) {
    try {
        attempt();
    } catch (const AddClipError& error) {
        EXPECT_EQ(error.kind(), AddClipError::Kind::unreadableAudio);
        return error.name();
    }
    return "";
}

} // namespace

TEST(MusicFitting, SongsOfTheRowInTheOrderTheyFirstPlay) {
    const std::vector<TimelineAudioSource> sources{songSource("a", "Song A"), songSource("b", "Song B")};
    struct Case {
        const char* name;
        TimelineAudioTrack::Row row;
        std::vector<Fitting::RowSong> songs;
    };
    auto muted = [](TimelineAudioClip clip) {
        clip.muted = true;
        return clip;
    };
    for (const auto& c : std::vector<Case>{
             {"empty", {}, {}},
             {"B starts first though stored second",
              {musicClip(1, "a", 10, 0, 20, 0.5), musicClip(2, "b", 0, 0, 15, 0.3)},
              {{sources[1], 0.3, false}, {sources[0], 0.5, false}}},
             {"three plays of one song keep the first one's volume and mute",
              {musicClip(1, "a", 0, 5, 10, 0.4), muted(musicClip(2, "a", 5, 0, 20, 0.9)), musicClip(3, "a", 25, 0, 20)},
              {{sources[0], 0.4, false}}},
             {"equal starts keep stored order",
              {musicClip(1, "b", 0, 0, 1), musicClip(2, "a", 0, 0, 1)},
              {{sources[1], 0.25, false}, {sources[0], 0.25, false}}},
             {"a clip of a missing source is passed over",
              {musicClip(1, "gone", 0, 0, 3), musicClip(2, "a", 3, 0, 3)},
              {{sources[0], 0.25, false}}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fitting::songsOnRow(c.row, sources), c.songs);
    }
}

TEST(MusicFitting, LaysTheSongsBackToBackOverTheVideo) {
    const Fitting::RowSong a{songSource("a", "Song A"), 0.25, false}, b{songSource("b", "Song B"), 0.6, true};
    struct Case {
        const char* name;
        std::vector<Fitting::RowSong> songs;
        std::vector<double> lengths;
        double video;
        std::vector<Laid> clips;
        std::string status;
    };
    for (const auto& c : std::vector<Case>{
             {"one 30 s song over 70 s",
              {a},
              {30},
              70,
              {{"a", 0, 30}, {"a", 30, 60}, {"a", 60, 70}},
              "Fitted Song A to the video."},
             {"two songs alternate, the last copy cut",
              {b, a},
              {15, 20},
              60,
              {{"b", 0, 15}, {"a", 15, 35}, {"b", 35, 50}, {"a", 50, 60}},
              "Fitted 2 songs to the video, in order."},
             {"a remainder of 0.04 s stays silent", {a}, {35}, 70.04, {{"a", 0, 35}, {"a", 35, 70}}, ""},
             {"a video of 0.05 s gets the whole first song", {a}, {12}, 0.05, {{"a", 0, 12}}, ""},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<TimelineMusic::Song> measured;
        for (std::size_t i = 0; i < c.songs.size(); ++i)
            measured.push_back({c.songs[i].source.id, c.lengths[i], c.songs[i].volume, c.songs[i].muted});
        Fitting::Fit fit = Fitting::lay(c.songs, measured, c.video);
        auto clips = laid(fit.clips);
        ASSERT_EQ(clips.size(), c.clips.size());
        for (std::size_t i = 0; i < clips.size(); ++i) {
            EXPECT_EQ(clips[i].source, c.clips[i].source) << i;
            EXPECT_NEAR(clips[i].start, c.clips[i].start, 1e-9) << i;
            EXPECT_NEAR(clips[i].end, c.clips[i].end, 1e-9) << i;
            EXPECT_EQ(fit.clips[i].sourceStart, 0) << i; // every copy plays from the song's beginning
            const auto& song = clips[i].source == "a" ? a : b;
            EXPECT_EQ(fit.clips[i].volume, song.volume);
            EXPECT_EQ(fit.clips[i].muted, song.muted);
        }
        if (!c.status.empty()) {
            EXPECT_EQ(fit.status, c.status);
        }
    }
    EXPECT_EQ(failure([] { Fitting::lay({}, {}, 60); }), "The song");
}

TEST(MusicFitting, MeasuresEachSongsWholeFile) {
    TestSupport::TempDir folder;
    auto primary = folder / "Take.mp4";
    for (auto [id, seconds] : {std::pair{"a", "1.5"}, {"b", "0.75"}})
        ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=8000", "-t", seconds,
                                          TestSupport::arg(folder / (std::string("Take.source-") + id + ".wav"))}),
                  "");
    // The row plays only a second of song A: the fit still lays all of it.
    TimelineAudioTrack::Row row{musicClip(1, "a", 0, 0.2, 1.2), musicClip(2, "b", 1, 0, 0.75, 0.8)};
    std::vector<TimelineAudioSource> sources{songSource("a", "Song A"), songSource("b", "Song B")};
    auto songs = Fitting::songsOnRow(row, sources);
    auto measured = Fitting::measure(songs, primary);
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_EQ(measured[0], (TimelineMusic::Song{"a", 1.5, 0.25, false}));
    EXPECT_EQ(measured[1], (TimelineMusic::Song{"b", 0.75, 0.8, false}));

    sources.push_back(songSource("c", "Song C")); // no file
    row.push_back(musicClip(3, "c", 3, 0, 1));
    EXPECT_EQ(failure([&] { Fitting::measure(Fitting::songsOnRow(row, sources), primary); }), "Song C");
    sources.back().fileExtension = "../../x"; // a name that cannot be formed
    EXPECT_EQ(failure([&] { Fitting::measure(Fitting::songsOnRow(row, sources), primary); }), "Song C");
}
