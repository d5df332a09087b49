#pragma once

#include "Platform/foundation/Error.h"

#include <string>

namespace Editor {

// Why a voice could not be cleaned; `what()` is the sentence the sound inspector shows.
class VoiceCleanupError : public Platform::ErrorOf<VoiceCleanupError> {
public:
    enum class Kind { unreadable, notEnoughSpace, failed, unavailable };

    static VoiceCleanupError unreadable(std::string name);
    // `free` is the free space as the file-size texts show it.
    static VoiceCleanupError notEnoughSpace(std::string name, std::string free);
    // `reason` brings its own full stop.
    static VoiceCleanupError failed(std::string name, std::string reason);
    static VoiceCleanupError unavailable();

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    // The free space of `notEnoughSpace`, the reason of `failed`; empty otherwise.
    const std::string& detail() const { return detail_; }

    bool operator==(const VoiceCleanupError& other) const {
        return kind_ == other.kind_ && name_ == other.name_ && detail_ == other.detail_;
    }

private:
    VoiceCleanupError(Kind kind, std::string name, std::string detail);
    static std::string text(Kind kind, const std::string& name, const std::string& detail);

    Kind kind_;
    std::string name_;
    std::string detail_;
};

} // namespace Editor
