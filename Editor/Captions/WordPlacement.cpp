#include "Editor/Captions/WordPlacement.h"

#include "Editor/Foundation/EditorLog.h"
#include "Editor/Timeline/TimelineBounds.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Editor {

WordPlacement::WordPlacement(const std::vector<TimelineTranscript>& transcripts)
    : transcripts_(transcripts), sorted_(transcripts.size()) {}

const std::vector<WordPlacement::Midpoint>& WordPlacement::sorted(std::size_t t) {
    auto& midpoints = sorted_[t];
    if (midpoints) return *midpoints;
    midpoints.emplace();
    const auto& words = transcripts_[t].words;
    midpoints->reserve(words.size());
    for (std::size_t w = 0; w < words.size(); ++w) {
        const double mid = (words[w].start + words[w].end) * 0.5;
        // A midpoint that is not a number lies in no range (and would break the order).
        if (!std::isnan(mid)) midpoints->push_back({mid, w});
    }
    std::stable_sort(midpoints->begin(), midpoints->end(),
                     [](const Midpoint& a, const Midpoint& b) { return a.at < b.at; });
    return *midpoints;
}

std::vector<std::size_t> WordPlacement::wordsIn(std::size_t t, const PlayedRange& range) {
    std::vector<std::size_t> positions;
    if (t >= transcripts_.size() || !(range.sourceStart < range.sourceEnd)) return positions;
    const auto& midpoints = sorted(t);
    auto before = [](const Midpoint& m, double at) { return m.at < at; };
    auto first = std::lower_bound(midpoints.begin(), midpoints.end(), range.sourceStart, before);
    auto last = std::lower_bound(first, midpoints.end(), range.sourceEnd, before);
    const auto count = std::size_t(last - first);
    wanted_ += count;
    const std::size_t room = TimelineBounds::placedWords - std::min(placed_, TimelineBounds::placedWords);
    if (room == 0) return positions;
    positions.reserve(count);
    for (auto it = first; it != last; ++it) positions.push_back(it->word);
    std::sort(positions.begin(), positions.end());
    if (positions.size() > room) positions.resize(room);
    placed_ += positions.size();
    return positions;
}

void WordPlacement::noteLeftOut() const {
    if (wanted_ <= placed_) return;
    // Once for each edit that leaves words out, not at every update of the same one.
    static std::atomic<std::size_t> lastNoted = 0;
    if (lastNoted.exchange(wanted_) == wanted_) return;
    qCWarning(editorLog, "the edit would place %zu transcript words: the first %zu are placed, the rest left out",
              wanted_, placed_);
}

} // namespace Editor
