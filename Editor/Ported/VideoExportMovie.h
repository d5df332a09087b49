#pragma once

// Writes an edited project to a QuickTime or MPEG-4 movie.
//
// Blocks on reading and writing whole movies: call it off the main thread. The progress handler is called on the
// calling thread; whoever shows it hops to the main thread.

#include "Editor/Ported/VideoExportCancellationToken.h"
#include "Editor/Ported/VideoExportOptions.h"

#include <filesystem>
#include <functional>

namespace Editor::VideoExportRenderer {

using ExportProgressHandler = std::function<void(double fraction)>;

// Copies the recording into the container of `format` without decoding anything: every stream is kept, the index
// goes up front. Progress is exactly 0.02 then 1.0. The copy always runs to its end; a token cancelled meanwhile
// then fails it with exportCancelled and the destination is left as it was. Throws VideoExportRendererError
// (unsupportedFormat for GIF, before anything is created; exportFailed for a refused destination),
// Platform::MediaError when the copy fails, Platform::FileError when the destination cannot be written.
void exportPassthrough(const std::filesystem::path& recording, const std::filesystem::path& target,
                       VideoExportFormat format, const VideoExportCancellationToken* cancellationToken,
                       const ExportProgressHandler& progress);

} // namespace Editor::VideoExportRenderer
