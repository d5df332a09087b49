#include "Editor/Foundation/BoundedElements.h"

#include "Editor/Foundation/EditorLog.h"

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
    const Platform::JsonReader::Elements all = reader.elements();
    noteDropped(reader, all.size(), limit);
    const std::size_t kept = std::min(all.size(), limit);
    std::vector<Platform::JsonReader> elements;
    elements.reserve(kept);
    // Each reader made as the array's own: its path is formed only when an error names it.
    for (std::size_t i = 0; i < kept; ++i) elements.push_back(all[i]);
    return elements;
}

std::vector<std::pair<std::string, Platform::JsonReader>> boundedMembers(const Platform::JsonReader& reader,
                                                                         std::size_t limit) {
    noteDropped(reader, reader.memberCount(), limit);
    return reader.members(limit);
}

} // namespace Editor
