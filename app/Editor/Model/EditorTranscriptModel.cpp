#include "app/Editor/Model/EditorTranscriptModel.h"

#include "app/Common/Detached.h"

#include "Platform/foundation/Async.h"

#include <algorithm>

namespace App {

namespace {

// A paragraph that starts this little before a clip still belongs to it.
constexpr double transcriptClipLabelSlack = 0.01;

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

std::vector<Editor::TranscriptItem>
selectableTranscriptItems(const std::vector<Editor::TranscriptParagraph>& paragraphs) {
    std::vector<Editor::TranscriptItem> items;
    for (const auto& paragraph : paragraphs)
        for (const auto& item : paragraph.items)
            if (isSelectableTranscriptItem(item)) items.push_back(item);
    return items;
}

} // namespace

// -1: the end's item is gone (or there was no selection).
void EditorTranscriptModel::matchEnds(Prepared& prepared, const Ends& ends) {
    auto indexOf = [&](const std::optional<std::string>& id) {
        return id ? transcriptIndexOfId(prepared.items, *id).value_or(-1) : -1;
    };
    prepared.ends = ends;
    prepared.lower = indexOf(ends.lower);
    prepared.upper = indexOf(ends.upper);
    prepared.anchor = indexOf(ends.anchor);
}

EditorTranscriptModel::Ends EditorTranscriptModel::endIds() const {
    Ends ends;
    if (selection_) {
        ends.lower = transcriptIdAt(items_, selection_->first);
        ends.upper = transcriptIdAt(items_, selection_->second);
    }
    ends.anchor = transcriptIdAt(items_, anchor_);
    return ends;
}

EditorTranscriptModel::Prepared EditorTranscriptModel::prepare(Editor::EditorCoordinator::TranscriptView view,
                                                               const Ends& ends) {
    Prepared prepared;
    prepared.items = selectableTranscriptItems(view.paragraphs);
    prepared.view = std::move(view);
    matchEnds(prepared, ends);
    return prepared;
}

EditorTranscriptModel::EditorTranscriptModel(Editor::EditorCoordinator* coordinator, Editor::CaptionJobs& captionJobs,
                                             std::string sourceName, QObject* parent)
    : QObject(parent), coordinator_(coordinator), captionJobs_(captionJobs), sourceName_(std::move(sourceName)) {
    hearing_ = hearing();
    connect(&captionJobs_, &Editor::CaptionJobs::statusChanged, this, &EditorTranscriptModel::followHearing);
    connect(&captionJobs_, &Editor::CaptionJobs::pendingSourcesChanged, this, &EditorTranscriptModel::followHearing);
}

EditorTranscriptModel::Hearing EditorTranscriptModel::hearing() const {
    using Kind = Editor::CaptionJobs::Status::Kind;
    const Kind kind = captionJobs_.status().kind;
    if (kind == Kind::checking || kind == Kind::transcribing || !captionJobs_.pendingSources().empty())
        return Hearing::transcribing;
    if (kind == Kind::ready && coordinator_ && coordinator_->captions().transcriptsHoldNoWords())
        return Hearing::noSpeech;
    return Hearing::other;
}

void EditorTranscriptModel::followHearing() {
    const Hearing now = hearing();
    if (now == hearing_) return;
    hearing_ = now;
    emit changed();
}

void EditorTranscriptModel::setSourceName(std::string name) {
    sourceName_ = std::move(name);
    emit changed();
}

void EditorTranscriptModel::setShowsTranscript(bool shows) {
    showsTranscript_ = shows;
    if (shows && !captionJobs_.transcriptWanted && coordinator_) {
        captionJobs_.transcriptWanted = true;
        captionJobs_.update(coordinator_);
    }
    // The panel shows at once with what it had; the new transcript follows from the pool.
    if (shows && outOfDate_ && !building_) runDetached(buildInPool(this));
    emit changed();
}

void EditorTranscriptModel::refreshIfShown() {
    outOfDate_ = true;
    if (showsTranscript_) {
        runDetached(buildInPool(this));
        return;
    }
    ++latestBuild_; // what a build under way brings is out of date too
    building_ = false;
}

void EditorTranscriptModel::refresh() {
    ++latestBuild_; // a build under way is older
    building_ = false;
    Editor::EditorCoordinator::TranscriptView view;
    if (coordinator_) view = coordinator_->captions().transcript(captionJobs_.pendingSources());
    take(prepare(std::move(view), endIds()));
}

QCoro::Task<void> EditorTranscriptModel::buildInPool(QPointer<EditorTranscriptModel> self) {
    if (!self) co_return;
    const std::uint64_t build = ++self->latestBuild_;
    self->building_ = true;
    if (!self->coordinator_) {
        self->building_ = false;
        self->take(prepare({}, self->endIds()));
        co_return;
    }
    auto building = self->coordinator_->captions().transcriptInPool(self->captionJobs_.pendingSources());
    Editor::EditorCoordinator::TranscriptView view = co_await std::move(building);
    // Only the newest build is taken: an older one finishing late would show a timeline that is gone.
    if (!self || build != self->latestBuild_) co_return;
    // The selectable items and where the selection's ends went are found on the pool too: a million items copied
    // and matched by id hold the window for long. The ends are those of now; a selection changed meanwhile is
    // matched again when taken.
    auto preparing = Platform::runInPool(
        [view = std::move(view), ends = self->endIds()]() mutable { return prepare(std::move(view), ends); });
    Prepared prepared = co_await std::move(preparing);
    if (!self || build != self->latestBuild_) co_return;
    self->building_ = false;
    self->take(std::move(prepared));
}

void EditorTranscriptModel::take(Prepared prepared) {
    const Ends ends = endIds();
    outOfDate_ = false;
    paragraphs_ = std::move(prepared.view.paragraphs);
    muted_ = std::move(prepared.view.muted);
    if (ends != prepared.ends) matchEnds(prepared, ends);
    items_ = std::move(prepared.items);
    if (prepared.lower >= 0 && prepared.upper >= 0 && prepared.lower <= prepared.upper)
        selection_ = std::pair{prepared.lower, prepared.upper};
    else
        selection_.reset();
    anchor_ = prepared.anchor >= 0 ? std::optional(prepared.anchor) : std::nullopt;
    emit changed();
}

std::optional<int> EditorTranscriptModel::indexOf(const Editor::TranscriptItem& item) const {
    return transcriptIndexOfId(items_, item.id());
}

bool EditorTranscriptModel::canSelect(const Editor::TranscriptItem& item) const {
    return isSelectableTranscriptItem(item) && indexOf(item);
}

bool EditorTranscriptModel::selectOne(const Editor::TranscriptItem& item) {
    auto index = canSelect(item) ? indexOf(item) : std::nullopt;
    if (!index) return false;
    selection_ = std::pair{*index, *index};
    anchor_ = *index;
    emit changed();
    return true;
}

bool EditorTranscriptModel::extendSelection(const Editor::TranscriptItem& item) {
    auto index = canSelect(item) ? indexOf(item) : std::nullopt;
    std::optional<int> end = anchor_;
    if (!end && selection_) end = selection_->first;
    if (!index || !end) return false;
    selection_ = std::pair{std::min(*index, *end), std::max(*index, *end)};
    emit changed();
    return true;
}

void EditorTranscriptModel::selectSpan(const Editor::TranscriptItem& from, const Editor::TranscriptItem& to) {
    auto i = indexOf(from);
    auto j = indexOf(to);
    if (!i || !j) return;
    selection_ = std::pair{std::min(*i, *j), std::max(*i, *j)};
    anchor_ = *i;
    emit changed();
}

void EditorTranscriptModel::clearSelection() {
    if (!selection_) return;
    selection_.reset();
    emit changed();
}

std::optional<Editor::TranscriptSpan> EditorTranscriptModel::selectedRange() const {
    if (!selection_) return std::nullopt;
    std::optional<Editor::TranscriptSpan> range;
    const int last = std::min(selection_->second, static_cast<int>(items_.size()) - 1);
    for (int i = std::max(selection_->first, 0); i <= last; ++i) {
        auto span = items_[static_cast<std::size_t>(i)].span();
        if (!span) continue;
        if (!range)
            range = span;
        else
            range = Editor::TranscriptSpan{std::min(range->lower, span->lower), std::max(range->upper, span->upper)};
    }
    return range;
}

std::string EditorTranscriptModel::clipLabel(double time) const {
    if (!coordinator_) return {};
    std::optional<Editor::EditorClip> found;
    for (const auto& clip : coordinator_->clips().clips())
        if (clip.start <= time + transcriptClipLabelSlack) found = clip;
    if (!found) return {};
    return "Clip " + std::to_string(found->index + 1) + " · " + found->sourceName.value_or(sourceName_);
}

} // namespace App
