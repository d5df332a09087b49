#include "app/Shell/SingleInstance.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using App::SingleInstance;

TEST(SingleInstance, StartArgumentsBecomeAbsoluteItemsInOrder) {
    const std::vector<std::string> arguments = {
        "/usr/bin/pallimor",
        "take.pallimor",
        "--verbose",
        "pallimor://auth?token=a%20b&state=s",
        "../Other/b.pallimor/",
        "file:///home/u/My%20Take.pallimor",
        "/abs/movie.mp4",
        "PALLIMOR://AUTH?x",
        "",
    };
    const std::vector<std::string> expected = {
        "/home/u/work/take.pallimor",
        "pallimor://auth?token=a%20b&state=s",
        "/home/u/Other/b.pallimor",
        "/home/u/My Take.pallimor",
        "/abs/movie.mp4",
        "PALLIMOR://AUTH?x",
    };
    EXPECT_EQ(SingleInstance::openItems(arguments, "/home/u/work"), expected);
    EXPECT_TRUE(SingleInstance::openItems({"pallimor"}, "/home").empty());
}

TEST(SingleInstance, HandOffLineCarriesAnyNameByteForByte) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"/tmp/a b/c.pallimor"},
        {"/tmp/line\nbreak.pallimor", "/tmp/percent%41.pallimor", "/tmp/\xff\xfe invalid.pallimor"},
        {"pallimor://auth?token=t&state=s", "/tmp/open word"},
    };
    for (const auto& items : cases) {
        auto line = SingleInstance::encode(items);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        auto decoded = SingleInstance::decode(line);
        ASSERT_TRUE(decoded.has_value()) << line;
        EXPECT_EQ(*decoded, items) << line;
    }
    for (const char* garbage : {"", "close /x", "open  /double-space", "opened /x"})
        EXPECT_FALSE(SingleInstance::decode(garbage).has_value()) << garbage;
}

// A path of PATH_MAX bytes or more names no file, a path holding a NUL would open another than it names, and an
// argument longer than a hand-off's line is no item: all are dropped before they reach an import, however they came
// (a start, the channel's line).
TEST(SingleInstance, ItemsThatNameNoFileAreDropped) {
    const std::string tooLong = "/" + std::string(PATH_MAX, 'a') + ".pallimor";
    const std::string fits = "/" + std::string(PATH_MAX - 20, 'c') + ".pallimor";
    const std::string huge = "file:///" + std::string(SingleInstance::maximumItemBytes, 'b');
    // A sign-in's callback too long to hand on is kept, for the sign-in's hand-off to refuse in its own words.
    const std::string longCallback = "pallimor://auth?token=" + std::string(SingleInstance::maximumItemBytes, 'd');
    EXPECT_EQ(SingleInstance::openItems({"pallimor", tooLong, huge, fits, "pallimor://auth?x", longCallback}, "/"),
              (std::vector<std::string>{fits, "pallimor://auth?x", longCallback}));
    auto decoded = SingleInstance::decode(SingleInstance::encode({tooLong, fits}));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, std::vector<std::string>{fits});

    EXPECT_EQ(SingleInstance::openItems({"pallimor", "file:///home/u/victim%00x.pallimor", "/home/u/b.pallimor"}, "/"),
              std::vector<std::string>{"/home/u/b.pallimor"});
    decoded = SingleInstance::decode("open /home/u/victim%00x.pallimor /home/u/b.pallimor");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, std::vector<std::string>{"/home/u/b.pallimor"});
}
