#include "app/Editor/EditorExportActions.h"

#include "Editor/Coordinator/EditorError.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "PallimorCloud/AuthFlow.h"
#include "PallimorCloud/SignInState.h"
#include "PallimorShare/ShareController.h"
#include "Platform/Async.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"

#include <exception>
#include <string>

namespace App {

namespace {

bool isExportCancellation(const std::exception& error) {
    auto* renderer = dynamic_cast<const Editor::VideoExportRendererError*>(&error);
    return renderer && renderer->kind() == Editor::VideoExportRendererError::Kind::exportCancelled;
}

} // namespace

void EditorExportActions::openExportPanel(EditorViewModel& model) {
    model.exportPhase_ = EditorExportPhase{};
    model.showSharePanel_ = false;
    model.showExportPanel_ = true;
    model.announce();
}

void EditorExportActions::setExportQuality(EditorViewModel& model, Editor::EditorExportQuality quality) {
    if (quality == model.exportQuality_) return;
    model.exportQuality_ = quality;
    if (model.shareController()) model.shareController()->editsDidChange();
    model.announce();
}

QCoro::Task<void> EditorExportActions::startExport(EditorViewModel& model, std::filesystem::path url) {
    if (!model.coordinator() || model.exportInFlight_) return runExport(nullptr, {}, {});
    const Editor::EditorExportQuality quality = model.exportQuality_;
    model.exportInFlight_ = true;
    model.exportDestination_ = url;
    model.exportPhase_ = EditorExportPhase{EditorExportPhase::Kind::rendering, 0, {}, quality, {}};
    model.announce();
    return runExport(QPointer<EditorViewModel>(&model), std::move(url), quality);
}

QCoro::Task<void> EditorExportActions::runExport(QPointer<EditorViewModel> self, std::filesystem::path url,
                                                 Editor::EditorExportQuality quality) {
    if (!self) co_return;
    auto progress = [self](double fraction) {
        if (!self || !self->exportInFlight_ || self->exportPhase_.cancelling) return;
        self->exportPhase_ = EditorExportPhase{EditorExportPhase::Kind::rendering, fraction, {}, {}, {}};
        self->announce();
    };
    EditorExportPhase outcome{EditorExportPhase::Kind::done, 1, url, quality, {}};
    try {
        auto exporting = self->coordinator()->exportMP4(url, quality, true, progress);
        co_await std::move(exporting);
    } catch (const std::exception& error) {
        if (!isExportCancellation(error))
            qCWarning(appLog, "the export to %s failed: %s", url.filename().string().c_str(), error.what());
        outcome = isExportCancellation(error)
                      ? EditorExportPhase{}
                      : EditorExportPhase{EditorExportPhase::Kind::failed, 0, {}, {}, failureMessage(error)};
    }
    if (!self) co_return;
    self->exportInFlight_ = false;
    self->exportPhase_ = outcome;
    self->announce();
}

void EditorExportActions::cancelExport(EditorViewModel& model) {
    if (!model.coordinator() || !model.exportInFlight_) return;
    // The run may still be writing for a moment: it shows as cancelling, and returns to idle once it has ended.
    if (!model.exportPhase_.cancelling) {
        model.exportPhase_.cancelling = true;
        model.announce();
    }
    model.coordinator()->cancelExport();
}

void EditorExportActions::closeExportPanel(EditorViewModel& model) {
    if (model.exportPhase_.kind == EditorExportPhase::Kind::rendering) return;
    model.showExportPanel_ = false;
    model.exportPhase_ = EditorExportPhase{};
    model.announce();
}

void EditorExportActions::resetExportPhase(EditorViewModel& model) {
    // A run still in flight publishes its own end: the panel must not offer a second start over it.
    if (model.exportPhase_.kind == EditorExportPhase::Kind::rendering || model.exportInFlight_) return;
    model.assign(model.exportPhase_, EditorExportPhase{});
}

void EditorExportActions::openSharePanel(EditorViewModel& model) {
    if (!model.shareController()) return;
    runDetached(refreshSignedIn(model));
    model.showExportPanel_ = false;
    model.showSharePanel_ = true;
    model.announce();
}

void EditorExportActions::closeSharePanel(EditorViewModel& model) { model.assign(model.showSharePanel_, false); }

std::string EditorExportActions::failureMessage(const std::exception& error) {
    // The coordinator's own refusals are short lower-case phrases; the renderer's errors and the captions'
    // refusal are sentences written for the user already.
    if (dynamic_cast<const Editor::EditorError*>(&error))
        return std::string("The video couldn't be exported: ") + error.what() + ".";
    return error.what();
}

QCoro::Task<void> EditorExportActions::signInToShare(EditorViewModel& model) {
    if (model.isSigningIn_) return runSignIn(nullptr);
    model.isSigningIn_ = true;
    model.announce();
    return runSignIn(QPointer<EditorViewModel>(&model));
}

QCoro::Task<void> EditorExportActions::runSignIn(QPointer<EditorViewModel> self) {
    if (!self) co_return;
    try {
        auto signingIn = PallimorCloud::AuthFlow::login();
        co_await std::move(signingIn);
    } catch (const std::exception& error) {
        // Cancelled or failed: the keychain says where things stand.
        qCWarning(appLog, "the sign-in to share did not finish: %s", error.what());
    }
    auto reading = readSignedIn(self);
    co_await std::move(reading);
    if (!self) co_return;
    self->isSigningIn_ = false;
    self->announce();
}

QCoro::Task<void> EditorExportActions::refreshSignedIn(EditorViewModel& model) {
    return readSignedIn(QPointer<EditorViewModel>(&model));
}

QCoro::Task<void> EditorExportActions::readSignedIn(QPointer<EditorViewModel> self) {
    // A keyring that cannot be read shows as signed out; the reader has logged why.
    auto reading = PallimorCloud::SignInState::read();
    PallimorCloud::SignInState state = co_await std::move(reading);
    if (!self) co_return;
    self->isSignedIn_ = state.isSignedIn();
    self->announce();
}

bool EditorExportActions::showsMicBanner(const EditorViewModel& model) {
    return model.micAudioStatus() == MicAudioStatus::silent && !model.micBannerDismissed();
}

void EditorExportActions::setExportPreview(EditorViewModel& model, EditorExportPhase phase,
                                           std::optional<std::filesystem::path> destination) {
    model.showExportPanel_ = true;
    model.exportDestination_ = std::move(destination);
    model.exportPhase_ = std::move(phase);
    model.announce();
}

} // namespace App
