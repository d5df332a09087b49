#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace Platform {

// A rational media time: `value / timescale` seconds, with the special values the media code relies on
// (invalid, ±infinity, indefinite). Arithmetic is exact where the result fits; otherwise it rounds half away
// from zero, which is also what `makeWithSeconds` and `convertScale` do unless told otherwise.
class MediaTime {
public:
    enum class Rounding {
        halfAwayFromZero,
        towardZero,
        awayFromZero,
        towardPositiveInfinity,
        towardNegativeInfinity,
    };

    static constexpr int32_t maxTimescale = 0x7fffffff;
    static constexpr int32_t nanosecondTimescale = 1'000'000'000;

    constexpr MediaTime() = default; // invalid
    constexpr MediaTime(int64_t value, int32_t timescale)
        : value_(value), timescale_(timescale), kind_(timescale > 0 ? Kind::numeric : Kind::invalid) {}

    static constexpr MediaTime invalid() { return {}; }
    static constexpr MediaTime zero() { return {0, 1}; }
    static constexpr MediaTime positiveInfinity() { return special(Kind::positiveInfinity); }
    static constexpr MediaTime negativeInfinity() { return special(Kind::negativeInfinity); }
    static constexpr MediaTime indefinite() { return special(Kind::indefinite); }
    static MediaTime makeWithSeconds(double seconds, int32_t preferredTimescale);
    static MediaTime fromNanoseconds(int64_t nanoseconds) { return {nanoseconds, nanosecondTimescale}; }

    constexpr int64_t value() const { return value_; }
    constexpr int32_t timescale() const { return timescale_; }
    constexpr bool isValid() const { return kind_ != Kind::invalid; }
    constexpr bool isNumeric() const { return kind_ == Kind::numeric; }
    constexpr bool isPositiveInfinity() const { return kind_ == Kind::positiveInfinity; }
    constexpr bool isNegativeInfinity() const { return kind_ == Kind::negativeInfinity; }
    constexpr bool isIndefinite() const { return kind_ == Kind::indefinite; }

    // NaN for invalid and indefinite, ±inf for the infinities.
    double seconds() const;
    // Nanoseconds rounded half away from zero; nullopt unless numeric and in range.
    std::optional<int64_t> nanoseconds() const;
    MediaTime convertScale(int32_t timescale, Rounding rounding = Rounding::halfAwayFromZero) const;

    MediaTime operator+(const MediaTime& other) const;
    MediaTime operator-(const MediaTime& other) const;
    MediaTime operator-() const;
    MediaTime& operator+=(const MediaTime& other) { return *this = *this + other; }
    MediaTime& operator-=(const MediaTime& other) { return *this = *this - other; }
    // Scales by a rational multiplier, keeping this time's timescale.
    MediaTime multipliedBy(int64_t multiplier, int64_t divisor) const;

    // Total order of the media framework: invalid < -inf < numbers < +inf < indefinite; numbers compare exactly.
    std::strong_ordering operator<=>(const MediaTime& other) const;
    bool operator==(const MediaTime& other) const { return (*this <=> other) == 0; }

private:
    enum class Kind : uint8_t { invalid, numeric, positiveInfinity, negativeInfinity, indefinite };
    static constexpr MediaTime special(Kind kind) {
        MediaTime time;
        time.kind_ = kind;
        return time;
    }
    int rank() const;

    int64_t value_ = 0;
    int32_t timescale_ = 0;
    Kind kind_ = Kind::invalid;
};

MediaTime min(const MediaTime& a, const MediaTime& b);
MediaTime max(const MediaTime& a, const MediaTime& b);

} // namespace Platform
