#include "Editor/Foundation/JsonCases.h"

#include <optional>

namespace Editor {

std::pair<std::string, Platform::JsonReader> readSingleCase(const Platform::JsonReader& reader,
                                                            std::initializer_list<const char*> cases) {
    if (!reader.isObject()) reader.fail(Platform::JsonError::Kind::wrongType, "expected an object");
    std::optional<std::string> found;
    int count = 0;
    for (const char* name : cases) {
        if (!reader.has(name)) continue;
        ++count;
        found = name;
    }
    if (count != 1) reader.fail(Platform::JsonError::Kind::wrongType, "Invalid number of keys found, expected one.");
    return {*found, reader.at(*found)};
}

} // namespace Editor
