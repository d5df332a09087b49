#include "app/Editor/Inspector/CaptionsPanel.h"

#include "app/Editor/Captions/CaptionRow.h"
#include "app/Editor/Inspector/InspectorControls.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace App {
namespace {

using Status = Editor::CaptionJobs::Status;

std::optional<QString> statusLine(const Status& status) {
    switch (status.kind) {
    case Status::Kind::checking:
        return QString("Checking for speech…");
    case Status::Kind::transcribing:
        return QString("Transcribing %1 (%2 of %3), %4%")
            .arg(QString::fromStdString(status.name))
            .arg(status.index)
            .arg(status.count)
            .arg(std::lround(status.progress * 100));
    case Status::Kind::failed:
        return QString::fromStdString(status.message);
    case Status::Kind::off:
    case Status::Kind::ready:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

CaptionsPanel::CaptionsPanel(const EditorInspectorState::Captions& state, bool ready,
                             const EditorInspectorActions& actions, const PMPalette& palette, QWidget* parent)
    : QWidget(parent) {
    setEnabled(ready);
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Captions", palette, this));
    column->addWidget(InspectorLayout::row(
        "Show captions", InspectorLayout::toggle(state.on, palette, actions.setCaptionsOn, this, "captionsOn"), palette,
        this));
    if (auto line = statusLine(state.status)) {
        QLabel* note = InspectorLayout::note(*line, palette, this);
        note->setObjectName("captionStatus");
        column->addWidget(note);
    }
    if (!state.on) return;
    using Style = Editor::TimelineCaptionStyle;
    const std::vector<Style> styles{Style::box, Style::outline, Style::plain};
    int selected = int(std::find(styles.begin(), styles.end(), state.style) - styles.begin());
    column->addWidget(InspectorLayout::note("Style", palette, this));
    column->addWidget(InspectorLayout::choices(
        {"Box", "Outline", "Plain"}, selected, palette,
        [styles, set = actions.setCaptionStyle](int i) {
            if (set) set(styles[std::size_t(i)]);
        },
        this, "captionStyle"));
    for (const Editor::CaptionBlock& block : state.blocks)
        column->addWidget(new CaptionRow(
            block.start, block.text(), palette,
            [block, edit = actions.editCaption](std::string text) {
                if (edit) edit(block, text);
            },
            this));
}

} // namespace App
