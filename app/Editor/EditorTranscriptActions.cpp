#include "app/Editor/EditorTranscriptActions.h"

#include <algorithm>
#include <cmath>

namespace App {

namespace {

// A cut this short or shorter changes nothing.
constexpr double shortestTranscriptCut = 0.001;
// A paragraph that starts this little before a clip still belongs to it.
constexpr double transcriptClipLabelSlack = 0.01;

bool transcriptActionsReady(const EditorViewModel& model) {
    return model.phase() == EditorViewModel::LoadPhase::ready && model.coordinator();
}

bool isSelectableTranscriptItem(const Editor::TranscriptItem& item) {
    return std::holds_alternative<Editor::TranscriptWordItem>(item.value) ||
           std::holds_alternative<Editor::TranscriptItem::Pause>(item.value);
}

std::optional<int> transcriptIndexOfId(const std::vector<Editor::TranscriptItem>& items, const std::string& id) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id() == id) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<std::string> transcriptIdAt(const std::vector<Editor::TranscriptItem>& items, std::optional<int> index) {
    if (!index || *index < 0 || *index >= static_cast<int>(items.size())) return std::nullopt;
    return items[static_cast<std::size_t>(*index)].id();
}

} // namespace

void EditorTranscriptActions::setShowsTranscript(EditorViewModel& model, bool shows) {
    model.showsTranscript_ = shows;
    if (shows && !model.captionJobs_.transcriptWanted && model.coordinator()) {
        model.captionJobs_.transcriptWanted = true;
        model.captionJobs_.update(model.coordinator());
    }
    model.announce();
}

void EditorTranscriptActions::refresh(EditorViewModel& model) {
    const auto& old = model.transcriptItems_;
    std::optional<std::string> lowerId, upperId;
    if (model.transcriptSelection_) {
        lowerId = transcriptIdAt(old, model.transcriptSelection_->first);
        upperId = transcriptIdAt(old, model.transcriptSelection_->second);
    }
    const std::optional<std::string> anchorId = transcriptIdAt(old, model.transcriptAnchor_);

    Editor::EditorCoordinator::TranscriptView view;
    if (model.coordinator()) view = model.coordinator()->transcript(model.captionJobs_.pendingSources());
    model.transcript_ = std::move(view.paragraphs);
    model.transcriptMuted_ = std::move(view.muted);
    std::vector<Editor::TranscriptItem> items;
    for (const auto& paragraph : model.transcript_)
        for (const auto& item : paragraph.items)
            if (isSelectableTranscriptItem(item)) items.push_back(item);
    model.transcriptItems_ = std::move(items);

    // -1: the end's item is gone (or there was no selection).
    const int lower = lowerId ? transcriptIndexOfId(model.transcriptItems_, *lowerId).value_or(-1) : -1;
    const int upper = upperId ? transcriptIndexOfId(model.transcriptItems_, *upperId).value_or(-1) : -1;
    if (lower >= 0 && upper >= 0 && lower <= upper)
        model.transcriptSelection_ = std::pair{lower, upper};
    else
        model.transcriptSelection_.reset();
    model.transcriptAnchor_ = anchorId ? transcriptIndexOfId(model.transcriptItems_, *anchorId) : std::nullopt;
    model.announce();
}

std::optional<int> EditorTranscriptActions::transcriptIndex(const EditorViewModel& model,
                                                            const Editor::TranscriptItem& item) {
    return transcriptIndexOfId(model.transcriptItems_, item.id());
}

void EditorTranscriptActions::clickTranscriptItem(EditorViewModel& model, const Editor::TranscriptItem& item,
                                                  bool extend) {
    if (!isSelectableTranscriptItem(item)) return;
    auto index = transcriptIndex(model, item);
    if (!index) return;
    const double time = item.span() ? item.span()->lower : 0;
    if (model.coordinator()) model.coordinator()->clearZoomSelection();
    if (extend) {
        std::optional<int> end = model.transcriptAnchor_;
        if (!end && model.transcriptSelection_) end = model.transcriptSelection_->first;
        if (end) {
            model.transcriptSelection_ = std::pair{std::min(*index, *end), std::max(*index, *end)};
            model.announce();
            return;
        }
    }
    model.transcriptSelection_ = std::pair{*index, *index};
    model.transcriptAnchor_ = *index;
    model.seek(time);
    model.announce();
}

void EditorTranscriptActions::dragTranscript(EditorViewModel& model, const Editor::TranscriptItem& from,
                                             const Editor::TranscriptItem& to) {
    auto i = transcriptIndex(model, from);
    auto j = transcriptIndex(model, to);
    if (!i || !j) return;
    if (model.coordinator()) model.coordinator()->clearZoomSelection();
    model.transcriptSelection_ = std::pair{std::min(*i, *j), std::max(*i, *j)};
    model.transcriptAnchor_ = *i;
    model.announce();
}

std::optional<Editor::TranscriptSpan> EditorTranscriptActions::transcriptSelectedRange(const EditorViewModel& model) {
    if (!model.transcriptSelection_) return std::nullopt;
    const auto& items = model.transcriptItems_;
    std::optional<Editor::TranscriptSpan> range;
    const int last = std::min(model.transcriptSelection_->second, static_cast<int>(items.size()) - 1);
    for (int i = std::max(model.transcriptSelection_->first, 0); i <= last; ++i) {
        auto span = items[static_cast<std::size_t>(i)].span();
        if (!span) continue;
        if (!range)
            range = span;
        else
            range = Editor::TranscriptSpan{std::min(range->lower, span->lower), std::max(range->upper, span->upper)};
    }
    return range;
}

void EditorTranscriptActions::deleteTranscriptSelection(EditorViewModel& model) {
    if (!transcriptActionsReady(model)) return;
    auto range = transcriptSelectedRange(model);
    if (!range) return;
    Editor::EditorCoordinator& coordinator = *model.coordinator();
    const Editor::TranscriptSpan span = coordinator.transcriptCut(*range, model.transcript_);
    if (span.upper - span.lower > shortestTranscriptCut) coordinator.deleteOutputSpan(span.lower, span.upper);
    model.setCurrentTime(std::min(span.lower, coordinator.outputDuration()));
    model.afterEdit();
}

void EditorTranscriptActions::restore(EditorViewModel& model, const Editor::TranscriptRemovedItem& item) {
    if (!transcriptActionsReady(model) || model.coordinator()->restoreRefusal(item)) return;
    model.coordinator()->restore(item);
    model.afterEdit();
}

void EditorTranscriptActions::fixTranscriptWord(EditorViewModel& model, const Editor::TranscriptWordItem& word,
                                                const std::string& text) {
    if (!transcriptActionsReady(model) || text == word.text) return;
    model.coordinator()->fixTranscriptWord(word.transcript, word.word, text);
    model.afterEdit();
}

std::string EditorTranscriptActions::transcriptClipLabel(const EditorViewModel& model, double time) {
    if (!model.coordinator()) return {};
    std::optional<Editor::EditorClip> found;
    for (const auto& clip : model.coordinator()->clips())
        if (clip.start <= time + transcriptClipLabelSlack) found = clip;
    if (!found) return {};
    return "Clip " + std::to_string(found->index + 1) + " · " + found->sourceName.value_or(model.sourceName());
}

} // namespace App
