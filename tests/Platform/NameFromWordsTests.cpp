#include "Platform/foundation/NameFromWords.h"
#include "Platform/foundation/TextFormat.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;
namespace Names = Platform::NameFromWords;

namespace {

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

} // namespace

// A title another program wrote, made a file name: nothing in it ends the path early, breaks the line, turns the
// name around or hides the file, and every name fits a file system's 255 bytes whole, extension and all.
TEST(NameFromWords, AFileNameFromATitleIsPlainAndFits) {
    struct Row {
        const char* name;
        std::string title;
        std::string expected;
    };
    const Row rows[] = {
        {"a NUL, which would cut the path short", "victim\0x"s, "victimx.mp4"},
        {"a newline and a tab", "two\nlines\tand\r", "twolinesand.mp4"},
        {"a right-to-left override", "live\u202Emp4.exe", "livemp4.exe.mp4"},
        {"bidirectional marks and isolates", "\u200Fa\u200E\u2066b\u2069\u061C", "ab.mp4"},
        {"C1 controls and DEL", "a\u0085b\u009Fc\x7F", "abc.mp4"},
        {"a lone dot", ".", "Recording.mp4"},
        {"leading dots and spaces", " ..hidden", "hidden.mp4"},
        {"nothing but controls", "\u202E\n", "Recording.mp4"},
        {"a slash", "a/b", "a-b.mp4"},
        {"letters of every width kept", "Caf\u00E9 \u2615 \U0001F44D\u200D", "Caf\u00E9 \u2615 \U0001F44D\u200D.mp4"},
        {"300 letters", std::string(300, 'a'), std::string(251, 'a') + ".mp4"},
        {"240 two-byte letters", repeated("\u00E9", 240), repeated("\u00E9", 125) + ".mp4"},
        {"four-byte characters", repeated("\U0001F600", 70), repeated("\U0001F600", 62) + ".mp4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = Names::fileName(row.title, ".mp4", "Recording");
        EXPECT_EQ(name, row.expected);
        EXPECT_LE(name.size(), Names::maximumFileNameBytes);
        EXPECT_TRUE(Platform::isUtf8(name));
    }
}

// A number a name takes is kept whole with its extension; the cut falls before a whole character.
TEST(NameFromWords, FittingKeepsTheNumberAndTheExtension) {
    struct Row {
        std::string base;
        std::string tail;
        std::string expected;
    };
    const Row rows[] = {
        {repeated("\u00E9", 240), " 2.mp4", repeated("\u00E9", 124) + " 2.mp4"},
        {std::string(300, 'a'), " 10000.mp4", std::string(245, 'a') + " 10000.mp4"},
        {"Demo", " 2.mp4", "Demo 2.mp4"},
    };
    for (const Row& row : rows) EXPECT_EQ(Names::fitted(row.base, row.tail), row.expected) << row.tail;
}
