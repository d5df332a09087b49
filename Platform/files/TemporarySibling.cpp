#include "Platform/files/TemporarySibling.h"

#include "Platform/foundation/NameFromWords.h"

#include <QUuid>

#include <string>
#include <string_view>

namespace Platform {

std::filesystem::path temporarySibling(const std::filesystem::path& path) {
    constexpr std::string_view before = ".", after = ".tmp";
    constexpr qsizetype tokenLength = 12;
    static_assert(before.size() + 1 + tokenLength + after.size() == temporarySiblingExtraBytes);
    auto token = QUuid::createUuid().toString(QUuid::Id128).left(tokenLength).toStdString();
    const std::string name = NameFromWords::fitted(path.filename().string(), "",
                                                   NameFromWords::maximumFileNameBytes - temporarySiblingExtraBytes);
    return path.parent_path() / (std::string(before) + name + "." + token + std::string(after));
}

} // namespace Platform
