#pragma once

// `pallimor render-editor [folder] [--fixture file] [--compact] [--verify]`: draws the real editor window over the
// committed editor fixture (or the fixture whose descriptor file follows "--fixture", its media resolved in that
// file's folder) in each of its fixed states (EditorRenderStates), light then dark, at two pixels per point, as
// "editor-<state>-<light|dark>.png" into "build/editor-shots" unless a folder is given, and prints
// "rendered <n> editor screenshots → <folder>". With "--compact" only "ready", "background" and "save-idle" are
// drawn, at 1120 × 760 points, as "editor-compact-…". With "--verify" nothing is drawn and no folder is made: the
// ten checks of EditorRenderVerification run against the fixture instead.
//
// Each state gets a view model of its own from the same factory that opens a recording in the application, prepared
// and drawn twice and released before the next; no project store is attached, so the fixture is only read. The
// canvas image of a state (a poster frame of the screen video, or the coordinator's composited frame) is made once
// and shared by both appearances.
//
// Exit status: 1 when the fixture cannot be read (said on standard error), else the render's status (0, or 73 when
// not one image reached the disk) or the verification's (0 all passed, 1 otherwise).
//
// Main thread only. The models load, and the frames are decoded and composited, while the event loop turns.

#include "app/Editor/Window/EditorFixture.h"
#include "app/Modes/EditorRenderStates.h"

#include <QCoroTask>
#include <QImage>
#include <QSize>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

class EditorRenderCLI {
public:
    using StateSpec = EditorRenderState;

    static constexpr std::string_view word = "render-editor";
    static constexpr const char* defaultFolder = "build/editor-shots";
    // The render size in points without "--compact", and with it.
    static constexpr QSize fullSize{1512, 982};
    static constexpr QSize compactSize{1120, 760};
    static constexpr int posterFrameMaxWidth = 1400; // pixels
    static constexpr int posterFrameMaxHeight = 800; // pixels

    // What the arguments ask for. The output folder is the first argument after the word that neither begins with
    // "--" nor is the value of "--fixture", else the default folder, made absolute against the current directory.
    struct Options {
        std::optional<std::filesystem::path> fixtureFile;
        std::filesystem::path outputFolder;
        bool compact = false;
        bool verify = false;
        bool operator==(const Options&) const = default;
    };
    static Options options(const std::vector<std::string>& arguments);

    static bool shouldRun(const std::vector<std::string>& arguments);
    // Makes the widget application it draws with (offscreen) when there is none.
    static int run(const std::vector<std::string>& arguments);

    static std::vector<StateSpec> states() { return EditorRenderStates::all(); }
    // "ready", "background", "save-idle".
    static const std::vector<std::string>& compactStates();

    // The fixture a descriptor file names, its media in the file's folder; without a file, the committed one.
    // Reads the disk. Throws what EditorFixture's reading throws.
    static EditorFixture loadFixture(const std::optional<std::filesystem::path>& descriptorFile);

    // Renders the states (only the compact ones when a render size is given) into `outDir`. Main thread, inside its
    // event loop, with a QApplication.
    static QCoro::Task<int> renderAll(EditorFixture fixture, std::filesystem::path outDir,
                                      std::optional<QSize> renderSize);

    // The movie's picture at `seconds`, fitted within posterFrameMaxWidth × posterFrameMaxHeight; none when it
    // cannot be read. Decodes on the pool.
    static QCoro::Task<std::optional<QImage>> posterFrame(std::filesystem::path movie, double seconds);
};

} // namespace App
