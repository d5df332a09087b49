#pragma once

// The folder a file dialog opens in: the folder the user last chose a file in with a dialog of the same kind, kept in
// the user's defaults across runs, else the kind's own home: the videos folder for an exported movie (where the
// user's finished videos belong, beside rather than among the takes), the recordings folder for the others; never
// the process's working folder, which for an application started from a menu is wherever that happened to be. Only
// names folders: nothing on disk is read or checked here (a remembered folder that has gone away is the dialog's to
// show as it can).
//
// Main thread, as the defaults are.

#include <QSettings>

#include <filesystem>
#include <optional>
#include <string_view>

namespace App {

struct DialogFolders {
    // The kinds of dialogs that each remember their own folder.
    static constexpr std::string_view media = "media";        // a video, sound or song added to the editor
    static constexpr std::string_view movieExport = "export"; // where an edited movie is saved
    static constexpr std::string_view project = "project";    // where a project is exported from the library

    // Where a dialog of `kind` opens.
    static std::filesystem::path start(const QSettings& defaults, std::string_view kind);
    // The folder a dialog of `kind` was last left in; none before the first, or when what is kept is no absolute path.
    static std::optional<std::filesystem::path> remembered(const QSettings& defaults, std::string_view kind);
    // Where a dialog of `kind` opens when none has been left yet.
    static std::filesystem::path home(const QSettings& defaults, std::string_view kind);
    // Remembers the folder of `chosen`, the file the user picked in a dialog of `kind`. A path that is not absolute
    // names no folder and is not kept.
    static void remember(QSettings& defaults, std::string_view kind, const std::filesystem::path& chosen);
};

} // namespace App
