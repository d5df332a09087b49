#include "app/Editor/Model/EditorExportModel.h"

#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Coordinator/EditorError.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "PallimorCloud/Account/AuthFlow.h"
#include "PallimorCloud/Account/SignInState.h"
#include "PallimorShare/ShareController.h"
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

EditorExportModel::EditorExportModel(Editor::EditorCoordinator* coordinator, std::string sourceName, QObject* parent)
    : QObject(parent), coordinator_(coordinator), sourceName_(std::move(sourceName)) {}

void EditorExportModel::setSourceName(std::string name) {
    sourceName_ = std::move(name);
    emit changed();
}

std::optional<std::filesystem::path> EditorExportModel::recordingFile() const {
    return coordinator_ ? coordinator_->clips().screenVideoURL() : std::nullopt;
}

EditorExportModel::~EditorExportModel() = default;

void EditorExportModel::setShareController(std::unique_ptr<PallimorShare::ShareController> controller) {
    shareController_ = std::move(controller);
}

void EditorExportModel::editsDidChange() {
    if (shareController_) shareController_->editsDidChange();
}

void EditorExportModel::openExportPanel() {
    phase_ = EditorExportPhase{};
    showsSharePanel_ = false;
    showsExportPanel_ = true;
    emit changed();
}

void EditorExportModel::setQuality(Editor::EditorExportQuality quality) {
    if (quality == quality_) return;
    quality_ = quality;
    editsDidChange();
    emit changed();
}

QCoro::Task<void> EditorExportModel::startExport(std::filesystem::path url) {
    if (!coordinator_ || inFlight_) return runExport(nullptr, {}, {});
    const Editor::EditorExportQuality quality = quality_;
    inFlight_ = true;
    destination_ = url;
    phase_ = EditorExportPhase{EditorExportPhase::Kind::rendering, 0, {}, quality, {}};
    emit changed();
    return runExport(QPointer<EditorExportModel>(this), std::move(url), quality);
}

QCoro::Task<void> EditorExportModel::runExport(QPointer<EditorExportModel> self, std::filesystem::path url,
                                               Editor::EditorExportQuality quality) {
    if (!self) co_return;
    auto progress = [self](double fraction) {
        if (!self || !self->inFlight_ || self->phase_.cancelling) return;
        self->phase_ = EditorExportPhase{EditorExportPhase::Kind::rendering, fraction, {}, {}, {}};
        emit self->changed();
    };
    EditorExportPhase outcome{EditorExportPhase::Kind::done, 1, url, quality, {}};
    try {
        auto exporting = self->coordinator_->exporter().exportMP4(url, quality, true, progress);
        co_await std::move(exporting);
    } catch (const std::exception& error) {
        if (!isExportCancellation(error))
            qCWarning(appEditorLog, "the export to %s failed: %s", url.filename().string().c_str(), error.what());
        outcome = isExportCancellation(error)
                      ? EditorExportPhase{}
                      : EditorExportPhase{EditorExportPhase::Kind::failed, 0, {}, {}, failureMessage(error)};
    }
    if (!self) co_return;
    self->inFlight_ = false;
    self->phase_ = outcome;
    emit self->changed();
}

void EditorExportModel::cancelExport() {
    if (!coordinator_ || !inFlight_) return;
    // The run may still be writing for a moment: it shows as cancelling, and returns to idle once it has ended.
    if (!phase_.cancelling) {
        phase_.cancelling = true;
        emit changed();
    }
    coordinator_->exporter().cancelExport();
}

void EditorExportModel::closeExportPanel() {
    if (phase_.kind == EditorExportPhase::Kind::rendering) return;
    showsExportPanel_ = false;
    phase_ = EditorExportPhase{};
    emit changed();
}

void EditorExportModel::resetPhase() {
    // A run still in flight publishes its own end: the panel must not offer a second start over it.
    if (phase_.kind == EditorExportPhase::Kind::rendering || inFlight_) return;
    phase_ = EditorExportPhase{};
    emit changed();
}

void EditorExportModel::openSharePanel() {
    if (!shareController_) return;
    runDetached(refreshSignedIn());
    showsExportPanel_ = false;
    showsSharePanel_ = true;
    emit changed();
}

void EditorExportModel::closeSharePanel() {
    showsSharePanel_ = false;
    emit changed();
}

void EditorExportModel::hidePanels() {
    if (!showsSharePanel_ && !showsExportPanel_) return;
    showsSharePanel_ = false;
    showsExportPanel_ = false;
    emit changed();
}

std::string EditorExportModel::failureMessage(const std::exception& error) {
    // The coordinator's own refusals are short lower-case phrases; the renderer's errors and the captions'
    // refusal are sentences written for the user already.
    if (dynamic_cast<const Editor::EditorError*>(&error))
        return std::string("The video couldn't be exported: ") + error.what() + ".";
    return error.what();
}

QCoro::Task<void> EditorExportModel::signInToShare() {
    if (isSigningIn_) return runSignIn(nullptr);
    isSigningIn_ = true;
    emit changed();
    return runSignIn(QPointer<EditorExportModel>(this));
}

QCoro::Task<void> EditorExportModel::runSignIn(QPointer<EditorExportModel> self) {
    if (!self) co_return;
    try {
        auto signingIn = PallimorCloud::AuthFlow::login();
        co_await std::move(signingIn);
    } catch (const std::exception& error) {
        // Cancelled or failed: the keychain says where things stand.
        qCWarning(appEditorLog, "the sign-in to share did not finish: %s", error.what());
    }
    auto reading = readSignedIn(self);
    co_await std::move(reading);
    if (!self) co_return;
    self->isSigningIn_ = false;
    emit self->changed();
}

QCoro::Task<void> EditorExportModel::refreshSignedIn() { return readSignedIn(QPointer<EditorExportModel>(this)); }

QCoro::Task<void> EditorExportModel::readSignedIn(QPointer<EditorExportModel> self) {
    // A keyring that cannot be read shows as signed out; the reader has logged why.
    auto reading = PallimorCloud::SignInState::read();
    PallimorCloud::SignInState state = co_await std::move(reading);
    if (!self) co_return;
    self->isSignedIn_ = state.isSignedIn();
    emit self->changed();
}

void EditorExportModel::setPreview(EditorExportPhase phase, std::optional<std::filesystem::path> destination) {
    showsExportPanel_ = true;
    destination_ = std::move(destination);
    phase_ = std::move(phase);
    emit changed();
}

} // namespace App
