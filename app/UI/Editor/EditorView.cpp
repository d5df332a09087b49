#include "app/UI/Editor/EditorView.h"

#include "app/UI/Editor/EditorViewModel.h"

namespace App {

EditorView::EditorView(EditorViewModel& model, ColorScheme scheme, EditorViewOptions options, QWidget* parent)
    : QWidget(parent), model_(&model), scheme_(scheme), options_(std::move(options)) {
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, PMPalette::forScheme(scheme_).bg);
    setPalette(colors);
    if (!options_.showsLiveVideo) setFixedSize(options_.renderSize.value_or(QSize(1512, 982)));
}

EditorView::~EditorView() = default;

} // namespace App
