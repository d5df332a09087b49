#include "app/Editor/Window/EditorHeaderBar.h"

#include "PallimorShare/ShareController.h"
#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Common/HoverHint.h"
#include "app/Editor/Model/EditorViewModel.h"

#include <QHBoxLayout>
#include <QLabel>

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

ShareStatusPill ShareStatusPill::projectDeleted() {
    return {"exclamationmark.triangle.fill", QStringLiteral("Project deleted"), Tone::warning};
}

EditorHeaderState EditorHeaderState::make(const EditorViewModel& viewModel) {
    const auto* coordinator = viewModel.coordinator();
    const auto* share = viewModel.shareController();
    EditorHeaderState state;
    state.title = QString::fromStdString(viewModel.sourceName());
    if (viewModel.notices().projectDeleted()) {
        state.status = ShareStatusPill::projectDeleted();
        state.statusHint = QStringLiteral("This project was deleted, so edits made here are no longer saved.");
    } else {
        state.status = ShareStatusPill::make(share ? &share->state() : nullptr);
    }
    if (const auto& failure = viewModel.notices().autosaveFailure()) {
        state.autosaveFailureHint =
            QStringLiteral("Your edits couldn't be autosaved: ") + QString::fromStdString(*failure);
        // "Saved" beside it would claim the very thing that failed; a share state that says something else stays.
        state.showsStatus = state.status != ShareStatusPill::make(nullptr);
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
    case ShareStatusPill::Tone::warning:
        return palette.warning;
    case ShareStatusPill::Tone::text2:
        break;
    }
    return palette.text2;
}

QColor dimmed(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor headerIconColor(bool enabled, const PMPalette& palette) {
    return enabled ? palette.text2 : dimmed(palette.faint, 0.4);
}

EditorButton* headerButton(const std::string& symbol, const QString& name, const std::function<void()>& action,
                           const PMPalette& palette) {
    auto* button = new EditorButton(QString(), EditorButtonLook::icon(symbol, 13, palette.text2, 26), action);
    button->setObjectName(name);
    button->setAccessibleName(name);
    return button;
}

// An icon button's look, hint and enabled state for whether it can act now.
void showHeaderButton(EditorButton* button, bool enabled, const QString& hint, const PMPalette& palette) {
    EditorButtonLook look = button->look();
    look.content = headerIconColor(enabled, palette);
    button->setLook(look);
    button->setHint(hint);
    button->setEnabled(enabled);
}

EditorButtonLook headerTextLook(bool primary, const std::string& symbol, bool enabled, const PMPalette& palette) {
    EditorButtonLook look = primary ? EditorButtonLook::primary(palette, 12, 6)
                                    : EditorButtonLook::secondary(palette.text, palette.border, 12, 6);
    look.symbol = symbol;
    look.symbolSize = 12;
    look.gap = 5;
    look.fillsWidth = false;
    if (primary && !enabled) look.opacity = 0.5;
    return look;
}

EditorButton* headerTextButton(bool primary, const std::string& symbol, const QString& text,
                               const std::function<void()>& action, const PMPalette& palette) {
    auto* button = new EditorButton(text, headerTextLook(primary, symbol, true, palette), action);
    button->setObjectName(text);
    return button;
}

} // namespace

EditorHeaderBar::EditorHeaderBar(EditorHeaderState state, EditorHeaderActions actions, const PMPalette& palette,
                                 QWidget* parent)
    : EditorStrip(std::move(state), std::move(actions), palette, parent) {
    setObjectName(QStringLiteral("EditorHeaderBar"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    // Room for the window's own buttons at the leading edge.
    row->addSpacing(68 - row->spacing());
    title_ = new EndElidedLabel(state_.title, EditorType::title(), palette_.text, this);
    title_->setObjectName(QStringLiteral("editorTitle"));
    row->addWidget(title_);
    row->addWidget(new SymbolLabel("pencil", 10, palette_.faint, this));
    status_ = new SymbolTextLabel(state_.status.symbol, 9, state_.status.text, EditorType::meta(),
                                  pillColor(state_.status.tone, palette_), 5);
    status_->setObjectName(QStringLiteral("editorStatus"));
    row->addWidget(status_);
    // Hidden while the autosave is fine, when it takes neither room nor spacing.
    autosaveWarning_ = new SymbolTextLabel("exclamationmark.triangle.fill", 9, QStringLiteral("Couldn't save edits"),
                                           EditorType::meta(), palette_.warning, 5);
    autosaveWarning_->setObjectName(QStringLiteral("autosaveFailure"));
    autosaveWarning_->setAccessibleName(QStringLiteral("Couldn't save edits"));
    row->addWidget(autosaveWarning_);
    length_ = PopoverStyle::label(state_.lengthLabel, EditorType::meta(), palette_.text3, this);
    row->addWidget(length_);
    row->addStretch(1);
    undo_ = headerButton("arrow.uturn.backward", QStringLiteral("Undo"), actions_.undo, palette_);
    row->addWidget(undo_);
    redo_ = headerButton("arrow.uturn.forward", QStringLiteral("Redo"), actions_.redo, palette_);
    row->addWidget(redo_);
    row->addWidget(headerTextButton(false, "square.and.arrow.down", QStringLiteral("Save to file"), actions_.saveToFile,
                                    palette_));
    share_ = headerTextButton(true, "square.and.arrow.up", QStringLiteral("Share"), actions_.share, palette_);
    row->addWidget(share_);
    showState();
}

void EditorHeaderBar::showState() {
    title_->setText(state_.title);
    // The whole title, for when the header's width cuts it.
    HoverHint::attach(title_, state_.title);
    status_->setContent(state_.status.symbol, state_.status.text, pillColor(state_.status.tone, palette_));
    status_->setAccessibleName(state_.status.text);
    status_->setVisible(state_.showsStatus);
    HoverHint::attach(status_, state_.statusHint);
    if (state_.autosaveFailureHint) HoverHint::attach(autosaveWarning_, *state_.autosaveFailureHint);
    autosaveWarning_->setVisible(state_.autosaveFailureHint.has_value());
    length_->setText(state_.lengthLabel);
    showHeaderButton(undo_, state_.canUndo,
                     state_.canUndo ? QStringLiteral("Undo (Ctrl+Z)") : QStringLiteral("Nothing to undo"), palette_);
    showHeaderButton(redo_, state_.canRedo,
                     state_.canRedo ? QStringLiteral("Redo (Ctrl+Shift+Z)") : QStringLiteral("Nothing to redo"),
                     palette_);
    share_->setLook(headerTextLook(true, "square.and.arrow.up", state_.canShare, palette_));
    share_->setEnabled(state_.canShare);
}

} // namespace App
