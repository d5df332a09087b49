#include "Editor/Foundation/BoundedElements.h"

#include "Editor/Foundation/EditorLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Editor {
namespace {

void noteDropped(const Platform::JsonReader& reader, std::size_t count, std::size_t limit) {
    if (count > limit)
        qCWarning(editorLog, "%s holds %zu entries: the first %zu are read, the rest dropped", reader.path().c_str(),
                  count, limit);
}

} // namespace

std::vector<Platform::JsonReader> boundedElements(const Platform::JsonReader& reader, std::size_t limit) {
    const Platform::json& array = reader.raw();
    if (!array.is_array()) reader.fail(Platform::JsonError::Kind::wrongType, "expected an array");
    noteDropped(reader, array.size(), limit);
    const std::size_t kept = std::min(array.size(), limit);
    std::vector<Platform::JsonReader> elements;
    elements.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        elements.emplace_back(array[i], reader.path() + "[" + std::to_string(i) + "]");
    return elements;
}

std::vector<std::pair<std::string, Platform::JsonReader>> boundedMembers(const Platform::JsonReader& reader,
                                                                         std::size_t limit) {
    const Platform::json& object = reader.raw();
    if (!object.is_object()) reader.fail(Platform::JsonError::Kind::wrongType, "expected an object");
    noteDropped(reader, object.size(), limit);
    std::vector<std::pair<std::string, Platform::JsonReader>> members;
    members.reserve(std::min(object.size(), limit));
    for (auto it = object.begin(); it != object.end() && members.size() < limit; ++it)
        members.emplace_back(it.key(), Platform::JsonReader(it.value(), reader.path() + "." + it.key()));
    return members;
}

} // namespace Editor
