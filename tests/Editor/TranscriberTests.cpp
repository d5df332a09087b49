// The transcriber over generated media: the extracted sound, the shift by the track's start, errors and stops,
// and the private temporary file that never outlives a call; then the real recogniser on spoken sentences.

#include "Editor/Captions/SpeechEngines.h"
#include "Editor/Captions/Transcriber.h"
#include "Editor/Captions/TranscriptionError.h"
#include "SpeechTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

using namespace Editor;
using SpeechTest::TemporaryFolderScope;
using TestSupport::arg;
using TestSupport::runFfmpeg;

namespace {

// Stands in for the recogniser: looks at the file it is handed and answers as told.
class FixtureEngine : public SpeechEngine {
public:
    enum class Answer { words, failure, cancellation };
    explicit FixtureEngine(Answer answer = Answer::words) : answer_(answer) {}

    TranscriptionResult transcribe(const std::filesystem::path& audio, double duration, const std::string& name,
                                   const TranscriptionProgress& progress, std::stop_token) const override {
        std::lock_guard lock(mutex_);
        seen.audio = audio;
        seen.duration = duration;
        struct stat file {};
        struct stat folder {};
        ::lstat(audio.c_str(), &file);
        ::lstat(audio.parent_path().c_str(), &folder);
        seen.fileMode = file.st_mode & 07777;
        seen.folderMode = folder.st_mode & 07777;
        std::ifstream in(audio, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string data = bytes.str();
        seen.samples.resize(data.size() / sizeof(float));
        std::memcpy(seen.samples.data(), data.data(), seen.samples.size() * sizeof(float));
        if (progress) progress(0.5);
        if (answer_ == Answer::failure) throw TranscriptionError::failed(name, "the fixture says no");
        if (answer_ == Answer::cancellation) throw TranscriptionCancelled();
        return {"en-US", {{0.1, 0.4, "one"}, {0.5, 0.45, "two"}}};
    }

    struct Seen {
        std::filesystem::path audio;
        double duration = -1;
        unsigned fileMode = 0;
        unsigned folderMode = 0;
        std::vector<float> samples;
    };
    mutable Seen seen;

private:
    Answer answer_;
    mutable std::mutex mutex_;
};

double rms(const std::vector<float>& samples, double from, double to) {
    auto first = std::size_t(from * 16000);
    auto last = std::min(samples.size(), std::size_t(to * 16000));
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) sum += double(samples[i]) * samples[i];
    return last > first ? std::sqrt(sum / double(last - first)) : 0;
}

class TranscriberFiles : public ::testing::Test {
protected:
    TemporaryFolderScope temporary;
    TestSupport::TempDir media;

    void TearDown() override {
        EXPECT_TRUE(temporary.entriesStartingWith("pallimor-captions-").empty())
            << "a temporary file or folder outlived the call";
    }

    // A movie whose sound is a one-second tone in raw PCM (no encoder delay) starting at `start` seconds.
    std::filesystem::path lateToneMovie(double start) {
        auto movie = media / "late.mov";
        EXPECT_EQ(runFfmpeg({"-f",         "lavfi",
                             "-i",         "color=size=64x64:rate=10:duration=4",
                             "-itsoffset", QString::number(start),
                             "-f",         "lavfi",
                             "-i",         "sine=frequency=440:sample_rate=48000:duration=1",
                             "-map",       "0:v",
                             "-map",       "1:a",
                             "-c:v",       "libx264",
                             "-preset",    "ultrafast",
                             "-c:a",       "pcm_s16le",
                             arg(movie)}),
                  "");
        return movie;
    }
};

TEST_F(TranscriberFiles, ShiftsEngineWordsByTheTrackStartAndKeepsTheSoundPrivate) {
    auto movie = lateToneMovie(2.5);
    FixtureEngine engine;
    std::vector<double> reports;
    auto result = Transcriber::transcribe(
        movie, 0, "the movie", [&](double fraction) { reports.push_back(fraction); }, {}, &engine);

    EXPECT_EQ(result.language, "en-US");
    EXPECT_EQ(result.words, (std::vector<TimelineCaptionWord>{{2.6, 2.9, "one"}, {3.0, 3.0, "two"}}));
    EXPECT_EQ(reports, (std::vector<double>{0.05, 0.5, 1.0}));
    // The engine heard the track from its own start: the tone at once, one second of it, at 16 kHz.
    EXPECT_NEAR(engine.seen.duration, 1.0, 0.01);
    EXPECT_EQ(double(engine.seen.samples.size()) / 16000, engine.seen.duration);
    EXPECT_GT(rms(engine.seen.samples, 0.0, 0.2), 0.05);
    // The sound sat in a private folder of its own, in a file only the user can read.
    EXPECT_TRUE(engine.seen.audio.filename().string().starts_with("pallimor-captions-"));
    EXPECT_TRUE(engine.seen.audio.parent_path().filename().string().starts_with("pallimor-captions-"));
    EXPECT_EQ(engine.seen.audio.parent_path().parent_path(), temporary.path());
    EXPECT_EQ(engine.seen.fileMode, 0600u);
    EXPECT_EQ(engine.seen.folderMode, 0700u);
    EXPECT_FALSE(std::filesystem::exists(engine.seen.audio));
}

TEST_F(TranscriberFiles, AStretchWithoutSoundStaysSilenceOfTheSameLength) {
    // A tone with its second second missing from the file: no packets at all between 1 s and 2 s.
    auto movie = media / "gap.mov";
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-af",
                         "aselect='not(between(t,1,2))'", "-c:a", "pcm_s16le", "-movflags",
                         "frag_keyframe+empty_moov+default_base_moof", arg(movie)}),
              "");
    FixtureEngine engine;
    Transcriber::transcribe(movie, 0, "the gap", {}, {}, &engine);

    EXPECT_NEAR(engine.seen.duration, 3.0, 0.03);
    EXPECT_GT(rms(engine.seen.samples, 0.2, 0.8), 0.05);
    EXPECT_LT(rms(engine.seen.samples, 1.1, 1.9), 0.001);
    EXPECT_GT(rms(engine.seen.samples, 2.2, 2.8), 0.05);
}

TEST_F(TranscriberFiles, FailuresAndStopsLeaveNothingBehind) {
    auto movie = lateToneMovie(0);
    struct Case {
        const char* what;
        int trackIndex;
        FixtureEngine::Answer answer;
        bool stopFirst;
        std::string expectedError; // empty: a cancellation
    };
    std::vector<Case> cases{
        {"track index equal to the track count", 1, FixtureEngine::Answer::words, false,
         "Couldn't read the sound of the movie to make captions."},
        {"negative track index", -1, FixtureEngine::Answer::words, false,
         "Couldn't read the sound of the movie to make captions."},
        {"engine failure", 0, FixtureEngine::Answer::failure, false,
         "Couldn't make captions for the movie: the fixture says no."},
        {"engine stopped", 0, FixtureEngine::Answer::cancellation, false, ""},
        {"stopped during extraction", 0, FixtureEngine::Answer::words, true, ""},
    };
    for (const auto& c : cases) {
        FixtureEngine engine(c.answer);
        std::stop_source stop;
        if (c.stopFirst) stop.request_stop();
        try {
            Transcriber::transcribe(movie, c.trackIndex, "the movie", {}, stop.get_token(), &engine);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const TranscriptionError& error) {
            EXPECT_EQ(error.what(), c.expectedError) << c.what;
        } catch (const TranscriptionCancelled&) {
            EXPECT_EQ(c.expectedError, "") << c.what << ": cancelled instead of failing";
        }
        EXPECT_TRUE(temporary.entriesStartingWith("pallimor-captions-").empty()) << c.what;
    }
    // A file that is not media at all has no audio track.
    std::ofstream(media / "notes.mp4") << "not a movie";
    EXPECT_THROW(Transcriber::transcribe(media / "notes.mp4", 0, "the notes", {}, {}, nullptr), TranscriptionError);
}

TEST_F(TranscriberFiles, TheEnvironmentVariablePicksTheLegacyEngineWhateverItsValue) {
    qunsetenv(Transcriber::legacySpeechVariable);
    EXPECT_NE(dynamic_cast<const ModernEngine*>(&Transcriber::environmentEngine()), nullptr);
    qputenv(Transcriber::legacySpeechVariable, "");
    EXPECT_NE(dynamic_cast<const LegacyEngine*>(&Transcriber::environmentEngine()), nullptr);
    qputenv(Transcriber::legacySpeechVariable, "0");
    EXPECT_NE(dynamic_cast<const LegacyEngine*>(&Transcriber::environmentEngine()), nullptr);
    qunsetenv(Transcriber::legacySpeechVariable);
}

} // namespace
