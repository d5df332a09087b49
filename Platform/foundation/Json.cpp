#include "Platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The path below `value` of its first number that is not finite. The path is made only once one is found, so a
// document with long keys or many elements costs one walk.
template <typename Json>
std::optional<std::string> nonFinitePath(const Json& value) {
    if (value.is_number_float() && !std::isfinite(value.template get<double>())) return std::string();
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (auto below = nonFinitePath(it.value())) return "." + it.key() + *below;
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            if (auto below = nonFinitePath(value[i])) return "[" + std::to_string(i) + "]" + *below;
    }
    return std::nullopt;
}

template <typename Json>
void requireFinite(const Json& value) {
    if (auto path = nonFinitePath(value)) throw JsonError(JsonError::Kind::notFinite, "$" + *path, "");
}

} // namespace

JsonError::JsonError(Kind kind, std::string path, std::string detail)
    : ErrorOf(kindText(kind) + " at " + path + (detail.empty() ? "" : ": " + detail)), kind_(kind),
      path_(std::move(path)) {}

struct JsonReader::Place {
    std::shared_ptr<const Place> parent;
    std::string top;                  // the document's own name, at the top only
    const std::string* key = nullptr; // a member's name; none for an element
    std::size_t index = 0;            // an element's index
};

JsonReader::JsonReader(const json& value, std::string path)
    : value_(&value), place_(std::make_shared<const Place>(Place{nullptr, std::move(path)})) {}

JsonReader::JsonReader(const json& value, std::shared_ptr<const Place> place)
    : value_(&value), place_(std::move(place)) {}

std::string JsonReader::path() const {
    std::vector<const Place*> steps;
    for (const Place* place = place_.get(); place; place = place->parent.get()) steps.push_back(place);
    std::string path;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        const Place& place = **step;
        if (!place.parent)
            path += place.top;
        else if (place.key)
            path += "." + *place.key;
        else
            path += "[" + std::to_string(place.index) + "]";
    }
    return path;
}

bool JsonReader::isNull() const { return value_->is_null(); }
bool JsonReader::isObject() const { return value_->is_object(); }
bool JsonReader::isArray() const { return value_->is_array(); }

void JsonReader::fail(JsonError::Kind kind, const std::string& detail) const { throw JsonError(kind, path(), detail); }

bool JsonReader::has(const std::string& key) const {
    if (!value_->is_object()) return false;
    auto it = value_->find(key);
    return it != value_->end() && !it->is_null();
}

JsonReader JsonReader::at(const std::string& key) const {
    if (!value_->is_object()) fail(JsonError::Kind::wrongType, "expected an object");
    auto it = value_->find(key);
    if (it == value_->end() || it->is_null()) throw JsonError(JsonError::Kind::missingKey, path() + "." + key, "");
    return JsonReader(*it, std::make_shared<const Place>(Place{place_, {}, &it.key()}));
}

std::optional<JsonReader> JsonReader::optional(const std::string& key) const {
    if (!has(key)) {
        if (!value_->is_object()) fail(JsonError::Kind::wrongType, "expected an object");
        return std::nullopt;
    }
    return at(key);
}

JsonReader::Elements JsonReader::elements() const {
    if (!value_->is_array()) fail(JsonError::Kind::wrongType, "expected an array");
    return Elements(*value_, place_);
}

std::size_t JsonReader::Elements::size() const { return array_->size(); }

JsonReader JsonReader::Elements::operator[](std::size_t index) const {
    return JsonReader((*array_)[index], std::make_shared<const Place>(Place{place_, {}, nullptr, index}));
}

std::vector<std::pair<std::string, JsonReader>> JsonReader::members() const {
    if (!value_->is_object()) fail(JsonError::Kind::wrongType, "expected an object");
    std::vector<std::pair<std::string, JsonReader>> result;
    for (auto it = value_->begin(); it != value_->end(); ++it)
        result.emplace_back(it.key(),
                            JsonReader(it.value(), std::make_shared<const Place>(Place{place_, {}, &it.key()})));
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

constexpr int maximumDepth = jsonMaximumDepth;

struct TooDeep {};

// nlohmann's own builder of values, the one `parse` uses, behind a count of the arrays and objects open around each
// value, so that anything at the maximum depth is refused as it is met. (A parse callback could count them too,
// but with one nlohmann 3.11 walks the enclosing container at the end of every object, which makes an array of n
// objects cost n² and a long pointer track minutes.)
template <typename Document>
class ShallowBuilder {
public:
    using Integer = typename Document::number_integer_t;
    using Unsigned = typename Document::number_unsigned_t;
    using Float = typename Document::number_float_t;
    using String = typename Document::string_t;
    using Binary = typename Document::binary_t;

    explicit ShallowBuilder(Document& result) : builder_(result) {}

    bool null() { return admit() && builder_.null(); }
    bool boolean(bool value) { return admit() && builder_.boolean(value); }
    bool number_integer(Integer value) { return admit() && builder_.number_integer(value); }
    bool number_unsigned(Unsigned value) { return admit() && builder_.number_unsigned(value); }
    bool number_float(Float value, const String& text) { return admit() && builder_.number_float(value, text); }
    bool string(String& value) { return admit() && builder_.string(value); }
    bool binary(Binary& value) { return admit() && builder_.binary(value); }
    bool key(String& name) { return admit() && builder_.key(name); }
    bool start_object(std::size_t size) { return admit() && open() && builder_.start_object(size); }
    bool start_array(std::size_t size) { return admit() && open() && builder_.start_array(size); }
    bool end_object() { return close() && builder_.end_object(); }
    bool end_array() { return close() && builder_.end_array(); }

    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
        return builder_.parse_error(position, token, error); // throws the library's own error
    }

private:
    // The outermost value is at depth 0; a key or value inside 64 open arrays and objects is one too many.
    bool admit() const {
        if (open_ >= maximumDepth) throw TooDeep{};
        return true;
    }
    bool open() {
        ++open_;
        return true;
    }
    bool close() {
        --open_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Document> builder_;
    int open_ = 0;
};

template <typename Document>
Document parseShallow(const std::string& text) {
    Document result;
    ShallowBuilder<Document> builder(result);
    try {
        // The builder throws on every error: a parse that returns false is one this code does not know.
        if (!Document::sax_parse(text, &builder)) throw JsonError(JsonError::Kind::syntax, "$", "");
    } catch (const TooDeep&) {
        throw JsonError(JsonError::Kind::syntax, "$", "nested deeper than " + std::to_string(maximumDepth) + " levels");
    } catch (const json::exception& error) {
        throw JsonError(JsonError::Kind::syntax, "$", error.what());
    }
    return result;
}

} // namespace

json parseJson(const std::string& text) { return parseShallow<json>(text); }

ordered_json parseOrderedJson(const std::string& text) { return parseShallow<ordered_json>(text); }

std::string dumpDocument(const json& value) {
    requireFinite(value);
    return value.dump(2, ' ', false, json::error_handler_t::replace);
}

std::string dumpCompact(const ordered_json& value) {
    requireFinite(value);
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string dumpCompact(const json& value) {
    requireFinite(value);
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace Platform
