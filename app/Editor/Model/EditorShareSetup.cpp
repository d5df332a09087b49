#include "app/Editor/Model/EditorShareSetup.h"

#include "PallimorCloud/Account/SignInState.h"
#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "PallimorCloud/Uploads/Uploader.h"
#include "Platform/foundation/Async.h"

#include <cmath>
#include <limits>

namespace App::EditorShareSetup {

using Editor::EditorExportQuality;

EditorExportQuality shareQuality(EditorExportQuality quality) {
    return quality == EditorExportQuality::p720 ? EditorExportQuality::p720 : EditorExportQuality::p1080;
}

std::string shareFingerprint(const std::string& edit, EditorExportQuality quality) {
    return edit + "|q:" + (quality == EditorExportQuality::p720 ? "p720" : "p1080");
}

int64_t durationMs(double seconds) {
    double milliseconds = std::round(seconds * 1000); // halves away from zero
    if (!(milliseconds >= 1)) return 1;
    // Past this a double no longer converts to int64_t.
    constexpr double largest = 9.0e18;
    return milliseconds >= largest ? static_cast<int64_t>(largest) : static_cast<int64_t>(milliseconds);
}

namespace {

QCoro::Task<PallimorCloud::Uploader> signedInUploader(PallimorShare::ShareUploader::Progress progress) {
    auto reading = PallimorCloud::SignInState::read();
    PallimorCloud::SignInState state = co_await std::move(reading);
    // A keyring that cannot be read ends the share with its own error ("no keyring is available: ..."). Signed
    // out, the service refuses the empty token, and the share shows that it needs a sign-in.
    std::string token = state.tokenOrThrow().value_or("");
    using PallimorCloud::PallimorConfig;
    auto api = std::make_shared<PallimorCloud::PallimorAPI>(token, PallimorConfig::baseURL());
    co_return PallimorCloud::Uploader(api, PallimorCloud::PendingUploadStore(PallimorConfig::pendingUploadsDirectory()),
                                      std::make_shared<PallimorCloud::URLSessionUploadTransport>(), {},
                                      PallimorCloud::Uploader::printLine, std::move(progress));
}

} // namespace

PallimorShare::ShareUploader::MakeUploader uploaderFactory() {
    return [](PallimorShare::ShareUploader::Progress progress) { return signedInUploader(std::move(progress)); };
}

QCoro::Task<void> adoptReservation(PallimorShare::ShareUploader* uploader,
                                   std::optional<Editor::ProjectShareRecord> record,
                                   PallimorCloud::PendingUploadStore pending,
                                   std::function<PallimorShare::ShareMetadata()> metadata) {
    if (!record) co_return;
    if (record->status == Editor::ProjectShareStatus::pending && record->slug) {
        auto job = [pending] { return pending.all(); };
        auto reading = Platform::runInPool(std::move(job));
        auto uploads = co_await std::move(reading);
        for (auto& upload : uploads) {
            if (upload.slug != record->slug) continue;
            uploader->adopt(std::move(upload));
            co_return;
        }
    }
    if (record->status == Editor::ProjectShareStatus::ready && record->videoId && record->slug && record->shareURL)
        uploader->adoptCompleted(*record->videoId, *record->slug, *record->shareURL, metadata());
}

QCoro::Task<PallimorShare::ShareController*>
makeController(std::string projectId, Editor::EditorCoordinator* coordinator, Title title, Quality quality) {
    return makeController<Editor::EditorCoordinator>(std::move(projectId), coordinator, std::move(title),
                                                     std::move(quality));
}

} // namespace App::EditorShareSetup
