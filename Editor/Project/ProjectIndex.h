#pragma once

// The project store's "index.json" as one read-modify-write: a JSON array of project summaries.
//
// The index is only a listing of the documents beside it, so no fault in it may cost the user a project:
//  - entries are decoded one by one; an entry that does not decode is not listed, but is written back exactly
//    as it was whenever the index is rewritten (a newer version of the program may have written it);
//  - a file that is there but is not a readable JSON array is listed as the documents in the folder say, and
//    is moved aside to "index.unreadable-<token>.json" (never overwritten) the first time the index is written;
//  - a document that no entry names (a create cut short between writing it and its entry) is listed from its
//    own contents, and gets its entry the next time the index is written.
// The index and the documents are read only as regular files that are not links, never blocking, and no larger
// than `Platform::documentSizeLimit`: anything else under their names counts as unreadable.
// Not thread-safe; the store serialises its operations around it.

#include "Editor/Project/ProjectDocument.h"
#include "Editor/Project/ProjectSummary.h"
#include "Platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

class ProjectIndex {
public:
    static constexpr const char* fileName = "index.json";

    // Never throws: an absent folder is an empty index; an absent or unreadable file lists the documents.
    static ProjectIndex read(const std::filesystem::path& folder);

    // The document stored as "<id>.json" in `folder`, when it reads, decodes and holds that same id (a document
    // under another project's name would have its edits written to that other project). Never throws.
    static std::optional<ProjectDocument> readDocument(const std::filesystem::path& folder, const std::string& id);

    // The entry of a document stored in `folder`: its fields, the document file's path, `lastOpenedAt` equal
    // to `updatedAt` and `missing` false.
    static ProjectSummary entryFor(const ProjectDocument& document, const std::filesystem::path& folder);

    // The decodable entries in ascending `createdAt` order; equal dates keep their order in the file.
    const std::vector<ProjectSummary>& summaries() const { return summaries_; }

    // Drops every entry with this id, undecodable ones included.
    void remove(const std::string& id);
    // Adds an entry after all the others.
    void append(ProjectSummary summary);

    // Writes atomically: the listed entries in creation order, the undecodable ones as read, then the appended
    // ones. Throws FileError (a missing folder is not created).
    void write() const;

private:
    struct UnreadEntry {
        Platform::json raw;
        std::optional<std::string> id; // when the entry has a text "id"
    };

    explicit ProjectIndex(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void decodeEntries(const Platform::JsonReader::Elements& entries);
    void addUnlistedDocuments();
    void replaceUnreadableFile(const std::string& text) const;

    std::filesystem::path folder_;
    std::vector<ProjectSummary> summaries_;
    std::vector<UnreadEntry> unread_;
    std::vector<ProjectSummary> appended_;
    bool fileUnreadable_ = false;
};

} // namespace Editor
