#include "app/Editor/Window/EditorSideColumn.h"

#include "PallimorShare/ShareController.h"
#include "app/Common/RemadeFocus.h"
#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Export/EditorExportBindings.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Inspector/EditorInspector.h"
#include "app/Editor/Inspector/EditorInspectorBindings.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Share/SharePanel.h"
#include "app/Editor/Share/SharePanelBindings.h"

#include <QAbstractButton>
#include <QVBoxLayout>

namespace App {

EditorSideColumn::Panel EditorSideColumn::panelFor(bool showSharePanel, bool hasShareController, bool showExportPanel) {
    if (showSharePanel && hasShareController) return Panel::share;
    if (showExportPanel) return Panel::exportPanel;
    return Panel::inspector;
}

EditorSideColumn::EditorSideColumn(EditorViewModel& model, bool showsLiveVideo, const PMPalette& palette,
                                   const EditorPalette& editorPalette, QWidget* over, QWidget* parent)
    : QWidget(parent), model_(&model), showsLiveVideo_(showsLiveVideo), pal_(palette), ed_(editorPalette), over_(over) {
    setObjectName(QStringLiteral("rightColumn"));
    setFixedWidth(width);
    layout_ = stackedColumn(this);
    shown_ = asked();
    panel_ = makePanel(shown_);
    layout_->addWidget(panel_);
}

EditorSideColumn::Panel EditorSideColumn::asked() const {
    const EditorExportModel& exporting = model_->exportModel();
    return panelFor(exporting.showsSharePanel(), exporting.shareController() != nullptr, exporting.showsExportPanel());
}

QWidget* EditorSideColumn::makePanel(Panel panel) {
    EditorViewModel& model = *model_;
    switch (panel) {
    case Panel::share:
        return new SharePanel(SharePanelState::make(model.exportModel()),
                              SharePanelBindings::actions(model.exportModel()), pal_);
    case Panel::exportPanel:
        return new EditorExportPanel(EditorExportPanelState::make(model.exportModel()),
                                     EditorExportBindings::actions(model.exportModel(), over_), pal_);
    case Panel::inspector:
        break;
    }
    return new EditorInspector(EditorInspectorBindings::state(model), EditorInspectorBindings::actions(model),
                               showsLiveVideo_, pal_, ed_);
}

void EditorSideColumn::refresh() {
    const Panel panel = asked();
    if (panel != shown_) {
        if (shown_ == Panel::inspector) opener_.emplace(this);
        // The focused control goes with the panel, and the focus with it to no control at all.
        const bool heldFocus = focusedControlUnder(panel_) != nullptr;
        delete panel_;
        shown_ = panel;
        panel_ = makePanel(panel);
        layout_->addWidget(panel_);
        if (heldFocus && opener_) opener_->refocus();
        if (panel == Panel::inspector) opener_.reset();
        return;
    }
    const EditorExportModel& exporting = model_->exportModel();
    switch (panel) {
    case Panel::share:
        static_cast<SharePanel*>(panel_)->setState(SharePanelState::make(exporting));
        break;
    case Panel::exportPanel:
        static_cast<EditorExportPanel*>(panel_)->setState(EditorExportPanelState::make(exporting));
        break;
    case Panel::inspector:
        refreshInspector();
        break;
    }
}

void EditorSideColumn::refreshInspector() {
    if (shown_ == Panel::inspector)
        static_cast<EditorInspector*>(panel_)->setState(EditorInspectorBindings::state(*model_));
}

bool EditorSideColumn::closePanel() {
    if (shown_ == Panel::inspector) return false;
    auto* close = panel_->findChild<QAbstractButton*>(QStringLiteral("Close"));
    if (!close || !close->isEnabled() || !close->isVisible()) return false;
    close->click();
    return true;
}

} // namespace App
