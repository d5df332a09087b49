#include "app/Editor/EditorHeaderBar.h"

#include "PallimorShare/ShareController.h"
#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/EditorButton.h"
#include "app/Editor/EditorLabels.h"
#include "app/Editor/EditorTheme.h"
#include "app/Editor/EditorViewModel.h"
#include "app/Editor/HoverHint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace App {

using PallimorShare::ShareState;

ShareStatusPill ShareStatusPill::make(const ShareState* state) {
    switch (state ? state->kind : ShareState::Kind::ready) {
    case ShareState::Kind::safe:
        return {"largecircle.fill.circle", QStringLiteral("Link live"), Tone::sage};
    case ShareState::Kind::stale:
        return {"exclamationmark.circle", QStringLiteral("Shared version is behind"), Tone::accent};
    case ShareState::Kind::failedAfterMint:
        return {"exclamationmark.circle", QStringLiteral("Edits not uploaded"), Tone::accent};
    default:
        return {"checkmark", QStringLiteral("Saved"), Tone::text2};
    }
}

EditorHeaderState EditorHeaderState::make(const EditorViewModel& viewModel) {
    const auto* coordinator = viewModel.coordinator();
    const auto* share = viewModel.shareController();
    EditorHeaderState state;
    state.title = QString::fromStdString(viewModel.sourceName());
    state.status = ShareStatusPill::make(share ? &share->state() : nullptr);
    if (const auto& failure = viewModel.autosaveFailure()) {
        state.autosaveFailureHint =
            QStringLiteral("Your edits couldn't be autosaved: ") + QString::fromStdString(*failure);
    }
    double length = coordinator ? coordinator->timeline().outputDuration() : 0;
    state.lengthLabel = QStringLiteral("screen recording \u00B7 ") + editorTimeLabel(length);
    state.canUndo = coordinator && coordinator->timeline().canUndo();
    state.canRedo = coordinator && coordinator->timeline().canRedo();
    state.canShare = share != nullptr;
    return state;
}

namespace {

QColor pillColor(ShareStatusPill::Tone tone, const PMPalette& palette) {
    switch (tone) {
    case ShareStatusPill::Tone::sage:
        return palette.sage;
    case ShareStatusPill::Tone::accent:
        return palette.accent;
    case ShareStatusPill::Tone::text2:
        break;
    }
    return palette.text2;
}

QColor dimmed(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

EditorButton* headerButton(const std::string& symbol, const QString& name, const QString& hint, bool enabled,
                           const std::function<void()>& action, const PMPalette& palette) {
    QColor color = enabled ? palette.text2 : dimmed(palette.text3, 0.4);
    auto* button = new EditorButton(QString(), EditorButtonLook::icon(symbol, 13, color, 26), action);
    button->setObjectName(name);
    button->setAccessibleName(name);
    button->setHint(hint);
    button->setEnabled(enabled);
    return button;
}

EditorButton* headerTextButton(bool primary, const std::string& symbol, const QString& text, bool enabled,
                               const std::function<void()>& action, const PMPalette& palette) {
    EditorButtonLook look = primary ? EditorButtonLook::primary(palette, 12, 6)
                                    : EditorButtonLook::secondary(palette.text, palette.border, 12, 6);
    look.symbol = symbol;
    look.symbolSize = 12;
    look.gap = 5;
    look.fillsWidth = false;
    if (primary && !enabled) look.opacity = 0.5;
    auto* button = new EditorButton(text, look, action);
    button->setObjectName(text);
    button->setEnabled(enabled);
    return button;
}

} // namespace

EditorHeaderBar::EditorHeaderBar(EditorHeaderState state, EditorHeaderActions actions, const PMPalette& palette,
                                 QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), palette_(palette) {
    setObjectName(QStringLiteral("EditorHeaderBar"));
    setFixedHeight(height);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void EditorHeaderBar::setState(EditorHeaderState state) {
    if (state == state_) return;
    state_ = std::move(state);
    rebuild();
}

void EditorHeaderBar::rebuild() {
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    // Room for the window's own buttons at the leading edge.
    row->addSpacing(68 - row->spacing());
    row->addWidget(PopoverStyle::label(state_.title, EditorType::title(), palette_.text, content_));
    row->addWidget(new SymbolLabel("pencil", 10, palette_.text3, content_));
    QColor statusColor = pillColor(state_.status.tone, palette_);
    row->addWidget(
        new SymbolTextLabel(state_.status.symbol, 9, state_.status.text, EditorType::meta(), statusColor, 5));
    if (state_.autosaveFailureHint) {
        auto* warning = new SymbolTextLabel("exclamationmark.triangle.fill", 9, QStringLiteral("Couldn't save edits"),
                                            EditorType::meta(), palette_.warning, 5);
        warning->setObjectName(QStringLiteral("autosaveFailure"));
        warning->setAccessibleName(QStringLiteral("Couldn't save edits"));
        HoverHint::attach(warning, *state_.autosaveFailureHint);
        row->addWidget(warning);
    }
    row->addWidget(PopoverStyle::label(state_.lengthLabel, EditorType::meta(), palette_.text3, content_));
    row->addStretch(1);
    row->addWidget(headerButton("arrow.uturn.backward", QStringLiteral("Undo"),
                                state_.canUndo ? QStringLiteral("Undo (Ctrl+Z)") : QStringLiteral("Nothing to undo"),
                                state_.canUndo, actions_.undo, palette_));
    row->addWidget(
        headerButton("arrow.uturn.forward", QStringLiteral("Redo"),
                     state_.canRedo ? QStringLiteral("Redo (Ctrl+Shift+Z)") : QStringLiteral("Nothing to redo"),
                     state_.canRedo, actions_.redo, palette_));
    row->addWidget(headerTextButton(false, "square.and.arrow.down", QStringLiteral("Save to file"), true,
                                    actions_.saveToFile, palette_));
    row->addWidget(headerTextButton(true, "square.and.arrow.up", QStringLiteral("Share"), state_.canShare,
                                    actions_.share, palette_));
}

void EditorHeaderBar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), palette_.surface); }

} // namespace App
