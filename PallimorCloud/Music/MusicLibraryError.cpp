#include "PallimorCloud/Music/MusicLibraryError.h"

#include "Platform/foundation/ElidedName.h"

namespace PallimorCloud {

MusicLibraryError::MusicLibraryError(Kind kind, std::string message) : ErrorOf(std::move(message)), kind_(kind) {}

MusicLibraryError MusicLibraryError::unreachable(std::string detail) {
    MusicLibraryError error(Kind::unreachable,
                            "Can't reach the music library. Check your internet connection and try again.");
    error.detail_ = std::move(detail);
    return error;
}

MusicLibraryError MusicLibraryError::badResponse(int status) {
    MusicLibraryError error(Kind::badResponse, "The music library answered with an error (" + std::to_string(status) +
                                                   "). Try again later.");
    error.status_ = status;
    return error;
}

MusicLibraryError MusicLibraryError::downloadFailed(std::string title, std::string reason) {
    MusicLibraryError error(Kind::downloadFailed,
                            "\u201C" + Platform::elidedName(title) + "\u201D couldn't be downloaded: " + reason);
    error.title_ = std::move(title);
    error.reason_ = std::move(reason);
    return error;
}

MusicLibraryError MusicLibraryError::empty() { return {Kind::empty, "The music library has no tracks yet."}; }

MusicLibraryError MusicLibraryError::unavailable() {
    return {Kind::unavailable, "The music library isn't available right now. Try again later."};
}

} // namespace PallimorCloud
