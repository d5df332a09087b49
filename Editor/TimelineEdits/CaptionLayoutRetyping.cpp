#include "Editor/TimelineEdits/CaptionLayoutRetyping.h"

#include "Editor/Foundation/CaptionText.h"
#include "Editor/Foundation/CaptionTime.h"

#include <algorithm>
#include <vector>

namespace Editor::CaptionLayout {

std::optional<TimelineCaptions> replacing(int64_t transcript, CaptionWordRange words, const std::string& text,
                                          const TimelineCaptions& captions) {
    if (transcript < 0 || transcript >= int64_t(captions.transcripts.size())) return std::nullopt;
    const auto& old = captions.transcripts[std::size_t(transcript)].words.get();
    const auto count = int64_t(old.size());
    if (words.lower < 0 || words.upper >= count || words.lower > words.upper) return std::nullopt;

    const auto first = old.begin() + words.lower;
    const auto last = old.begin() + words.upper + 1;
    const std::vector<std::string> tokens = CaptionText::tokens(text);
    if (std::equal(tokens.begin(), tokens.end(), first, last,
                   [](const std::string& token, const TimelineCaptionWord& word) { return token == word.text; }))
        return std::nullopt;

    // Longer words take longer to say: each token gets a share of the span in proportion to its length plus one.
    const double s = first->start;
    const double e = (last - 1)->end;
    std::vector<double> weights;
    double sum = 0;
    for (const auto& token : tokens) sum += weights.emplace_back(double(CaptionText::length(token) + 1));
    const double total = std::max(sum, 1.0);

    std::vector<TimelineCaptionWord> retyped;
    double cursor = s;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        double end = cursor + (e - s) * weights[i] / total;
        retyped.push_back({CaptionTime::roundedToMilliseconds(cursor),
                           CaptionTime::roundedToMilliseconds(std::max(cursor, end)), tokens[i]});
        cursor = end;
    }

    std::vector<TimelineCaptionWord> changed(old.begin(), first);
    changed.insert(changed.end(), retyped.begin(), retyped.end());
    changed.insert(changed.end(), last, old.end());
    TimelineCaptions result = captions;
    result.transcripts.edit()[std::size_t(transcript)].words = std::move(changed);
    return result;
}

} // namespace Editor::CaptionLayout
