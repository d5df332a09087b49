#include "Platform/foundation/TextFormat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using namespace Platform;

TEST(TextFormat, DoubleDescriptionTable) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {10, "10.0"},
        {2.5, "2.5"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {123456.789, "123456.789"},
        {1e15, "1000000000000000.0"},
        {9007199254740992.0, "9007199254740992.0"},    // 2^53: still every integer, still decimal
        {9007199254740994.0, "9.007199254740994e+15"}, // above 2^53
        {1e16, "1e+16"},
        {1e100, "1e+100"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.000099999, "9.9999e-05"},
        {0.00001, "1e-05"},
        {-1.5e-5, "-1.5e-05"},
        {5e-324, "5e-324"},
        {infinity, "inf"},
        {-infinity, "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(doubleDescription(c.value), c.text) << c.text;
}

TEST(TextFormat, DoubleDescriptionReadsBackExactly) {
    for (double value : {0.1, 1.0 / 7, 2.0 / 3 * 1e-7, 6.02214076e23, 1e-300, 12345.678901234567})
        EXPECT_EQ(std::stod(doubleDescription(value)), value) << doubleDescription(value);
}

TEST(TextFormat, FileByteCountTable) {
    struct Case {
        int64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1'000, "1 KB"},
        {1'499, "1 KB"},
        {1'500, "2 KB"}, // halves round away from zero
        {999'499, "999 KB"},
        {999'500, "1 MB"}, // rounds to 1000 KB, shown in the next unit
        {1'000'000, "1 MB"},
        {1'234'567, "1.2 MB"},
        {1'250'000, "1.3 MB"},
        {1'500'000, "1.5 MB"},
        {999'950'000, "1 GB"},
        {1'005'000'000, "1.01 GB"},
        {1'234'567'890, "1.23 GB"},
        {1'500'000'000, "1.5 GB"},
        {2'000'000'000, "2 GB"},
        {2'500'000'000'000, "2.5 TB"},
        {3'140'000'000'000'000, "3.14 PB"},
        {std::numeric_limits<int64_t>::max(), "9.22 EB"},
        {-1, "-1 byte"},
        {-1'500'000, "-1.5 MB"},
        {std::numeric_limits<int64_t>::min(), "-9.22 EB"},
    };
    for (const auto& c : cases) EXPECT_EQ(fileByteCount(c.bytes), c.text) << c.bytes;
}

TEST(TextFormat, UuidStringsAreUpperCaseAndParsedStrictly) {
    const std::string fresh = newUuidString();
    ASSERT_EQ(fresh.size(), 36u);
    for (size_t i = 0; i < fresh.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = fresh[i];
        EXPECT_TRUE(hyphen ? c == '-' : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << fresh;
    }
    EXPECT_NE(fresh, newUuidString());

    const QUuid known = QUuid::fromString(QStringLiteral("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"));
    EXPECT_EQ(uuidString(known), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true},    {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", true},
        {"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", false}, {"E621E1F8C36C495A93FC0C247A3E6E5F", false},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5", false},    {"E621E1F8-C36C-495A-93FC-0C247A3E6E5G", false},
        {"E621E1F8C-36C-495A-93FC-0C247A3E6E5F", false},   {"", false},
    };
    for (const auto& c : cases) {
        auto parsed = parseUuidString(c.text);
        EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
        if (parsed) {
            EXPECT_EQ(*parsed, known) << c.text;
        }
    }
}

// Bytes from a command line or a socket are UTF-8 only when every sequence is whole and in its shortest form.
TEST(TextFormat, Utf8IsCheckedSequenceBySequence) {
    struct Case {
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"pallimor://auth?token=abc", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"\xEF\xBF\xBD", true}, // U+FFFD itself is text
        {"ab\xFF"
         "cd",
         false},
        {"\xC3", false},             // cut short
        {"\xE2\x82", false},         // cut short
        {"\xC0\xAF", false},         // overlong "/"
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\x80", false},             // a continuation byte alone
        {std::string("a\0b", 3), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::isUtf8(c.bytes), c.utf8) << QByteArray::fromStdString(c.bytes).toHex().constData();
}
