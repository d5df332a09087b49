#include "Platform/foundation/Iso8601.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace std::chrono;

namespace {

Date utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0) {
    return Date(sys_days(year(y) / month(mo) / day(d)) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms));
}

} // namespace

TEST(Iso8601, FormatsUtcWholeSecondsDroppingFractionsTowardThePast) {
    EXPECT_EQ(formatIso8601(utc(2025, 1, 31, 9, 5, 0)), "2025-01-31T09:05:00Z");
    EXPECT_EQ(formatIso8601(utc(2025, 1, 31, 9, 5, 0, 999)), "2025-01-31T09:05:00Z");
    EXPECT_EQ(formatIso8601(utc(1969, 12, 31, 23, 59, 59, 500)), "1969-12-31T23:59:59Z");
    EXPECT_EQ(formatIso8601(utc(2024, 2, 29, 23, 59, 59)), "2024-02-29T23:59:59Z");
}

TEST(Iso8601, ParsesZuluOffsetsAndFractionsAndRefusesEverythingElse) {
    const Date instant = utc(2025, 1, 31, 9, 5, 0);
    struct Case {
        const char* text;
        std::optional<Date> date;
    };
    const Case cases[] = {
        {"2025-01-31T09:05:00Z", instant},
        {"2025-01-31T10:05:00+01:00", instant},
        {"2025-01-31T03:35:00-05:30", instant},
        {"2025-01-31T09:05:00.250Z", instant + milliseconds(250)},
        {"2025-01-31T09:05:00.123456789Z", instant + nanoseconds(123456789)},
        {"2025-01-31T09:05:00", std::nullopt},
        {"2025-01-31 09:05:00Z", std::nullopt},
        {"2025-02-30T09:05:00Z", std::nullopt},
        {"2025-01-31T24:00:00Z", std::nullopt},
        {"2025-01-31T09:05:00.Z", std::nullopt},
        {"2025-01-31T09:05:00+0100", std::nullopt},
        {"2025-01-31T09:05:00Z ", std::nullopt},
        {"25-01-31T09:05:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseIso8601(c.text), c.date) << c.text;
    EXPECT_EQ(parseIso8601(formatIso8601(instant)), instant);
}

TEST(Iso8601, RefusesDatesTheClockCannotHold) {
    struct Case {
        const char* text;
        std::optional<Date> date;
    };
    const Case cases[] = {
        {"1677-09-21T00:12:43.145224192Z", Date::min()},
        {"1677-09-21T00:12:43.145224191Z", std::nullopt},
        {"1677-09-20T23:59:59Z", std::nullopt},
        {"0000-01-01T00:00:00Z", std::nullopt},
        {"2262-04-11T23:47:16.854775807Z", Date::max()},
        {"2262-04-11T23:47:16.854775808Z", std::nullopt},
        {"2262-04-12T00:47:16+01:00", utc(2262, 4, 11, 23, 47, 16)},
        {"2262-04-11T23:47:16-00:01", std::nullopt},
        {"9999-12-31T23:59:59.999999999Z", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseIso8601(c.text), c.date) << c.text;
}

TEST(Iso8601, ReferenceDateSecondsCountFrom2001) {
    EXPECT_EQ(secondsSinceReferenceDate(utc(2001, 1, 1, 0, 0, 0)), 0.0);
    EXPECT_EQ(secondsSinceReferenceDate(utc(2000, 12, 31, 23, 59, 59)), -1.0);
    EXPECT_EQ(secondsSinceReferenceDate(utc(2025, 1, 31, 9, 5, 0, 500)), 760007100.5);
    EXPECT_EQ(dateFromReferenceSeconds(760007100.5), utc(2025, 1, 31, 9, 5, 0, 500));
}
