#include "app/Editor/Export/EditorExportPanel.h"

#include "Platform/foundation/NameFromWords.h"
#include "app/Common/PMFont.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/ReaderStatus.h"
#include "app/Common/RemadeFocus.h"
#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Common/InspectorSegment.h"
#include "app/Editor/Common/PanelState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace App {

using Editor::EditorExportQuality;
using Kind = EditorExportPhase::Kind;

namespace {

QString qualityTitle(EditorExportQuality quality) {
    auto title = Editor::title(quality);
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

} // namespace

int EditorExportPanelState::percent(double progress) {
    if (!(progress > 0)) return 0;
    if (progress >= 1) return 100;
    return static_cast<int>(progress * 100);
}

std::string EditorExportPanelState::fileNameFor(const std::string& shownName) {
    return Platform::NameFromWords::fileName(shownName, ".mp4", "Recording");
}

EditorExportPanelState EditorExportPanelState::make(const EditorExportPhase& phase, EditorExportQuality quality,
                                                    const std::optional<std::filesystem::path>& destination,
                                                    const std::string& sourceName) {
    EditorExportPanelState state;
    state.content = phase.kind;
    state.quality = quality;
    state.proposedFileName = QString::fromStdString(fileNameFor(sourceName));
    switch (phase.kind) {
    case Kind::idle:
        break;
    case Kind::rendering:
        state.progress = phase.progress;
        state.statusLine = phase.cancelling
                               ? QStringLiteral("Cancelling\u2026")
                               : QStringLiteral("Exporting ") + qualityTitle(quality) + QStringLiteral("\u2026 ") +
                                     QString::number(percent(phase.progress)) + QStringLiteral("%");
        state.canCancel = !phase.cancelling;
        if (destination) state.fileName = QString::fromStdString(destination->filename().string());
        state.canClose = false;
        break;
    case Kind::done:
        state.savedLine = QStringLiteral("Saved ") + qualityTitle(phase.quality);
        state.file = phase.url;
        break;
    case Kind::failed:
        state.message = QString::fromStdString(phase.message);
        break;
    }
    return state;
}

EditorExportPanelState EditorExportPanelState::make(const EditorExportModel& model) {
    return make(model.phase(), model.quality(), model.destination(), model.sourceName());
}

bool EditorExportPanelState::sameShape(const EditorExportPanelState& other) const {
    return content == other.content && quality == other.quality && fileName.has_value() == other.fileName.has_value() &&
           savedLine == other.savedLine && file == other.file && message == other.message;
}

EditorExportPanel::EditorExportPanel(EditorExportPanelState state, EditorExportPanelActions actions,
                                     const PMPalette& palette, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), palette_(palette) {
    setObjectName(QStringLiteral("EditorExportPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void EditorExportPanel::setState(EditorExportPanelState state) {
    showPanelState(
        state_, std::move(state), [this] { updateInPlace(); }, [this] { rebuild(); });
}

void EditorExportPanel::updateInPlace() {
    if (close_) close_->setEnabled(state_.canClose);
    if (status_) status_->setText(state_.statusLine);
    if (progress_) progress_->setProgress(state_.progress);
    if (fileName_ && state_.fileName) fileName_->setText(*state_.fileName);
    if (cancel_) cancel_->setEnabled(state_.canCancel);
}

QWidget* EditorExportPanel::header() {
    auto* header = new QWidget(body_);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(
        PopoverStyle::label(QStringLiteral("Save to file"), EditorType::panelTitle(), palette_.text, header));
    row->addStretch(1);
    auto look = EditorButtonLook::icon("xmark", 11, palette_.faint, 16);
    close_ = new EditorButton(QString(), look, actions_.close, header);
    close_->setObjectName(QStringLiteral("Close"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setEnabled(state_.canClose);
    row->addWidget(close_);
    return header;
}

void EditorExportPanel::rebuild() {
    // A control with the focus goes with the old structure: the focus goes to its like when the new structure has
    // one (a quality just picked), else to the new structure's action ("Save…" turned into "Cancel export").
    const RemadeFocus focus(body_);
    delete body_;
    action_ = nullptr;
    close_ = nullptr;
    status_ = nullptr;
    progress_ = nullptr;
    fileName_ = nullptr;
    cancel_ = nullptr;
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    auto* frame = new QVBoxLayout(body_);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(hairline(palette_, false, body_));
    auto* content = new QVBoxLayout;
    content->setContentsMargins(16, 16, 16, 16);
    content->setSpacing(14);
    switch (state_.content) {
    case Kind::idle:
        addIdle(content);
        break;
    case Kind::rendering:
        addRendering(content);
        break;
    case Kind::done:
        addDone(content);
        break;
    case Kind::failed:
        addFailed(content);
        break;
    }
    frame->addLayout(content);
    frame->addStretch(1);
    // Tab follows the order the controls were made in: the header, whose close button stands first on screen, is
    // made last, so Tab takes the panel's choices, its action, then the way out.
    frame->insertWidget(0, header());
    if (focus.held() && !focus.restoreUnder(*body_)) focusAction();
}

void EditorExportPanel::focusAction() {
    for (EditorButton* button : {action_, close_})
        if (button && button->isEnabled()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void EditorExportPanel::addIdle(QVBoxLayout* content) {
    content->addWidget(PopoverStyle::label(QStringLiteral("QUALITY"), EditorType::laneTag(), palette_.text3, body_));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(8);
    for (auto quality : {EditorExportQuality::source, EditorExportQuality::p1080, EditorExportQuality::p720}) {
        auto pick = [setQuality = actions_.setQuality, quality] {
            if (setQuality) setQuality(quality);
        };
        segments->addWidget(
            new InspectorSegment(qualityTitle(quality), quality == state_.quality, palette_, pick, body_));
    }
    segments->addStretch(1);
    content->addLayout(segments);
    content->addWidget(PopoverStyle::label(
        QStringLiteral("Local export to an H.264 MP4 \u2014 no upload. Source keeps the recording's own size."),
        EditorType::meta(), palette_.text3, body_, true));
    auto look = EditorButtonLook::primary(palette_, 12, 9);
    look.symbol = "square.and.arrow.down";
    look.symbolSize = 12;
    auto* save = new EditorButton(QStringLiteral("Save\u2026"), look, actions_.chooseDestinationAndExport, body_);
    save->setObjectName(QStringLiteral("Save\u2026"));
    content->addWidget(save);
    action_ = save;
}

void EditorExportPanel::addRendering(QVBoxLayout* content) {
    status_ = PopoverStyle::label(state_.statusLine, EditorType::field(), palette_.text, body_);
    content->addWidget(status_);
    progress_ = new ProgressLine(state_.progress, palette_.accent, palette_.s3, body_);
    content->addWidget(progress_);
    if (state_.fileName) {
        fileName_ = new MiddleElidedLabel(*state_.fileName, EditorType::time(), palette_.text3, 1, body_);
        content->addWidget(fileName_);
    }
    cancel_ = new EditorButton(QStringLiteral("Cancel export"),
                               EditorButtonLook::secondary(palette_.accentText, palette_.accent), actions_.cancelExport,
                               body_);
    cancel_->setObjectName(QStringLiteral("Cancel export"));
    cancel_->setEnabled(state_.canCancel);
    content->addWidget(cancel_);
    action_ = cancel_;
}

void EditorExportPanel::addDone(QVBoxLayout* content) {
    auto* saved =
        new SymbolTextLabel("checkmark.circle.fill", 13, state_.savedLine, EditorType::field(), palette_.text, 6);
    saved->setSymbolColor(palette_.success);
    ReaderStatus::say(*saved, state_.savedLine + QStringLiteral(": ") +
                                  QString::fromStdString(state_.file.filename().string()));
    content->addWidget(saved);
    auto* file = new MiddleElidedLabel(QString::fromStdString(state_.file.string()), EditorType::time(), palette_.text3,
                                       2, body_);
    file->setPath(true);
    content->addWidget(file);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto reveal = [reveal = actions_.reveal, file = state_.file] {
        if (reveal) reveal(file);
    };
    auto* revealButton = new EditorButton(QStringLiteral("Reveal in file manager"),
                                          EditorButtonLook::secondary(palette_.text, palette_.border), reveal, body_);
    revealButton->setObjectName(QStringLiteral("Reveal in file manager"));
    auto* done = new EditorButton(QStringLiteral("Done"), EditorButtonLook::primary(palette_), actions_.close, body_);
    done->setObjectName(QStringLiteral("Done"));
    action_ = done;
    buttons->addWidget(revealButton, 1);
    buttons->addWidget(done, 1);
    content->addLayout(buttons);
}

void EditorExportPanel::addFailed(QVBoxLayout* content) {
    auto* failed = new SymbolTextLabel("exclamationmark.triangle.fill", 13, QStringLiteral("Export failed"),
                                       EditorType::field(), palette_.text, 6);
    failed->setSymbolColor(palette_.accentText);
    ReaderStatus::say(*failed, state_.message.isEmpty() ? failed->text()
                                                        : failed->text() + QStringLiteral(": ") + state_.message);
    content->addWidget(failed);
    auto* message = PopoverStyle::label(state_.message, EditorType::meta(), palette_.text3, body_, true);
    message->setMaximumHeight(static_cast<int>(std::ceil(QFontMetricsF(EditorType::meta()).lineSpacing() * 4)));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(message);
    auto* again =
        new EditorButton(QStringLiteral("Try again"), EditorButtonLook::primary(palette_), actions_.tryAgain, body_);
    again->setObjectName(QStringLiteral("Try again"));
    action_ = again;
    content->addWidget(again);
}

void EditorExportPanel::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), palette_.surface); }

} // namespace App
