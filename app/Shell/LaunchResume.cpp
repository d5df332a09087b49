#include "app/Shell/LaunchResume.h"

#include "PallimorCloud/PallimorAPI.h"
#include "PallimorCloud/PallimorConfig.h"
#include "PallimorCloud/PendingUploadStore.h"
#include "PallimorCloud/TokenStore.h"
#include "PallimorCloud/UploadReconciler.h"
#include "PallimorCloud/UploadTransport.h"
#include "PallimorShare/ProjectStoreShares.h"
#include "Platform/Async.h"
#include "app/Common/AppLog.h"

#include <QCoroTask>

#include <cstdio>

namespace App::LaunchResume {

namespace {

std::optional<std::string> storedToken() {
    try {
        return PallimorCloud::TokenStore::load();
    } catch (const std::exception& error) {
        // A keyring that cannot be read counts as signed out.
        qCWarning(appLog, "the sign-in is not read: %s", error.what());
        return std::nullopt;
    }
}

QCoro::Task<void> resumeUploads() {
    auto load = [] { return storedToken(); };
    auto loaded = Platform::runInPool(std::move(load));
    auto token = co_await std::move(loaded);
    if (!token || token->empty()) co_return;
    using namespace PallimorCloud;
    UploadReconciler reconciler(
        std::make_shared<PallimorShare::ProjectStoreShares>(Editor::ProjectStore(PallimorConfig::projectsDirectory())),
        PendingUploadStore(PallimorConfig::pendingUploadsDirectory()),
        std::make_shared<PallimorAPI>(*token, PallimorConfig::baseURL()), std::make_shared<URLSessionUploadTransport>(),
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
