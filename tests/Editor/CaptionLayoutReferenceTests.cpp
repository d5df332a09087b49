// The caption layout keeps a running length of each block instead of joining and counting the block again for every
// word. Exported captions depend on where blocks break, so these tests hold the layout to the counting it replaced,
// kept here as the reference, over texts whose clusters can merge across the joining space.

#include "CaptionTestSupport.h"

#include "Editor/Captions/CaptionLayout.h"
#include "Editor/Foundation/CaptionText.h"
#include "Editor/Foundation/JoinedCaptionLength.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace CaptionTest;

namespace {

// Words whose clusters behave differently at a join: combining marks, joiners, emoji with modifiers and ZWJ
// sequences, regional indicators, a prepended character, spacing marks, controls, CJK, right-to-left, empty and long.
const std::vector<std::string> pieces{
    "a",
    "",
    "word.",
    "\xCC\x81",                                                                 // combining acute accent alone
    "e\xCC\x81",                                                                // e and a combining acute accent
    "\xE2\x80\x8D",                                                             // zero-width joiner alone
    "\xE2\x80\x8D\xF0\x9F\x91\xA9",                                             // joiner, woman
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", // family of three
    "\xF0\x9F\x91\xA8\xE2\x80\x8D",                                             // man, then a trailing joiner
    "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",                                         // thumbs up, medium skin tone
    "\xF0\x9F\x8F\xBD",                                                         // skin tone modifier alone
    "\xEF\xB8\x8F",                                                             // emoji variation selector alone
    "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",                                         // flag: two regional indicators
    "\xF0\x9F\x87\xA9",                                                         // one regional indicator
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",                                     // CJK
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",                                         // Hebrew
    "\xD9\x85\xD9\x8E\xD8\xB1\xD8\xAD\xD9\x8E\xD8\xA8\xD9\x8B\xD8\xA7",         // Arabic with vowel marks
    "\xD8\x80",                                         // Arabic number sign: a prepended character
    "\xD8\x80\x31",                                     // prepended character and a digit
    "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF", // Devanagari conjunct with a spacing mark
    "\xE0\xA4\xBF",                                     // spacing mark alone
    "\xE1\x84\x80",                                     // Hangul leading jamo
    "\xE1\x85\xA1",                                     // Hangul vowel jamo
    "\xC3\xB1",                                         // n with tilde, one code point
    "\xC2\xA9",                                         // copyright sign, an emoji
    "\xC2\xAD",                                         // soft hyphen, a format character
    "\xCA\xB0",                                         // modifier letter small h
    "\r\n",
    "\n",
    std::string(90, 'x'),
};

// Clusters as Qt segments them, without the shortcut for simple texts.
int64_t graphemes(const std::string& text) {
    const QString string = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    int64_t count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

int64_t joinedLength(const std::vector<std::string>& texts) { return graphemes(Editor::CaptionText::joined(texts)); }

TEST(CaptionLayoutReference, LengthCountsClusters) {
    for (const auto& piece : pieces) {
        EXPECT_EQ(Editor::CaptionText::length(piece), graphemes(piece)) << piece;
        EXPECT_EQ(Editor::CaptionText::length("ab" + piece + "c d"), graphemes("ab" + piece + "c d")) << piece;
    }
    // Truncated and stray UTF-8 is not simple, and is counted as Qt decodes it.
    for (const std::string text : {"\xC3", "a\xC3", "\xB1", "\xC2\x41", "\xC2\x9F", "\xCC\x81", "\x7F", "\t"}) {
        EXPECT_EQ(Editor::CaptionText::simpleLength(text), std::nullopt) << testing::PrintToString(text);
        EXPECT_EQ(Editor::CaptionText::length(text), graphemes(text)) << testing::PrintToString(text);
    }
    EXPECT_EQ(Editor::CaptionText::simpleLength(""), 0);
    EXPECT_EQ(Editor::CaptionText::simpleLength("Ma\xC3\xB1"
                                                "ana, \xCB\xBF~"),
              10);
}

TEST(CaptionLayoutReference, RunningLengthCountsAsTheJoinedText) {
    auto expectSame = [](const std::vector<std::string>& texts) {
        Editor::JoinedCaptionLength running;
        for (std::size_t k = 1; k <= texts.size(); ++k) {
            std::vector<std::string> prefix(texts.begin(), texts.begin() + std::ptrdiff_t(k));
            ASSERT_EQ(running.append(texts[k - 1]), joinedLength(prefix)) << testing::PrintToString(prefix);
        }
        running.clear();
        EXPECT_EQ(running.length(), 0);
    };
    for (const auto& first : pieces)
        for (const auto& second : pieces) {
            expectSame({first, second});
            expectSame({first, "", second});
        }
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> count(1, 12);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> texts(std::size_t(count(random)));
        // A word may be several pieces, so that clusters merge inside words as well as across joins.
        for (auto& text : texts) text = pieces[piece(random)] + (round % 2 ? pieces[piece(random)] : "");
        expectSame(texts);
    }
}

TEST(CaptionLayoutReference, SentenceEndsAtTheLastCluster) {
    auto lastCluster = [](const std::string& text) {
        const QString string = QString::fromStdString(text);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
        finder.toEnd();
        const qsizetype end = finder.position();
        const qsizetype start = finder.toPreviousBoundary();
        return start < 0 ? std::string() : string.mid(start, end - start).toStdString();
    };
    for (const auto& piece : pieces)
        for (const std::string end : {"", ".", "?", "!", ",", ".\xCC\x81", ".\xC3\xB1", "\xD8\x80", "\n"}) {
            const std::string text = piece + end;
            const std::string last = lastCluster(text);
            EXPECT_EQ(Editor::CaptionText::endsSentence(text), last == "." || last == "?" || last == "!")
                << testing::PrintToString(text);
        }
}

// The blocks and lines as they were counted before the running length: the whole block joined and counted again
// for each word, and each split's left side joined and counted again.
struct ReferenceBlock {
    int64_t first = 0;
    int64_t last = 0;
    std::vector<CaptionLineRange> lines;
    bool operator==(const ReferenceBlock&) const = default;
};

std::vector<CaptionLineRange> referenceLines(const std::vector<std::string>& texts) {
    const auto n = int64_t(texts.size());
    if (n == 0) return {};
    int64_t total = n - 1;
    for (const auto& text : texts) total += graphemes(text);
    if (n == 1 || total < CaptionLayout::twoLineLength) return {{0, n}};
    int64_t bestSplit = 1;
    int64_t bestScore = -1;
    for (int64_t k = 1; k < n; ++k) {
        int64_t left = joinedLength({texts.begin(), texts.begin() + k});
        int64_t score = std::llabs(left - (total - left - 1));
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            bestSplit = k;
        }
    }
    return {{0, bestSplit}, {bestSplit, n}};
}

// Words played straight through, in order: only the pause, sentence, length and duration rules break blocks.
std::vector<ReferenceBlock> referenceBlocks(const std::vector<TimelineCaptionWord>& words) {
    std::vector<ReferenceBlock> blocks;
    std::vector<std::string> pending;
    std::size_t first = 0;
    auto close = [&](std::size_t end) {
        blocks.push_back({int64_t(first), int64_t(end - 1), referenceLines(pending)});
        pending.clear();
        first = end;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!pending.empty()) {
            const auto& last = words[i - 1];
            const auto& next = words[i];
            if (next.start - last.end >= CaptionLayout::blockGap || Editor::CaptionText::endsSentence(last.text) ||
                joinedLength(pending) + 1 + graphemes(next.text) > CaptionLayout::maximumBlockLength ||
                next.end - words[first].start > CaptionLayout::maximumBlockDuration)
                close(i);
        }
        pending.push_back(words[i].text);
    }
    if (!pending.empty()) close(words.size());
    return blocks;
}

std::vector<ReferenceBlock> layoutBlocks(const std::vector<TimelineCaptionWord>& words) {
    auto snapshot = snapshotWith({transcript(words)});
    std::vector<ReferenceBlock> result;
    for (const auto& block : CaptionLayout::blocks(snapshot, TimelineExportEditPlan::build(100, snapshot)))
        result.push_back({block.wordRange.lower, block.wordRange.upper, block.lines});
    return result;
}

// Quick words, so that most blocks break at their length; every eleventh word follows a pause.
std::vector<TimelineCaptionWord> timed(const std::vector<std::string>& texts) {
    std::vector<TimelineCaptionWord> words;
    double at = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        at += i % 11 == 10 ? 0.8 : 0.05;
        words.push_back({at, at + 0.04, texts[i]});
    }
    return words;
}

TEST(CaptionLayoutReference, BlocksAndLinesAsCountedBefore) {
    for (const auto& piece : pieces) {
        // Each piece after a plain word and alone, often enough to fill several blocks.
        std::vector<std::string> mixed;
        for (int i = 0; i < 60; ++i) mixed.push_back(i % 2 ? piece : "ab");
        auto words = timed(mixed);
        EXPECT_EQ(layoutBlocks(words), referenceBlocks(words)) << piece;
        words = timed(std::vector<std::string>(60, piece));
        EXPECT_EQ(layoutBlocks(words), referenceBlocks(words)) << piece;
    }
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> count(1, 300);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> texts(std::size_t(count(random)));
        for (auto& text : texts) text = pieces[piece(random)] + (round % 2 ? pieces[piece(random)] : "");
        auto words = timed(texts);
        ASSERT_EQ(layoutBlocks(words), referenceBlocks(words)) << "round " << round;
    }
}

} // namespace
