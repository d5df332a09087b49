#pragma once

// The one pipeline and run loop of the window render modes ("render-popover", "render-onboarding",
// "render-library", "render-settings"). A mode describes itself once (file prefix, layout, backdrop) and hands
// over its fixtures, each a name and a function that builds the window's root widget for a colour scheme; the
// pipeline renders every fixture light then dark at two pixels per point on the offscreen platform, writes
// "<prefix>-<name>-<light|dark>.png" and prints the summary line.
//
// The summary counts the images written. A render that yields nothing, a folder that cannot be made and a file
// that cannot be written are each said on standard error, and a run that left any image unwritten exits with
// `notAllWrittenStatus`, so a script never takes a folder with missing or stale images for a finished run.
//
// Main thread only; nothing here runs an event loop.

#include "app/Common/PMPalette.h"

#include <QByteArray>
#include <QColor>
#include <QSize>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QApplication;
class QWidget;

namespace App {

class WindowRenderMode {
public:
    // Sysexits' EX_CANTCREAT: some image did not reach the disk.
    static constexpr int notAllWrittenStatus = 73;
    static constexpr double scale = 2.0;

    struct Fixture {
        std::string name;
        // Builds the window's root view for `scheme`, its actions doing nothing; null when it cannot be built.
        std::function<std::unique_ptr<QWidget>(ColorScheme scheme)> makeView;
    };

    // How the root view is laid out in the image. Sizes in points.
    struct Layout {
        int padding = 0;
        // The backdrop behind the view and its padding; none leaves the image transparent where the view is.
        std::optional<QColor> lightBackdrop;
        std::optional<QColor> darkBackdrop;
        // A fixed frame; the view fills it from the top.
        std::optional<QSize> frame;
        // A fixed width; the height is the view's own for that width.
        std::optional<int> width;

        // The view's own size with `padding` on every edge, over the backdrop.
        static Layout padded(int padding, QColor light, QColor dark);
        // A fixed frame and no backdrop.
        static Layout framed(QSize frame);
        // A fixed width over the backdrop.
        static Layout fixedWidth(int width, QColor light, QColor dark);
    };

    std::string prefix;
    Layout layout;

    // The backdrop colours the popover, first-run and Settings modes share.
    static QColor darkBackdrop() { return QColor(12, 11, 10); }

    // The argument list, the executable's path first: renders every fixture into the folder argument (else
    // `defaultFolder`, relative to the current directory). Returns the exit status.
    int run(const std::vector<std::string>& arguments, const std::string& defaultFolder,
            const std::vector<Fixture>& fixtures) const;

    // One view in one scheme, laid out and encoded as PNG; nullopt when it could not be built or encoded.
    std::optional<QByteArray> render(const Fixture& fixture, ColorScheme scheme) const;

    // Counts what a run meant to write and wrote, and says each failure on standard error.
    class Writer {
    public:
        // Makes `folder` (and missing parents); a failure is said at once.
        explicit Writer(std::filesystem::path folder);
        // Replaces `fileName` in the folder with `png`; false (and a line) when it could not be written. Without a
        // picture (its render failed) the failure is said and counted in the same way.
        bool write(const std::string& fileName, const std::optional<QByteArray>& png);
        int failed() const { return failed_; }
        int written() const { return written_; }
        const std::filesystem::path& folder() const { return folder_; }
        // "rendered <n> <noun> → <folder>" on standard output, n counting the images written; the status: 0 when
        // every image was written, else `notAllWrittenStatus` after a line that says how many were not.
        int finish(const std::string& noun) const;

    private:
        std::filesystem::path folder_;
        int written_ = 0;
        int failed_ = 0;
    };

    // "<prefix>-<name>-<light|dark>.png".
    static std::string fileName(const std::string& prefix, const std::string& name, ColorScheme scheme);
    static const char* schemeName(ColorScheme scheme);
    // The output folder: the first non-option argument after the word, else `defaultFolder`, made absolute.
    static std::filesystem::path outputFolder(const std::vector<std::string>& arguments,
                                              const std::string& defaultFolder);
    // A GUI application on the offscreen platform when there is none yet (null then); fonts and widgets need one.
};

} // namespace App
