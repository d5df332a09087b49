#pragma once

// Writes an edited project to a QuickTime or MPEG-4 movie: a copy of the recording when its render context says
// nothing changes, else a re-encode of every output frame and the mixed sound.
//
// The movie is written into a temporary file beside the destination and renamed over it only when complete, so a
// failed or cancelled export leaves whatever was at the destination untouched.

#include "Editor/Export/VideoExportCancellationToken.h"
#include "Editor/Export/VideoExportRendererContext.h"
#include "Editor/Look/VideoExportOptions.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <memory>

namespace Editor::VideoExportRenderer {

using ExportProgressHandler = std::function<void(double fraction)>;

// Awaited on the main thread; the work runs on threads of its own. The handler is called on the awaiting thread:
// 0.02 when the work begins, then rising fractions at most ten times a second and never above 0.99, then 1.0 once
// the file is in place. Throws VideoExportRendererError (unsupportedFormat for GIF before anything is created;
// exportCancelled once the token is set; exportFailed for a destination that is a folder, the recording or one of
// its companions; exportSessionUnavailable when the movie cannot be written as asked), Platform::MediaError when
// reading or writing media fails, Platform::FileError when the destination cannot be written.
QCoro::Task<void> exportMovie(RenderContext context, std::filesystem::path targetURL, VideoExportOptions options,
                              std::shared_ptr<const VideoExportCancellationToken> cancellationToken,
                              ExportProgressHandler progressHandler);

// Copies the recording into the container of `format` without decoding anything: every stream is kept, the index
// goes up front. Progress is exactly 0.02 then 1.0. The copy always runs to its end; a token cancelled meanwhile
// then fails it with exportCancelled and the destination is left as it was. Throws VideoExportRendererError
// (unsupportedFormat for GIF, before anything is created; exportFailed for a refused destination),
// Platform::MediaError when the copy fails, Platform::FileError when the destination cannot be written.
void exportPassthrough(const std::filesystem::path& recording, const std::filesystem::path& target,
                       VideoExportFormat format, const VideoExportCancellationToken* cancellationToken,
                       const ExportProgressHandler& progress);

} // namespace Editor::VideoExportRenderer
