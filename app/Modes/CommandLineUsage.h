#pragma once

// What `pallimor` says about its own command line before anything else of the system is set up: `--help` and
// `--version` print and exit 0 (74 when their output is lost, as for a mode), an argument that is neither a mode, nor
// an item the application opens (a file, a folder, a "file:" or "pallimor:" address), gets one error line, the usage
// and status 64; the application with no X display to show on gets one line and status 69 (said by the application
// itself). None of these needs a display or makes a Qt application.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App::CommandLineUsage {

inline constexpr int usageStatus = 64; // EX_USAGE

// The modes and their options, one screen (at most 24 lines of at most 100 columns).
const char* usageText();
// "pallimor <version>".
std::string versionLine();

// For arguments no mode claimed. The error line (without newline) for the first argument the application would
// not know what to do with: an option ("-…") it does not have (of Qt's own it keeps only the session manager's
// "-session <id>"; of its own only the session bus's "--gapplication-service", alone), or a bare word (no "/", "."
// or ":") that names nothing in `workingFolder`, taken for a mistyped mode. Nullopt when every argument is an item
// to open.
std::optional<std::string> unknownArgument(const std::vector<std::string>& arguments,
                                           const std::filesystem::path& workingFolder);

// Answers `--help`, `--version` and unknown arguments on stdout or stderr and returns the exit status; nullopt when
// the application is to start. Reads the working folder (a bare word may be a file there).
std::optional<int> answer(const std::vector<std::string>& arguments);

} // namespace App::CommandLineUsage
