#pragma once

// Why a transcription failed, in words for the user; the caption queue shows the text as its failed status.
// A stopped transcription is not a failure: it ends with TranscriptionCancelled, which the queue passes over
// silently.

#include "Platform/foundation/Error.h"

#include <string>

namespace Editor {

class TranscriptionError : public Platform::ErrorOf<TranscriptionError> {
public:
    enum class Kind { languageUnsupported, unreadable, failed, permissionDenied };

    // `language` is the language's display name, such as "Deutsch (Deutschland)".
    static TranscriptionError languageUnsupported(const std::string& language);
    // `name` is the display name of what was being transcribed.
    static TranscriptionError unreadable(const std::string& name);
    static TranscriptionError failed(const std::string& name, const std::string& reason);
    // Kept for the full set of outcomes; nothing on this system withholds speech recognition.
    static TranscriptionError permissionDenied();

    Kind kind() const { return kind_; }
    // The language for languageUnsupported, the name otherwise (empty for permissionDenied).
    const std::string& subject() const { return subject_; }
    const std::string& reason() const { return reason_; }

    bool operator==(const TranscriptionError& other) const {
        return kind_ == other.kind_ && subject_ == other.subject_ && reason_ == other.reason_;
    }

private:
    TranscriptionError(Kind kind, std::string subject, std::string reason, std::string text);

    Kind kind_;
    std::string subject_;
    std::string reason_;
};

// The transcription was stopped through its stop token.
class TranscriptionCancelled : public Platform::ErrorOf<TranscriptionCancelled> {
public:
    TranscriptionCancelled() : ErrorOf("transcription cancelled") {}
};

} // namespace Editor
