#pragma once

// One project opened for sharing: a project store with one project, the loopback cloud service, and the editor
// side's closures played by the test (a render that writes a small movie and can be made to fail, a poster, no
// captions, a fingerprint the test sets, a clipboard that keeps what it was given). With `storeDelay` set, every
// read and write of the share record waits that long first, as a store on a slow disk would.

#include "Editor/Project/ProjectStore.h"
#include "PallimorShare/ShareController.h"
#include "PallimorShare/ShareRecordKeeper.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/PallimorShare/ShareService.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ShareTests {

using PallimorShare::ShareController;
using PallimorShare::ShareState;

struct Scene {
    Scene() {
        store.create({"/videos/take.mp4", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, projectId, "Demo",
                     "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
    }

    void setRecord(const Editor::ProjectShareRecord& record) { store.updateShare(record, projectId); }
    Editor::ProjectShareRecord record() const { return store.share(projectId).value(); }

    // Opens the project as the editor does; `prepare` hands the uploader the project's reservation.
    void open(std::function<void(PallimorShare::ShareUploader&)> prepare = {}) {
        auto* uploader = new PallimorShare::ShareUploader(service.makeUploader());
        if (prepare) prepare(*uploader);
        ShareController::Closures closures;
        closures.render = [this](std::filesystem::path destination, ShareController::Progress progress) {
            return render(this, destination, progress);
        };
        closures.poster = [this] { return poster(this); };
        closures.captions = [this] { return captions(this); };
        closures.metadata = [] { return PallimorShare::ShareMetadata{"Demo", 4000, 1280, 720}; };
        closures.fingerprint = [this] { return fingerprint; };
        closures.clipboard = [this](const std::string& text) {
            clipboard.push_back(text);
            if (onCopy) onCopy();
        };
        closures.tempURL = [this] { return temp / ("render-" + std::to_string(renders) + ".mp4"); };
        auto opening = PallimorShare::ShareRecordKeeper::open(storage());
        controller = std::make_unique<ShareController>(TestSupport::blockOn(std::move(opening)), uploader, closures);
        QObject::connect(controller.get(), &ShareController::stateChanged, controller.get(), [this] {
            auto kind = controller->state().kind;
            if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
        });
    }

    PallimorShare::ShareRecordKeeper::Storage storage() {
        auto stored = PallimorShare::ShareRecordKeeper::inStore(store, projectId);
        if (storeDelay.count() == 0) return stored;
        auto wait = [delay = storeDelay, answers = slowAnswers] {
            std::this_thread::sleep_for(delay);
            ++*answers;
        };
        auto read = [stored, wait] {
            wait();
            return stored.read();
        };
        auto write = [stored, wait](const Editor::ProjectShareRecord& record) {
            wait();
            stored.write(record);
        };
        return {read, write, stored.where};
    }

    // Runs an operation to its end, then lets any late progress report arrive.
    void run(QCoro::Task<void> operation) {
        TestSupport::blockOn(std::move(operation));
        QCoreApplication::processEvents();
    }

    static QCoro::Task<bool> render(Scene* scene, std::filesystem::path destination,
                                    ShareController::Progress progress) {
        ++scene->renders;
        if (scene->renderFailures > 0) {
            --scene->renderFailures;
            throw std::runtime_error("the encoder stopped");
        }
        Platform::writeAtomically(destination, std::string(20'000, 'm'));
        progress(0.5);
        scene->renderProgress = progress;
        co_return scene->passthrough;
    }
    static QCoro::Task<std::optional<std::filesystem::path>> poster(Scene* scene) {
        auto file = scene->temp / "poster.jpg";
        Platform::writeAtomically(file, "jpeg");
        co_return file;
    }
    static QCoro::Task<std::optional<PallimorShare::ShareCaptions>> captions(Scene* scene) {
        if (scene->captionsFail) throw std::runtime_error("captions could not be written");
        co_return std::nullopt;
    }

    TestSupport::TempDir temp;
    ShareService service{temp / "pending"};
    Editor::ProjectStore store{temp / "projects"};
    std::string projectId = Platform::newUuidString();
    std::chrono::milliseconds storeDelay{0};
    std::shared_ptr<std::atomic<int>> slowAnswers = std::make_shared<std::atomic<int>>(0);
    std::string fingerprint = "f1";
    int renderFailures = 0;
    bool captionsFail = false;
    bool passthrough = false;
    int renders = 0;
    ShareController::Progress renderProgress;
    std::vector<std::string> clipboard;
    std::function<void()> onCopy;
    std::vector<ShareState::Kind> kinds;
    std::unique_ptr<ShareController> controller;
};

} // namespace ShareTests
