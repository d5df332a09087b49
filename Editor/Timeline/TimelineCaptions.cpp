#include "Editor/Timeline/TimelineCaptions.h"

#include "Editor/Foundation/BoundedElements.h"
#include "Editor/Timeline/TimelineBounds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Editor {
namespace {

// Whole milliseconds, halves away from zero (std::round's rule). A time so large that its milliseconds overflow
// (above about 1.8e305 s) has no fraction of a millisecond left to round: it stays as read, so that a document
// that was read can always be written again.
double wholeMilliseconds(double seconds) {
    double milliseconds = seconds * 1000;
    if (!std::isfinite(milliseconds)) return seconds;
    return std::round(milliseconds) / 1000;
}

} // namespace

TimelineCaptionWord TimelineCaptionWord::fromJson(const Platform::JsonReader& reader) {
    auto elements = reader.elements();
    if (elements.size() < 3) reader.fail(Platform::JsonError::Kind::wrongType, "expected [start, end, text]");
    double start = elements[0].number();
    double end = std::max(start, elements[1].number());
    return {wholeMilliseconds(start), wholeMilliseconds(end), elements[2].string()};
}

Platform::json TimelineCaptionWord::toJson() const { return Platform::json::array({start, end, text}); }

TimelineTranscript TimelineTranscript::fromJson(const Platform::JsonReader& reader) {
    TimelineTranscript transcript;
    transcript.source = reader.string("source");
    transcript.track = readRawValue<TimelineTranscriptTrack>(reader.at("track"));
    transcript.language = reader.string("language");
    std::vector<TimelineCaptionWord> words;
    for (const auto& element : boundedElements(reader.at("words"), TimelineBounds::transcriptWords))
        words.push_back(TimelineCaptionWord::fromJson(element));
    transcript.words = std::move(words);
    return transcript;
}

Platform::json TimelineTranscript::toJson() const {
    Platform::json wordArray = Platform::json::array();
    for (const auto& word : words) wordArray.push_back(word.toJson());
    return {{"source", source}, {"track", rawValue(track)}, {"language", language}, {"words", std::move(wordArray)}};
}

std::optional<std::size_t> TimelineCaptions::transcriptIndex(const std::string& source,
                                                             TimelineTranscriptTrack track) const {
    for (std::size_t i = 0; i < transcripts.size(); ++i)
        if (transcripts[i].source == source && transcripts[i].track == track) return i;
    return std::nullopt;
}

void TimelineCaptions::setTranscript(TimelineTranscript transcript) {
    if (auto index = transcriptIndex(transcript.source, transcript.track))
        transcripts.edit()[*index] = std::move(transcript);
    else
        transcripts.push_back(std::move(transcript));
}

TimelineCaptions TimelineCaptions::fromJson(const Platform::JsonReader& reader) {
    TimelineCaptions captions;
    captions.on = reader.optionalBoolean("on").value_or(false);
    if (auto styleText = reader.stringIfPresent("style"))
        captions.style = fromRawValue<TimelineCaptionStyle>(*styleText).value_or(TimelineCaptionStyle::box);
    if (auto array = reader.optional("transcripts")) {
        std::vector<TimelineTranscript> transcripts;
        for (const auto& element : boundedElements(*array, TimelineBounds::transcripts))
            transcripts.push_back(TimelineTranscript::fromJson(element));
        captions.transcripts = std::move(transcripts);
    }
    return captions;
}

Platform::json TimelineCaptions::toJson() const {
    Platform::json transcriptArray = Platform::json::array();
    for (const auto& transcript : transcripts) transcriptArray.push_back(transcript.toJson());
    return {{"on", on}, {"style", rawValue(style)}, {"transcripts", std::move(transcriptArray)}};
}

std::size_t hashValue(const TimelineCaptionWord& word) { return hashMembers(word.start, word.end, word.text); }

std::size_t hashValue(const TimelineTranscript& transcript) {
    return hashMembers(transcript.source, transcript.track, transcript.language, transcript.words);
}

std::size_t hashValue(const TimelineCaptions& captions) {
    return hashMembers(captions.on, captions.style, captions.transcripts);
}

} // namespace Editor
