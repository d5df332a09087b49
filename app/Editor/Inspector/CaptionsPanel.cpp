#include "app/Editor/Inspector/CaptionsPanel.h"

#include "app/Common/TogglePill.h"
#include "app/Editor/Captions/CaptionRow.h"
#include "app/Editor/Inspector/InspectorControls.h"

#include "Platform/foundation/ElidedName.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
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
            .arg(QString::fromStdString(Platform::elidedName(status.name)))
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

bool sameCaptionsShape(const EditorInspectorState::Captions& a, const EditorInspectorState::Captions& b) {
    return a.on == b.on && statusLine(a.status).has_value() == statusLine(b.status).has_value() &&
           a.blocks.size() == b.blocks.size();
}

using CaptionStyle = Editor::TimelineCaptionStyle;
const std::vector<CaptionStyle> captionStyles{CaptionStyle::box, CaptionStyle::outline, CaptionStyle::plain};

int captionStyleIndex(CaptionStyle style) {
    auto found = std::find(captionStyles.begin(), captionStyles.end(), style);
    return found == captionStyles.end() ? -1 : int(found - captionStyles.begin());
}

} // namespace

CaptionsPanel::CaptionsPanel(const EditorInspectorState::Captions& state, bool ready,
                             const EditorInspectorActions& actions, const PMPalette& palette, QWidget* parent)
    : QWidget(parent), state_(state) {
    setEnabled(ready);
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Captions", palette, this));
    TogglePill* on = InspectorLayout::toggle(state.on, palette, actions.setCaptionsOn, this, "captionsOn");
    column->addWidget(InspectorLayout::row("Show captions", on, palette, this));
    shows_.push_back([on](const EditorInspectorState::Captions& s) { on->setOn(s.on); });
    if (auto line = statusLine(state.status)) {
        QLabel* note = InspectorLayout::note(*line, palette, this);
        note->setObjectName("captionStatus");
        column->addWidget(note);
        shows_.push_back([note](const EditorInspectorState::Captions& s) {
            note->setText(statusLine(s.status).value_or(QString()));
        });
    }
    if (!state.on) return;
    column->addWidget(InspectorLayout::note("Style", palette, this));
    QWidget* styles = InspectorLayout::choices(
        {"Box", "Outline", "Plain"}, captionStyleIndex(state.style), palette,
        [set = actions.setCaptionStyle](int i) {
            if (set) set(captionStyles[std::size_t(i)]);
        },
        this, "captionStyle");
    column->addWidget(styles);
    shows_.push_back([styles](const EditorInspectorState::Captions& s) {
        InspectorLayout::choose(styles, captionStyleIndex(s.style));
    });
    for (std::size_t i = 0; i < state.blocks.size(); ++i) {
        const Editor::CaptionBlock& block = state.blocks[i];
        auto* row = new CaptionRow(
            block.start, block.text(), palette,
            [this, i, edit = actions.editCaption](std::string text) {
                if (edit) edit(state_.blocks[i], text);
            },
            this);
        column->addWidget(row);
        shows_.push_back([row, i](const EditorInspectorState::Captions& s) {
            row->setBlock(s.blocks[i].start, s.blocks[i].text());
        });
    }
}

bool CaptionsPanel::setState(const EditorInspectorState::Captions& state, bool ready) {
    if (!sameCaptionsShape(state, state_)) return false;
    state_ = state;
    setEnabled(ready);
    for (const auto& show : shows_) show(state_);
    return true;
}

} // namespace App
