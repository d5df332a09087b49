#include "app/Editor/Window/EditorToolRail.h"

#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Model/EditorViewModel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace App {

EditorToolRailState EditorToolRailState::make(const EditorViewModel& viewModel) {
    bool ready = viewModel.phase() == EditorViewModel::LoadPhase::ready;
    const auto* coordinator = viewModel.coordinator();
    bool canSplit = coordinator && coordinator->clips().canSplitSelected(viewModel.playback().currentTime());
    EditorToolRailState state;
    state.transcriptOn = viewModel.transcript().showsTranscript();
    state.transcriptEnabled = ready;
    state.transcriptHint =
        state.transcriptOn ? QStringLiteral("Close the transcript") : QStringLiteral("Edit by transcript");
    state.splitEnabled = ready && canSplit;
    state.splitHint = canSplit ? QStringLiteral("Split the selected clips at the playhead (T or Ctrl+B)")
                               : QStringLiteral("Select a clip under the playhead to split it");
    state.zoomEnabled = ready;
    state.zoomHint = QStringLiteral("Add a zoom at the playhead (Z)");
    return state;
}

namespace {

EditorButton* railButton(const std::string& symbol, const std::function<void()>& action, const PMPalette& palette) {
    auto* button = new EditorButton(QString(), EditorButtonLook::icon(symbol, 15, palette.text2, 34), action);
    button->setObjectName(QString::fromStdString(symbol));
    return button;
}

// A rail button's look (on, enabled, or neither), hint and enabled state.
void showRailButton(EditorButton* button, bool on, const QString& hint, bool enabled, const PMPalette& palette) {
    QColor color = palette.text2;
    if (on) {
        color = palette.accentText;
    } else if (!enabled) {
        color = palette.faint;
        color.setAlphaF(color.alphaF() * 0.4f);
    }
    EditorButtonLook look = EditorButtonLook::icon(button->objectName().toStdString(), 15, color, 34);
    look.radius = 9;
    if (on) look.fill = palette.weak;
    button->setLook(look);
    button->setHint(hint);
    button->setEnabled(enabled);
}

class RailSeparator : public QWidget {
public:
    RailSeparator(QColor color, QWidget* parent) : QWidget(parent), color_(std::move(color)) { setFixedSize(22, 9); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRectF(0, 4, 22, 1), color_); }

private:
    QColor color_;
};

} // namespace

EditorToolRail::EditorToolRail(EditorToolRailState state, EditorToolRailActions actions, const PMPalette& palette,
                               QWidget* parent)
    : EditorStrip(std::move(state), std::move(actions), palette, parent) {
    setObjectName(QStringLiteral("EditorToolRail"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    // The separator's own 4-point margins make up the rest of its distance from the buttons.
    column->setSpacing(8);
    transcript_ = railButton("text.quote", actions_.toggleTranscript, palette_);
    column->addWidget(transcript_, 0, Qt::AlignHCenter);
    column->addWidget(new RailSeparator(palette_.hair, this), 0, Qt::AlignHCenter);
    split_ = railButton("scissors", actions_.split, palette_);
    column->addWidget(split_, 0, Qt::AlignHCenter);
    zoom_ = railButton("plus.magnifyingglass", actions_.addZoom, palette_);
    column->addWidget(zoom_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    showState();
}

void EditorToolRail::showState() {
    showRailButton(transcript_, state_.transcriptOn, state_.transcriptHint, state_.transcriptEnabled, palette_);
    showRailButton(split_, false, state_.splitHint, state_.splitEnabled, palette_);
    showRailButton(zoom_, false, state_.zoomHint, state_.zoomEnabled, palette_);
}

} // namespace App
