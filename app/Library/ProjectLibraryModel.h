#pragma once

// The one model behind the project library window. It reads the project store into one entry per project, fills
// in each recording's length and picture size in the background, and publishes the window's whole view state,
// rebuilt from scratch on every change. Every action of the window lands here, handed to the views as one record
// of callbacks (`actions()`).
//
// How a reload works: `refresh()` reads the store's list and each recording's file size and change time on the
// thread pool, takes what an earlier probe found of every recording whose file is unchanged (LibraryProbeCache),
// formats each row, sorts and filters them into the window's state, and lands the result on the main thread.
// Reloads can overlap (the window activates while an earlier one still reads), so each carries a generation number
// and only the latest one started lands; an older one that finishes later is dropped. A landed reload starts the
// enrichment of the recordings left: batches in list order, each probed on the library's background pool several
// at a time, its rows formatted and put into a copy of the state there too, applied only when no later reload has
// started since. The state is shared, never copied, with the window; what a new state replaces is freed on the
// pool. So the main thread's part of a reload or a batch is a swap, whatever the library's size; only the person's
// own search, sort and dismissal of the notice sort and filter the formatted rows on it.
//
// Deleting asks first, then closes the project's editor and waits until it has closed (its last edits saved, its
// voiceover take committed: nothing of it is written after the files go), then removes the take's media only where it
// lies inside the application's own media folders (see LibraryMediaRemoval), then the project. Export asks for a
// destination and writes the bundle on the pool; a failure is shown in a warning. The three questions are `prompts`,
// which tests answer themselves. Each is awaited: the dialog shows while the application goes on, and the model acts on
// the answer only if it still exists.
//
// Main thread only; nothing here blocks on the disk.

#include "Editor/Project/ProjectStore.h"
#include "app/Library/LibraryMediaProbe.h"
#include "app/Library/LibraryProbeCache.h"
#include "app/Library/ProjectLibraryActions.h"
#include "app/Library/ProjectLibraryViewState.h"

#include <QCoroTask>
#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QWidget;

namespace App {

class ProjectLibraryModel : public QObject {
    Q_OBJECT

public:
    struct Prompts {
        // The bundle's destination for the suggested file name; nothing when the user cancels.
        std::function<QCoro::Task<std::optional<std::filesystem::path>>(std::string suggestedFileName)>
            exportDestination;
        // Whether to delete the project titled so.
        std::function<QCoro::Task<bool>(std::string title)> confirmDelete;
        // A warning with its message and informative text; resumes once it is dismissed.
        std::function<QCoro::Task<void>(std::string message, std::string informative)> warn;
    };

    // `mediaFolders` names, at the moment of each deletion, the folders whose takes a deletion may remove.
    ProjectLibraryModel(Editor::ProjectStore store, std::function<std::vector<std::filesystem::path>()> mediaFolders,
                        QObject* parent = nullptr);

    const ProjectLibraryViewState& state() const { return *state_; }
    // The same, to keep without a copy (the window's view does).
    std::shared_ptr<const ProjectLibraryViewState> sharedState() const { return state_; }
    const Editor::ProjectStore& store() const { return store_; }

    // Re-reads the store and republishes; restarts the enrichment.
    void refresh();
    // Republishes from the current entries, search text and sort; a given toast replaces the shown one.
    void rebuild(std::optional<ProjectLibraryToast> toast = std::nullopt);
    // Opens the project, unless the same one was opened less than 0.6 seconds ago: that is a double click's second
    // half, under which the window manager raised the library, and it only brings the project's editor forward again.
    void open(const std::string& id);
    void exportProject(const std::string& id);
    void requestDelete(const std::string& id);

    // A fresh record on each call; every callback holds the model weakly.
    ProjectLibraryActions actions();

    std::function<void(const std::string& id)> openProject = [](const std::string&) {};
    // Brings the project's editor forward when one is open; opens nothing.
    std::function<void(const std::string& id)> presentProject = [](const std::string&) {};
    // Closes the project's editor, open or still opening, and resumes once it has closed; at once without one.
    std::function<QCoro::Task<void>(std::string id)> closeProject = [](std::string) -> QCoro::Task<void> { co_return; };
    std::function<void(const QRectF& button)> startRecording = [](const QRectF&) {};
    std::function<void()> manageStorage = [] {};
    Prompts prompts = standardPrompts();
    // The time rows are formatted against and the 0.6-second rule measures with.
    std::function<LibraryDate()> clock = [] { return std::chrono::system_clock::now(); };
    // Reads a recording's length and picture size, on a pool thread.
    LibraryMediaProbe::Probe probe = LibraryMediaProbe::statsBlocking;

    // Dialogs modal to `window` (the library window; to the whole application without one), each shown without an
    // event loop of its own.
    static Prompts standardPrompts(QWidget* window = nullptr);

signals:
    void stateChanged();
    // A reload landed (its entries are in `state()`).
    void refreshed();
    // The enrichment of the latest reload probed its last recording.
    void enrichmentFinished();
    // An export ended; `failure` is empty when the bundle was written.
    void exportFinished(const QString& failure);
    // A confirmed deletion removed the project (the reload it starts has not landed yet).
    void deleted(const QString& id);
    // A rename was stored: `title` is the project's title now (trimmed, or the old one when the new was blank).
    // An editor open on the project shows it too.
    void renamed(const QString& id, const QString& title);

private:
    // A recording the probe has still to read, as the listing found its file.
    struct Unprobed {
        std::string id;
        std::string path;
        std::optional<LibraryProbeCache::FileStamp> stamp;
    };
    // What the window shows is chosen by these; a state made for other ones is made again.
    struct Choice {
        std::string searchText;
        LibrarySort sort = LibrarySort::newestFirst;

        bool operator==(const Choice&) const = default;
    };
    struct Listing {
        std::vector<ProjectLibraryEntry> entries;
        std::vector<FormattedLibraryEntry> formatted;
        std::unordered_map<std::string, size_t> positions; // of each project in entries, by id
        std::vector<Unprobed> unprobed;
        Choice choice;
        std::shared_ptr<ProjectLibraryViewState> state; // of the choice, without a notice
    };
    // A batch of probes formatted: its entries, one for one, and `base` with their rows replaced.
    struct Formatted {
        std::vector<FormattedLibraryEntry> entries;
        std::shared_ptr<const ProjectLibraryViewState> base;
        std::shared_ptr<const ProjectLibraryViewState> state;
    };
    // Blocks on the disk.
    static Listing readListing(const Editor::ProjectStore& store, LibraryProbeCache& cache, LibraryDate now,
                               Choice choice);
    static ProjectLibraryEntry baseEntry(const Editor::ProjectStore::ProjectListItem& item);
    static Formatted formatBatch(std::vector<ProjectLibraryEntry> probed, LibraryDate now,
                                 std::shared_ptr<const ProjectLibraryViewState> base);

    QCoro::Task<void> reload(uint64_t generation);
    QCoro::Task<void> enrich(std::vector<Unprobed> recordings, uint64_t generation);
    void applyProbes(const std::vector<Unprobed>& batch, const std::vector<LibraryMediaProbe::Stats>& found,
                     Formatted formatted);
    void land(Listing listing);
    // Makes `next` the state and tells the window; the state it replaces is freed on the pool.
    void publish(std::shared_ptr<const ProjectLibraryViewState> next);
    Choice choice() const { return {searchText_, sort_}; }
    QCoro::Task<void> exportTo(std::string id);
    QCoro::Task<void> deleteAfterAsking(std::string id);
    QCoro::Task<void> renameTo(std::string id, std::string title);
    QCoro::Task<void> copyLinkOf(std::string id);
    void clearToast();

    Editor::ProjectStore store_;
    std::function<std::vector<std::filesystem::path>()> mediaFolders_;
    std::shared_ptr<const ProjectLibraryViewState> state_;
    std::string searchText_;
    LibrarySort sort_ = LibrarySort::newestFirst;
    std::vector<ProjectLibraryEntry> entries_;
    std::vector<FormattedLibraryEntry> formatted_;      // of entries_, one for one
    std::unordered_map<std::string, size_t> positions_; // of each project in entries_, by id
    std::shared_ptr<LibraryProbeCache> probeCache_ = std::make_shared<LibraryProbeCache>();
    uint64_t generation_ = 0; // of the latest reload started
    std::optional<std::pair<std::string, LibraryDate>> lastOpen_;
};

} // namespace App
