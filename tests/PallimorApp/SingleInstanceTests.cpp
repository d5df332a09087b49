#include "app/Shell/SingleInstance.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QObject>

#include <atomic>
#include <climits>
#include <cstddef>
#include <string>
#include <thread>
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

// A later start's items, however many, reach the running application whole and in one hand-off, as they would have
// been opened by a first start: 300 bundles (more than a sign-in's line), and as many names as the system lets a
// start carry. Past what a hand-off takes nothing is sent, rather than a part.
TEST(SingleInstance, AHandOffCarriesWhateverAStartCarries) {
    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", (temp / "run").string());
    SingleInstance running;
    ASSERT_EQ(running.claim(), SingleInstance::Claim::claimed);
    std::vector<std::vector<std::string>> received;
    QObject::connect(&running, &SingleInstance::opened, &running,
                     [&](const std::vector<std::string>& items) { received.push_back(items); });
    auto bundles = [](std::size_t count, const std::string& folder) {
        std::vector<std::string> items;
        for (std::size_t i = 0; i < count; ++i) items.push_back(folder + "/Take " + std::to_string(i) + ".pallimor");
        return items;
    };
    struct Row {
        const char* name;
        std::vector<std::string> items;
        SingleInstance::HandOff handOff;
    };
    const std::string deep = "/home/u/" + std::string(80, 'f');
    const std::string spaced = "/home/u/" + std::string(4000, ' '); // each byte sent as three
    const Row rows[] = {
        {"300 bundles", bundles(300, "/home/u/Movies"), SingleInstance::HandOff::taken},
        {"6 MB of names", bundles(6'000'000 / 110, deep), SingleInstance::HandOff::taken},
        {"past the bound", bundles(SingleInstance::maximumHandOffBytes / 3 / 4000 + 1, spaced),
         SingleInstance::HandOff::tooLong},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        received.clear();
        std::atomic_bool done = false;
        SingleInstance::HandOff handOff = SingleInstance::HandOff::unreached;
        std::thread start([&] {
            handOff = SingleInstance::handOff(row.items);
            done = true;
        });
        TestSupport::pumpUntil([&] { return done.load(); }, 60'000);
        start.join();
        EXPECT_EQ(handOff, row.handOff);
        if (handOff == SingleInstance::HandOff::taken) TestSupport::pumpUntil([&] { return !received.empty(); });
        TestSupport::pumpFor(100); // a second message would land now
        const auto expected = row.handOff == SingleInstance::HandOff::taken
                                  ? std::vector<std::vector<std::string>>{row.items}
                                  : std::vector<std::vector<std::string>>{};
        EXPECT_TRUE(received == expected) << received.size() << " hand-offs received";
    }
}
