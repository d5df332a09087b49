#include "Platform/foundation/NameFromWords.h"
#include "Platform/foundation/TextFormat.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

using namespace std::string_literals;
namespace Names = Platform::NameFromWords;

namespace {

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// A text, what it is made into, and what the row is about.
struct Row {
    const char* name;
    std::string text;
    std::string expected;
};

// Emoji sequences whose pieces show nothing alone: a flag spelt by tags, a keycap.
const std::string england = "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F";
const std::string keycap = "1\uFE0F\u20E3";

} // namespace

// A title another program wrote, made a file name: nothing in it ends the path early, breaks the line, turns the
// name around or hides the file, and every name fits a file system's 255 bytes whole, extension and all.
TEST(NameFromWords, AFileNameFromATitleIsPlainAndFits) {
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
        {"letters of every width kept", "Caf\u00E9 \u2615 \U0001F44D", "Caf\u00E9 \u2615 \U0001F44D.mp4"},
        {"a double quote, which a save dialog takes for the bounds of a name", "say \"hi\"", "say 'hi'.mp4"},
        {"bytes that are not UTF-8, as a window shows them", "a\xFF\xC3", "a\uFFFD\uFFFD.mp4"},
        {"300 letters", std::string(300, 'a'), std::string(251, 'a') + ".mp4"},
        {"240 two-byte letters", repeated("\u00E9", 240), repeated("\u00E9", 125) + ".mp4"},
        {"four-byte characters", repeated("\U0001F600", 70), repeated("\U0001F600", 62) + ".mp4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = Names::fileName(row.text, ".mp4", "Recording");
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

// The characters that show nothing, or break the line, wherever they stand in a title: the file name is the one a
// person reads, so it is never another file's name in disguise, and a window handed it shows and saves that very name.
TEST(NameFromWords, InvisibleCharactersLeaveNoTrace) {
    const std::pair<const char*, std::string> invisible[] = {
        {"zero-width space", "\u200B"},
        {"zero-width non-joiner", "\u200C"},
        {"zero-width joiner", "\u200D"},
        {"word joiner", "\u2060"},
        {"byte-order mark", "\uFEFF"},
        {"line separator", "\u2028"},
        {"paragraph separator", "\u2029"},
        {"soft hyphen", "\u00AD"},
        {"combining grapheme joiner", "\u034F"},
        {"Hangul choseong filler", "\u115F"},
        {"Hangul jungseong filler", "\u1160"},
        {"Hangul filler", "\u3164"},
        {"halfwidth Hangul filler", "\uFFA0"},
        {"Khmer inherent vowel", "\u17B4"},
        {"Mongolian vowel separator", "\u180E"},
        {"function application", "\u2061"},
        {"invisible plus", "\u2064"},
        {"inhibit symmetric swapping", "\u206A"},
        {"variation selector 1", "\uFE00"},
        {"emoji presentation selector", "\uFE0F"},
        {"ideographic variation selector", "\U000E0100"},
        {"interlinear annotation anchor", "\uFFF9"},
        {"interlinear annotation terminator", "\uFFFB"},
        {"musical symbol begin beam", "\U0001D173"},
        {"language tag", "\U000E0001"},
        {"tag latin small letter a", "\U000E0061"},
        {"cancel tag", "\U000E007F"},
        {"an unassigned default-ignorable", "\U000E0FFF"},
    };
    for (const auto& [name, character] : invisible) {
        for (const auto& [where, title] : {std::pair{"start", character + "victim"},
                                           {"middle", "vic" + character + "tim"},
                                           {"end", "victim" + character}}) {
            SCOPED_TRACE(std::string(name) + " at the " + where);
            EXPECT_EQ(Names::fileName(title, ".mp4", "Recording"), "victim.mp4");
            EXPECT_EQ(Names::withoutControls(title), "victim");
        }
    }
}

// A joiner shapes the characters on both sides of it in an emoji sequence and in Persian or Indic words, and stays
// there; beside a Latin letter, a space or an end, or left last by a cut, it shows nothing and goes.
TEST(NameFromWords, AJoinerStaysOnlyWhereItShapes) {
    const std::string technologist = "\U0001F469\u200D\U0001F4BB";
    const Row rows[] = {
        {"an emoji sequence", technologist, technologist},
        {"a Persian word", "\u0645\u06CC\u200C\u062E\u0648\u0627\u0645", "\u0645\u06CC\u200C\u062E\u0648\u0627\u0645"},
        {"a Devanagari conjunct", "\u0915\u094D\u200D\u0937", "\u0915\u094D\u200D\u0937"},
        {"after an emoji, before a Latin letter", "\U0001F44D\u200Da", "\U0001F44Da"},
        {"before a space", "\u0645\u200C \u0645", "\u0645 \u0645"},
        {"after an emoji, at the end", "\U0001F44D\u200D", "\U0001F44D"},
        {"two in a row", "\U0001F469\u200D\u200D\U0001F4BB", technologist},
        {"a byte-order mark before it in an emoji sequence", "\U0001F469\uFEFF\u200D\U0001F4BB", technologist},
        {"a byte-order mark after it in an emoji sequence", "\U0001F469\u200D\uFEFF\U0001F4BB", technologist},
        {"a soft hyphen after it in a Persian word", "\u0645\u06CC\u200C\u00AD\u062E", "\u0645\u06CC\u200C\u062E"},
        {"between two ellipses", "a\u2026\u200D\u2026", "a\u2026\u2026"},
        {"between two ideographic spaces", "\u3000\u200D\u3000", "\u3000\u3000"},
    };
    for (const Row& row : rows) EXPECT_EQ(Names::withoutControls(row.text), row.expected) << row.name;
    // 22 sequences of 11 bytes and a woman fill 246 of the 251 bytes before ".mp4", her joiner 249: the cut before the
    // next emoji would leave the joiner last.
    EXPECT_EQ(Names::fitted(repeated(technologist, 30), ".mp4"), repeated(technologist, 22) + "\U0001F469" + ".mp4")
        << "a cut leaves no joiner last";
}

// A variation selector stays where it chooses a form (an emoji's, a keycap's, an ideograph's, a Mongolian letter's),
// and a flag's tags after its emoji: an emoji sequence is kept whole, whatever showed nothing among its pieces. The
// same characters anywhere else show nothing and go.
TEST(NameFromWords, SelectorsAndTagsStayOnlyInTheFormTheyChoose) {
    const std::string heartOnFire = "\u2764\uFE0F\u200D\U0001F525";
    const std::string darkTechnologist = "\U0001F469\U0001F3FF\u200D\U0001F4BB";
    const Row rows[] = {
        {"an emoji's presentation", "Demo \u2764\uFE0F", "Demo \u2764\uFE0F"},
        {"an emoji's text form", "\u263A\uFE0E", "\u263A\uFE0E"},
        {"a sequence whose first emoji takes a selector", heartOnFire, heartOnFire},
        {"a sequence with a skin tone", darkTechnologist, darkTechnologist},
        {"a byte-order mark inside a sequence", "\u2764\uFE0F\uFEFF\u200D\uFEFF\U0001F525", heartOnFire},
        {"a keycap", keycap, keycap},
        {"a flag's tags", england, england},
        {"a soft hyphen among a flag's tags", "\U0001F3F4\U000E0067\u00AD\U000E0062\U000E007F",
         "\U0001F3F4\U000E0067\U000E0062\U000E007F"},
        {"an ideograph's variant", "\u845B\U000E0100", "\u845B\U000E0100"},
        {"a Mongolian letter's form", "\u1820\u180B", "\u1820\u180B"},
        {"a selector after a Latin letter", "Demo\uFE0F", "Demo"},
        {"a selector after a digit outside a keycap", "Demo1\uFE0F", "Demo1"},
        {"an emoji's selector after an ideograph", "\u845B\uFE0F", "\u845B"},
        {"two selectors", "\u2764\uFE0F\uFE0F", "\u2764\uFE0F"},
        {"a selector after a joiner", "\U0001F469\u200D\uFE0F\U0001F4BB", "\U0001F469\u200D\U0001F4BB"},
        {"tags after a Latin letter", "Demo\U000E0067\U000E0062\U000E007F", "Demo"},
        {"tags without their cancel tag", "\U0001F3F4\U000E0067\U000E0062", "\U0001F3F4"},
        {"a cancel tag alone", "\U0001F3F4\U000E007F", "\U0001F3F4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Names::withoutControls(row.text), row.expected);
        EXPECT_EQ(Names::fileName(row.text, ".mp4", "Recording"), row.expected + ".mp4");
    }
}

// A cut that falls inside an emoji sequence leaves nothing last that shaped what it took away: a flag keeps no tags
// without their cancel tag, a keycap no selector without its cap.
TEST(NameFromWords, ACutLeavesNoPieceThatShowsNothing) {
    const Row rows[] = {
        // Eight flags of 28 bytes fill 224 of the 251 bytes before ".mp4"; the ninth's black flag and five tags 248.
        {"inside a flag's tags", repeated(england, 10), repeated(england, 8) + "\U0001F3F4.mp4"},
        // 35 keycaps of 7 bytes fill 245; the next digit and its selector 249.
        {"between a keycap's selector and its cap", repeated(keycap, 40), repeated(keycap, 35) + "1.mp4"},
    };
    for (const Row& row : rows) EXPECT_EQ(Names::fitted(row.text, ".mp4"), row.expected) << row.name;
}

// A name cut to make room keeps its beginning whole to a character and takes a mark of the whole, so that two long
// names that begin alike stay two; a name that fits is left as it is.
TEST(NameFromWords, AShortenedNameFitsAndStaysApart) {
    const std::string accented = repeated("\u00E9", 150);
    struct Row {
        const char* what;
        std::string name;
        std::size_t limit;
    };
    const Row rows[] = {
        {"fits", "Take", 160},
        {"exactly", std::string(160, 'a'), 160},
        {"one byte over", std::string(161, 'a'), 160},
        {"two-byte letters, cut inside one", accented, 160},
        {"two-byte letters, another end", accented + "x", 160},
    };
    std::set<std::string> made;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string shortened = Names::shortened(row.name, row.limit);
        EXPECT_LE(shortened.size(), row.limit);
        EXPECT_TRUE(Platform::isUtf8(shortened));
        if (row.name.size() <= row.limit) {
            EXPECT_EQ(shortened, row.name);
        } else {
            const std::size_t beginning = shortened.size() - Names::shortenedMarkBytes;
            EXPECT_EQ(shortened.substr(0, beginning), row.name.substr(0, beginning));
            EXPECT_EQ(shortened[beginning], '~');
            EXPECT_EQ(Names::shortened(row.name, row.limit), shortened) << "the same name shortens alike";
        }
        EXPECT_TRUE(made.insert(shortened).second) << "two names shortened to one";
    }
}
