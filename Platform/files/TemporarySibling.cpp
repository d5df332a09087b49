#include "Platform/files/TemporarySibling.h"

#include "Platform/foundation/NameFromWords.h"

#include <QUuid>

#include <string_view>

namespace Platform {

namespace {

constexpr std::string_view before = ".", after = ".tmp";
constexpr std::size_t tokenLength = 12;
static_assert(before.size() + 1 + tokenLength + after.size() == temporarySiblingExtraBytes);

} // namespace

std::filesystem::path temporarySibling(const std::filesystem::path& path) {
    auto token = QUuid::createUuid().toString(QUuid::Id128).left(qsizetype(tokenLength)).toStdString();
    const std::string name = NameFromWords::fitted(path.filename().string(), "",
                                                   NameFromWords::maximumFileNameBytes - temporarySiblingExtraBytes);
    return path.parent_path() / (std::string(before) + name + "." + token + std::string(after));
}

std::optional<std::string> temporarySiblingTarget(const std::string& name) {
    if (name.size() <= temporarySiblingExtraBytes || !name.starts_with(before) || !name.ends_with(after))
        return std::nullopt;
    const std::size_t tokenDot = name.size() - after.size() - tokenLength - 1;
    if (name[tokenDot] != '.') return std::nullopt;
    return name.substr(before.size(), tokenDot - before.size());
}

} // namespace Platform
