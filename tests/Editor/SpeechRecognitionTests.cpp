// The on-device recogniser through the transcriber, on sentences spoken by espeak-ng: real words in order and
// inside the speech, at least the accuracy of PocketSphinx's own command-line decoder on the same sound, a late
// track's words shifted by its start, two utterances with a pause between them each at its own times, silence as no
// words, and a stop in the middle.

#include "Editor/Captions/SpeechEngines.h"
#include "Editor/Captions/Transcriber.h"
#include "Editor/Captions/TranscriptionError.h"
#include "SpeechTestSupport.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

using namespace Editor;
using SpeechTest::TemporaryFolderScope;
using TestSupport::arg;
using TestSupport::runFfmpeg;

namespace {

const std::string sentence = "this is a test of the speech recognition system";
// Said after a pause, in the same recording.
const std::string afterThePause = "the weather is nice today";
constexpr double pauseSeconds = 3;

std::vector<std::string> split(const QString& text) {
    std::vector<std::string> words;
    for (const QString& word : text.toLower().split(' ', Qt::SkipEmptyParts)) words.push_back(word.toStdString());
    return words;
}

std::vector<std::string> texts(const std::vector<TimelineCaptionWord>& words) {
    std::vector<std::string> result;
    for (const auto& word : words) result.push_back(QString::fromStdString(word.text).toLower().toStdString());
    return result;
}

// The stretches of a 16 kHz 16-bit mono WAV file that are louder than a whisper, from first to last loud sample; a
// quiet stretch shorter than `gapSeconds` does not end one.
std::vector<std::pair<double, double>> speechSpans(const std::filesystem::path& wav, double gapSeconds) {
    std::ifstream in(wav, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    std::size_t count = (data.size() - 44) / 2;
    const auto* samples = reinterpret_cast<const std::int16_t*>(data.data() + 44);
    std::vector<std::pair<double, double>> spans;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::abs(int(samples[i])) < 600) continue;
        const double at = double(i) / 16000;
        if (spans.empty() || at - spans.back().second > gapSeconds)
            spans.emplace_back(at, at + 1.0 / 16000);
        else
            spans.back().second = at + 1.0 / 16000;
    }
    return spans;
}

// First and last moment of such a file that is louder than a whisper.
std::pair<double, double> speechBounds(const std::filesystem::path& wav) {
    auto spans = speechSpans(wav, std::numeric_limits<double>::infinity());
    return spans.empty() ? std::pair{0.0, 0.0} : spans.front();
}

class SpeechRecognition : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TestSupport::TempDir;
        auto spoken = *folder / "spoken.wav";
        ASSERT_EQ(SpeechTest::speak(sentence, spoken), "");
        // The sound as a recording holds it: AAC in an M4A.
        ASSERT_EQ(runFfmpeg({"-i", arg(spoken), "-c:a", "aac", "-b:a", "128k", arg(*folder / "speech.m4a")}), "");
        // The same samples at the start of a movie and 2.5 s into another, in PCM so that no encoder delay moves
        // them: the recogniser hears exactly the same sound in both.
        for (auto [name, offset] : {std::pair{"early.mov", "0"}, std::pair{"late.mov", "2.5"}})
            ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "color=size=64x64:rate=10:duration=7", "-itsoffset", offset, "-i",
                                 arg(spoken), "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast",
                                 "-c:a", "pcm_s16le", arg(*folder / name)}),
                      "");
        // What the reference decoder reads: the same track at 16 kHz mono.
        ASSERT_EQ(runFfmpeg({"-i", arg(*folder / "speech.m4a"), "-ar", "16000", "-ac", "1", "-c:a", "pcm_s16le",
                             arg(*folder / "reference.wav")}),
                  "");
        ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "anullsrc=sample_rate=48000:channel_layout=mono", "-t", "2", "-c:a",
                             "aac", arg(*folder / "silence.m4a")}),
                  "");
        // One recording of the sentence, a pause, then another sentence; and what the reference reads of it.
        auto later = *folder / "later.wav";
        ASSERT_EQ(SpeechTest::speak(afterThePause, later), "");
        ASSERT_EQ(runFfmpeg({"-i", arg(spoken), "-f", "lavfi", "-t", QString::number(pauseSeconds), "-i",
                             "anullsrc=sample_rate=22050:channel_layout=mono", "-i", arg(later), "-filter_complex",
                             "[0:a][1:a][2:a]concat=n=3:v=0:a=1", "-c:a", "aac", "-b:a", "128k",
                             arg(*folder / "paused.m4a")}),
                  "");
        ASSERT_EQ(runFfmpeg({"-i", arg(*folder / "paused.m4a"), "-ar", "16000", "-ac", "1", "-c:a", "pcm_s16le",
                             arg(*folder / "paused.wav")}),
                  "");
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    static TestSupport::TempDir* folder;
    TemporaryFolderScope temporary;

    void TearDown() override { EXPECT_TRUE(temporary.entriesStartingWith("pallimor-captions-").empty()); }
};
TestSupport::TempDir* SpeechRecognition::folder = nullptr;

TEST_F(SpeechRecognition, HearsTheSentenceInOrderInsideTheSpeechAtLeastAsWellAsTheReferenceDecoder) {
    ModernEngine engine{QLocale(QLocale::English, QLocale::UnitedStates)};
    auto result = Transcriber::transcribe(*folder / "speech.m4a", 0, "the speech", {}, {}, &engine);
    ASSERT_FALSE(result.words.empty());
    EXPECT_EQ(result.language, "en-US");

    auto [speechStart, speechEnd] = speechBounds(*folder / "reference.wav");
    double previousStart = 0;
    for (const auto& word : result.words) {
        EXPECT_GE(word.start, previousStart) << word.text;
        EXPECT_GE(word.end, word.start) << word.text;
        // A word may begin a frame or two before the first loud sample (its soft onset).
        EXPECT_GE(word.start, speechStart - 0.1) << word.text;
        EXPECT_LE(word.end, speechEnd + 0.1) << word.text;
        EXPECT_EQ(word.text.find_first_of("<[(+"), std::string::npos) << "a marker or tag came through: " << word.text;
        previousStart = word.start;
    }

    auto reference = split(QString::fromStdString(sentence));
    double ours = SpeechTest::wordAccuracy(reference, texts(result.words));
    std::printf("[ speech   ] ours:      %.3f  \"%s\"\n", ours,
                QStringList([&] {
                    QStringList list;
                    for (const auto& w : result.words) list << QString::fromStdString(w.text);
                    return list;
                }())
                    .join(' ')
                    .toUtf8()
                    .constData());
    EXPECT_GE(ours, 0.5) << "the recogniser heard little of a clearly spoken sentence";

    if (QStandardPaths::findExecutable("pocketsphinx_continuous").isEmpty())
        GTEST_SKIP() << "pocketsphinx_continuous (Debian package pocketsphinx) is not installed";
    std::string output;
    ASSERT_EQ(TestSupport::runTool("pocketsphinx_continuous",
                                   {"-infile", arg(*folder / "reference.wav"), "-logfn", "/dev/null"}, &output),
              "");
    auto theirs = split(QString::fromStdString(output).simplified());
    double referenceAccuracy = SpeechTest::wordAccuracy(reference, theirs);
    std::printf("[ speech   ] reference: %.3f  \"%s\"\n", referenceAccuracy,
                QString::fromStdString(output).simplified().toUtf8().constData());
    EXPECT_GE(ours, referenceAccuracy);
}

TEST_F(SpeechRecognition, BothEnginesHearTheSameWordsAndALateTrackShiftsThemByItsStart) {
    QLocale english(QLocale::English, QLocale::UnitedStates);
    ModernEngine modern{english};
    LegacyEngine legacy{english};
    auto early = Transcriber::transcribe(*folder / "early.mov", 0, "the movie", {}, {}, &modern);
    auto viaLegacy = Transcriber::transcribe(*folder / "early.mov", 0, "the movie", {}, {}, &legacy);
    EXPECT_EQ(viaLegacy, early);

    auto late = Transcriber::transcribe(*folder / "late.mov", 0, "the movie", {}, {}, &modern);
    ASSERT_FALSE(early.words.empty());
    ASSERT_EQ(texts(late.words), texts(early.words));
    for (std::size_t i = 0; i < late.words.size(); ++i) {
        EXPECT_NEAR(late.words[i].start - early.words[i].start, 2.5, 1e-9) << late.words[i].text;
        EXPECT_NEAR(late.words[i].end - early.words[i].end, 2.5, 1e-9) << late.words[i].text;
    }
}

// The recogniser ends an utterance at the pause and starts another after it: the second's words still count from the
// start of the recording, so they fall after the pause, where that sentence is said, and none falls in the pause.
TEST_F(SpeechRecognition, TwoUtterancesWithAPauseBetweenThemEachKeepTheirOwnTimes) {
    const auto spans = speechSpans(*folder / "paused.wav", 1.0);
    ASSERT_EQ(spans.size(), 2u) << "two sentences and the pause between them";
    ASSERT_GT(spans[1].first - spans[0].second, pauseSeconds - 0.5);
    QLocale english(QLocale::English, QLocale::UnitedStates);
    ModernEngine modern{english};
    LegacyEngine legacy{english};
    for (const SpeechEngine* engine : std::initializer_list<const SpeechEngine*>{&modern, &legacy}) {
        auto result = Transcriber::transcribe(*folder / "paused.m4a", 0, "the recording", {}, {}, engine);
        std::vector<TimelineCaptionWord> before, after;
        double previousStart = 0;
        for (const auto& word : result.words) {
            EXPECT_GE(word.start, previousStart) << word.text;
            previousStart = word.start;
            // A word may begin or end a frame or two beyond the loud samples (its soft onset and decay).
            const bool first = word.start >= spans[0].first - 0.1 && word.end <= spans[0].second + 0.1;
            const bool second = word.start >= spans[1].first - 0.1 && word.end <= spans[1].second + 0.1;
            EXPECT_TRUE(first || second) << word.text << " " << word.start << "-" << word.end
                                         << " lies outside both sentences";
            (second ? after : before).push_back(word);
        }
        EXPECT_GE(SpeechTest::wordAccuracy(split(QString::fromStdString(sentence)), texts(before)), 0.5)
            << "the first sentence, before the pause";
        EXPECT_GE(SpeechTest::wordAccuracy(split(QString::fromStdString(afterThePause)), texts(after)), 0.5)
            << "the second sentence, after the pause";
    }
}

TEST_F(SpeechRecognition, SilenceIsNoWordsAndNoError) {
    for (bool legacy : {false, true}) {
        QLocale english(QLocale::English, QLocale::UnitedStates);
        ModernEngine modern{english};
        LegacyEngine older{english};
        const SpeechEngine* engine = legacy ? static_cast<const SpeechEngine*>(&older) : &modern;
        auto result = Transcriber::transcribe(*folder / "silence.m4a", 0, "the silence", {}, {}, engine);
        EXPECT_EQ(result.language, "en-US");
        EXPECT_TRUE(result.words.empty());
    }
}

TEST_F(SpeechRecognition, ProgressClimbsWithTheWordsAndAStopEndsTheWorkAsACancellation) {
    ModernEngine engine{QLocale(QLocale::English, QLocale::UnitedStates)};
    std::vector<double> reports;
    Transcriber::transcribe(
        *folder / "speech.m4a", 0, "the speech", [&](double fraction) { reports.push_back(fraction); }, {}, &engine);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), 0.05);
    EXPECT_EQ(reports.back(), 1.0);
    for (std::size_t i = 1; i + 1 < reports.size(); ++i) {
        EXPECT_GE(reports[i], reports[i - 1]);
        EXPECT_LE(reports[i], 0.99);
    }

    std::stop_source stop;
    auto stopAtFirstWord = [&](double fraction) {
        if (fraction > 0.05) stop.request_stop();
    };
    EXPECT_THROW(
        Transcriber::transcribe(*folder / "speech.m4a", 0, "the speech", stopAtFirstWord, stop.get_token(), &engine),
        TranscriptionCancelled);
}

} // namespace
