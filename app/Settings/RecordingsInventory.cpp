#include "app/Settings/RecordingsInventory.h"

#include "Platform/files/FileReading.h"
#include "Platform/foundation/TextFormat.h"

#include <QString>

#include <algorithm>
#include <chrono>

namespace App {

namespace fs = std::filesystem;

namespace {

bool isRecordingName(const fs::path& file) {
    std::string name = file.filename().string();
    if (name.empty() || name.front() == '.') return false;
    QString extension = QString::fromStdString(file.extension().string()).toLower();
    return extension == QLatin1String(".mp4") || extension == QLatin1String(".mov");
}

int64_t sizeOf(const fs::path& file) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    return error ? 0 : static_cast<int64_t>(size);
}

// The path with every link and ".." of its folders resolved; empty when that fails.
fs::path resolvedFolder(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? fs::path() : resolved;
}

// True when `file` is a regular file, not a link, inside `folder` (already resolved).
bool liesInside(const fs::path& file, const fs::path& folder) {
    if (folder.empty() || !Platform::isRegularFile(file, Platform::LinkPolicy::refuse)) return false;
    fs::path parent = resolvedFolder(file.parent_path());
    if (parent.empty()) return false;
    auto [folderEnd, parentAt] = std::mismatch(folder.begin(), folder.end(), parent.begin(), parent.end());
    return folderEnd == folder.end();
}

std::optional<Platform::Date> lastChange(const Editor::ProjectStore::ProjectListItem& project) {
    auto created = Platform::parseIso8601(project.createdAt);
    auto updated = Platform::parseIso8601(project.updatedAt);
    if (created && updated) return std::max(*created, *updated);
    return created ? created : updated;
}

} // namespace

std::vector<fs::path> RecordingsInventory::recordingFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return files;
    for (const fs::directory_entry& entry : entries) {
        if (!isRecordingName(entry.path())) continue;
        std::error_code kind;
        if (entry.is_regular_file(kind) && !entry.is_symlink(kind)) files.push_back(entry.path());
    }
    return files;
}

RecordingsInventory RecordingsInventory::scan(const fs::path& folder) {
    RecordingsInventory inventory;
    for (const fs::path& file : recordingFiles(folder)) {
        ++inventory.count;
        inventory.bytes += sizeOf(file);
    }
    return inventory;
}

std::vector<RecordingsInventory::KnownTake> RecordingsInventory::takesOlderThan(int days,
                                                                                const Editor::ProjectStore& store,
                                                                                const fs::path& folder,
                                                                                Platform::Date now) {
    std::vector<KnownTake> takes;
    fs::path inside = resolvedFolder(folder);
    if (inside.empty()) return takes;
    Platform::Date cutOff = now - std::chrono::hours(24) * days;
    for (const auto& project : store.projects()) {
        auto changed = lastChange(project);
        if (!changed || !(*changed < cutOff)) continue;
        auto recording = store.recording(project.id);
        if (!recording || !liesInside(recording->screenVideoPath, inside)) continue;
        KnownTake take{project.id, {}, 0};
        for (const auto& file : {std::optional<std::string>(recording->screenVideoPath), recording->cursorTelemetryPath,
                                 recording->facecamVideoPath}) {
            if (!file || !liesInside(*file, inside)) continue;
            take.files.emplace_back(*file);
            take.bytes += sizeOf(*file);
        }
        takes.push_back(std::move(take));
    }
    return takes;
}

RecordingsInventory::ClearReport RecordingsInventory::clearOlderThan(int days, const Editor::ProjectStore& store,
                                                                     const fs::path& folder, Platform::Date now) {
    ClearReport report;
    for (const KnownTake& take : takesOlderThan(days, store, folder, now)) {
        bool allGone = true;
        for (const fs::path& file : take.files) {
            int64_t size = sizeOf(file);
            std::error_code error;
            fs::remove(file, error);
            if (error) {
                allGone = false;
                continue;
            }
            report.bytes += size;
        }
        if (!allGone) {
            ++report.failed;
            continue;
        }
        store.deleteProject(take.projectId);
        ++report.removed;
    }
    return report;
}

std::string RecordingsInventory::describe(const ClearReport& report) {
    std::string text = "Removed " + std::to_string(report.removed) +
                       (report.removed == 1 ? " recording (" : " recordings (") +
                       Platform::fileByteCount(report.bytes) + ")";
    if (report.failed > 0) text += "; " + std::to_string(report.failed) + " could not be removed";
    return text;
}

} // namespace App
