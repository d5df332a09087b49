#include "Editor/Project/ProjectStore.h"

#include "Editor/Foundation/EditorLog.h"
#include "Editor/Project/BundleManifest.h"
#include "Editor/Project/ProjectIndex.h"
#include "Editor/Project/ProjectTitle.h"
#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/TemporarySibling.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/Iso8601.h"
#include "Platform/foundation/TextFormat.h"

#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace Editor {
namespace {

namespace fs = std::filesystem;
using Platform::json;
using Lock = std::lock_guard<std::mutex>;

// One lock per folder for the whole process. Stores are values made anywhere, so the lock cannot live in them;
// the folder's path, with links in its existing part resolved, names it.
std::mutex* lockForFolder(const fs::path& directory) {
    static std::mutex registryLock;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::error_code error;
    fs::path key = fs::weakly_canonical(fs::absolute(directory, error), error);
    if (error) key = fs::absolute(directory, error).lexically_normal();
    std::string name = key.string();
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    Lock lock(registryLock);
    auto& slot = locks[name];
    if (!slot) slot = std::make_unique<std::mutex>();
    return slot.get();
}

// The store holds share links and titles: its folder is the user's alone (0700), an older, open one is closed, and
// its files are written 0600.
void ensureFolder(const fs::path& directory) {
    std::error_code error;
    fs::create_directories(directory.parent_path(), error);
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        throw Platform::FileError("create folder", directory, errno);
    struct stat info {};
    // The user may keep the store behind a link of their own; the folder it leads to is what is protected.
    if (::stat(directory.c_str(), &info) != 0) throw Platform::FileError("open folder", directory, errno);
    if (!S_ISDIR(info.st_mode)) throw Platform::FileError("use folder", directory, ENOTDIR);
    if ((info.st_mode & 0077) != 0 && info.st_uid == ::geteuid() && ::chmod(directory.c_str(), 0700) != 0)
        throw Platform::FileError("protect", directory, errno);
}

// Whether a name is one of the temporary files that an atomic write of the store's own files leaves behind when
// the process dies mid-write: "." + target + "." + a 12-character token + ".tmp", the target being "index.json" or
// a document's name.
bool isLeftoverTemporary(const std::string& name) {
    const std::optional<std::string> target = Platform::temporarySiblingTarget(name);
    if (!target) return false;
    if (*target == ProjectIndex::fileName) return true;
    fs::path targetPath(*target);
    return targetPath.extension() == ".json" && ProjectStore::isProjectId(targetPath.stem().string());
}

// Within the process the folder lock keeps this from racing a save; another process saving into the same folder
// at this moment would see its save fail, never a damaged file.
// The folder is shared with the store's other processes (the running application, a command line's): a save of
// theirs under way is no leftover.
void removeLeftoverTemporaries(const fs::path& directory) {
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (isLeftoverTemporary(it->path().filename().string()) && !it->is_directory(ignored))
            Platform::removeAbandonedTemporary(it->path());
    }
}

std::string now() { return Platform::formatIso8601(std::chrono::system_clock::now()); }

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// A stored text is read back only within the readers' bound; past it the document would be a project lost at its
// next read.
bool fitsARead(const std::string& text) { return text.size() <= Platform::documentSizeLimit; }

// A document is pretty-printed while that fits a read, compact past it: a document of many small values (a long
// transcript's words) takes several times its data in indentation, and the compact text still reads back.
std::string storedText(const Platform::json& value) {
    {
        std::string text = Platform::dumpDocument(value);
        if (fitsARead(text)) return text;
    } // the indented text is let go before the compact one is made
    return Platform::dumpCompact(value);
}

// A bundle's look is worth less than its recording: the project comes in without it.
void leaveOutBundledEditorState(const char* why) {
    qCWarning(editorLog, "the bundle's editor state is left out: %s", why);
}

} // namespace

ProjectStore::StoreError ProjectStore::StoreError::slugImmutable(std::string existing, std::string attempted) {
    StoreError error(Kind::slugImmutable,
                     "the share slug \"" + existing + "\" cannot be replaced by \"" + attempted + "\"");
    error.existing_ = std::move(existing);
    error.attempted_ = std::move(attempted);
    return error;
}

ProjectStore::StoreError ProjectStore::StoreError::unknownProject(std::string id) {
    StoreError error(Kind::unknownProject, "the project's document is missing or cannot be read");
    error.projectId_ = std::move(id);
    return error;
}

ProjectStore::StoreError ProjectStore::StoreError::invalidProjectId(std::string id) {
    StoreError error(Kind::invalidProjectId, "\"" + id + "\" is not a project id");
    error.projectId_ = std::move(id);
    return error;
}

ProjectStore::ProjectStore(fs::path directory) : directory_(std::move(directory)) {}

std::unique_lock<std::mutex> ProjectStore::lockFolder() const {
    std::call_once(access_->opened, [this] {
        access_->lock = lockForFolder(directory_);
        Lock lock(*access_->lock);
        removeLeftoverTemporaries(directory_);
    });
    return std::unique_lock<std::mutex>(*access_->lock);
}

bool ProjectStore::isProjectId(const std::string& id) { return Platform::parseUuidString(id).has_value(); }

fs::path ProjectStore::documentPath(const std::string& id) const { return directory_ / (id + ".json"); }

std::optional<ProjectDocument> ProjectStore::readDocument(const std::string& id) const {
    if (!isProjectId(id)) return std::nullopt;
    return ProjectIndex::readDocument(directory_, id);
}

void ProjectStore::storeDocument(const ProjectDocument& document, bool checkSlug) const {
    if (!isProjectId(document.id)) throw StoreError::invalidProjectId(document.id);
    if (checkSlug) {
        auto stored = readDocument(document.id);
        if (stored && stored->share.slug && document.share.slug && *stored->share.slug != *document.share.slug)
            throw StoreError::slugImmutable(*stored->share.slug, *document.share.slug);
    }
    std::string text = storedText(document.toJson());
    // Refused, what is stored stays.
    if (!fitsARead(text)) throw Platform::FileError("write", documentPath(document.id), EFBIG);
    ensureFolder(directory_);
    Platform::writeAtomicallyPrivate(documentPath(document.id), text);
    auto index = ProjectIndex::read(directory_);
    index.remove(document.id);
    index.append(ProjectIndex::entryFor(document, directory_));
    index.write();
}

void ProjectStore::create(const RecordingHandoffFields& recording, const std::string& id, const std::string& title,
                          const std::string& createdAt, const std::string& updatedAt,
                          const std::optional<std::string>& interruptedCause) const {
    ProjectDocument document;
    document.schemaVersion = ProjectDocument::currentSchemaVersion;
    document.title = title;
    document.recordingPath = recording.screenVideoPath;
    document.sourceName = recording.sourceName;
    document.createdAt = createdAt;
    document.updatedAt = updatedAt;
    RecordingSession session;
    session.screenVideoPath = recording.screenVideoPath;
    session.facecamVideoPath = recording.facecamVideoPath;
    session.facecamOffsetMs = recording.facecamOffsetMs;
    session.sourceName = recording.sourceName;
    session.cursorTelemetryPath = recording.cursorTelemetryPath;
    session.showCursorOverlay = recording.showCursorOverlay();
    document.recordingSession = session;
    document.id = id;
    document.interruptedCause = interruptedCause;
    createDocument(document);
}

bool ProjectStore::hasProject(const std::string& id) const {
    auto lock = lockFolder();
    return readDocument(id).has_value();
}

std::optional<RecordingHandoffFields> ProjectStore::recording(const std::string& id) const {
    auto lock = lockFolder();
    auto document = readDocument(id);
    if (!document || !document->recordingSession) return std::nullopt;
    const RecordingSession& session = *document->recordingSession;
    return RecordingHandoffFields{session.screenVideoPath, session.cursorTelemetryPath, session.facecamVideoPath,
                                  session.facecamOffsetMs, session.sourceName};
}

void ProjectStore::writeEditorState(const ProjectEditorState& editorState, const std::string& id) const {
    auto lock = lockFolder();
    auto document = readDocument(id);
    if (!document) throw StoreError::unknownProject(id);
    document->editorState = editorState;
    document->updatedAt = now();
    storeDocument(*document, true);
}

std::optional<ProjectEditorState> ProjectStore::editorState(const std::string& id) const {
    auto lock = lockFolder();
    auto document = readDocument(id);
    if (!document) return std::nullopt;
    return document->editorState;
}

QCoro::Task<void> ProjectStore::writeEditorStateInPool(ProjectStore store, ProjectEditorState editorState,
                                                       std::string id) {
    auto job = [store = std::move(store), editorState = std::move(editorState), id = std::move(id)] {
        store.writeEditorState(editorState, id);
    };
    co_await Platform::runInPool(std::move(job));
}

std::vector<ProjectStore::ProjectListItem> ProjectStore::projects() const {
    auto lock = lockFolder();
    std::vector<ProjectListItem> items;
    auto index = ProjectIndex::read(directory_);
    for (const auto& entry : index.summaries()) {
        ProjectListItem item{
            entry.id,        entry.title,     entry.sourceName,         entry.recordingPath, entry.screenshotPath,
            entry.createdAt, entry.updatedAt, ProjectShareStatus::none, std::nullopt,        entry.interruptedCause};
        if (auto document = readDocument(entry.id)) {
            item.shareStatus = document->share.status;
            item.shareURL = document->share.shareURL;
        }
        items.push_back(std::move(item));
    }
    auto sortKey = [](const ProjectListItem& item) { return std::max(item.createdAt, item.updatedAt); };
    std::stable_sort(items.begin(), items.end(),
                     [&](const ProjectListItem& a, const ProjectListItem& b) { return sortKey(a) > sortKey(b); });
    return items;
}

std::optional<std::string> ProjectStore::rename(const std::string& id, const std::string& newTitle) const {
    auto lock = lockFolder();
    auto document = readDocument(id);
    if (!document) return std::nullopt;
    std::string title = ProjectTitle::clamped(trimmed(newTitle));
    if (title.empty() || title == document->title) return document->title;
    std::string storedTitle = document->title;
    document->title = title;
    document->updatedAt = now();
    try {
        storeDocument(*document, true);
    } catch (const std::exception&) {
        // The document may or may not have been replaced before the failure: report what it holds.
        auto stored = readDocument(id);
        return stored ? stored->title : storedTitle;
    }
    return title;
}

void ProjectStore::deleteProject(const std::string& id) const {
    auto lock = lockFolder();
    std::error_code ignored;
    if (isProjectId(id)) fs::remove(documentPath(id), ignored);
    try {
        auto index = ProjectIndex::read(directory_);
        index.remove(id);
        index.write();
    } catch (const std::exception& error) {
        // A folder that was never created has no index to update.
        qCWarning(editorLog, "project %s left in the index: %s", id.c_str(), error.what());
    }
}

void ProjectStore::createDocument(const ProjectDocument& document) const {
    auto lock = lockFolder();
    storeDocument(document, false);
}

void ProjectStore::saveDocument(const ProjectDocument& document) const {
    auto lock = lockFolder();
    storeDocument(document, true);
}

std::optional<ProjectShareRecord> ProjectStore::share(const std::string& id) const {
    auto lock = lockFolder();
    auto document = readDocument(id);
    if (!document) return std::nullopt;
    return document->share;
}

void ProjectStore::updateShare(const ProjectShareRecord& record, const std::string& id) const {
    auto lock = lockFolder();
    auto document = readDocument(id);
    if (!document) throw StoreError::unknownProject(id);
    document->share = record;
    storeDocument(*document, true);
}

std::vector<ProjectStore::ShareEntry> ProjectStore::shareRecords() const {
    auto lock = lockFolder();
    std::vector<ShareEntry> records;
    auto index = ProjectIndex::read(directory_);
    for (const auto& entry : index.summaries())
        if (auto document = readDocument(entry.id)) records.push_back({entry.id, document->share});
    return records;
}

std::optional<ProjectStore::ExportedProject> ProjectStore::exportedProject(const std::string& id) const {
    std::optional<ProjectDocument> document;
    {
        auto lock = lockFolder();
        document = readDocument(id);
    }
    if (!document) return std::nullopt;
    ExportedProject exported;
    // A bundle's texts are read back with the readers' bound, as the store's own document is.
    exported.projectJSON = storedText(BundleManifest::of(*document).toJson());
    if (document->editorState) exported.editorStateJSON = storedText(document->editorState->toJson());
    if (const auto& session = document->recordingSession) {
        exported.screenVideoPath = session->screenVideoPath;
        exported.cursorTelemetryPath = session->cursorTelemetryPath;
        exported.facecamVideoPath = session->facecamVideoPath;
    }
    exported.suggestedName = document->title;
    return exported;
}

void ProjectStore::checkManifest(const std::string& projectJSON) {
    BundleManifest::fromJson(Platform::JsonReader::parse(projectJSON));
}

std::optional<ProjectEditorState> ProjectStore::importedEditorStateFile(const std::filesystem::path& file) {
    std::string text;
    try {
        text = Platform::readRegularFile(file, Platform::LinkPolicy::refuse);
    } catch (const Platform::FileError& error) {
        leaveOutBundledEditorState(error.what());
        return std::nullopt;
    }
    return importedEditorState(text);
}

std::optional<ProjectEditorState> ProjectStore::importedEditorState(const std::string& editorStateJSON) {
    try {
        return ProjectEditorState::fromJson(Platform::JsonReader::parse(editorStateJSON));
    } catch (const std::exception& error) {
        leaveOutBundledEditorState(error.what());
        return std::nullopt;
    }
}

void ProjectStore::importProject(const std::string& projectJSON, const std::optional<std::string>& editorStateJSON,
                                 const std::string& screenVideoPath,
                                 const std::optional<std::string>& cursorTelemetryPath,
                                 const std::optional<std::string>& facecamVideoPath, const std::string& id,
                                 const std::string& titleWhenBlank) const {
    if (!isProjectId(id)) throw StoreError::invalidProjectId(id);
    checkManifest(projectJSON);
    importDecodedProject(projectJSON, editorStateJSON ? importedEditorState(*editorStateJSON) : std::nullopt,
                         screenVideoPath, cursorTelemetryPath, facecamVideoPath, id, titleWhenBlank);
}

void ProjectStore::importDecodedProject(const std::string& projectJSON,
                                        const std::optional<ProjectEditorState>& editorState,
                                        const std::string& screenVideoPath,
                                        const std::optional<std::string>& cursorTelemetryPath,
                                        const std::optional<std::string>& facecamVideoPath, const std::string& id,
                                        const std::string& titleWhenBlank) const {
    if (!isProjectId(id)) throw StoreError::invalidProjectId(id);
    BundleManifest manifest = BundleManifest::fromJson(Platform::JsonReader::parse(projectJSON));

    ProjectDocument document;
    document.schemaVersion = ProjectDocument::currentSchemaVersion;
    document.title = manifest.title;
    if (trimmed(document.title).empty() && !titleWhenBlank.empty())
        document.title = ProjectTitle::clamped(titleWhenBlank);
    document.recordingPath = screenVideoPath;
    document.sourceName = manifest.sourceName;
    document.createdAt = manifest.createdAt;
    document.updatedAt = now();
    document.editorState = editorState;
    RecordingSession session;
    session.screenVideoPath = screenVideoPath;
    session.facecamVideoPath = facecamVideoPath;
    session.cursorTelemetryPath = cursorTelemetryPath;
    session.facecamOffsetMs = manifest.facecamOffsetMs;
    session.sourceName = manifest.sourceName;
    session.showCursorOverlay = cursorTelemetryPath.has_value();
    document.recordingSession = session;
    document.id = id;
    // The manifest's share record is the exporter's: its link, video and slug are not this project's, and taken
    // over they would let "Copy link" hand out the sender's address or an imported slug stand for the user's own
    // share. An import starts unshared.
    document.interruptedCause = manifest.interruptedCause;
    try {
        createDocument(document);
    } catch (const Platform::FileError& error) {
        // A state that decodes may still make a document past what a read takes (its numbers written longer than
        // the bundle wrote them, the take's paths added): the store refuses it before writing anything, and the
        // project comes in as it would with a damaged state. Found by the store's own measure, so the document is
        // written out once on the usual road.
        if (error.errorNumber() != EFBIG || !document.editorState) throw;
        leaveOutBundledEditorState("the project with it is larger than a stored document may be");
        document.editorState.reset();
        createDocument(document);
    }
}

} // namespace Editor
