#include "app/Editor/Share/SharePanel.h"

#include "PallimorShare/ShareController.h"
#include "app/Common/PMFont.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Common/PanelState.h"
#include "app/Editor/Model/EditorExportModel.h"
#include "app/Editor/Share/ShareBlocks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace App {

using PallimorShare::ShareState;
using Content = SharePanelState::Content;

namespace {

Content contentOf(ShareState::Kind kind) {
    switch (kind) {
    case ShareState::Kind::ready:
        return Content::ready;
    case ShareState::Kind::rendering:
        return Content::rendering;
    case ShareState::Kind::uploading:
        return Content::uploading;
    case ShareState::Kind::safe:
        return Content::safe;
    case ShareState::Kind::stale:
        return Content::stale;
    case ShareState::Kind::exportingFile:
        return Content::exportingFile;
    case ShareState::Kind::fileSaved:
        return Content::fileSaved;
    case ShareState::Kind::fileSaveFailed:
        return Content::fileSaveFailed;
    case ShareState::Kind::failedMint:
        return Content::failedMint;
    case ShareState::Kind::failedAfterMint:
        return Content::failedAfterMint;
    }
    return Content::ready;
}

QString titleOf(Content content) {
    switch (content) {
    case Content::signIn:
    case Content::ready:
        return QStringLiteral("Share");
    case Content::rendering:
        return QStringLiteral("Rendering");
    case Content::uploading:
        return QStringLiteral("Uploading");
    case Content::safe:
        return QStringLiteral("Shared");
    case Content::stale:
        return QStringLiteral("Update link");
    case Content::exportingFile:
        return QStringLiteral("Save to file");
    case Content::fileSaved:
        return QStringLiteral("Saved to file");
    case Content::fileSaveFailed:
        return QStringLiteral("Couldn't save");
    case Content::failedMint:
        return QStringLiteral("Couldn't share");
    case Content::failedAfterMint:
        return QStringLiteral("Upload failed");
    }
    return {};
}

QString percentLabel(const QString& word, double progress) {
    return word + QStringLiteral("\u2026 ") + QString::number(ShareBlocks::percent(progress)) + QStringLiteral("%");
}

} // namespace

SharePanelState SharePanelState::make(const Inputs& inputs) {
    SharePanelState state;
    const auto kind = inputs.share.kind;
    bool gated = !inputs.isSignedIn && (kind == ShareState::Kind::ready || kind == ShareState::Kind::failedMint);
    state.content = gated ? Content::signIn : contentOf(kind);
    state.title = titleOf(state.content);
    state.signInTitle =
        inputs.isSigningIn ? QStringLiteral("Waiting for your browser\u2026") : QStringLiteral("Continue with Google");
    state.sourceName = QString::fromStdString(inputs.sourceName);
    state.quality = inputs.quality;
    state.durationMs = inputs.durationMs;
    state.metaLine = ShareBlocks::metaLine(inputs.quality, inputs.durationMs, inputs.uploadedSizeBytes);
    state.link = ShareBlocks::linkText(inputs.currentShareURL);
    state.progress = inputs.share.progress;
    state.message = QString::fromStdString(inputs.share.message);
    switch (state.content) {
    case Content::rendering: {
        bool fast = inputs.share.passthrough;
        state.spinnerText = fast ? QStringLiteral("Link copied \u00B7 preparing (fast copy)\u2026")
                                 : QStringLiteral("Link copied \u00B7 rendering your edits\u2026");
        state.progressLabel =
            percentLabel(fast ? QStringLiteral("Preparing") : QStringLiteral("Rendering"), inputs.share.progress);
        state.progressDetail = QStringLiteral("zoom \u00B7 background \u00B7 cursor");
        break;
    }
    case Content::uploading:
        state.spinnerText = QStringLiteral("Link copied \u00B7 goes live when upload finishes");
        state.progressLabel = percentLabel(QStringLiteral("Uploading"), inputs.share.progress);
        if (inputs.uploadEtaLabel) state.progressDetail = QString::fromStdString(*inputs.uploadEtaLabel);
        break;
    case Content::safe:
        state.lengthTile = ShareBlocks::durationText(inputs.durationMs);
        state.sizeTile = ShareBlocks::sizeText(inputs.uploadedSizeBytes);
        break;
    case Content::exportingFile:
        state.spinnerText = QStringLiteral("Rendering to file\u2026");
        state.progressLabel = percentLabel(QStringLiteral("Exporting"), inputs.share.progress);
        break;
    case Content::fileSaved:
        state.file = inputs.share.fileURL;
        break;
    case Content::failedAfterMint:
        state.explanation =
            inputs.retryIsEditedBuild
                ? QStringLiteral("You've edited since the upload failed. We'll render and upload this newer build to "
                                 "the same link.")
                : QStringLiteral("The link is on your clipboard but points at nothing until the upload succeeds. "
                                 "Retry, or share the file directly.");
        state.retryTitle =
            inputs.retryIsEditedBuild ? QStringLiteral("Upload edited build") : QStringLiteral("Retry upload");
        break;
    default:
        break;
    }
    return state;
}

SharePanelState SharePanelState::make(const EditorExportModel& model) {
    const PallimorShare::ShareController& controller = *model.shareController();
    Inputs inputs;
    inputs.share = controller.state();
    inputs.isSignedIn = model.isSignedIn();
    inputs.isSigningIn = model.isSigningIn();
    inputs.sourceName = model.sourceName();
    inputs.quality = model.quality();
    inputs.durationMs = controller.durationMs();
    inputs.uploadedSizeBytes = controller.uploadedSizeBytes();
    inputs.currentShareURL = controller.currentShareURL();
    inputs.uploadEtaLabel = controller.uploadEtaLabel();
    inputs.retryIsEditedBuild = controller.retryIsEditedBuild();
    return make(inputs);
}

SharePanel::SharePanel(SharePanelState state, SharePanelActions actions, const PMPalette& palette, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), palette_(palette) {
    setObjectName(QStringLiteral("SharePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

bool SharePanelState::sameShape(const SharePanelState& other) const {
    // The values that change in place while a share runs, taken from `other` so only the rest is compared.
    SharePanelState self = *this;
    self.spinnerText = other.spinnerText;
    self.progress = other.progress;
    self.progressLabel = other.progressLabel;
    if (self.progressDetail && other.progressDetail) self.progressDetail = other.progressDetail;
    return self == other;
}

void SharePanel::setState(SharePanelState state) {
    showPanelState(
        state_, std::move(state), [this] { updateInPlace(); }, [this] { rebuild(); });
}

void SharePanel::updateInPlace() {
    if (spinner_) spinner_->setText(state_.spinnerText);
    if (progress_) progress_->setValues(state_.progress, state_.progressLabel, state_.progressDetail);
}

QWidget* SharePanel::header() {
    auto* header = new QWidget(body_);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(PopoverStyle::label(state_.title, PMFont::make(14, QFont::DemiBold), palette_.text, header));
    row->addStretch(1);
    auto look = EditorButtonLook::icon("xmark", 10, palette_.faint, 22);
    look.fill = palette_.s2;
    look.radius = 6;
    auto* close = new EditorButton(QString(), look, actions_.close, header);
    close->setObjectName(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    row->addWidget(close);
    return header;
}

std::function<void()> SharePanel::copyLink() const {
    // Always an action: the chip's filled, clickable look says "this copies", whoever wires the panel.
    return [copy = actions_.copyLink] {
        if (copy) copy();
    };
}

void SharePanel::rebuild() {
    delete body_;
    spinner_ = nullptr;
    progress_ = nullptr;
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    auto* stack = new QVBoxLayout(body_);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);
    stack->addWidget(header());
    addContent(stack);
    stack->addStretch(1);
}

void SharePanel::addContent(QVBoxLayout* stack) {
    switch (state_.content) {
    case Content::signIn:
        return addSignInContent(stack);
    case Content::ready:
        return addReadyContent(stack);
    case Content::rendering:
    case Content::uploading:
        return addUploadingContent(stack, state_.content == Content::uploading);
    case Content::safe:
        return addSafeContent(stack);
    case Content::stale:
        return addStaleContent(stack);
    case Content::exportingFile:
        return addExportingFileContent(stack);
    case Content::fileSaved:
        return addFileSavedContent(stack);
    case Content::fileSaveFailed:
        return addFileSaveFailedContent(stack);
    case Content::failedMint:
    case Content::failedAfterMint:
        return addFailure(stack, state_.content == Content::failedAfterMint);
    }
}

void SharePanel::addSignInContent(QVBoxLayout* stack) {
    using namespace ShareBlocks;
    const auto& pal = palette_;
    stack->addWidget(
        statusLine("person.crop.circle.badge.exclamationmark", QStringLiteral("Sign in to share a link"), pal.accent));
    stack->addWidget(explanation(QStringLiteral("Share links live in your Pallimor account, so sharing needs a free "
                                                "sign-in. Saving to a file works without one."),
                                 pal));
    stack->addWidget(primary(state_.signInTitle, "person.crop.circle", actions_.signIn, pal));
    stack->addWidget(secondary(QStringLiteral("Save to file\u2026"), actions_.saveToFile, pal));
}

void SharePanel::addReadyContent(QVBoxLayout* stack) {
    using namespace ShareBlocks;
    const auto& pal = palette_;
    stack->addWidget(thumbnailPreview(state_.durationMs, pal));
    stack->addWidget(PopoverStyle::label(state_.sourceName, PMFont::make(13, QFont::DemiBold), pal.text, nullptr));
    stack->addWidget(PopoverStyle::label(state_.metaLine, PMFont::make(12, QFont::Normal, true), pal.text2, nullptr));
    stack->addWidget(qualityToggle(state_.quality, actions_.setQuality, pal));
    stack->addWidget(primary(QStringLiteral("Copy Link & Upload"), "doc.on.doc", actions_.share, pal));
    stack->addWidget(secondary(QStringLiteral("Save to file\u2026"), actions_.saveToFile, pal));
    stack->addWidget(explanation(QStringLiteral("Your link is created when you upload \u2014 not before. We render "
                                                "your edits, then upload; we'll tell you the moment it's safe to "
                                                "send."),
                                 pal));
}

// Rendering the edits and then uploading show the same link, spinner and progress; only the note differs, and
// a copy can be saved to a file only once the upload runs.
void SharePanel::addUploadingContent(QVBoxLayout* stack, bool uploading) {
    using namespace ShareBlocks;
    const auto& pal = palette_;
    stack->addWidget(linkRow(state_.link, QStringLiteral("Copied"), {}, pal));
    stack->addWidget(spinner_ = spinnerLine(state_.spinnerText, pal));
    stack->addWidget(progress_ = progressBlock(state_.progress, state_.progressLabel, state_.progressDetail, pal));
    if (!uploading) {
        stack->addWidget(infoBox(
            QStringLiteral("Baking your edits into the video before upload \u2014 not safe to send yet."), pal));
        return;
    }
    stack->addWidget(
        infoBox(QStringLiteral("Not safe to send yet \u2014 the link will 404 until the upload completes."), pal));
    stack->addWidget(secondary(QStringLiteral("Save a copy to file\u2026"), actions_.saveToFile, pal));
}

void SharePanel::addSafeContent(QVBoxLayout* stack) {
    using namespace ShareBlocks;
    const auto& pal = palette_;
    stack->addWidget(statusLine("checkmark.circle.fill", QStringLiteral("Uploaded \u00B7 safe to send"), pal.success));
    stack->addWidget(linkRow(state_.link, QStringLiteral("Copy"), copyLink(), pal));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    tiles->addWidget(statTile(state_.lengthTile, QStringLiteral("length"), pal), 1);
    tiles->addWidget(statTile(state_.sizeTile, QStringLiteral("size"), pal), 1);
    stack->addLayout(tiles);
    stack->addWidget(qualityToggle(state_.quality, actions_.setQuality, pal));
    stack->addWidget(secondary(QStringLiteral("Open in browser"), actions_.openInBrowser, pal));
}

void SharePanel::addStaleContent(QVBoxLayout* stack) {
    using namespace ShareBlocks;
    const auto& pal = palette_;
    stack->addWidget(
        statusLine("arrow.triangle.2.circlepath", QStringLiteral("Shared version is behind your edits"), pal.accent));
    stack->addWidget(linkRow(state_.link, QStringLiteral("Copy"), copyLink(), pal));
    stack->addWidget(explanation(QStringLiteral("This link still plays the version you shared. Your recent edits are "
                                                "only on your computer until you re-upload \u2014 the link stays the "
                                                "same."),
                                 pal));
    stack->addWidget(qualityToggle(state_.quality, actions_.setQuality, pal));
    stack->addWidget(primary(QStringLiteral("Re-upload to update this link"), "arrow.up", actions_.reshare, pal));
    stack->addWidget(secondary(QStringLiteral("Save current version to file\u2026"), actions_.saveToFile, pal));
}

void SharePanel::addExportingFileContent(QVBoxLayout* stack) {
    using namespace ShareBlocks;
    const auto& pal = palette_;
    stack->addWidget(spinner_ = spinnerLine(state_.spinnerText, pal));
    stack->addWidget(progress_ = progressBlock(state_.progress, state_.progressLabel, std::nullopt, pal));
    stack->addWidget(explanation(QStringLiteral("Composing your edits into a standalone file. No link, no upload "
                                                "\u2014 this copy never leaves your computer."),
                                 pal));
}

void SharePanel::addFileSavedContent(QVBoxLayout* stack) {
    using namespace ShareBlocks;
    const auto& pal = palette_;
    stack->addWidget(statusLine("checkmark.circle.fill", QStringLiteral("Saved to your computer"), pal.success));
    stack->addWidget(PopoverStyle::label(QString::fromStdString(state_.file.string()),
                                         PMFont::make(11.5, QFont::Normal), pal.text3, nullptr, true));
    auto reveal = [reveal = actions_.reveal, file = state_.file] {
        if (reveal) reveal(file);
    };
    stack->addWidget(secondary(QStringLiteral("Reveal in file manager"), reveal, pal));
}

void SharePanel::addFileSaveFailedContent(QVBoxLayout* stack) {
    using namespace ShareBlocks;
    const auto& pal = palette_;
    stack->addWidget(
        statusLine("exclamationmark.octagon.fill", QStringLiteral("Couldn't save the file"), pal.accentText));
    stack->addWidget(reassurance(pal));
    if (auto* detail = failureDetail(state_.message, pal)) stack->addWidget(detail);
    stack->addWidget(secondary(QStringLiteral("Save to file\u2026"), actions_.saveToFile, pal));
}

void SharePanel::addFailure(QVBoxLayout* stack, bool afterMint) {
    using namespace ShareBlocks;
    const auto& pal = palette_;
    stack->addWidget(statusLine("exclamationmark.octagon.fill",
                                afterMint ? QStringLiteral("Upload failed") : QStringLiteral("Couldn't create a link"),
                                pal.accentText));
    stack->addWidget(reassurance(pal));
    if (afterMint) {
        stack->addWidget(linkRow(state_.link, QStringLiteral("Copy"), copyLink(), pal));
        stack->addWidget(explanation(state_.explanation, pal));
    } else {
        stack->addWidget(explanation(QStringLiteral("We couldn't reach the server, so no link was created and nothing "
                                                    "was copied. Try again, or save the file and share it yourself."),
                                     pal));
    }
    if (auto* detail = failureDetail(state_.message, pal)) stack->addWidget(detail);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(secondary(QStringLiteral("Save to file\u2026"), actions_.saveToFile, pal), 1);
    buttons->addWidget(afterMint ? primary(state_.retryTitle, {}, actions_.retry, pal)
                                 : primary(QStringLiteral("Try again"), {}, actions_.share, pal),
                       1);
    stack->addLayout(buttons);
}

void SharePanel::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), palette_.surface); }

} // namespace App
