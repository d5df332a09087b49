#include "Editor/Captions/TranscriptionError.h"

namespace Editor {

TranscriptionError::TranscriptionError(Kind kind, std::string subject, std::string reason, std::string text)
    : ErrorOf(std::move(text)), kind_(kind), subject_(std::move(subject)), reason_(std::move(reason)) {}

TranscriptionError TranscriptionError::languageUnsupported(const std::string& language) {
    return {Kind::languageUnsupported, language, "",
            "This computer can't make captions in " + language +
                " without sending the sound off the computer, so Pallimor doesn't."};
}

TranscriptionError TranscriptionError::unreadable(const std::string& name) {
    return {Kind::unreadable, name, "", "Couldn't read the sound of " + name + " to make captions."};
}

TranscriptionError TranscriptionError::failed(const std::string& name, const std::string& reason) {
    return {Kind::failed, name, reason, "Couldn't make captions for " + name + ": " + reason + "."};
}

TranscriptionError TranscriptionError::permissionDenied() {
    return {Kind::permissionDenied, "", "",
            "Pallimor isn't allowed to use speech recognition. Allow it in the system's settings, then try again."};
}

} // namespace Editor
