#pragma once

// The stored form of tagged unions: an object with exactly one key naming the case, e.g.
// {"solid": {"_0": {...}}} or {"linear": {"angleDegrees": 90}}. Keys that name no case are ignored on reading.

#include "Platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <utility>

namespace Editor {

// Finds the one case key among `cases`; throws JsonError(wrongType) "Invalid number of keys found, expected one."
// when none or several are present (null counts as absent).
std::pair<std::string, Platform::JsonReader> readSingleCase(const Platform::JsonReader& reader,
                                                            std::initializer_list<const char*> cases);

// The payload of a case with one unnamed value, stored under "_0".
inline Platform::json unnamedPayload(Platform::json value) { return Platform::json{{"_0", std::move(value)}}; }

inline Platform::json caseObject(const std::string& name, Platform::json payload) {
    return Platform::json{{name, std::move(payload)}};
}

} // namespace Editor
