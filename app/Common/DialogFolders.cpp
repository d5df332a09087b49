#include "app/Common/DialogFolders.h"

#include "app/Common/Preferences.h"
#include "app/Common/RecordingsLocation.h"

namespace App {
namespace {

QString folderKey(std::string_view kind) {
    return QStringLiteral("com.pallimor.dialogFolder.") + QString::fromUtf8(kind.data(), qsizetype(kind.size()));
}

} // namespace

std::filesystem::path DialogFolders::start(const QSettings& defaults, std::string_view kind) {
    if (auto folder = remembered(defaults, kind)) return *folder;
    return home(defaults, kind);
}

std::optional<std::filesystem::path> DialogFolders::remembered(const QSettings& defaults, std::string_view kind) {
    const QVariant stored = defaults.value(folderKey(kind));
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    std::filesystem::path folder = stored.toString().toStdString();
    if (!folder.is_absolute()) return std::nullopt;
    return folder.lexically_normal();
}

std::filesystem::path DialogFolders::home(const QSettings& defaults, std::string_view kind) {
    return kind == movieExport ? RecordingsLocation::videosFolder() : Preferences::saveFolder(defaults);
}

void DialogFolders::remember(QSettings& defaults, std::string_view kind, const std::filesystem::path& chosen) {
    if (!chosen.is_absolute() || !chosen.has_parent_path()) return;
    defaults.setValue(folderKey(kind), QString::fromStdString(chosen.lexically_normal().parent_path().string()));
}

} // namespace App
