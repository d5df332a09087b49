#include "Editor/Media/VoiceCleanupError.h"

#include "Platform/foundation/ElidedName.h"

namespace Editor {

VoiceCleanupError::VoiceCleanupError(Kind kind, std::string name, std::string detail)
    : ErrorOf(text(kind, name, detail)), kind_(kind), name_(std::move(name)), detail_(std::move(detail)) {}

VoiceCleanupError VoiceCleanupError::unreadable(std::string name) { return {Kind::unreadable, std::move(name), {}}; }

VoiceCleanupError VoiceCleanupError::notEnoughSpace(std::string name, std::string free) {
    return {Kind::notEnoughSpace, std::move(name), std::move(free)};
}

VoiceCleanupError VoiceCleanupError::failed(std::string name, std::string reason) {
    return {Kind::failed, std::move(name), std::move(reason)};
}

VoiceCleanupError VoiceCleanupError::unavailable() { return {Kind::unavailable, {}, {}}; }

std::string VoiceCleanupError::text(Kind kind, const std::string& sourceName, const std::string& detail) {
    const std::string name = Platform::elidedName(sourceName);
    switch (kind) {
    case Kind::unreadable:
        return "The sound of \u201C" + name + "\u201D can't be read, so it can't be cleaned.";
    case Kind::notEnoughSpace:
        return "Not enough disk space to clean \u201C" + name + "\u201D (" + detail + " free).";
    case Kind::failed:
        return "Cleaning \u201C" + name + "\u201D failed: " + detail;
    case Kind::unavailable:
        break;
    }
    return "This computer's voice isolation isn't available, so voices can't be cleaned.";
}

} // namespace Editor
