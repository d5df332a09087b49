#include "app/Settings/StoragePresentation.h"

#include "Platform/files/VolumeSpace.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Settings/RecordingsInventory.h"

#include <QStorageInfo>
#include <QString>

#include <algorithm>

namespace App {

namespace fs = std::filesystem;

std::string StoragePresentation::displayPath(const fs::path& folder, const fs::path& home) {
    fs::path shown = folder.lexically_normal();
    fs::path base = home.lexically_normal();
    if (!base.empty() && base.filename().empty()) base = base.parent_path(); // "/home/ann/" names "/home/ann"
    if (shown.filename().empty() && shown.has_relative_path()) shown = shown.parent_path();
    if (base.empty() || base == base.root_path()) return folder.string();
    auto [baseEnd, shownAt] = std::mismatch(base.begin(), base.end(), shown.begin(), shown.end());
    if (baseEnd != base.end()) return folder.string();
    std::string rest;
    for (auto part = shownAt; part != shown.end(); ++part) rest += "/" + part->string();
    return "~" + rest;
}

StoragePresentation::VolumeInfo StoragePresentation::volumeInfo(const fs::path& folder) {
    fs::path existing = Platform::VolumeSpace::nearestExistingAncestor(folder);
    QStorageInfo storage(QString::fromStdString(existing.string()));
    VolumeInfo info;
    info.name = storage.isValid() ? storage.name().toStdString() : std::string();
    if (info.name.empty()) info.name = "this computer";
    info.total = storage.isValid() && storage.bytesTotal() > 0 ? storage.bytesTotal() : 0;
    return info;
}

void StoragePresentation::fill(SettingsData& data, const fs::path& folder, const fs::path& home,
                               const Editor::ProjectStore& store, std::optional<int64_t> freeBytes,
                               Platform::Date now) {
    VolumeInfo volume = volumeInfo(folder);
    RecordingsInventory inventory = RecordingsInventory::scan(folder);
    auto old = RecordingsInventory::takesOlderThan(clearAfterDays, store, folder, now);
    int64_t clearBytes = 0;
    for (const auto& take : old) clearBytes += take.bytes;
    double used = 0;
    if (freeBytes && volume.total >= 1) {
        used = static_cast<double>(volume.total - *freeBytes) / static_cast<double>(volume.total);
        used = std::clamp(used, 0.0, 1.0);
    }
    data.volumeName = volume.name;
    data.diskSpaceKnown = freeBytes.has_value();
    data.diskHealth = freeBytes ? diskHealth(*freeBytes) : DiskHealth::healthy;
    data.diskFreeLabel = freeBytes ? Platform::fileByteCount(*freeBytes) + " free" : "Free space unknown";
    data.diskTotalLabel = Platform::fileByteCount(volume.total) + " total";
    data.diskUsedFraction = used;
    data.recordingsCount = inventory.count;
    data.recordingsSizeLabel = Platform::fileByteCount(inventory.bytes);
    data.recordingsPath = displayPath(folder, home);
    data.oldRecordingsCount = static_cast<int64_t>(old.size());
    data.clearBytesLabel = Platform::fileByteCount(clearBytes);
}

} // namespace App
