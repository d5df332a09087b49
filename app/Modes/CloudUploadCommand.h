#pragma once

// `pallimor upload <file.mp4> [--title <text>] [--no-thumb]`: reserves a link for a local video, copies it, then
// sends the video (and a thumbnail) and completes it. The upload's record is saved before the reservation, so a
// failure at any later step leaves the upload queued for `pallimor resume` and the application.

#include <QCoroTask>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace App {

struct CloudUploadCommand {
    struct Options {
        std::filesystem::path file; // absolute
        std::optional<std::string> title;
        bool thumbnail = true;
        bool operator==(const Options&) const = default;
    };
    // The usage error's message, without the "pallimor: " prefix.
    struct UsageError {
        std::string message;
        bool operator==(const UsageError&) const = default;
    };

    // The arguments after "upload" (the profile already taken out). Checks that the file exists.
    static std::variant<Options, UsageError> parse(const std::vector<std::string>& arguments);
    static int run(const std::vector<std::string>& arguments);
    static QCoro::Task<int> upload(Options options);
};

} // namespace App
