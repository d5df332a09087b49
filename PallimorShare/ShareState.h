#pragma once

// How the share flow describes itself: the share controller's one published state, where a share failed once
// its link existed, and the facts about the video that a link reservation declares. Plain values.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace PallimorShare {

enum class ShareFailPhase { render, upload };

struct ShareMetadata {
    std::optional<std::string> title;
    int64_t durationMs = 0;
    int64_t width = 0;
    int64_t height = 0;

    bool operator==(const ShareMetadata&) const = default;
};

// Each state sets only its own payload fields, so two states are equal exactly when they are the same kind with
// equal payloads. Progress fractions are kept as reported, neither clamped nor rounded.
struct ShareState {
    enum class Kind {
        ready,           // idle: no live link, or nothing shared yet
        rendering,       // the video for the link is being rendered (`progress`, `passthrough`)
        uploading,       // the video, poster and captions are being sent (`progress`)
        safe,            // the link is live and shows the current edits (`shareURL`)
        stale,           // the link is live but the edits changed since its video was rendered (`shareURL`)
        exportingFile,   // the video is being saved to a file the user chose (`progress`)
        fileSaved,       // that file is written (`fileURL`)
        fileSaveFailed,  // that file could not be written (`message`)
        failedMint,      // no link could be reserved (`message`)
        failedAfterMint, // the link exists and was copied, but rendering or sending failed (`shareURL`, `phase`,
                         // `message`)
    };

    Kind kind = Kind::ready;
    double progress = 0;
    bool passthrough = false;
    std::string shareURL;
    std::filesystem::path fileURL;
    ShareFailPhase phase = ShareFailPhase::render;
    std::string message;

    static ShareState ready() { return {}; }
    static ShareState rendering(double progress, bool passthrough);
    static ShareState uploading(double progress);
    static ShareState safe(std::string shareURL);
    static ShareState stale(std::string shareURL);
    static ShareState exportingFile(double progress);
    static ShareState fileSaved(std::filesystem::path url);
    static ShareState fileSaveFailed(std::string message);
    static ShareState failedMint(std::string message);
    static ShareState failedAfterMint(std::string shareURL, ShareFailPhase phase, std::string message);

    // The state's own link: `safe`, `stale` and `failedAfterMint` carry one.
    std::optional<std::string> link() const;

    bool operator==(const ShareState&) const = default;
};

} // namespace PallimorShare
