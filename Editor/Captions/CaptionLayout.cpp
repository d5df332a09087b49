#include "Editor/Captions/CaptionLayout.h"

#include "Editor/Captions/PlayedRange.h"
#include "Editor/Captions/WordPlacement.h"
#include "Editor/Foundation/CaptionText.h"
#include "Editor/Foundation/CaptionTime.h"
#include "Editor/Foundation/JoinedCaptionLength.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace Editor::CaptionLayout {
namespace {

// One transcript word placed in output time.
struct Placed {
    int64_t word = 0; // position in the transcript's words
    // The transcript's own text, which outlives the layout: a transcript of many words placed by many clips is
    // neither copied per placing nor moved whole through the sort.
    const std::string* text = nullptr;
    double start = 0;
    double end = 0;
};

using PlacedByTranscript = std::map<int64_t, std::vector<Placed>>;

void placeWords(WordPlacement& placement, std::size_t t, const TimelineTranscript& transcript, const PlayedRange& range,
                std::vector<Placed>& into) {
    for (std::size_t i : placement.wordsIn(t, range)) {
        const auto& word = transcript.words[i];
        if (auto placed = range.place(word)) into.push_back({int64_t(i), &word.text, placed->start, placed->end});
    }
}

// Every transcript of a segment's source whose track is audible there is captioned, not just the first.
void placeRecordingWords(const TimelineEditSnapshot& edits, const TimelineExportEditPlan& plan,
                         WordPlacement& placement, PlacedByTranscript& placed) {
    if (edits.isMuted(TimelineMuteRow::clips)) return;
    const auto& transcripts = edits.captions->transcripts;
    for (const auto& segment : plan.segments) {
        const std::string key = segment.source.value_or("primary");
        const PlayedRange range = PlayedRange::of(segment);
        for (std::size_t t = 0; t < transcripts.size(); ++t)
            if (transcripts[t].source == key && isAudible(transcripts[t].track, segment.sound))
                placeWords(placement, t, transcripts[t], range, placed[int64_t(t)]);
    }
}

// Music is never captioned: only the voice row.
void placeVoiceWords(const TimelineEditSnapshot& edits, WordPlacement& placement, PlacedByTranscript& placed) {
    if (edits.isMuted(TimelineMuteRow::voice)) return;
    const auto& captions = *edits.captions;
    for (const auto& clip : edits.audioClips) {
        if (clip.muted || !(clip.volume > 0)) continue;
        if (auto t = captions.transcriptIndex(clip.source, TimelineTranscriptTrack::audio))
            placeWords(placement, *t, captions.transcripts[*t], PlayedRange::of(clip), placed[int64_t(*t)]);
    }
}

std::vector<std::string> textsOf(const std::vector<Placed>& words) {
    std::vector<std::string> texts;
    for (const auto& word : words) texts.push_back(*word.text);
    return texts;
}

bool closesBefore(const std::vector<Placed>& pending, const JoinedCaptionLength& pendingLength, const Placed& next) {
    const Placed& first = pending.front();
    const Placed& last = pending.back();
    if (next.word != last.word + 1) return true;
    if (next.start - last.end >= blockGap) return true;
    if (CaptionText::endsSentence(*last.text)) return true;
    if (pendingLength.length() + 1 + CaptionText::length(*next.text) > maximumBlockLength) return true;
    return next.end - first.start > maximumBlockDuration;
}

CaptionBlock makeBlock(int64_t transcript, const std::vector<Placed>& pending) {
    CaptionBlock block;
    block.start = pending.front().start;
    block.id = fmt::format("{}-{}-{}", transcript, pending.front().word, CaptionTime::milliseconds(block.start));
    block.end = pending.back().end;
    if (!(block.end > block.start + 0.05)) block.end = block.start + 0.05;
    for (const auto& word : pending) block.words.push_back({*word.text, word.start, word.end});
    block.lines = lines(textsOf(pending));
    block.transcriptIndex = transcript;
    block.wordRange = {pending.front().word, pending.back().word};
    return block;
}

void groupIntoBlocks(int64_t transcript, std::vector<Placed> words, std::vector<CaptionBlock>& blocks) {
    // Equal starts keep their placing order: plan segments first, then voice clips.
    std::stable_sort(words.begin(), words.end(), [](const Placed& a, const Placed& b) { return a.start < b.start; });
    std::vector<Placed> pending;
    JoinedCaptionLength pendingLength;
    for (auto& word : words) {
        if (!pending.empty() && closesBefore(pending, pendingLength, word)) {
            blocks.push_back(makeBlock(transcript, pending));
            pending.clear();
            pendingLength.clear();
        }
        pendingLength.append(*word.text);
        pending.push_back(std::move(word));
    }
    if (!pending.empty()) blocks.push_back(makeBlock(transcript, pending));
}

} // namespace

std::vector<CaptionBlock> blocks(const TimelineEditSnapshot& edits, const TimelineExportEditPlan& plan) {
    if (!edits.captions || edits.captions->transcripts.empty()) return {};
    PlacedByTranscript placed;
    WordPlacement placement(edits.captions->transcripts.get());
    placeRecordingWords(edits, plan, placement, placed);
    placeVoiceWords(edits, placement, placed);
    placement.noteLeftOut();

    std::vector<CaptionBlock> result;
    for (auto& [transcript, words] : placed) groupIntoBlocks(transcript, std::move(words), result);
    std::stable_sort(result.begin(), result.end(), [](const CaptionBlock& a, const CaptionBlock& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.id < b.id;
    });
    return result;
}

std::vector<CaptionLineRange> lines(const std::vector<std::string>& texts) {
    const auto n = int64_t(texts.size());
    if (n == 0) return {};
    int64_t total = n - 1;
    for (const auto& text : texts) total += CaptionText::length(text);
    if (n == 1 || total < twoLineLength) return {{0, n}};

    int64_t bestSplit = 1;
    int64_t bestScore = -1;
    JoinedCaptionLength leftLength;
    for (int64_t k = 1; k < n; ++k) {
        int64_t left = leftLength.append(texts[std::size_t(k - 1)]);
        int64_t right = total - left - 1;
        int64_t score = std::llabs(left - right);
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            bestSplit = k;
        }
    }
    return {{0, bestSplit}, {bestSplit, n}};
}

} // namespace Editor::CaptionLayout
