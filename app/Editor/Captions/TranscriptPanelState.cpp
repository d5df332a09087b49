#include "app/Editor/Captions/TranscriptPanelState.h"

#include "app/Editor/Model/EditorTranscriptModel.h"

#include <algorithm>

namespace App {

using Editor::TranscriptItem;

namespace {

// Whether both hold paragraphs of the same ids, each with or without a label, holding items of the same ids in order.
// The counts are compared first: an item's id is text made anew at each call, and a long transcript has a million.
bool sameTranscriptShape(const TranscriptPanelState& a, const TranscriptPanelState& b) {
    auto sameParagraph = [](const TranscriptPanelState::Paragraph& x, const TranscriptPanelState::Paragraph& y) {
        return x.id == y.id && x.label.isEmpty() == y.label.isEmpty() && x.items.size() == y.items.size();
    };
    if (!std::equal(a.paragraphs.begin(), a.paragraphs.end(), b.paragraphs.begin(), b.paragraphs.end(), sameParagraph))
        return false;
    for (std::size_t p = 0; p < a.paragraphs.size(); ++p) {
        const auto& items = a.paragraphs[p].items;
        const auto& others = b.paragraphs[p].items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].id() != others[i].id()) return false;
    }
    return true;
}

double paragraphStart(const Editor::TranscriptParagraph& paragraph) {
    if (paragraph.clipStart) return *paragraph.clipStart;
    for (const auto& item : paragraph.items) {
        if (auto span = item.span()) return span->lower;
        if (const auto* pending = std::get_if<TranscriptItem::Pending>(&item.value)) return pending->start;
    }
    return 0;
}

} // namespace

QString TranscriptPanelState::clipLabel(const std::vector<Editor::EditorClip>& clips, double time,
                                        const std::string& fallbackName) {
    const Editor::EditorClip* found = nullptr;
    for (const auto& clip : clips) {
        if (clip.start <= time + 0.01) found = &clip;
    }
    if (!found) return {};
    return QStringLiteral("Clip ") + QString::number(found->index + 1) + QStringLiteral(" \u00B7 ") +
           QString::fromStdString(found->sourceName.value_or(fallbackName));
}

TranscriptPanelState TranscriptPanelState::make(const EditorTranscriptModel& model) {
    TranscriptPanelState state;
    std::vector<Editor::EditorClip> clips;
    if (const auto* coordinator = model.coordinator()) clips = coordinator->clips().clips();
    // Only the items the panel shows are copied: a long transcript played by many clips has a million, and each
    // state is made on the window's thread.
    std::size_t room = builtItems;
    for (const auto& paragraph : model.paragraphs()) {
        for (const auto& item : paragraph.items)
            state.transcribing = state.transcribing || std::holds_alternative<TranscriptItem::Pending>(item.value);
        const std::size_t taken = std::min(room, paragraph.items.size());
        state.itemsLeftOut += paragraph.items.size() - taken;
        if (room == 0) continue;
        room -= taken;
        Paragraph shown{paragraph.id, {}, {paragraph.items.begin(), paragraph.items.begin() + std::ptrdiff_t(taken)}};
        if (paragraph.clipStart) shown.label = clipLabel(clips, paragraphStart(paragraph), model.sourceName());
        for (const auto& item : shown.items) {
            if (item.span()) state.items.push_back(item);
        }
        state.paragraphs.push_back(std::move(shown));
    }
    const auto hearing = model.hearing();
    state.transcribing = state.transcribing || hearing == EditorTranscriptModel::Hearing::transcribing;
    state.noSpeech = hearing == EditorTranscriptModel::Hearing::noSpeech;
    state.selection = model.selection();
    for (const auto& name : model.muted()) state.muted.push_back(QString::fromStdString(name));
    return state;
}

QString TranscriptPanelState::emptyText() const {
    if (transcribing) return QStringLiteral("Transcribing\u2026");
    if (noSpeech) return QStringLiteral("No speech was heard.");
    return QStringLiteral("No words to show yet.");
}

bool TranscriptPanelState::sameShape(const TranscriptPanelState& other) const {
    if (paragraphs.empty() && other.paragraphs.empty()) return emptyText() == other.emptyText();
    return sameTranscriptShape(*this, other);
}

} // namespace App
