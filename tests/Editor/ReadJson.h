#pragma once

#include "Platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

// Reads a value of T from JSON text through T::fromJson, as a stored document would be read.
template <typename T>
T readJson(const std::string& text) {
    Platform::json document = Platform::parseJson(text);
    return T::fromJson(Platform::JsonReader(document));
}

// Writes and reads back through the stored-document form.
template <typename T>
T roundTrip(const T& value) {
    return readJson<T>(Platform::dumpDocument(value.toJson()));
}

// The key path of the JsonError that reading `text` as T throws, or "" when it does not throw.
template <typename T>
std::string readFailurePath(const std::string& text) {
    try {
        readJson<T>(text);
    } catch (const Platform::JsonError& error) {
        return error.path();
    }
    return "";
}

// The member names of a JSON object.
inline std::set<std::string> keysOf(const Platform::json& object) {
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.insert(it.key());
    return keys;
}
