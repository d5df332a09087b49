#pragma once

// Who speaks a transcript, as the transcript panel names them: an audio source (a voiceover take or an added audio
// file) by its display name; otherwise "You" for a microphone, "Computer audio" for system audio, and an added
// video file by its display name ("Video" once that source is gone). Pure; safe from any thread.

#include "Editor/Captions/TranscriptDocument.h"

#include <string>
#include <vector>

namespace Editor::TranscriptSpeakers {

std::string name(const TimelineEditSnapshot& snapshot, const std::string& source, TimelineTranscriptTrack track);

// The speakers of the document's muted transcripts, in transcript order, each name once.
std::vector<std::string> muted(const TimelineEditSnapshot& snapshot, const TranscriptDocument::Document& document);

} // namespace Editor::TranscriptSpeakers
