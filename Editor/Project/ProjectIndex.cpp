#include "Editor/Project/ProjectIndex.h"

#include "Editor/Foundation/EditorLog.h"
#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/TextFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace Editor {
namespace {

namespace fs = std::filesystem;
using Platform::json;

void sortByCreation(std::vector<ProjectSummary>& summaries) {
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const ProjectSummary& a, const ProjectSummary& b) { return a.createdAt < b.createdAt; });
}

bool somethingAt(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The ids of the documents in the folder, in file-name order.
std::vector<std::string> documentIDsIn(const fs::path& folder) {
    std::vector<std::string> ids;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() == ".json" && Platform::parseUuidString(path.stem().string()))
            ids.push_back(path.stem().string());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

ProjectIndex ProjectIndex::read(const fs::path& folder) {
    ProjectIndex index(folder);
    fs::path file = folder / fileName;
    if (somethingAt(file)) {
        try {
            const auto entries =
                Platform::JsonReader::parse(Platform::readRegularFile(file, Platform::LinkPolicy::refuse));
            if (!entries.isArray())
                throw Platform::JsonError(Platform::JsonError::Kind::wrongType, "$", "not an array");
            index.decodeEntries(entries.elements());
        } catch (const std::exception&) {
            index.fileUnreadable_ = true;
        }
    }
    index.addUnlistedDocuments();
    sortByCreation(index.summaries_);
    return index;
}

std::optional<ProjectDocument> ProjectIndex::readDocument(const fs::path& folder, const std::string& id) {
    try {
        std::string text = Platform::readRegularFile(folder / (id + ".json"), Platform::LinkPolicy::refuse);
        auto document = ProjectDocument::fromJson(Platform::JsonReader::parse(text));
        if (document.id != id) return std::nullopt;
        return document;
    } catch (const std::exception& error) {
        qCWarning(editorLog, "project document %s unreadable: %s", id.c_str(), error.what());
        return std::nullopt;
    }
}

ProjectSummary ProjectIndex::entryFor(const ProjectDocument& document, const fs::path& folder) {
    ProjectSummary summary;
    summary.id = document.id;
    summary.title = document.title;
    summary.path = (folder / (document.id + ".json")).string();
    summary.recordingPath = document.recordingPath;
    summary.screenshotPath = document.screenshotPath;
    summary.sourceName = document.sourceName;
    summary.createdAt = document.createdAt;
    summary.updatedAt = document.updatedAt;
    summary.lastOpenedAt = document.updatedAt;
    summary.missing = false;
    summary.interruptedCause = document.interruptedCause;
    return summary;
}

void ProjectIndex::decodeEntries(const Platform::JsonReader::Elements& entries) {
    for (const Platform::JsonReader& entry : entries) {
        try {
            summaries_.push_back(ProjectSummary::fromJson(entry));
        } catch (const Platform::JsonError&) {
            unread_.push_back(UnreadEntry{entry.toJson(), entry.stringIfPresent("id")});
        }
    }
}

// Documents that do not read stay on disk, unlisted, as they would with a readable index.
void ProjectIndex::addUnlistedDocuments() {
    std::set<std::string> named;
    for (const auto& entry : summaries_) named.insert(entry.id);
    for (const auto& entry : unread_)
        if (entry.id) named.insert(*entry.id);
    for (const auto& id : documentIDsIn(folder_)) {
        if (named.count(id) > 0) continue;
        if (auto document = readDocument(folder_, id)) summaries_.push_back(entryFor(*document, folder_));
    }
}

void ProjectIndex::remove(const std::string& id) {
    std::erase_if(summaries_, [&](const ProjectSummary& summary) { return summary.id == id; });
    std::erase_if(appended_, [&](const ProjectSummary& summary) { return summary.id == id; });
    std::erase_if(unread_, [&](const UnreadEntry& entry) { return entry.id == id; });
}

void ProjectIndex::append(ProjectSummary summary) { appended_.push_back(std::move(summary)); }

void ProjectIndex::write() const {
    json array = json::array();
    for (const auto& summary : summaries_) array.push_back(summary.toJson());
    for (const auto& entry : unread_) array.push_back(entry.raw);
    for (const auto& summary : appended_) array.push_back(summary.toJson());
    std::string text = Platform::dumpDocument(array);
    if (fileUnreadable_) return replaceUnreadableFile(text);
    Platform::writeAtomicallyPrivate(folder_ / fileName, text);
}

// A second name keeps the old bytes while the new index replaces the first, so a failed write leaves the folder
// as it was. Where a second name cannot be made (a folder in the file's place), the old one moves aside and is
// put back if the write fails.
void ProjectIndex::replaceUnreadableFile(const std::string& text) const {
    fs::path file = folder_ / fileName;
    fs::path aside = folder_ / ("index.unreadable-" + Platform::newUuidString() + ".json");
    if (::link(file.c_str(), aside.c_str()) == 0 || errno == ENOENT)
        return Platform::writeAtomicallyPrivate(file, text);
    if (::rename(file.c_str(), aside.c_str()) != 0) throw Platform::FileError("move aside", file, errno);
    try {
        Platform::writeAtomicallyPrivate(file, text);
    } catch (...) {
        ::rename(aside.c_str(), file.c_str());
        throw;
    }
}

} // namespace Editor
