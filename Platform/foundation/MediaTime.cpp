#include "Platform/foundation/MediaTime.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace Platform {
namespace {

using Wide = __int128;

Wide divideRounded(Wide numerator, Wide denominator, MediaTime::Rounding rounding) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    Wide quotient = numerator / denominator;
    Wide remainder = numerator % denominator;
    if (remainder == 0) return quotient;
    const bool negative = numerator < 0;
    switch (rounding) {
    case MediaTime::Rounding::towardZero:
        return quotient;
    case MediaTime::Rounding::awayFromZero:
        return negative ? quotient - 1 : quotient + 1;
    case MediaTime::Rounding::towardPositiveInfinity:
        return negative ? quotient : quotient + 1;
    case MediaTime::Rounding::towardNegativeInfinity:
        return negative ? quotient - 1 : quotient;
    case MediaTime::Rounding::halfAwayFromZero: {
        Wide twice = (remainder < 0 ? -remainder : remainder) * 2;
        if (twice >= denominator) return negative ? quotient - 1 : quotient + 1;
        return quotient;
    }
    }
    return quotient;
}

bool fitsInt64(Wide value) {
    return value >= std::numeric_limits<int64_t>::min() && value <= std::numeric_limits<int64_t>::max();
}

// The result of an addition takes the least common multiple of both timescales when it can be represented,
// else the largest timescale, rounded.
MediaTime combine(const MediaTime& a, const MediaTime& b, int sign) {
    if (a.timescale() == b.timescale()) {
        Wide sum = Wide(a.value()) + sign * Wide(b.value());
        if (fitsInt64(sum)) return {int64_t(sum), a.timescale()};
        return sum > 0 ? MediaTime::positiveInfinity() : MediaTime::negativeInfinity();
    }
    Wide lcm = std::lcm<int64_t, int64_t>(a.timescale(), b.timescale());
    int32_t scale = lcm <= MediaTime::maxTimescale ? int32_t(lcm) : MediaTime::maxTimescale;
    Wide left = Wide(a.value()) * scale;
    Wide right = Wide(b.value()) * scale;
    Wide sum = divideRounded(left * b.timescale() + sign * right * a.timescale(), Wide(a.timescale()) * b.timescale(),
                             MediaTime::Rounding::halfAwayFromZero);
    if (fitsInt64(sum)) return {int64_t(sum), scale};
    return sum > 0 ? MediaTime::positiveInfinity() : MediaTime::negativeInfinity();
}

} // namespace

MediaTime MediaTime::makeWithSeconds(double seconds, int32_t preferredTimescale) {
    if (std::isnan(seconds) || preferredTimescale <= 0) return invalid();
    if (std::isinf(seconds)) return seconds > 0 ? positiveInfinity() : negativeInfinity();
    long double scaled = std::roundl(static_cast<long double>(seconds) * preferredTimescale);
    if (scaled >= 9.2e18L || scaled <= -9.2e18L) return seconds > 0 ? positiveInfinity() : negativeInfinity();
    return {static_cast<int64_t>(scaled), preferredTimescale};
}

double MediaTime::seconds() const {
    switch (kind_) {
    case Kind::numeric:
        return static_cast<double>(static_cast<long double>(value_) / timescale_);
    case Kind::positiveInfinity:
        return std::numeric_limits<double>::infinity();
    case Kind::negativeInfinity:
        return -std::numeric_limits<double>::infinity();
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

std::optional<int64_t> MediaTime::nanoseconds() const {
    if (!isNumeric()) return std::nullopt;
    Wide result = divideRounded(Wide(value_) * nanosecondTimescale, timescale_, Rounding::halfAwayFromZero);
    if (!fitsInt64(result)) return std::nullopt;
    return int64_t(result);
}

MediaTime MediaTime::convertScale(int32_t timescale, Rounding rounding) const {
    if (!isNumeric()) return *this;
    if (timescale <= 0) return invalid();
    if (timescale == timescale_) return *this;
    Wide result = divideRounded(Wide(value_) * timescale, timescale_, rounding);
    if (!fitsInt64(result)) return result > 0 ? positiveInfinity() : negativeInfinity();
    return {int64_t(result), timescale};
}

MediaTime MediaTime::operator+(const MediaTime& other) const {
    if (!isValid() || !other.isValid()) return invalid();
    if (isIndefinite() || other.isIndefinite()) return indefinite();
    if ((isPositiveInfinity() && other.isNegativeInfinity()) || (isNegativeInfinity() && other.isPositiveInfinity()))
        return invalid();
    if (!isNumeric()) return *this;
    if (!other.isNumeric()) return other;
    return combine(*this, other, +1);
}

MediaTime MediaTime::operator-() const {
    if (isPositiveInfinity()) return negativeInfinity();
    if (isNegativeInfinity()) return positiveInfinity();
    if (!isNumeric() || value_ == std::numeric_limits<int64_t>::min()) return isNumeric() ? positiveInfinity() : *this;
    return {-value_, timescale_};
}

MediaTime MediaTime::operator-(const MediaTime& other) const {
    if (!isValid() || !other.isValid()) return invalid();
    if (isIndefinite() || other.isIndefinite()) return indefinite();
    if ((isPositiveInfinity() && other.isPositiveInfinity()) || (isNegativeInfinity() && other.isNegativeInfinity()))
        return invalid();
    if (!isNumeric()) return *this;
    if (!other.isNumeric()) return -other;
    return combine(*this, other, -1);
}

MediaTime MediaTime::multipliedBy(int64_t multiplier, int64_t divisor) const {
    if (!isNumeric()) return *this;
    if (divisor == 0) return invalid();
    Wide result = divideRounded(Wide(value_) * multiplier, divisor, Rounding::halfAwayFromZero);
    if (!fitsInt64(result)) return result > 0 ? positiveInfinity() : negativeInfinity();
    return {int64_t(result), timescale_};
}

int MediaTime::rank() const {
    switch (kind_) {
    case Kind::invalid:
        return 0;
    case Kind::negativeInfinity:
        return 1;
    case Kind::numeric:
        return 2;
    case Kind::positiveInfinity:
        return 3;
    case Kind::indefinite:
        return 4;
    }
    return 0;
}

std::strong_ordering MediaTime::operator<=>(const MediaTime& other) const {
    if (rank() != other.rank() || !isNumeric()) return rank() <=> other.rank();
    Wide left = Wide(value_) * other.timescale_;
    Wide right = Wide(other.value_) * timescale_;
    return left < right ? std::strong_ordering::less
                        : (left > right ? std::strong_ordering::greater : std::strong_ordering::equal);
}

MediaTime min(const MediaTime& a, const MediaTime& b) { return b < a ? b : a; }
MediaTime max(const MediaTime& a, const MediaTime& b) { return a < b ? b : a; }

} // namespace Platform
