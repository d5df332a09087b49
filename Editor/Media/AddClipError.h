#pragma once

#include "Platform/foundation/Error.h"
#include "Platform/media/pictures/PictureTooLarge.h"

#include <cstdint>
#include <string>

namespace Editor {

// The free space an import must leave on the project's volume.
namespace DiskSpaceFloor {
inline constexpr std::int64_t bytes = 2'000'000'000;
}

// Why a video or audio file could not be added; `what()` is the user-facing sentence.
class AddClipError : public Platform::ErrorOf<AddClipError> {
public:
    enum class Kind {
        unsupportedType,
        unreadable,
        notEnoughSpace,
        copyFailed,
        oversizeMovie,
        unsupportedAudioType,
        unreadableAudio,
        nothingLoaded,
    };

    AddClipError(Kind kind, std::string name, std::string reason = {})
        : ErrorOf(text(kind, name, reason)), kind_(kind), name_(std::move(name)), reason_(std::move(reason)) {}
    static AddClipError nothingLoaded() { return AddClipError(Kind::nothingLoaded, {}); }
    // The file `name`, or the camera movie beside it, holds a picture of `width` × `height`.
    static AddClipError oversizeMovie(std::string name, int width, int height) {
        return AddClipError(Kind::oversizeMovie, std::move(name), Platform::oversizePictureText(width, height));
    }

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; } // copyFailed and oversizeMovie only

    bool operator==(const AddClipError& other) const {
        return kind_ == other.kind_ && name_ == other.name_ && reason_ == other.reason_;
    }

    static std::string text(Kind kind, const std::string& name, const std::string& reason);

private:
    Kind kind_;
    std::string name_;
    std::string reason_;
};

} // namespace Editor
