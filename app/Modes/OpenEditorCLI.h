#pragma once

// `pallimor open-editor [file-or-folder] [--duration seconds] [--silent]`: opens one recording in a live editor
// window, without the menu-bar application. The recording is a screen-video file, a folder holding one (or a
// fixture folder with its "fixture.json"), or, with no path, a private copy of the committed editor fixture. No
// project is registered: nothing is restored or saved, and edits end with the window.
//
// It prints what it opened and what the editor made of it, and exits with 0 once the window has closed — by the
// user, or by itself `--duration` seconds after it was shown (a smoke run). A path that cannot be resolved is one
// error line on standard error and status 1, with no window. The copy the mode made of the committed fixture is
// removed when it exits.
//
// Main thread; runs its own event loop until the window's close sequence has ended.

#include "Platform/foundation/Error.h"
#include "app/Editor/Window/EditorFixture.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

struct OpenEditorCLI {
    static constexpr std::string_view word = "open-editor";
    // The longest smoke run: a nanosecond count of it still fits 64 bits.
    static constexpr double longestDuration = 9.0e9;

    struct Options {
        std::optional<std::string> path;
        std::optional<double> duration;
        bool silent = false;
        bool operator==(const Options&) const = default;
    };

    // Why a path names no recording; `what()` is the text printed after "open-editor: ".
    class ResolveError : public Platform::ErrorOf<ResolveError> {
    public:
        enum class Kind { notFound, noScreenVideo, ambiguous };
        static ResolveError notFound(const std::string& path);
        static ResolveError noScreenVideo(const std::string& folder);
        static ResolveError ambiguous(const std::vector<std::string>& names);
        Kind kind() const { return kind_; }

    private:
        ResolveError(Kind kind, std::string text);
        Kind kind_;
    };

    // What a resolved path opens, and the folder this run made (the fixture's private copy) to remove at the end.
    struct Resolved {
        EditorFixture fixture;
        std::optional<std::filesystem::path> madeFolder;
    };

    static bool shouldRun(const std::vector<std::string>& arguments);
    static int run(const std::vector<std::string>& arguments);

    // The options from index 2 on. A `--duration` value that is a number but no usable length (negative, not
    // finite, longer than `longestDuration`) is refused with the returned error text.
    static Options parse(const std::vector<std::string>& arguments, std::string* refusal = nullptr);
    // True when the whole text is a floating-point number in the C locale's reading.
    static bool isNumber(const std::string& text);
    // Resolves the path (none: a private copy of the committed fixture under `temporaryFolder`). Reads the disk.
    // Throws ResolveError, or the error of a failed read, decode or copy.
    static Resolved resolve(const std::optional<std::string>& path, const std::filesystem::path& temporaryFolder);
};

} // namespace App
