#include "app/Editor/EditorToolRail.h"

#include "app/Editor/EditorButton.h"
#include "app/Editor/EditorViewModel.h"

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

EditorButton* railButton(const std::string& symbol, bool on, const QString& hint, bool enabled,
                         const std::function<void()>& action, const PMPalette& palette) {
    QColor color = palette.text2;
    if (on) {
        color = palette.accentText;
    } else if (!enabled) {
        color = palette.text3;
        color.setAlphaF(color.alphaF() * 0.4f);
    }
    EditorButtonLook look = EditorButtonLook::icon(symbol, 15, color, 34);
    look.radius = 9;
    if (on) look.fill = palette.weak;
    auto* button = new EditorButton(QString(), look, action);
    button->setObjectName(QString::fromStdString(symbol));
    button->setHint(hint);
    button->setEnabled(enabled);
    return button;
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
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), palette_(palette) {
    setObjectName(QStringLiteral("EditorToolRail"));
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void EditorToolRail::setState(EditorToolRailState state) {
    if (state == state_) return;
    state_ = std::move(state);
    rebuild();
}

void EditorToolRail::rebuild() {
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 12, 0, 0);
    // The separator's own 4-point margins make up the rest of its distance from the buttons.
    column->setSpacing(8);
    column->addWidget(railButton("text.quote", state_.transcriptOn, state_.transcriptHint, state_.transcriptEnabled,
                                 actions_.toggleTranscript, palette_),
                      0, Qt::AlignHCenter);
    column->addWidget(new RailSeparator(palette_.hair, content_), 0, Qt::AlignHCenter);
    column->addWidget(railButton("scissors", false, state_.splitHint, state_.splitEnabled, actions_.split, palette_), 0,
                      Qt::AlignHCenter);
    column->addWidget(
        railButton("plus.magnifyingglass", false, state_.zoomHint, state_.zoomEnabled, actions_.addZoom, palette_), 0,
        Qt::AlignHCenter);
    column->addStretch(1);
}

void EditorToolRail::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), palette_.surface); }

} // namespace App
