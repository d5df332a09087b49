#include "app/Library/ProjectLibraryModel.h"

#include "Platform/foundation/Async.h"
#include "Platform/foundation/ElidedName.h"
#include "Platform/foundation/Iso8601.h"
#include "Platform/foundation/NameFromWords.h"
#include "app/Common/DialogFolders.h"
#include "app/Common/PlainTextAlert.h"
#include "app/Common/SavePanel.h"
#include "app/Common/UserDefaults.h"
#include "app/Common/WindowModalDialog.h"
#include "app/Library/LibraryMediaProbe.h"
#include "app/Library/LibraryMediaRemoval.h"
#include "app/Library/PallimorDocument.h"

#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <unordered_set>

namespace App {

namespace {

namespace fs = std::filesystem;

// A double click, or a press repeated at once, opens a project once.
constexpr auto reopenGuard = std::chrono::milliseconds(600);

// How many recordings a batch of the enrichment probes before its rows are shown: a small library shows its facts
// soon, and a library of thousands publishes a few dozen states, not one per project (each new state sorts the
// whole library again).
size_t probeBatchSize(size_t recordings) { return std::clamp<size_t>(recordings / 32, 64, 512); }

void takeProbe(ProjectLibraryEntry& entry, const LibraryMediaProbe::Stats& stats) {
    entry.durationSeconds = stats.duration;
    entry.pixelWidth = stats.width;
    entry.pixelHeight = stats.height;
    entry.pendingMedia = false;
}

// Frees on the pool what the main thread lets go of: the rows of a library of thousands take milliseconds to free.
template <typename Held>
void freeInPool(Held held) {
    auto job = [kept = std::make_shared<Held>(std::move(held))]() mutable { kept.reset(); };
    Platform::runInPool(std::move(job));
}

std::string bundleFileName(std::string base) {
    std::replace(base.begin(), base.end(), ':', '-');
    return Platform::NameFromWords::fileName(base, ".pallimor", "Recording");
}

std::string suggestedBase(const Editor::ProjectStore& store, const std::string& id) {
    try {
        if (auto exported = store.exportedProject(id)) return exported->suggestedName;
    } catch (const std::exception&) {
    }
    return "Recording";
}

QCoro::Task<std::optional<fs::path>> askExportDestination(QPointer<QWidget> window, std::string suggested) {
    auto defaults = UserDefaults::standard();
    const fs::path proposed = DialogFolders::start(*defaults, DialogFolders::project) / suggested;
    auto* dialog = new SavePanel(window, QString(), QString::fromStdString(proposed.string()),
                                 QStringLiteral("Pallimor Project (*.pallimor)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QPointer<QFileDialog> shown(dialog);
    auto answering = WindowModalDialog::answer(dialog);
    const std::optional<int> answer = co_await std::move(answering);
    if (!shown || answer != QDialog::Accepted || shown->selectedFiles().isEmpty()) co_return std::nullopt;
    const std::string chosen = shown->selectedFiles().front().toStdString();
    DialogFolders::remember(*defaults, DialogFolders::project, chosen);
    co_return fs::path(chosen);
}

QCoro::Task<bool> askDelete(QPointer<QWidget> window, std::string title) {
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QString(),
                        QStringLiteral("Delete %1?").arg(QString::fromStdString(Platform::quotedElidedName(title))),
                        QMessageBox::NoButton, window);
    alert->setInformativeText(
        QStringLiteral("This permanently removes the recording and all its edits. This can\u2019t be undone."));
    showAsPlainText(*alert);
    QPushButton* remove = alert->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Deleting is for good: Enter, like Escape, keeps the project, and only a deliberate press on Delete removes it.
    alert->setDefaultButton(cancel);
    QPointer<QMessageBox> shown(alert);
    auto answering = WindowModalDialog::answer(alert);
    co_await std::move(answering);
    co_return shown && shown->clickedButton() == remove;
}

QCoro::Task<void> showWarning(QPointer<QWidget> window, std::string message, std::string informative) {
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QString(), QString::fromStdString(message), QMessageBox::Ok, window);
    alert->setInformativeText(QString::fromStdString(informative));
    showAsPlainText(*alert);
    auto answering = WindowModalDialog::answer(alert);
    co_await std::move(answering);
}

} // namespace

ProjectLibraryModel::ProjectLibraryModel(Editor::ProjectStore store,
                                         std::function<std::vector<fs::path>()> mediaFolders, QObject* parent)
    : QObject(parent), store_(std::move(store)), mediaFolders_(std::move(mediaFolders)) {
    state_ = std::make_shared<ProjectLibraryViewState>(
        ProjectLibraryViewState::make(std::vector<FormattedLibraryEntry>{}, {}, std::nullopt, sort_));
}

ProjectLibraryModel::Prompts ProjectLibraryModel::standardPrompts(QWidget* window) {
    QPointer<QWidget> over(window);
    return {[over](std::string suggested) { return askExportDestination(over, std::move(suggested)); },
            [over](std::string title) { return askDelete(over, std::move(title)); },
            [over](std::string message, std::string informative) {
                return showWarning(over, std::move(message), std::move(informative));
            }};
}

ProjectLibraryEntry ProjectLibraryModel::baseEntry(const Editor::ProjectStore::ProjectListItem& item) {
    ProjectLibraryEntry entry;
    entry.id = item.id;
    entry.title = item.title;
    entry.createdAt = Platform::parseIso8601(item.createdAt);
    entry.updatedAt = Platform::parseIso8601(item.updatedAt);
    entry.sourceName = item.sourceName;
    entry.hasLiveLink =
        item.shareStatus == Editor::ProjectShareStatus::ready && item.shareURL && !item.shareURL->empty();
    entry.interruptedCause = item.interruptedCause;
    entry.pendingMedia = item.recordingPath.has_value();
    return entry;
}

ProjectLibraryModel::Listing ProjectLibraryModel::readListing(const Editor::ProjectStore& store,
                                                              LibraryProbeCache& cache, LibraryDate now,
                                                              Choice choice) {
    Listing listing;
    const auto items = store.projects();
    listing.entries.reserve(items.size());
    listing.formatted.reserve(items.size());
    std::unordered_set<std::string> recordings;
    for (const auto& item : items) {
        ProjectLibraryEntry entry = baseEntry(item);
        if (const auto& path = item.recordingPath) {
            recordings.insert(*path);
            auto stamp = LibraryProbeCache::FileStamp::of(*path);
            if (stamp) entry.sizeBytes = stamp->sizeBytes;
            if (auto known = stamp ? cache.find(*path, *stamp) : std::nullopt)
                takeProbe(entry, *known);
            else
                listing.unprobed.push_back({item.id, *path, stamp});
        }
        listing.formatted.push_back(FormattedLibraryEntry::make(entry, now));
        listing.positions.emplace(entry.id, listing.entries.size());
        listing.entries.push_back(std::move(entry));
    }
    cache.keepOnly(recordings);
    listing.state = std::make_shared<ProjectLibraryViewState>(
        ProjectLibraryViewState::make(listing.formatted, choice.searchText, std::nullopt, choice.sort));
    listing.choice = std::move(choice);
    return listing;
}

// A probe changes neither the order nor what a search finds (dates and words), so the batch's rows take the places
// their older selves had.
ProjectLibraryModel::Formatted ProjectLibraryModel::formatBatch(std::vector<ProjectLibraryEntry> probed,
                                                                LibraryDate now,
                                                                std::shared_ptr<const ProjectLibraryViewState> base) {
    Formatted formatted;
    std::unordered_map<std::string, size_t> batch;
    for (const auto& entry : probed) {
        batch.emplace(entry.id, formatted.entries.size());
        formatted.entries.push_back(FormattedLibraryEntry::make(entry, now));
    }
    auto state = std::make_shared<ProjectLibraryViewState>(*base);
    for (auto& row : state->rows)
        if (auto found = batch.find(row.id); found != batch.end()) row = formatted.entries[found->second].row;
    formatted.base = std::move(base);
    formatted.state = std::move(state);
    return formatted;
}

void ProjectLibraryModel::refresh() { reload(++generation_); }

QCoro::Task<void> ProjectLibraryModel::reload(uint64_t generation) {
    QPointer<ProjectLibraryModel> self(this);
    auto job = [store = store_, cache = probeCache_, now = clock(), choice = choice()] {
        return readListing(store, *cache, now, choice);
    };
    auto read = Platform::runInPool(std::move(job));
    Listing listing = co_await std::move(read);
    if (!self || generation != generation_) co_return; // a later reload was started: it lands instead
    auto unprobed = std::move(listing.unprobed);
    land(std::move(listing));
    emit refreshed();
    enrich(std::move(unprobed), generation);
}

void ProjectLibraryModel::land(Listing listing) {
    std::swap(entries_, listing.entries);
    std::swap(formatted_, listing.formatted);
    std::swap(positions_, listing.positions);
    auto state = std::move(listing.state);
    const bool chosenSince = listing.choice != choice();
    freeInPool(std::move(listing)); // the lists it replaced
    if (chosenSince) return rebuild();
    state->toast = state_->toast;
    publish(std::move(state));
}

QCoro::Task<void> ProjectLibraryModel::enrich(std::vector<Unprobed> recordings, uint64_t generation) {
    QPointer<ProjectLibraryModel> self(this);
    const size_t batchSize = probeBatchSize(recordings.size());
    for (size_t start = 0; start < recordings.size(); start += batchSize) {
        if (!self || generation != generation_) co_return;
        const auto first = recordings.begin() + ptrdiff_t(start);
        const std::vector<Unprobed> batch(first, first + ptrdiff_t(std::min(batchSize, recordings.size() - start)));
        std::vector<fs::path> movies;
        for (const auto& recording : batch) movies.emplace_back(recording.path);
        auto probing = LibraryMediaProbe::statsOfAll(std::move(movies), probe);
        const std::vector<LibraryMediaProbe::Stats> found = co_await std::move(probing);
        if (!self || generation != generation_) co_return;
        std::vector<ProjectLibraryEntry> probed;
        for (size_t i = 0; i < batch.size(); ++i) {
            auto at = positions_.find(batch[i].id);
            if (at == positions_.end()) continue;
            probed.push_back(entries_[at->second]);
            takeProbe(probed.back(), found[i]);
        }
        auto job = [probed = std::move(probed), now = clock(), base = state_]() mutable {
            return formatBatch(std::move(probed), now, std::move(base));
        };
        auto formatting = Platform::runInPool(std::move(job));
        Formatted formatted = co_await std::move(formatting);
        if (!self || generation != generation_) co_return;
        applyProbes(batch, found, std::move(formatted));
    }
    if (self && generation == generation_) emit enrichmentFinished();
}

// The positions are those the batch was formatted from: a reload since would have ended the enrichment.
void ProjectLibraryModel::applyProbes(const std::vector<Unprobed>& batch,
                                      const std::vector<LibraryMediaProbe::Stats>& found, Formatted formatted) {
    for (size_t i = 0, made = 0; i < batch.size(); ++i) {
        if (batch[i].stamp) probeCache_->keep(batch[i].path, *batch[i].stamp, found[i]);
        auto at = positions_.find(batch[i].id);
        if (at == positions_.end()) continue;
        takeProbe(entries_[at->second], found[i]);
        std::swap(formatted_[at->second], formatted.entries[made++]);
    }
    // A search, a sort or the notice changed the state meanwhile: it is made again, with the batch in it.
    if (formatted.base != state_) return rebuild();
    publish(std::move(formatted.state));
    freeInPool(std::move(formatted));
}

void ProjectLibraryModel::rebuild(std::optional<ProjectLibraryToast> toast) {
    auto shown = toast ? toast : state_->toast;
    publish(std::make_shared<ProjectLibraryViewState>(
        ProjectLibraryViewState::make(formatted_, searchText_, shown, sort_)));
}

void ProjectLibraryModel::publish(std::shared_ptr<const ProjectLibraryViewState> next) {
    auto replaced = std::exchange(state_, std::move(next));
    emit stateChanged();
    freeInPool(std::move(replaced)); // after the window let go of it too
}

void ProjectLibraryModel::clearToast() {
    auto next = std::make_shared<ProjectLibraryViewState>(*state_);
    next->toast.reset();
    publish(std::move(next));
}

void ProjectLibraryModel::open(const std::string& id) {
    LibraryDate now = clock();
    if (lastOpen_ && lastOpen_->first == id && now - lastOpen_->second < reopenGuard) return presentProject(id);
    lastOpen_ = {id, now};
    openProject(id);
}

void ProjectLibraryModel::exportProject(const std::string& id) { exportTo(id); }

QCoro::Task<void> ProjectLibraryModel::exportTo(std::string id) {
    QPointer<ProjectLibraryModel> self(this);
    auto nameJob = [store = store_, id] { return suggestedBase(store, id); };
    auto named = Platform::runInPool(std::move(nameJob));
    std::string base = co_await std::move(named);
    if (!self) co_return;
    auto asking = prompts.exportDestination(bundleFileName(base));
    const std::optional<fs::path> destination = co_await std::move(asking);
    if (!destination || !self) co_return;
    std::optional<std::string> failure = Platform::NameFromWords::nameRefusal(*destination);
    if (!failure) {
        auto job = [store = store_, id, target = *destination] { PallimorDocument::exportProject(store, id, target); };
        try {
            auto written = Platform::runInPool(std::move(job));
            co_await std::move(written);
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    if (!self) co_return;
    if (failure) {
        auto telling = prompts.warn("Couldn\u2019t export the project", *failure);
        co_await std::move(telling);
        if (!self) co_return;
    }
    emit exportFinished(QString::fromStdString(failure.value_or(std::string())));
}

void ProjectLibraryModel::requestDelete(const std::string& id) { deleteAfterAsking(id); }

QCoro::Task<void> ProjectLibraryModel::deleteAfterAsking(std::string id) {
    QPointer<ProjectLibraryModel> self(this);
    auto listJob = [store = store_] { return store.projects(); };
    auto listed = Platform::runInPool(std::move(listJob));
    auto items = co_await std::move(listed);
    if (!self) co_return;
    auto item = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.id == id; });
    if (item == items.end()) co_return;
    auto asking = prompts.confirmDelete(item->title);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self) co_return;
    auto closing = closeProject(id);
    co_await std::move(closing);
    if (!self) co_return;
    auto job = [store = store_, id, recording = item->recordingPath, folders = mediaFolders_()] {
        if (recording) LibraryMediaRemoval::discardTake(*recording, folders);
        store.deleteProject(id);
    };
    auto removed = Platform::runInPool(std::move(job));
    co_await std::move(removed);
    if (!self) co_return;
    emit deleted(QString::fromStdString(id));
    refresh();
}

QCoro::Task<void> ProjectLibraryModel::renameTo(std::string id, std::string title) {
    QPointer<ProjectLibraryModel> self(this);
    auto job = [store = store_, id, title] { return store.rename(id, title); };
    auto renaming = Platform::runInPool(std::move(job));
    std::optional<std::string> stored = co_await std::move(renaming);
    if (!self) co_return;
    if (stored) emit self->renamed(QString::fromStdString(id), QString::fromStdString(*stored));
    self->refresh();
}

QCoro::Task<void> ProjectLibraryModel::copyLinkOf(std::string id) {
    QPointer<ProjectLibraryModel> self(this);
    auto job = [store = store_, id] { return store.share(id); };
    auto read = Platform::runInPool(std::move(job));
    auto share = co_await std::move(read);
    if (!self || !share || !share->shareURL || share->shareURL->empty()) co_return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(*share->shareURL));
}

ProjectLibraryActions ProjectLibraryModel::actions() {
    QPointer<ProjectLibraryModel> self(this);
    ProjectLibraryActions actions;
    actions.open = [self](const std::string& id) {
        if (self) self->open(id);
    };
    actions.deleteProject = [self](const std::string& id) {
        if (self) self->requestDelete(id);
    };
    actions.copyLink = [self](const std::string& id) {
        if (self) self->copyLinkOf(id);
    };
    actions.rename = [self](const std::string& id, const std::string& title) {
        if (self) self->renameTo(id, title);
    };
    actions.exportProject = [self](const std::string& id) {
        if (self) self->exportProject(id);
    };
    actions.newRecording = [self](const QRectF& button) {
        if (self) self->startRecording(button);
    };
    actions.setSearch = [self](const std::string& text) {
        if (!self) return;
        self->searchText_ = text;
        self->rebuild();
    };
    actions.setSort = [self](LibrarySort sort) {
        if (!self || self->sort_ == sort) return;
        self->sort_ = sort;
        self->rebuild();
    };
    actions.openToastProject = [self](const std::string& id) {
        if (!self) return;
        self->clearToast();
        self->open(id);
    };
    actions.manageStorage = [self] {
        if (self) self->manageStorage();
    };
    actions.dismissToast = [self] {
        if (self) self->clearToast();
    };
    return actions;
}

} // namespace App
