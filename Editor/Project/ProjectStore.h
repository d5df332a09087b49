#pragma once

// The user's projects in one folder: one document "<id>.json" per project and "index.json" listing them.
//
// A `ProjectStore` is a small value over its folder that caches nothing: every operation reads the files it needs
// anew, so any number of stores over one folder see the same projects. Documents and the index are written
// pretty-printed with sorted keys, atomically; a document that would pass what a reader takes pretty-printed is
// written compact instead. Dates the store makes are ISO 8601 UTC text, and all ordering compares those texts.
// Operations of all stores on the same folder are serialised within the process (one lock per folder), so the main
// thread and a background task never lose each other's index updates; there is no lock between processes.
//
// Project ids become file names, so only UUID strings are accepted: reads treat any other id as no such project,
// and writes of a document under one throw `StoreError::Kind::invalidProjectId`. The index is read as
// `ProjectIndex` describes: a damaged entry or file never hides or drops the other projects, and a document
// without an entry is listed all the same. A document is read only as a regular file that is not a link, without
// blocking and up to a size cap, and only when the id it holds is its file name's.
//
// Every operation blocks on disk I/O (the store's files are small). Safe from any thread.

#include "Editor/Project/ProjectDocument.h"
#include "Editor/Project/ProjectEditorState.h"
#include "Editor/Project/ProjectShareRecord.h"
#include "Editor/Project/RecordingHandoff.h"
#include "Platform/foundation/Error.h"

#include <QCoroTask>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

class ProjectStore {
public:
    // One row of the project list: the index entry, with the share state read from the document.
    struct ProjectListItem {
        std::string id;
        std::string title;
        std::optional<std::string> sourceName;
        std::optional<std::string> recordingPath;
        std::optional<std::string> screenshotPath;
        std::string createdAt;
        std::string updatedAt;
        ProjectShareStatus shareStatus = ProjectShareStatus::none; // none when the document cannot be read
        std::optional<std::string> shareURL;
        std::optional<std::string> interruptedCause;

        bool operator==(const ProjectListItem&) const = default;
    };

    class StoreError : public Platform::ErrorOf<StoreError> {
    public:
        enum class Kind {
            slugImmutable,    // a save would replace the stored share slug by a different one
            unknownProject,   // the project to change has no readable document (or its id is not a project id)
            invalidProjectId, // a document to write has an id that is not a UUID string
        };

        static StoreError slugImmutable(std::string existing, std::string attempted);
        static StoreError unknownProject(std::string id);
        static StoreError invalidProjectId(std::string id);

        Kind kind() const { return kind_; }
        const std::string& existing() const { return existing_; }   // slugImmutable: the stored slug
        const std::string& attempted() const { return attempted_; } // slugImmutable: the refused slug
        const std::string& projectId() const { return projectId_; } // the other kinds

        bool operator==(const StoreError& other) const {
            return kind_ == other.kind_ && existing_ == other.existing_ && attempted_ == other.attempted_ &&
                   projectId_ == other.projectId_;
        }

    private:
        StoreError(Kind kind, std::string message) : ErrorOf(std::move(message)), kind_(kind) {}

        Kind kind_;
        std::string existing_;
        std::string attempted_;
        std::string projectId_;
    };

    // What a bundle export takes from a project. Both texts are JSON with sorted keys, pretty-printed as documents
    // are stored.
    struct ExportedProject {
        std::string projectJSON;                    // the bundle manifest
        std::optional<std::string> editorStateJSON; // absent when the project has no editor state
        std::optional<std::string> screenVideoPath; // the three paths are the recording session's
        std::optional<std::string> cursorTelemetryPath;
        std::optional<std::string> facecamVideoPath;
        std::string suggestedName; // the project's title
    };

    struct ShareEntry {
        std::string id;
        ProjectShareRecord share;

        bool operator==(const ShareEntry&) const = default;
    };

    // The folder need not exist: the first write creates it with its parents. Touches no disk, so any thread may
    // make one (a window's main thread included); the store's first operation removes the temporary files that
    // saves killed mid-write left in the folder, on the thread that runs it.
    explicit ProjectStore(std::filesystem::path directory);

    const std::filesystem::path& directory() const { return directory_; }

    static bool isProjectId(const std::string& id);

    // Registers a finished take as a new project (schema version 3, an empty share record, no editor state) and
    // adds it to the index. Throws FileError, StoreError(invalidProjectId).
    void create(const RecordingHandoffFields& recording, const std::string& id, const std::string& title,
                const std::string& createdAt, const std::string& updatedAt,
                const std::optional<std::string>& interruptedCause) const;
    // Whether the project has a readable document, which every change of it needs: false once it was deleted.
    // Never throws.
    bool hasProject(const std::string& id) const;
    // The take's files as the project keeps them; nothing when the document cannot be read or has no take.
    std::optional<RecordingHandoffFields> recording(const std::string& id) const;

    // Stores the editor state and stamps `updatedAt`. Throws StoreError(unknownProject) when the project has
    // no readable document (nothing is written then), FileError, StoreError(slugImmutable).
    void writeEditorState(const ProjectEditorState& editorState, const std::string& id) const;
    // The stored editor state, for the editor that opens the project to apply; none when the document cannot be
    // read or holds none. Never throws.
    std::optional<ProjectEditorState> editorState(const std::string& id) const;
    // `writeEditorState` on a pool thread, for callers on the main thread (the autosave's save handler).
    static QCoro::Task<void> writeEditorStateInPool(ProjectStore store, ProjectEditorState editorState, std::string id);

    // Every indexed project, newest first by the later of its creation and change dates; equal keys keep
    // creation order, then index order. Never throws.
    std::vector<ProjectListItem> projects() const;
    // Trims white space and newlines; stores a new non-empty title with a fresh `updatedAt`. Returns the title
    // the document holds afterwards (the old one when nothing changed or the save failed); nothing when the
    // document cannot be read. Never throws.
    std::optional<std::string> rename(const std::string& id, const std::string& newTitle) const;
    // Removes the document and its index entries; the media stays on disk. Never throws.
    void deleteProject(const std::string& id) const;

    // Writes the document (replacing one with its id) and its index entry. Throws FileError,
    // StoreError(invalidProjectId).
    void createDocument(const ProjectDocument& document) const;
    // As `createDocument`, but refuses to replace a stored share slug by a different one (StoreError).
    void saveDocument(const ProjectDocument& document) const;

    std::optional<ProjectShareRecord> share(const std::string& id) const;
    // Replaces the share record, keeping `updatedAt`; the slug rule of `saveDocument` applies. Throws
    // StoreError(unknownProject) when the project has no readable document, and as `saveDocument`.
    void updateShare(const ProjectShareRecord& record, const std::string& id) const;
    // The records of the indexed projects whose documents read, in creation order.
    std::vector<ShareEntry> shareRecords() const;

    // Nothing when the document cannot be read. Throws JsonError only when a text cannot be encoded.
    std::optional<ExportedProject> exportedProject(const std::string& id) const;
    // Creates a project from a bundle's texts and the paths of its copied media, replacing any document with
    // this id. A manifest that does not decode throws JsonError and writes nothing; an editor state that does
    // not decode is left out. The project takes the manifest's title (clamped), or `titleWhenBlank` (the bundle's
    // name) when that title is blank. Throws FileError, StoreError(invalidProjectId).
    void importProject(const std::string& projectJSON, const std::optional<std::string>& editorStateJSON,
                       const std::string& screenVideoPath, const std::optional<std::string>& cursorTelemetryPath,
                       const std::optional<std::string>& facecamVideoPath, const std::string& id,
                       const std::string& titleWhenBlank = {}) const;
    // As `importProject`, with the editor state `importedEditorState` made of the bundle's text beforehand.
    void importDecodedProject(const std::string& projectJSON, const std::optional<ProjectEditorState>& editorState,
                              const std::string& screenVideoPath, const std::optional<std::string>& cursorTelemetryPath,
                              const std::optional<std::string>& facecamVideoPath, const std::string& id,
                              const std::string& titleWhenBlank = {}) const;
    // Throws the JsonError `importProject` would throw for this manifest, before anything of the bundle is copied;
    // touches no disk.
    static void checkManifest(const std::string& projectJSON);
    // What `importProject` makes of a bundle's editor state: the state, or nothing when it does not decode (the
    // project then comes in without it; one line in the log says why). Touches no disk.
    static std::optional<ProjectEditorState> importedEditorState(const std::string& editorStateJSON);
    // The same of a bundle's editor state file, read as a regular file (no link) within a document's size: one that
    // cannot be read is left out as one that does not decode is, in the same words. Blocks on the disk.
    static std::optional<ProjectEditorState> importedEditorStateFile(const std::filesystem::path& file);

private:
    std::optional<ProjectDocument> readDocument(const std::string& id) const;
    void storeDocument(const ProjectDocument& document, bool checkSlug) const;
    std::filesystem::path documentPath(const std::string& id) const;

    // The folder's lock, found (and the folder swept) at the store's first operation. Copies of a store share it.
    struct FolderAccess {
        std::once_flag opened;
        std::mutex* lock = nullptr; // shared by every store over the same folder; lives as long as the process
    };
    // Holds the folder's lock; the first call of a store (and its copies) also sweeps the folder.
    std::unique_lock<std::mutex> lockFolder() const;

    std::filesystem::path directory_;
    std::shared_ptr<FolderAccess> access_ = std::make_shared<FolderAccess>();
};

} // namespace Editor
