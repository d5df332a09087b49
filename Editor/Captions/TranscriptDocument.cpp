#include "Editor/Captions/TranscriptDocument.h"

#include "Editor/Captions/PlayedRange.h"
#include "Editor/Captions/WordPlacement.h"
#include "Editor/Foundation/CaptionText.h"
#include "Editor/Foundation/CaptionTime.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>

namespace Editor::TranscriptDocument {
namespace {

struct WordKey {
    int64_t transcript = 0;
    int64_t word = 0;
    auto operator<=>(const WordKey&) const = default;
};

// One placement of a transcript word in the output.
struct Played {
    int64_t transcript = 0;
    int64_t word = 0;
    std::string text;
    double start = 0;
    double end = 0;
    std::optional<std::size_t> segment; // the plan segment that placed it; none for a voice-row clip
    bool muted = false;

    WordKey key() const { return {transcript, word}; }
};

// What every step reads of the snapshot.
struct Timeline {
    const TimelineEditSnapshot& edits;
    const TimelineExportEditPlan& plan;
    std::vector<double> clipStarts; // output start of every video clip, in clip order
    std::vector<TimelineTranscript> transcripts;
    std::set<std::string> audioSourceIDs;

    Timeline(const TimelineEditSnapshot& snapshot, const TimelineExportEditPlan& editPlan, double duration)
        : edits(snapshot), plan(editPlan) {
        for (const auto& placed : TimelineClipList::placed(snapshot.clips(duration)))
            clipStarts.push_back(placed.outputStart);
        if (snapshot.captions) transcripts = snapshot.captions->transcripts.get();
        for (const auto& source : snapshot.audioSources) audioSourceIDs.insert(source.id);
    }

    // The video clip a segment belongs to: the last clip starting at or before it (the first when none does).
    // Clips follow each other in output order, so their starts never go down.
    std::size_t clipOf(const TimelineExportEditPlan::Segment& segment) const {
        auto after = std::upper_bound(clipStarts.begin(), clipStarts.end(), segment.outputStart + 0.0005);
        return after == clipStarts.begin() ? 0 : std::size_t(after - clipStarts.begin()) - 1;
    }
    double clipStart(std::size_t clip) const { return clip < clipStarts.size() ? clipStarts[clip] : 0; }
};

void placeWords(WordPlacement& placement, int64_t t, const TimelineTranscript& transcript, const PlayedRange& range,
                std::optional<std::size_t> segment, bool muted, std::vector<Played>& into) {
    for (std::size_t w : placement.wordsIn(std::size_t(t), range)) {
        const auto& word = transcript.words[w];
        if (auto placed = range.place(word))
            into.push_back({t, int64_t(w), word.text, placed->start, placed->end, segment, muted});
    }
}

// A transcript of an audio source is placed by its voice-row clips only.
void placeBySegments(const Timeline& timeline, WordPlacement& placement, std::vector<Played>& placed) {
    const bool clipsMuted = timeline.edits.isMuted(TimelineMuteRow::clips);
    for (std::size_t s = 0; s < timeline.plan.segments.size(); ++s) {
        const auto& segment = timeline.plan.segments[s];
        const std::string key = segment.source.value_or("primary");
        if (timeline.audioSourceIDs.count(key)) continue;
        for (std::size_t t = 0; t < timeline.transcripts.size(); ++t) {
            const auto& transcript = timeline.transcripts[t];
            if (transcript.source != key) continue;
            bool muted = clipsMuted || !isAudible(transcript.track, segment.sound);
            placeWords(placement, int64_t(t), transcript, PlayedRange::of(segment), s, muted, placed);
        }
    }
}

void placeByAudioClips(const Timeline& timeline, WordPlacement& placement, std::vector<Played>& placed) {
    const bool voiceMuted = timeline.edits.isMuted(TimelineMuteRow::voice);
    for (const auto& clip : timeline.edits.audioClips) {
        auto found = std::find_if(timeline.transcripts.begin(), timeline.transcripts.end(), [&](const auto& t) {
            return t.source == clip.source && t.track == TimelineTranscriptTrack::audio;
        });
        if (found == timeline.transcripts.end()) continue;
        bool muted = voiceMuted || clip.muted || !(clip.volume > 0);
        placeWords(placement, found - timeline.transcripts.begin(), *found, PlayedRange::of(clip), std::nullopt, muted,
                   placed);
    }
}

std::vector<Played> placements(const Timeline& timeline) {
    std::vector<Played> placed;
    WordPlacement placement(timeline.transcripts);
    placeBySegments(timeline, placement, placed);
    placeByAudioClips(timeline, placement, placed);
    placement.noteLeftOut();
    std::stable_sort(placed.begin(), placed.end(), [](const Played& a, const Played& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.key() < b.key();
    });
    return placed;
}

// Removed spans, keyed by the heard word they are shown beside.
struct RemovedSpans {
    std::map<WordKey, std::vector<TranscriptRemovedItem>> before;
    std::map<WordKey, std::vector<TranscriptRemovedItem>> after;
};

TranscriptRemovedItem removedRun(int64_t t, const TimelineTranscript& transcript, int64_t first, int64_t last) {
    TranscriptRemovedItem item{
        t, {first, last}, {}, transcript.words[std::size_t(first)].start, transcript.words[std::size_t(last)].end};
    for (int64_t w = first; w <= last; ++w) item.texts.push_back(transcript.words[std::size_t(w)].text);
    return item;
}

// Each run of words that nothing places is shown after the heard word before it, else before the heard word
// after it, else not at all.
RemovedSpans removedSpans(const Timeline& timeline, const std::vector<Played>& placed,
                          const std::vector<Played>& audible) {
    std::set<WordKey> played, heard;
    std::set<int64_t> heardTranscripts;
    for (const auto& p : placed) played.insert(p.key());
    for (const auto& p : audible) heard.insert(p.key()), heardTranscripts.insert(p.transcript);

    RemovedSpans spans;
    for (int64_t t : heardTranscripts) {
        const auto& transcript = timeline.transcripts[std::size_t(t)];
        const auto count = int64_t(transcript.words.size());
        for (int64_t first = 0; first < count;) {
            if (played.count({t, first})) {
                ++first;
                continue;
            }
            int64_t last = first;
            while (last + 1 < count && !played.count({t, last + 1})) ++last;
            if (first > 0 && heard.count({t, first - 1}))
                spans.after[{t, first - 1}].push_back(removedRun(t, transcript, first, last));
            else if (last + 1 < count && heard.count({t, last + 1}))
                spans.before[{t, last + 1}].push_back(removedRun(t, transcript, first, last));
            first = last + 1;
        }
    }
    return spans;
}

struct KeyedParagraph {
    double key = 0;
    TranscriptParagraph paragraph;
};

// Walks the heard words in order and deals them into speaker paragraphs.
class ParagraphBuilder {
public:
    ParagraphBuilder(const Timeline& timeline, const std::vector<Played>& audible, RemovedSpans spans)
        : timeline_(timeline), audible_(audible), spans_(std::move(spans)), nextOfSpeaker_(nextOfSameSpeaker(audible)) {
    }

    std::vector<KeyedParagraph> build() {
        for (std::size_t i = 0; i < audible_.size(); ++i) add(i);
        if (!audible_.empty() && audible_.front().start >= pauseLength)
            paragraphs_.front().paragraph.items.insert(paragraphs_.front().paragraph.items.begin(),
                                                       {TranscriptItem::Pause{0, audible_.front().start}});
        return std::move(paragraphs_);
    }

private:
    void add(std::size_t i) {
        const Played& p = audible_[i];
        std::optional<double> clipStart = crossClipBoundary(p);
        closeSilentSpeakers(p);
        auto& items = paragraphFor(p, clipStart).items;
        appendAll(items, spans_.before[p.key()]);
        items.push_back({TranscriptWordItem{p.transcript, p.word, p.text, p.start, p.end}});
        appendAll(items, spans_.after[p.key()]);
        frontier_ = std::max(frontier_, p.end);
        lastEnd_[p.transcript] = p.end;

        double next = i + 1 < audible_.size() ? audible_[i + 1].start : timeline_.plan.outputDuration;
        if (next - frontier_ >= pauseLength) items.push_back({TranscriptItem::Pause{frontier_, next}});
        if (interleaved_.count(p.transcript) && endsTurn(i)) close(p.transcript);
    }

    // A word of another video clip than the last closes every open paragraph but the voice row's; it returns the
    // new clip's start for the paragraph it opens.
    std::optional<double> crossClipBoundary(const Played& p) {
        if (!p.segment) return std::nullopt;
        std::size_t clip = timeline_.clipOf(timeline_.plan.segments[*p.segment]);
        std::optional<double> clipStart;
        if (currentClip_ && clip != *currentClip_) {
            clipStart = timeline_.clipStart(clip);
            std::vector<int64_t> closing;
            for (const auto& [k, index] : open_)
                if (!paragraphs_[index].paragraph.isVoiceRow) closing.push_back(k);
            for (int64_t k : closing) close(k);
        }
        currentClip_ = clip;
        return clipStart;
    }

    void closeSilentSpeakers(const Played& p) {
        std::vector<int64_t> silent;
        for (const auto& [k, paragraph] : open_) {
            auto last = lastEnd_.find(k);
            if (k != p.transcript && (last == lastEnd_.end() ? 0.0 : last->second) <= p.start - turnGap)
                silent.push_back(k);
        }
        for (int64_t k : silent) close(k);
    }

    TranscriptParagraph& paragraphFor(const Played& p, std::optional<double> clipStart) {
        if (auto found = open_.find(p.transcript); found != open_.end()) return paragraphs_[found->second].paragraph;
        const auto& transcript = timeline_.transcripts[std::size_t(p.transcript)];
        TranscriptParagraph paragraph{fmt::format("{}-{}-{}", p.transcript, p.word, CaptionTime::milliseconds(p.start)),
                                      p.transcript,
                                      transcript.source,
                                      transcript.track,
                                      timeline_.audioSourceIDs.count(transcript.source) > 0,
                                      clipStart,
                                      {}};
        paragraphs_.push_back({p.start, std::move(paragraph)});
        for (const auto& [k, index] : open_) interleaved_.insert(k);
        open_[p.transcript] = paragraphs_.size() - 1;
        return paragraphs_.back().paragraph;
    }

    // For each heard word, the position of the next heard word of its transcript (the end when none follows), in
    // one pass from the end: looking ahead from every word would cross all the other speakers' words each time.
    static std::vector<std::size_t> nextOfSameSpeaker(const std::vector<Played>& audible) {
        std::vector<std::size_t> next(audible.size(), audible.size());
        std::map<int64_t, std::size_t> following;
        for (std::size_t i = audible.size(); i-- > 0;) {
            auto [found, added] = following.try_emplace(audible[i].transcript, i);
            if (!added) {
                next[i] = found->second;
                found->second = i;
            }
        }
        return next;
    }

    // Once speakers interleave, a paragraph ends at a sentence end or before a gap in its own speech.
    bool endsTurn(std::size_t i) const {
        const Played& p = audible_[i];
        if (CaptionText::endsSentence(p.text)) return true;
        const std::size_t j = nextOfSpeaker_[i];
        return j == audible_.size() || audible_[j].start - p.end >= turnGap;
    }

    void close(int64_t transcript) {
        open_.erase(transcript);
        interleaved_.erase(transcript);
    }

    static void appendAll(std::vector<TranscriptItem>& items, const std::vector<TranscriptRemovedItem>& removed) {
        for (const auto& item : removed) items.push_back({item});
    }

    const Timeline& timeline_;
    const std::vector<Played>& audible_;
    RemovedSpans spans_;
    std::vector<std::size_t> nextOfSpeaker_; // see nextOfSameSpeaker
    std::vector<KeyedParagraph> paragraphs_;
    std::map<int64_t, std::size_t> open_; // transcript → its open paragraph
    std::set<int64_t> interleaved_;
    std::map<int64_t, double> lastEnd_;
    double frontier_ = 0;
    std::optional<std::size_t> currentClip_;
};

KeyedParagraph placeholder(const std::string& source, TimelineTranscriptTrack track, bool voiceRow, double time) {
    TranscriptParagraph paragraph{fmt::format("q-{}-{}", source, CaptionTime::milliseconds(time)),
                                  -1,
                                  source,
                                  track,
                                  voiceRow,
                                  std::nullopt,
                                  {{TranscriptItem::Pending{time}}}};
    return {time, std::move(paragraph)};
}

// One placeholder at the start of each video clip of a pending source, and one per voice-row clip.
std::vector<KeyedParagraph> placeholders(const Timeline& timeline, const std::set<std::string>& pending) {
    std::vector<KeyedParagraph> result;
    std::set<std::size_t> clipsDone;
    std::set<std::string> files;
    for (const auto& source : timeline.edits.sources)
        if (source.kind == TimelineSource::Kind::file) files.insert(source.id);
    for (const auto& segment : timeline.plan.segments) {
        const std::string key = segment.source.value_or("primary");
        if (!pending.count(key) || timeline.audioSourceIDs.count(key)) continue;
        const std::size_t clip = timeline.clipOf(segment);
        if (!clipsDone.insert(clip).second) continue;
        const bool isFile = files.count(key) > 0;
        result.push_back(placeholder(key, isFile ? TimelineTranscriptTrack::audio : TimelineTranscriptTrack::mic, false,
                                     timeline.clipStart(clip)));
    }
    for (const auto& clip : timeline.edits.audioClips)
        if (pending.count(clip.source))
            result.push_back(placeholder(clip.source, TimelineTranscriptTrack::audio, true, clip.start));
    return result;
}

} // namespace

Document document(const TimelineEditSnapshot& edits, double duration, const std::set<std::string>& pending) {
    return document(edits, TimelineExportEditPlan::build(duration, edits), duration, pending);
}

Document document(const TimelineEditSnapshot& edits, const TimelineExportEditPlan& plan, double duration,
                  const std::set<std::string>& pending) {
    const Timeline timeline(edits, plan, duration);
    const std::vector<Played> placed = placements(timeline);

    Document result;
    std::vector<Played> audible;
    std::set<int64_t> muted;
    for (const auto& p : placed) {
        if (p.muted)
            muted.insert(p.transcript);
        else
            audible.push_back(p);
    }
    result.muted.assign(muted.begin(), muted.end());

    std::vector<KeyedParagraph> paragraphs =
        ParagraphBuilder(timeline, audible, removedSpans(timeline, placed, audible)).build();
    for (auto& extra : placeholders(timeline, pending)) paragraphs.push_back(std::move(extra));
    std::stable_sort(paragraphs.begin(), paragraphs.end(),
                     [](const KeyedParagraph& a, const KeyedParagraph& b) { return a.key < b.key; });
    for (auto& keyed : paragraphs) result.paragraphs.push_back(std::move(keyed.paragraph));
    return result;
}

} // namespace Editor::TranscriptDocument
