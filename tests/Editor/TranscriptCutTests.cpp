// The cut planner of transcript deletion: how much silence a cut of words takes with it.

#include "Editor/Captions/TranscriptCut.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Editor;
using TranscriptDocument::cut;

namespace {

const std::vector<TranscriptSpan> spoken{{0.0, 0.5}, {2.0, 2.5}, {2.5625, 3.0}, {3.0, 3.25}, {3.25, 3.5}, {5.0, 5.5}};

} // namespace

TEST(TranscriptCut, LeavesThreeTenthsOfASecondOfSilenceAndNeverCutsIntoAWord) {
    struct Case {
        TranscriptSpan selection;
        TranscriptSpan expected;
        const char* what;
    };
    std::vector<Case> cases{
        {{2.0, 2.5}, {0.7375, 2.5}, "one word after a long pause, the next word 0.0625 s later"},
        {{3.0, 3.25}, {3.0, 3.25}, "a word inside continuous speech"},
        {{3.0, 3.5}, {3.0, 4.7}, "no silence before: all 0.3 s stays before the next word"},
        {{3.125, 3.5}, {3.125, 4.7}, "a start inside a word stays put"},
        {{2.0, 3.125}, {0.8, 3.125}, "an end inside a word stays put; all 0.3 s stays before"},
        {{5.0, 5.5}, {3.65, 7.85}, "the last word: 0.15 s at each side"},
        {{0.0, 0.5}, {0.0, 1.7}, "the first word"},
        {{3.625, 4.875}, {3.775, 4.725}, "silence alone keeps 0.15 s at each side"},
        {{3.625, 3.875}, {3.625, 3.625}, "short silence: nothing"},
    };
    for (const Case& c : cases) {
        TranscriptSpan result = cut(c.selection, spoken, 8.0);
        EXPECT_NEAR(result.lower, c.expected.lower, 1e-9) << c.what;
        EXPECT_NEAR(result.upper, c.expected.upper, 1e-9) << c.what;
    }
}

TEST(TranscriptCut, ASelectionThatIsNoTimeCutsNothing) {
    for (TranscriptSpan selection : {TranscriptSpan{std::nan(""), 3.0}, TranscriptSpan{2.0, INFINITY}}) {
        TranscriptSpan result = cut(selection, spoken, 8.0);
        EXPECT_EQ(result.upper - result.lower, 0);
    }
    EXPECT_EQ(cut({1.0, 1.2}, {}, 8.0), (TranscriptSpan{1.0, 1.0}));
}

TEST(TranscriptCut, CountsOnlyHeardWords) {
    TranscriptParagraph paragraph;
    paragraph.items = {TranscriptItem{TranscriptWordItem{0, 0, "a", 1.0, 1.5}},
                       TranscriptItem{TranscriptItem::Pause{1.5, 3.0}},
                       TranscriptItem{TranscriptRemovedItem{0, {1, 1}, {"b"}, 4.0, 4.5}},
                       TranscriptItem{TranscriptWordItem{0, 2, "c", 3.0, 2.9}}};
    std::vector<TranscriptSpan> expected{{1.0, 1.5}, {3.0, 3.0}};
    EXPECT_EQ(TranscriptDocument::spokenSpans({paragraph}), expected);
}
