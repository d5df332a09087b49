#pragma once

// The music library's failures. `what()` is the sentence shown to the user.

#include "Platform/foundation/Error.h"

#include <string>

namespace PallimorCloud {

class MusicLibraryError : public Platform::ErrorOf<MusicLibraryError> {
public:
    enum class Kind { unreachable, badResponse, downloadFailed, empty, unavailable };

    // The transport's own text is kept for the log; the user sees the fixed sentence.
    static MusicLibraryError unreachable(std::string detail);
    // 0 when the answer was not an HTTP answer.
    static MusicLibraryError badResponse(int status);
    static MusicLibraryError downloadFailed(std::string title, std::string reason);
    static MusicLibraryError empty();
    static MusicLibraryError unavailable();

    Kind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }
    int status() const { return status_; }
    const std::string& title() const { return title_; }
    const std::string& reason() const { return reason_; }

    bool operator==(const MusicLibraryError& other) const {
        return kind_ == other.kind_ && detail_ == other.detail_ && status_ == other.status_ && title_ == other.title_ &&
               reason_ == other.reason_;
    }

private:
    MusicLibraryError(Kind kind, std::string message);

    Kind kind_;
    std::string detail_;
    int status_ = 0;
    std::string title_;
    std::string reason_;
};

} // namespace PallimorCloud
