#include "Platform/foundation/Iso8601.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace Platform {
namespace {

using namespace std::chrono;

// The fraction of a second is read in nanoseconds, the clock's own tick.
static_assert(std::is_same_v<Date::duration, nanoseconds>);

constexpr int64_t referenceEpochSeconds = 978'307'200; // 2001-01-01T00:00:00Z in Unix time

bool readInt(const std::string& text, size_t at, size_t length, int& out) {
    if (at + length > text.size()) return false;
    for (size_t i = at; i < at + length; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    auto result = std::from_chars(text.data() + at, text.data() + at + length, out);
    return result.ec == std::errc();
}

bool expect(const std::string& text, size_t at, char c) { return at < text.size() && text[at] == c; }

} // namespace

std::string formatIso8601(Date date) {
    auto seconds = floor<std::chrono::seconds>(date);
    auto days = floor<std::chrono::days>(seconds);
    year_month_day ymd{days};
    hh_mm_ss<std::chrono::seconds> time{seconds - days};
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", int(ymd.year()), unsigned(ymd.month()),
                       unsigned(ymd.day()), time.hours().count(), time.minutes().count(), time.seconds().count());
}

std::optional<Date> parseIso8601(const std::string& text) {
    int year, month, day, hour, minute, second;
    if (!readInt(text, 0, 4, year) || !expect(text, 4, '-') || !readInt(text, 5, 2, month) || !expect(text, 7, '-') ||
        !readInt(text, 8, 2, day) || !expect(text, 10, 'T') || !readInt(text, 11, 2, hour) || !expect(text, 13, ':') ||
        !readInt(text, 14, 2, minute) || !expect(text, 16, ':') || !readInt(text, 17, 2, second))
        return std::nullopt;
    year_month_day ymd{std::chrono::year(year), std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day))};
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    size_t at = 19;
    nanoseconds fraction{0};
    if (expect(text, at, '.')) {
        size_t start = ++at;
        int64_t scale = 100'000'000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            fraction += nanoseconds((text[at] - '0') * scale);
            scale /= 10;
            ++at;
        }
        if (at == start) return std::nullopt;
    }
    minutes offset{0};
    if (expect(text, at, 'Z')) {
        ++at;
    } else if (expect(text, at, '+') || expect(text, at, '-')) {
        int offsetHours, offsetMinutes;
        int sign = text[at] == '-' ? -1 : 1;
        if (!readInt(text, at + 1, 2, offsetHours) || !expect(text, at + 3, ':') ||
            !readInt(text, at + 4, 2, offsetMinutes))
            return std::nullopt;
        offset = minutes(sign * (offsetHours * 60 + offsetMinutes));
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    // Whole seconds of any four-digit year fit easily; nanoseconds since 1970 do not (the clock holds 1677 to 2262),
    // so the range is checked in a wider type before the date is put together.
    sys_seconds utc = sys_days(ymd) + hours(hour) + minutes(minute) + seconds(second) - offset;
    __int128 ticks = __int128(utc.time_since_epoch().count()) * 1'000'000'000 + fraction.count();
    if (ticks < Date::min().time_since_epoch().count() || ticks > Date::max().time_since_epoch().count())
        return std::nullopt;
    return Date(nanoseconds(std::int64_t(ticks)));
}

// Counted from the reference date in whole ticks first: going through seconds since 1970 as a double loses
// the low digits, so a date would not survive being written and read back.
double secondsSinceReferenceDate(Date date) {
    auto sinceReference = date.time_since_epoch() - duration_cast<Date::duration>(seconds(referenceEpochSeconds));
    return duration<double>(sinceReference).count();
}

// Rounded to the nearest tick rather than truncated toward the past.
Date dateFromReferenceSeconds(double secondsSinceReference) {
    auto sinceReference = round<Date::duration>(duration<double>(secondsSinceReference));
    return Date(sinceReference + duration_cast<Date::duration>(seconds(referenceEpochSeconds)));
}

} // namespace Platform
