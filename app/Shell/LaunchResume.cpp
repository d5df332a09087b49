#include "app/Shell/LaunchResume.h"

#include "PallimorCloud/Account/SignInState.h"
#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "PallimorCloud/Uploads/PendingUploadStore.h"
#include "PallimorCloud/Uploads/UploadReconciler.h"
#include "PallimorCloud/Uploads/UploadTransport.h"
#include "PallimorShare/ProjectStoreShares.h"

#include <QCoroTask>

#include <cstdio>

namespace App::LaunchResume {

namespace {

QCoro::Task<void> resumeUploads() {
    // Without a sign-in (or a keyring, which the reader has logged) nothing can be resumed.
    auto reading = PallimorCloud::SignInState::read();
    PallimorCloud::SignInState state = co_await std::move(reading);
    if (!state.isSignedIn()) co_return;
    const std::string token = state.token();
    using namespace PallimorCloud;
    UploadReconciler reconciler(
        std::make_shared<PallimorShare::ProjectStoreShares>(Editor::ProjectStore(PallimorConfig::projectsDirectory())),
        PendingUploadStore(PallimorConfig::pendingUploadsDirectory()),
        std::make_shared<PallimorAPI>(token, PallimorConfig::baseURL()), std::make_shared<URLSessionUploadTransport>(),
        [](const std::string& line) {
            std::fprintf(stdout, "%s\n", line.c_str());
            std::fflush(stdout);
        });
    auto pass = reconciler.reconcile(std::chrono::system_clock::now());
    co_await std::move(pass); // its summary is not shown
}

} // namespace

void run() { resumeUploads(); }

} // namespace App::LaunchResume
