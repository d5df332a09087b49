#pragma once

// How the editor sets up sharing: it supplies the share flow's steps through the editor window's one share
// controller, its uploader factory, and the hand-over of the reservation an earlier editor window left for the
// project, so that the controller continues it instead of reserving a second link.

#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Look/VideoExportOptions.h"
#include "Editor/Media/EditorTimelineData.h"
#include "Editor/Project/ProjectStore.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "PallimorCloud/Uploads/PendingUploadStore.h"
#include "PallimorShare/ShareController.h"
#include "PallimorShare/ShareRecordKeeper.h"
#include "PallimorShare/ShareState.h"
#include "PallimorShare/ShareTemporaryFolder.h"
#include "PallimorShare/ShareUploader.h"
#include "Platform/foundation/TextFormat.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace App::EditorShareSetup {

// A share renders at 720p or 1080p, never at the source size.
Editor::EditorExportQuality shareQuality(Editor::EditorExportQuality quality);
// The edit fingerprint, "|q:", then "p720" or "p1080".
std::string shareFingerprint(const std::string& edit, Editor::EditorExportQuality quality);
// The output duration in whole milliseconds, halves away from zero, at least 1 (also for a duration that is
// not a finite number).
int64_t durationMs(double seconds);

// Builds an uploader for one upload over the stored token, read on the pool at every call (an empty token when
// none is stored; the keyring's own error when it cannot be read), the service address and the pending-upload
// folder of the current scope.
PallimorShare::ShareUploader::MakeUploader uploaderFactory();

// Gives the uploader the project's unfinished upload (the oldest pending record with the slug of `record`, read on
// the pool), or else the project's finished upload as `record` knows it; nothing when neither applies. The caller
// keeps the uploader until the task ends.
QCoro::Task<void> adoptReservation(PallimorShare::ShareUploader* uploader,
                                   std::optional<Editor::ProjectShareRecord> record,
                                   PallimorCloud::PendingUploadStore pending,
                                   std::function<PallimorShare::ShareMetadata()> metadata);

// The editor's export quality, read afresh at every render and fingerprint.
using Quality = std::function<Editor::EditorExportQuality()>;
// The name the editor shows, read afresh for every upload's title: a rename in the library reaches the next upload.
using Title = std::function<std::string()>;

// The editor window's share controller over its coordinator (main thread; the caller owns the result). The
// project's share record and the unfinished uploads are read on the pool, before the controller is made. The
// closures hold the coordinator weakly: once it is gone a render or captions write fails and a poster is none.
// The output size is measured here and again at every render, so an upload declares the size of the video it
// carries; title, duration, quality and fingerprint follow the editor at each call.
template <typename Coordinator>
QCoro::Task<PallimorShare::ShareController*> makeController(std::string projectId, Coordinator* coordinator,
                                                            Title title, Quality quality);

// The editor's own coordinator.
QCoro::Task<PallimorShare::ShareController*>
makeController(std::string projectId, Editor::EditorCoordinator* coordinator, Title title, Quality quality);

// How the closures reach the coordinator; each checks that it still exists.
namespace detail {

class CoordinatorGone : public std::runtime_error {
public:
    CoordinatorGone() : std::runtime_error("the editor was closed") {}
};

// The output size the share declares: measured when the controller is made, and again by every render.
struct MeasuredSize {
    int width = 0;
    int height = 0;
};

template <typename Coordinator>
QCoro::Task<bool> render(QPointer<Coordinator> coordinator, Editor::EditorExportQuality quality,
                         std::filesystem::path destination, PallimorShare::ShareController::Progress progress,
                         std::shared_ptr<MeasuredSize> size) {
    if (!coordinator) throw CoordinatorGone();
    // A crop, an aspect or a quality chosen since the controller was made changes the size of what is uploaded:
    // the share declares the size of the video it renders now.
    auto measuring = coordinator->exporter().outputPixelSize(quality);
    auto measured = co_await std::move(measuring);
    if (!coordinator) throw CoordinatorGone();
    *size = MeasuredSize{measured.width, measured.height};
    // Captions travel as their own file beside a shared video, never burnt into it.
    auto exporting = coordinator->exporter().exportMP4(destination, quality, false, progress);
    auto result = co_await std::move(exporting);
    co_return result.didPassthrough;
}

template <typename Coordinator>
QCoro::Task<std::optional<std::filesystem::path>> poster(QPointer<Coordinator> coordinator) {
    if (!coordinator) co_return std::nullopt;
    std::filesystem::path file;
    try {
        file = PallimorShare::shareTemporaryFolder() / ("pallimor-poster-" + Platform::newUuidString() + ".jpg");
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    constexpr double posterMaxWidth = 1280;
    auto writing = coordinator->exporter().writeSharePoster(file, posterMaxWidth);
    bool written = co_await std::move(writing);
    if (!written) co_return std::nullopt;
    co_return file;
}

template <typename Coordinator>
QCoro::Task<std::optional<PallimorShare::ShareCaptions>> captions(QPointer<Coordinator> coordinator) {
    if (!coordinator) throw CoordinatorGone();
    auto file = PallimorShare::shareTemporaryFolder() / ("pallimor-captions-" + Platform::newUuidString() + ".vtt");
    auto writing = coordinator->captions().writeShareCaptions(file);
    std::optional<std::string> language = co_await std::move(writing);
    if (!language) co_return std::nullopt;
    co_return PallimorShare::ShareCaptions{file, *language};
}

} // namespace detail

template <typename Coordinator>
QCoro::Task<PallimorShare::ShareController*> makeController(std::string projectId, Coordinator* coordinator,
                                                            Title title, Quality quality) {
    using PallimorCloud::PallimorConfig;
    QPointer<Coordinator> weak(coordinator);
    Editor::ProjectStore store(PallimorConfig::projectsDirectory());
    auto measuring = coordinator->exporter().outputPixelSize(shareQuality(quality()));
    auto size = co_await std::move(measuring);

    auto measured = std::make_shared<detail::MeasuredSize>(detail::MeasuredSize{size.width, size.height});
    auto uploader = std::make_unique<PallimorShare::ShareUploader>(uploaderFactory());
    auto metadata = [weak, title, measured] {
        return PallimorShare::ShareMetadata{title(), durationMs(weak ? weak->timeline().outputDuration() : 0),
                                            measured->width, measured->height};
    };
    auto opening = PallimorShare::ShareRecordKeeper::open(PallimorShare::ShareRecordKeeper::inStore(store, projectId));
    auto shareRecord = co_await std::move(opening);
    auto adopting =
        adoptReservation(uploader.get(), shareRecord.record(),
                         PallimorCloud::PendingUploadStore(PallimorConfig::pendingUploadsDirectory()), metadata);
    co_await std::move(adopting);

    PallimorShare::ShareController::Closures closures;
    closures.render = [weak, quality, measured](std::filesystem::path destination,
                                                PallimorShare::ShareController::Progress progress) {
        return detail::render(weak, shareQuality(quality()), std::move(destination), std::move(progress), measured);
    };
    closures.poster = [weak] { return detail::poster(weak); };
    closures.captions = [weak] { return detail::captions(weak); };
    closures.metadata = metadata;
    closures.fingerprint = [weak, quality] {
        return shareFingerprint(weak ? weak->editFingerprint() : std::string(), quality());
    };
    co_return new PallimorShare::ShareController(std::move(shareRecord), uploader.release(), std::move(closures));
}

} // namespace App::EditorShareSetup
