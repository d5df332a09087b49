#include "Platform/foundation/CursorTelemetryStream.h"

#include "Platform/foundation/CursorTelemetryWrittenForm.h"
#include "Platform/foundation/PlatformLog.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Platform {
namespace {

struct TelemetryTooDeep {};

// One member's value as the payload reads it: a number, a text, or only its kind.
struct Scalar {
    enum class Type { absent, null, signedInteger, unsignedInteger, floating, text, other };
    Type type = Type::absent;
    int64_t signedValue = 0;
    uint64_t unsignedValue = 0;
    double floating = 0;
    std::string text;

    static Scalar of(Type type) {
        Scalar scalar;
        scalar.type = type;
        return scalar;
    }
};

// JsonReader::integer of a member, its errors at `path`.
int64_t integerOf(const Scalar& value, const std::string& path) {
    switch (value.type) {
    case Scalar::Type::absent:
    case Scalar::Type::null:
        throw JsonError(JsonError::Kind::missingKey, path, "");
    case Scalar::Type::signedInteger:
        return value.signedValue;
    case Scalar::Type::unsignedInteger:
        if (value.unsignedValue > uint64_t(std::numeric_limits<int64_t>::max()))
            throw JsonError(JsonError::Kind::outOfRange, path, "");
        return int64_t(value.unsignedValue);
    case Scalar::Type::floating:
        if (!std::isfinite(value.floating) || std::floor(value.floating) != value.floating)
            throw JsonError(JsonError::Kind::notWhole, path, "");
        if (value.floating < -9.223372036854775808e18 || value.floating >= 9.223372036854775808e18)
            throw JsonError(JsonError::Kind::outOfRange, path, "");
        return int64_t(value.floating);
    case Scalar::Type::text:
    case Scalar::Type::other:
        break;
    }
    throw JsonError(JsonError::Kind::wrongType, path, "expected an integer");
}

// JsonReader::string of a member, its errors at `path`.
std::string textOf(Scalar& value, const std::string& path) {
    if (value.type == Scalar::Type::absent || value.type == Scalar::Type::null)
        throw JsonError(JsonError::Kind::missingKey, path, "");
    if (value.type != Scalar::Type::text) throw JsonError(JsonError::Kind::wrongType, path, "expected a string");
    return std::move(value.text);
}

// "samples" or "clicks": an array of objects, each read member by member into `Record`'s members.
template <typename Record>
struct RecordList {
    bool open = false; // its array is being read
    std::size_t count = 0;
    std::optional<JsonError> error; // the first fault, which ends the reading of the list
    std::vector<Record> records;
    std::array<Scalar, 5> members;
    int slot = -1; // the member being read; -1 for one the payload does not read

    void restart() {
        open = false;
        count = 0;
        error.reset();
        records.clear();
    }
    std::string path(const char* list) const { return std::string("$.") + list + "[" + std::to_string(count) + "]"; }
};

CursorTelemetrySample sampleOf(std::array<Scalar, 5>& members, const std::string& at) {
    return {integerOf(members[0], at + ".x"), integerOf(members[1], at + ".y"),
            integerOf(members[2], at + ".timestamp"), textOf(members[3], at + ".cursorType")};
}

CursorTelemetryClick clickOf(std::array<Scalar, 5>& members, const std::string& at) {
    return {integerOf(members[0], at + ".x"), integerOf(members[1], at + ".y"),
            integerOf(members[2], at + ".timestamp"), textOf(members[3], at + ".button"),
            integerOf(members[4], at + ".clickCount")};
}

// nlohmann's SAX events, taken as the track's reader takes the document: the top object's "width", "height",
// "samples" and "clicks", each sample's and click's members; everything else is only counted for its depth.
class TrackHandler {
public:
    explicit TrackHandler(std::size_t textSize) : textSize_(textSize) {}

    bool null() { return value(Scalar::of(Scalar::Type::null)); }
    bool boolean(bool) { return value(Scalar::of(Scalar::Type::other)); }
    bool number_integer(int64_t number) {
        Scalar scalar = Scalar::of(Scalar::Type::signedInteger);
        scalar.signedValue = number;
        return value(std::move(scalar));
    }
    bool number_unsigned(uint64_t number) {
        Scalar scalar = Scalar::of(Scalar::Type::unsignedInteger);
        scalar.unsignedValue = number;
        return value(std::move(scalar));
    }
    bool number_float(double number, const std::string&) {
        Scalar scalar = Scalar::of(Scalar::Type::floating);
        scalar.floating = number;
        return value(std::move(scalar));
    }
    bool string(std::string& text) {
        admit();
        if (skipped()) return true;
        Scalar scalar = Scalar::of(Scalar::Type::text);
        // Only a record's member keeps its text.
        if (level_ == 3) scalar.text = std::move(text);
        return value(std::move(scalar));
    }
    bool binary(nlohmann::json::binary_t&) { return value(Scalar::of(Scalar::Type::other)); }
    bool key(std::string& name);
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

    CursorTelemetryPayload payload();

private:
    enum class Member { other, width, height, samples, clicks };

    bool skipped() const { return skip_ > 0; }
    void admit() const {
        if (depth_ >= jsonMaximumDepth) throw TelemetryTooDeep{};
    }
    bool value(Scalar scalar);
    bool open(bool object);
    bool close();
    void finishRecord();
    // The list the top object's current member starts, or none.
    template <typename Record>
    void startList(RecordList<Record>& list, const char* name, const Scalar* scalar, bool array);

    std::size_t textSize_;
    int depth_ = 0; // arrays and objects open, skipped ones included
    int skip_ = 0;  // of those, the ones inside a value the payload does not read
    int level_ = 0; // 1 in the top object, 2 in a list, 3 in one of its records
    bool topIsObject_ = false;
    Member member_ = Member::other;
    Scalar width_, height_;
    RecordList<CursorTelemetrySample> samples_;
    RecordList<CursorTelemetryClick> clicks_;
    bool samplesPresent_ = false;
    bool clicksPresent_ = false;
};

bool TrackHandler::key(std::string& name) {
    admit();
    if (skipped()) return true;
    if (level_ == 1) {
        member_ = name == "width"     ? Member::width
                  : name == "height"  ? Member::height
                  : name == "samples" ? Member::samples
                  : name == "clicks"  ? Member::clicks
                                      : Member::other;
    } else if (level_ == 3) {
        static const std::array<const char*, 4> sampleKeys{"x", "y", "timestamp", "cursorType"};
        static const std::array<const char*, 5> clickKeys{"x", "y", "timestamp", "button", "clickCount"};
        int found = -1;
        if (member_ == Member::samples) {
            for (std::size_t i = 0; i < sampleKeys.size(); ++i)
                if (name == sampleKeys[i]) found = int(i);
            samples_.slot = found;
        } else {
            for (std::size_t i = 0; i < clickKeys.size(); ++i)
                if (name == clickKeys[i]) found = int(i);
            clicks_.slot = found;
        }
    }
    return true;
}

template <typename Record>
void TrackHandler::startList(RecordList<Record>& list, const char* name, const Scalar* scalar, bool array) {
    // A member named twice counts as its last value, as in the parsed document.
    list.restart();
    bool& present = member_ == Member::samples ? samplesPresent_ : clicksPresent_;
    present = !(scalar && scalar->type == Scalar::Type::null);
    if (!present) return;
    if (array) {
        list.open = true;
        if constexpr (std::is_same_v<Record, CursorTelemetrySample>) {
            // Room for as many samples as the text could hold at the fewest bytes a sample takes: reserved, not
            // touched, so it costs address space only, and no copy as the list grows.
            list.records.reserve(textSize_ / sizeof(R"({"x":0,"y":0,"timestamp":0,"cursorType":""},)"));
        }
        return;
    }
    list.error = JsonError(JsonError::Kind::wrongType, std::string("$.") + name, "expected an array");
}

bool TrackHandler::value(Scalar scalar) {
    admit();
    if (skipped()) return true;
    if (level_ == 0) {
        topIsObject_ = false;
    } else if (level_ == 1) {
        if (member_ == Member::width) width_ = std::move(scalar);
        if (member_ == Member::height) height_ = std::move(scalar);
        if (member_ == Member::samples) startList(samples_, "samples", &scalar, false);
        if (member_ == Member::clicks) startList(clicks_, "clicks", &scalar, false);
    } else if (level_ == 2) {
        auto fault = [](auto& list, const char* name) {
            if (!list.error) list.error = JsonError(JsonError::Kind::wrongType, list.path(name), "expected an object");
            ++list.count;
        };
        if (member_ == Member::samples)
            fault(samples_, "samples");
        else
            fault(clicks_, "clicks");
    } else {
        auto keep = [&](auto& list) {
            if (list.slot >= 0 && !list.error) list.members[std::size_t(list.slot)] = std::move(scalar);
        };
        if (member_ == Member::samples)
            keep(samples_);
        else
            keep(clicks_);
    }
    return true;
}

bool TrackHandler::open(bool object) {
    admit();
    ++depth_;
    if (skipped()) {
        ++skip_;
        return true;
    }
    bool read = false;
    if (level_ == 0) {
        topIsObject_ = object;
        read = object;
    } else if (level_ == 1) {
        if (member_ == Member::width) width_ = Scalar::of(Scalar::Type::other);
        if (member_ == Member::height) height_ = Scalar::of(Scalar::Type::other);
        if (member_ == Member::samples) startList(samples_, "samples", nullptr, !object);
        if (member_ == Member::clicks) startList(clicks_, "clicks", nullptr, !object);
        read = !object && (member_ == Member::samples || member_ == Member::clicks);
    } else if (level_ == 2) {
        auto start = [&](auto& list, const char* name) {
            if (list.error) return false;
            if (!object) {
                list.error = JsonError(JsonError::Kind::wrongType, list.path(name), "expected an object");
                ++list.count;
                return false;
            }
            list.members = {};
            list.slot = -1;
            return true;
        };
        read = member_ == Member::samples ? start(samples_, "samples") : start(clicks_, "clicks");
        if (!read && object) {
            // A record after the list's first fault is not read, and neither is anything inside it.
            auto& count = member_ == Member::samples ? samples_.count : clicks_.count;
            ++count;
        }
    } else {
        auto other = [](auto& list) {
            if (list.slot >= 0 && !list.error) list.members[std::size_t(list.slot)] = Scalar::of(Scalar::Type::other);
        };
        if (member_ == Member::samples)
            other(samples_);
        else
            other(clicks_);
    }
    if (read)
        ++level_;
    else
        skip_ = 1;
    return true;
}

void TrackHandler::finishRecord() {
    auto finish = [](auto& list, const char* name, auto recordOf) {
        if (list.error) return;
        try {
            list.records.push_back(recordOf(list.members, list.path(name)));
        } catch (const JsonError& error) {
            list.error = error;
        }
        ++list.count;
    };
    if (member_ == Member::samples)
        finish(samples_, "samples", sampleOf);
    else
        finish(clicks_, "clicks", clickOf);
}

bool TrackHandler::close() {
    --depth_;
    if (skipped()) {
        --skip_;
        return true;
    }
    if (level_ == 3) finishRecord();
    if (level_ == 2) (member_ == Member::samples ? samples_.open : clicks_.open) = false;
    --level_;
    return true;
}

CursorTelemetryPayload TrackHandler::payload() {
    if (!topIsObject_) throw JsonError(JsonError::Kind::wrongType, "$", "expected an object");
    CursorTelemetryPayload payload;
    payload.width = integerOf(width_, "$.width");
    payload.height = integerOf(height_, "$.height");
    if (samplesPresent_) {
        if (samples_.error) throw *samples_.error;
        payload.samples = std::move(samples_.records);
    }
    if (clicksPresent_) {
        if (clicks_.error)
            qCWarning(platformLog, "cursor telemetry read without its clicks: %s", clicks_.error->what());
        else
            payload.clicks = std::move(clicks_.records);
    }
    return payload;
}

} // namespace

CursorTelemetryPayload streamCursorTelemetry(const std::string& text) {
    if (auto written = readWrittenCursorTelemetry(text)) return std::move(*written);
    TrackHandler handler(text.size());
    try {
        // The handler throws on every error: a parse that returns false is one this code does not know.
        if (!json::sax_parse(text, &handler)) throw JsonError(JsonError::Kind::syntax, "$", "");
    } catch (const TelemetryTooDeep&) {
        throw JsonError(JsonError::Kind::syntax, "$",
                        "nested deeper than " + std::to_string(jsonMaximumDepth) + " levels");
    } catch (const json::exception& error) {
        throw JsonError(JsonError::Kind::syntax, "$", error.what());
    }
    return handler.payload();
}

// Defined here, beside the reader it is: the payload's own file stays below this one.
CursorTelemetryPayload CursorTelemetryPayload::decoded(const std::string& text) { return streamCursorTelemetry(text); }

} // namespace Platform
