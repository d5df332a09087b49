#include "Platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace Platform {
namespace {

std::string kindText(JsonError::Kind kind) {
    switch (kind) {
    case JsonError::Kind::syntax:
        return "invalid JSON";
    case JsonError::Kind::missingKey:
        return "missing key";
    case JsonError::Kind::wrongType:
        return "wrong type";
    case JsonError::Kind::notWhole:
        return "not a whole number";
    case JsonError::Kind::outOfRange:
        return "number out of range";
    case JsonError::Kind::notFinite:
        return "number is not finite";
    }
    return "invalid JSON";
}

template <typename Json>
void requireFinite(const Json& value, const std::string& path) {
    if (value.is_number_float() && !std::isfinite(value.template get<double>()))
        throw JsonError(JsonError::Kind::notFinite, path, "");
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) requireFinite(it.value(), path + "." + it.key());
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) requireFinite(value[i], path + "[" + std::to_string(i) + "]");
    }
}

} // namespace

JsonError::JsonError(Kind kind, std::string path, std::string detail)
    : ErrorOf(kindText(kind) + " at " + path + (detail.empty() ? "" : ": " + detail)), kind_(kind),
      path_(std::move(path)) {}

JsonReader::JsonReader(const json& value, std::string path) : value_(&value), path_(std::move(path)) {}

bool JsonReader::isNull() const { return value_->is_null(); }
bool JsonReader::isObject() const { return value_->is_object(); }
bool JsonReader::isArray() const { return value_->is_array(); }

void JsonReader::fail(JsonError::Kind kind, const std::string& detail) const { throw JsonError(kind, path_, detail); }

bool JsonReader::has(const std::string& key) const {
    if (!value_->is_object()) return false;
    auto it = value_->find(key);
    return it != value_->end() && !it->is_null();
}

JsonReader JsonReader::at(const std::string& key) const {
    if (!value_->is_object()) fail(JsonError::Kind::wrongType, "expected an object");
    auto it = value_->find(key);
    if (it == value_->end() || it->is_null()) throw JsonError(JsonError::Kind::missingKey, path_ + "." + key, "");
    return JsonReader(*it, path_ + "." + key);
}

std::optional<JsonReader> JsonReader::optional(const std::string& key) const {
    if (!has(key)) {
        if (!value_->is_object()) fail(JsonError::Kind::wrongType, "expected an object");
        return std::nullopt;
    }
    return at(key);
}

std::vector<JsonReader> JsonReader::elements() const {
    if (!value_->is_array()) fail(JsonError::Kind::wrongType, "expected an array");
    std::vector<JsonReader> result;
    result.reserve(value_->size());
    for (size_t i = 0; i < value_->size(); ++i)
        result.emplace_back((*value_)[i], path_ + "[" + std::to_string(i) + "]");
    return result;
}

std::vector<std::pair<std::string, JsonReader>> JsonReader::members() const {
    if (!value_->is_object()) fail(JsonError::Kind::wrongType, "expected an object");
    std::vector<std::pair<std::string, JsonReader>> result;
    for (auto it = value_->begin(); it != value_->end(); ++it)
        result.emplace_back(it.key(), JsonReader(it.value(), path_ + "." + it.key()));
    return result;
}

std::string JsonReader::string() const {
    if (!value_->is_string()) fail(JsonError::Kind::wrongType, "expected a string");
    return value_->get<std::string>();
}

bool JsonReader::boolean() const {
    if (!value_->is_boolean()) fail(JsonError::Kind::wrongType, "expected a boolean");
    return value_->get<bool>();
}

// Text cannot carry NaN or infinity (a number too large to hold fails to parse), but a value built in memory can:
// no reader takes one in.
double JsonReader::number() const {
    if (!value_->is_number()) fail(JsonError::Kind::wrongType, "expected a number");
    double number = value_->get<double>();
    if (!std::isfinite(number)) fail(JsonError::Kind::notFinite, "expected a finite number");
    return number;
}

int64_t JsonReader::integer() const {
    if (value_->is_number_integer()) {
        if (value_->is_number_unsigned() && value_->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
            fail(JsonError::Kind::outOfRange, "");
        return value_->get<int64_t>();
    }
    if (!value_->is_number_float()) fail(JsonError::Kind::wrongType, "expected an integer");
    double number = value_->get<double>();
    if (!std::isfinite(number) || std::floor(number) != number) fail(JsonError::Kind::notWhole, "");
    if (number < -9.223372036854775808e18 || number >= 9.223372036854775808e18) fail(JsonError::Kind::outOfRange, "");
    return static_cast<int64_t>(number);
}

std::optional<std::string> JsonReader::optionalString(const std::string& key) const {
    auto value = optional(key);
    return value ? std::optional(value->string()) : std::nullopt;
}
std::optional<bool> JsonReader::optionalBoolean(const std::string& key) const {
    auto value = optional(key);
    return value ? std::optional(value->boolean()) : std::nullopt;
}
std::optional<double> JsonReader::optionalNumber(const std::string& key) const {
    auto value = optional(key);
    return value ? std::optional(value->number()) : std::nullopt;
}
std::optional<int64_t> JsonReader::optionalInteger(const std::string& key) const {
    auto value = optional(key);
    return value ? std::optional(value->integer()) : std::nullopt;
}

std::optional<std::string> JsonReader::stringIfPresent(const std::string& key) const {
    if (!has(key) || !(*value_)[key].is_string()) return std::nullopt;
    return (*value_)[key].get<std::string>();
}
std::optional<bool> JsonReader::booleanIfPresent(const std::string& key) const {
    if (!has(key) || !(*value_)[key].is_boolean()) return std::nullopt;
    return (*value_)[key].get<bool>();
}
std::optional<double> JsonReader::numberIfPresent(const std::string& key) const {
    if (!has(key) || !(*value_)[key].is_number()) return std::nullopt;
    double number = (*value_)[key].get<double>();
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
}
std::optional<int64_t> JsonReader::integerIfPresent(const std::string& key) const {
    if (!has(key)) return std::nullopt;
    try {
        return at(key).integer();
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

namespace {

// Stored documents nest a handful of levels. A crafted file nested thousands deep would cost recursion (and
// memory) in every later copy, comparison, dump and destruction of the value, so it is refused while parsing.
constexpr int maximumDepth = 64;

struct TooDeep {};

template <typename Document>
Document parseShallow(const std::string& text) {
    auto limitDepth = [](int depth, typename Document::parse_event_t, Document&) {
        if (depth >= maximumDepth) throw TooDeep{}; // the outermost value is at depth 0
        return true;
    };
    try {
        return Document::parse(text, limitDepth);
    } catch (const TooDeep&) {
        throw JsonError(JsonError::Kind::syntax, "$", "nested deeper than " + std::to_string(maximumDepth) + " levels");
    } catch (const json::exception& error) {
        throw JsonError(JsonError::Kind::syntax, "$", error.what());
    }
}

} // namespace

json parseJson(const std::string& text) { return parseShallow<json>(text); }

ordered_json parseOrderedJson(const std::string& text) { return parseShallow<ordered_json>(text); }

std::string dumpDocument(const json& value) {
    requireFinite(value, "$");
    return value.dump(2, ' ', false, json::error_handler_t::replace);
}

std::string dumpCompact(const ordered_json& value) {
    requireFinite(value, "$");
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string dumpCompact(const json& value) {
    requireFinite(value, "$");
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace Platform
