#include "PallimorShare/ShareState.h"

namespace PallimorShare {

ShareState ShareState::rendering(double progress, bool passthrough) {
    ShareState state;
    state.kind = Kind::rendering;
    state.progress = progress;
    state.passthrough = passthrough;
    return state;
}

ShareState ShareState::uploading(double progress) {
    ShareState state;
    state.kind = Kind::uploading;
    state.progress = progress;
    return state;
}

ShareState ShareState::safe(std::string shareURL) {
    ShareState state;
    state.kind = Kind::safe;
    state.shareURL = std::move(shareURL);
    return state;
}

ShareState ShareState::stale(std::string shareURL) {
    ShareState state;
    state.kind = Kind::stale;
    state.shareURL = std::move(shareURL);
    return state;
}

ShareState ShareState::exportingFile(double progress) {
    ShareState state;
    state.kind = Kind::exportingFile;
    state.progress = progress;
    return state;
}

ShareState ShareState::fileSaved(std::filesystem::path url) {
    ShareState state;
    state.kind = Kind::fileSaved;
    state.fileURL = std::move(url);
    return state;
}

ShareState ShareState::fileSaveFailed(std::string message) {
    ShareState state;
    state.kind = Kind::fileSaveFailed;
    state.message = std::move(message);
    return state;
}

ShareState ShareState::failedMint(std::string message) {
    ShareState state;
    state.kind = Kind::failedMint;
    state.message = std::move(message);
    return state;
}

ShareState ShareState::failedAfterMint(std::string shareURL, ShareFailPhase phase, std::string message) {
    ShareState state;
    state.kind = Kind::failedAfterMint;
    state.shareURL = std::move(shareURL);
    state.phase = phase;
    state.message = std::move(message);
    return state;
}

std::optional<std::string> ShareState::link() const {
    if (kind == Kind::safe || kind == Kind::stale || kind == Kind::failedAfterMint) return shareURL;
    return std::nullopt;
}

} // namespace PallimorShare
