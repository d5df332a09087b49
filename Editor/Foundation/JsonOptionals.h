#pragma once

#include "Platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Editor {

// Stored documents leave an optional without a value out of the object; they never write null.
template <typename T>
void putIfPresent(Platform::json& object, const std::string& key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

} // namespace Editor
