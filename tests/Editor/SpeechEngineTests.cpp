// The rules every speech engine's words follow, the transcriber's shift onto the media file's time line, and the
// texts of transcription errors.

#include "Editor/Captions/SpeechEngine.h"
#include "Editor/Captions/SpeechEngines.h"
#include "Editor/Captions/Transcriber.h"
#include "Editor/Captions/TranscriptionError.h"
#include "Platform/speech/SpeechRecognizer.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Editor;

namespace {

using TestSupport::infinity;
using TestSupport::notANumber;

TEST(SpeechEngineWordShaping, TrimsClampsAndRoundsOrDrops) {
    struct Case {
        std::string text;
        double start, end;
        std::optional<TimelineCaptionWord> expected;
    };
    std::vector<Case> cases{
        {"  hello \n", 0.1, 0.4, TimelineCaptionWord{0.1, 0.4, "hello"}},
        {" \t\n ", 0.1, 0.4, std::nullopt},
        {"", 0.1, 0.4, std::nullopt},
        {"word", 1.2, 1.2, TimelineCaptionWord{1.2, 1.2, "word"}},
        {"early", -0.3, 0.4, TimelineCaptionWord{0, 0.4, "early"}},
        {"backwards", 0.5, -1, TimelineCaptionWord{0.5, 0.5, "backwards"}},
        {"halves", 0.0625, 1.00049, TimelineCaptionWord{0.063, 1.0, "halves"}},
        {"nan", notANumber, 1, std::nullopt},
        {"inf", 0, infinity, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SpeechEngine::shapeWord(c.text, c.start, c.end), c.expected) << c.text;
}

TEST(SpeechEngineProgress, ShareOfTheSoundHeardCappedBelowOne) {
    EXPECT_NEAR(*SpeechEngine::progressAfterWord(50, 100), 0.52, 1e-12);
    EXPECT_DOUBLE_EQ(*SpeechEngine::progressAfterWord(110, 100), 0.99);
    EXPECT_NEAR(*SpeechEngine::progressAfterWord(0, 100), 0.05, 1e-12);
    EXPECT_FALSE(SpeechEngine::progressAfterWord(50, 0));
    EXPECT_FALSE(SpeechEngine::progressAfterWord(50, notANumber));
}

TEST(SpeechRecognizerTokens, MarkersAreNotWordsAndPronunciationTagsComeOff) {
    for (const char* marker : {"<s>", "</s>", "<sil>", "[NOISE]", "[SPEECH]", "++UH++", "++NOISE++", ""})
        EXPECT_TRUE(Platform::SpeechRecognizer::isFillerToken(marker)) << marker;
    for (const char* word : {"the", "the(2)", "a", "<", "++", "c++"})
        EXPECT_FALSE(Platform::SpeechRecognizer::isFillerToken(word)) << word;

    struct Case {
        const char* token;
        const char* word;
    };
    for (auto [token, word] : std::vector<Case>{
             {"the(2)", "the"}, {"read(12)", "read"}, {"the", "the"}, {"(2)", "(2)"}, {"f(x)", "f(x)"}, {"a()", "a()"}})
        EXPECT_EQ(Platform::SpeechRecognizer::withoutPronunciationTag(token), word) << token;
}

TEST(TranscriberShift, MovesWordsByTheTrackStartAndKeepsEndsAfterStarts) {
    std::vector<TimelineCaptionWord> engineWords{{0.1, 0.4, "one"}, {0.5, 0.5, "two"}, {0.0004, 0.0004, "three"}};
    auto words = Transcriber::shifted(engineWords, 2.5);
    EXPECT_EQ(words, (std::vector<TimelineCaptionWord>{{2.6, 2.9, "one"}, {3.0, 3.0, "two"}, {2.5, 2.5, "three"}}));
    // An end below its start, however an engine produced it, is raised to the start.
    EXPECT_EQ(Transcriber::shifted({{1.0, 0.8, "x"}}, 0.25), (std::vector<TimelineCaptionWord>{{1.25, 1.25, "x"}}));
}

TEST(TranscriptionErrorText, NamesWhatCouldNotBeReadInTheUsersWords) {
    EXPECT_STREQ(TranscriptionError::unreadable("the recording (microphone)").what(),
                 "Couldn't read the sound of the recording (microphone) to make captions.");
    EXPECT_STREQ(TranscriptionError::failed("Talk", "the disk is full").what(),
                 "Couldn't make captions for Talk: the disk is full.");
    EXPECT_STREQ(TranscriptionError::languageUnsupported("Deutsch (Deutschland)").what(),
                 "This computer can't make captions in Deutsch (Deutschland) without sending the sound off the "
                 "computer, so Pallimor doesn't.");
    EXPECT_EQ(TranscriptionError::failed("a", "b"), TranscriptionError::failed("a", "b"));
    EXPECT_FALSE(TranscriptionError::failed("a", "b") == TranscriptionError::failed("a", "c"));
    EXPECT_FALSE(TranscriptionError::unreadable("a") == TranscriptionError::failed("a", ""));
}

TEST(SpeechEnginesLanguage, OtherLanguagesAreRefusedByTheirOwnName) {
    for (bool legacy : {false, true}) {
        QLocale german(QLocale::German, QLocale::Germany);
        try {
            if (legacy)
                LegacyEngine(german).transcribe("/nonexistent", 1, "x", {}, {});
            else
                ModernEngine(german).transcribe("/nonexistent", 1, "x", {}, {});
            ADD_FAILURE() << "German was transcribed";
        } catch (const TranscriptionError& error) {
            EXPECT_EQ(error.kind(), TranscriptionError::Kind::languageUnsupported);
            EXPECT_STREQ(error.what(), "This computer can't make captions in Deutsch (Deutschland) without sending "
                                       "the sound off the computer, so Pallimor doesn't.");
        }
    }
}

} // namespace
