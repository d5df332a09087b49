#pragma once

// Member-by-member hashing for the timeline's value records. Each record defines `hashValue(const R&)` in
// namespace Editor by feeding its members, in declaration order, to `hashAppend`; `PALLIMOR_STD_HASH` then makes
// it usable in unordered containers. Numbers hash their exact value (0.0 and -0.0 alike, as they compare equal).

#include <QUuid>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Editor {

inline void hashMix(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Declared together first so that each overload sees the others whatever the nesting (an optional list, …).
template <typename T>
void hashAppend(std::size_t& seed, const T& value);
void hashAppend(std::size_t& seed, const std::string& value);
void hashAppend(std::size_t& seed, const QUuid& value);
template <typename T>
void hashAppend(std::size_t& seed, const std::optional<T>& value);
template <typename T>
void hashAppend(std::size_t& seed, const std::vector<T>& values);
template <typename K, typename V>
void hashAppend(std::size_t& seed, const std::map<K, V>& values);

template <typename T>
void hashAppend(std::size_t& seed, const T& value) {
    if constexpr (std::is_enum_v<T>) {
        hashMix(seed, std::hash<std::underlying_type_t<T>>{}(static_cast<std::underlying_type_t<T>>(value)));
    } else if constexpr (std::is_arithmetic_v<T>) {
        hashMix(seed, std::hash<T>{}(value));
    } else {
        hashMix(seed, hashValue(value)); // a record of ours, found by argument-dependent lookup
    }
}

inline void hashAppend(std::size_t& seed, const std::string& value) { hashMix(seed, std::hash<std::string>{}(value)); }
inline void hashAppend(std::size_t& seed, const QUuid& value) { hashMix(seed, qHash(value)); }

template <typename T>
void hashAppend(std::size_t& seed, const std::optional<T>& value) {
    hashMix(seed, value.has_value());
    if (value) hashAppend(seed, *value);
}

template <typename T>
void hashAppend(std::size_t& seed, const std::vector<T>& values) {
    hashMix(seed, values.size());
    for (const T& value : values) hashAppend(seed, value);
}

template <typename K, typename V>
void hashAppend(std::size_t& seed, const std::map<K, V>& values) {
    hashMix(seed, values.size());
    for (const auto& [key, value] : values) {
        hashAppend(seed, key);
        hashAppend(seed, value);
    }
}

template <typename... Members>
std::size_t hashMembers(const Members&... members) {
    std::size_t seed = 0;
    (hashAppend(seed, members), ...);
    return seed;
}

} // namespace Editor

#define PALLIMOR_STD_HASH(Type)                                                                                        \
    template <>                                                                                                        \
    struct std::hash<Type> {                                                                                           \
        std::size_t operator()(const Type& value) const noexcept { return Editor::hashValue(value); }                  \
    };
