#include "app/Library/LibraryRecoverySweep.h"

#include "CaptureEngine/Movie/RecoveryService.h"
#include "Editor/Media/AddedSourceImporter.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/Iso8601.h"
#include "app/Common/AppLog.h"
#include "app/Library/ImportLeftovers.h"

#include <QUuid>

namespace App::LibraryRecoverySweep {

namespace {

using CaptureEngine::RecoveryService;

std::optional<std::string> pathText(const std::optional<std::filesystem::path>& path) {
    if (!path) return std::nullopt;
    return path->string();
}

bool registerTake(const Editor::ProjectStore& store, const RecoveryService& service,
                  const RecoveryService::RecoverableRecording& take) {
    if (!take.isPlayable() || RecoveryService::isMarkerHeld(take.marker)) return false;
    Editor::RecordingHandoffFields fields;
    fields.screenVideoPath = take.screenVideo.string();
    fields.cursorTelemetryPath = pathText(take.cursorTelemetry);
    fields.facecamVideoPath = pathText(take.facecam);
    // Dated when the take began, so the library sorts it among the takes of that day, not at the top.
    auto started = Platform::formatIso8601(take.startedAt.value_or(std::chrono::system_clock::now()));
    auto id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    try {
        store.create(fields, id, interruptedTitle, started, started, std::string(interruptedCause));
    } catch (const std::exception& error) {
        qCWarning(appLibraryLog, "the interrupted take %s was not added to the projects: %s", take.screenVideo.c_str(),
                  error.what());
        return false;
    }
    service.keep(take); // registered: the marker has done its work
    return true;
}

int sweepBlocking(const Editor::ProjectStore& store, const std::filesystem::path& directory) {
    // Bundles are imported into the same folder, and clips are copied beside its takes.
    ImportLeftovers::sweep(store, directory);
    Editor::AddedSourceImporter::removeKilledCopies(directory);
    RecoveryService service(directory);
    int registered = 0;
    for (const auto& take : service.sweepBlocking())
        if (registerTake(store, service, take)) ++registered;
    return registered;
}

QCoro::Task<void> runDetached(Editor::ProjectStore store, std::filesystem::path directory,
                              std::function<void()> onChanged) {
    auto swept = sweep(std::move(store), std::move(directory));
    int registered = co_await std::move(swept);
    if (registered > 0 && onChanged) onChanged();
}

} // namespace

QCoro::Task<int> sweep(Editor::ProjectStore store, std::filesystem::path directory) {
    auto job = [store, directory] { return sweepBlocking(store, directory); };
    auto swept = Platform::runInPool(std::move(job));
    co_return co_await std::move(swept);
}

void run(Editor::ProjectStore store, std::filesystem::path directory, std::function<void()> onChanged) {
    runDetached(std::move(store), std::move(directory), std::move(onChanged));
}

} // namespace App::LibraryRecoverySweep
