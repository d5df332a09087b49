#pragma once

// Enumerations stored as their text raw values. An enumeration opts in by specialising `RawValues<E>` with a
// `table` of (case, raw value) pairs in declaration order; that table is also the list of all cases.
//
//   template <> struct RawValues<CursorClickEffect> {
//       static constexpr std::array table{std::pair{CursorClickEffect::none, "none"}, …};
//   };

#include "Platform/foundation/Json.h"

#include <optional>
#include <string>

namespace Editor {

template <typename E>
struct RawValues;

template <typename E>
std::string rawValue(E value) {
    for (const auto& [candidate, text] : RawValues<E>::table)
        if (candidate == value) return text;
    return RawValues<E>::table.front().second;
}

// Matches the text exactly (case and spaces count).
template <typename E>
std::optional<E> fromRawValue(const std::string& text) {
    for (const auto& [candidate, raw] : RawValues<E>::table)
        if (text == raw) return candidate;
    return std::nullopt;
}

template <typename E>
constexpr auto allCases() {
    std::array<E, RawValues<E>::table.size()> cases{};
    for (size_t i = 0; i < cases.size(); ++i) cases[i] = RawValues<E>::table[i].first;
    return cases;
}

// Strict: a non-string or an unknown raw value throws JsonError(wrongType).
template <typename E>
E readRawValue(const Platform::JsonReader& reader) {
    std::string text = reader.string();
    auto value = fromRawValue<E>(text);
    if (!value) reader.fail(Platform::JsonError::Kind::wrongType, "unknown value \"" + text + "\"");
    return *value;
}

} // namespace Editor
