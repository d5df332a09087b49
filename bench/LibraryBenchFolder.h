#pragma once

// What the library benches share: a folder of their own in the temporary folder, which holds the application's data
// for the run, and the one-second movie that every project's recording is a link to.

#include <QProcess>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace Bench {

// Call before the application is made: it draws on the offscreen platform unless another is asked for, and keeps its
// data in the folder (made by `makeLibraryBenchMovie`).
inline std::filesystem::path libraryBenchFolder(const std::string& name) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto folder = std::filesystem::temp_directory_path() / ("pallimor-bench-" + std::to_string(getpid()) + "-" + name);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    return folder;
}

// A second of test pattern, 320×180, as "movie.mp4" in the folder; its path, or an empty one when ffmpeg failed.
inline std::filesystem::path makeLibraryBenchMovie(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto path = folder / "movie.mp4";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=30", "-t",
                            "1", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                            QString::fromStdString(path.string())});
    return ffmpeg.waitForFinished(60'000) && ffmpeg.exitCode() == 0 ? path : std::filesystem::path();
}

} // namespace Bench
