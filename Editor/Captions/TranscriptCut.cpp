#include "Editor/Captions/TranscriptCut.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace Editor::TranscriptDocument {
namespace {

constexpr double half = keptSilence / 2;

struct Surroundings {
    bool startInsideWord = false;
    bool endInsideWord = false;
    double previousEnd = 0; // of the words before the selection
    double nextStart = 0;   // of the words after it
};

Surroundings surroundings(TranscriptSpan selection, const std::vector<TranscriptSpan>& spoken, double videoEnd) {
    double s = selection.lower;
    double e = selection.upper;
    Surroundings around;
    double next = std::numeric_limits<double>::infinity();
    for (const TranscriptSpan& span : spoken) {
        around.startInsideWord =
            around.startInsideWord || (span.lower < s - cutTolerance && span.upper > s + cutTolerance);
        around.endInsideWord = around.endInsideWord || (span.lower < e - cutTolerance && span.upper > e + cutTolerance);
        if (span.upper <= s + cutTolerance) around.previousEnd = std::max(around.previousEnd, span.upper);
        if (span.lower >= e - cutTolerance) next = std::min(next, span.lower);
    }
    around.nextStart = std::isinf(next) ? std::max(videoEnd, e) : next;
    return around;
}

// How much of the silence on each side stays when both sides may be cut into.
std::pair<double, double> keptOnBothSides(double before, double after) {
    if (before + after < keptSilence) return {before, after};
    if (before <= half) return {before, keptSilence - before};
    if (after > half) return {half, half};
    return {keptSilence - after, after};
}

} // namespace

TranscriptSpan cut(TranscriptSpan selection, const std::vector<TranscriptSpan>& spoken, double videoEnd) {
    double s = selection.lower;
    double e = selection.upper;
    if (!std::isfinite(s) || !std::isfinite(e)) return {0, 0};
    bool touchesSpeech = std::any_of(spoken.begin(), spoken.end(), [&](const TranscriptSpan& span) {
        return span.lower < e - cutTolerance && span.upper > s + cutTolerance;
    });
    if (!touchesSpeech) return e - s > keptSilence ? TranscriptSpan{s + half, e - half} : TranscriptSpan{s, s};

    Surroundings around = surroundings(selection, spoken, videoEnd);
    double before = s - around.previousEnd;
    double after = around.nextStart - e;
    bool leftOpen = !around.startInsideWord && before >= 0;
    bool rightOpen = !around.endInsideWord && after >= 0;
    double keptBefore = 0;
    double keptAfter = 0;
    if (leftOpen && rightOpen) {
        std::tie(keptBefore, keptAfter) = keptOnBothSides(before, after);
    } else if (leftOpen) {
        keptBefore = std::min(before, keptSilence);
    } else if (rightOpen) {
        keptAfter = std::min(after, keptSilence);
    }
    double lower = leftOpen ? std::min(s, around.previousEnd + keptBefore) : s;
    double upper = rightOpen ? std::max(e, around.nextStart - keptAfter) : e;
    return {lower, upper};
}

std::vector<TranscriptSpan> spokenSpans(const std::vector<TranscriptParagraph>& paragraphs) {
    std::vector<TranscriptSpan> spans;
    for (const TranscriptParagraph& paragraph : paragraphs)
        for (const TranscriptItem& item : paragraph.items)
            if (const auto* word = std::get_if<TranscriptWordItem>(&item.value))
                spans.push_back({word->start, std::max(word->start, word->end)});
    return spans;
}

} // namespace Editor::TranscriptDocument
