#include "Editor/Captions/CaptionWebVTT.h"

#include <gtest/gtest.h>

using namespace Editor;

namespace {

CaptionBlock block(double start, double end, std::vector<CaptionWordPlacement> words,
                   std::vector<CaptionLineRange> lines = {}) {
    CaptionBlock result;
    result.start = start;
    result.end = end;
    if (lines.empty()) lines = {{0, int64_t(words.size())}};
    result.words = std::move(words);
    result.lines = std::move(lines);
    return result;
}

TEST(CaptionWebVTT, WorkedExample) {
    std::vector<CaptionBlock> blocks{
        block(0.0, 1.5, {{"Hello", 0.0, 0.5}, {"world", 0.6, 1.5}}),
        block(1.2, 3.0, {{"A&B", 1.2, 1.8}, {"<x>", 1.9, 3.0}}, {{0, 1}, {1, 2}}),
    };
    EXPECT_EQ(CaptionWebVTT::make(blocks, TimelineCaptionStyle::outline), "WEBVTT\n"
                                                                          "\n"
                                                                          "NOTE pallimor-style outline\n"
                                                                          "\n"
                                                                          "1\n"
                                                                          "00:00:00.000 --> 00:00:01.200\n"
                                                                          "Hello <00:00:00.600>world\n"
                                                                          "\n"
                                                                          "2\n"
                                                                          "00:00:01.200 --> 00:00:03.000\n"
                                                                          "A&amp;B\n"
                                                                          "<00:00:01.900>&lt;x&gt;\n");
}

TEST(CaptionWebVTT, HeaderAloneWithoutBlocks) {
    EXPECT_EQ(CaptionWebVTT::make({}, TimelineCaptionStyle::box), "WEBVTT\n\nNOTE pallimor-style box\n");
    EXPECT_EQ(CaptionWebVTT::make({}, TimelineCaptionStyle::plain), "WEBVTT\n\nNOTE pallimor-style plain\n");
}

TEST(CaptionWebVTT, Timestamps) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (auto [seconds, text] : {Case{0, "00:00:00.000"},
                                 {61.5, "00:01:01.500"},
                                 {3600, "01:00:00.000"},
                                 {360000, "100:00:00.000"},
                                 {59.9996, "00:01:00.000"},
                                 {0.0005, "00:00:00.001"},
                                 {-3, "00:00:00.000"},
                                 {1e300, "2562047788015:12:55.807"}})
        EXPECT_EQ(CaptionWebVTT::timestamp(seconds), text) << seconds;
}

TEST(CaptionWebVTT, CuesAreClippedAndKeepTheirNumbers) {
    std::vector<CaptionBlock> blocks{
        block(1, 2, {{"first", 1, 2}}),  // clipped to nothing by the next block: left out
        block(1, 2, {{"second", 1, 2}}), // ends before the next starts: keeps its end
        block(3, 4, {{"third", 3, 4}}),
    };
    EXPECT_EQ(CaptionWebVTT::make(blocks, TimelineCaptionStyle::box), "WEBVTT\n\nNOTE pallimor-style box\n"
                                                                      "\n2\n00:00:01.000 --> 00:00:02.000\nsecond\n"
                                                                      "\n3\n00:00:03.000 --> 00:00:04.000\nthird\n");
}

TEST(CaptionWebVTT, WordTagsOnlyStrictlyInsideTheCueAndAfterTheLastTag) {
    std::vector<CaptionBlock> blocks{
        block(1, 5,
              {{"a", 1, 1.5},
               {"b", 1.0002, 1.5}, // rounds to the cue start
               {"c", 2, 2.5},
               {"d", 2.0004, 2.5}, // rounds to the previous tag
               {"e", 1.5, 2.5},    // earlier than the previous tag
               {"f", 3, 3.5}},     // at the clipped end
              {{0, 3}, {3, 6}}),
        block(3, 4, {{"g", 3, 4}}),
    };
    auto text = CaptionWebVTT::make(blocks, TimelineCaptionStyle::box);
    EXPECT_NE(text.find("\na b <00:00:02.000>c\nd e f\n"), std::string::npos) << text;
}

TEST(CaptionWebVTT, WordTextCannotBreakOutOfItsCue) {
    std::vector<CaptionBlock> blocks{block(0, 2,
                                           {{"Hi", 0, 1},
                                            {"\n\nNOTE x", 1, 1.5},
                                            {"a\r\nb\u2028c\u2029d\te\x7f"
                                             "f\xc2\x85g",
                                             1.5, 2},
                                            {"&lt;-->", 1.5, 2}})};
    auto text = CaptionWebVTT::make(blocks, TimelineCaptionStyle::box);
    EXPECT_EQ(text, "WEBVTT\n\nNOTE pallimor-style box\n"
                    "\n1\n00:00:00.000 --> 00:00:02.000\n"
                    "Hi <00:00:01.000>  NOTE x <00:00:01.500>a  b c d e f g &amp;lt;--&gt;\n");

    // A line whose only word has no text stays a line of the cue.
    auto empty =
        CaptionWebVTT::make({block(0, 1, {{"", 0, 1}, {"x", 0.5, 1}}, {{0, 1}, {1, 2}})}, TimelineCaptionStyle::box);
    EXPECT_EQ(empty, "WEBVTT\n\nNOTE pallimor-style box\n\n1\n00:00:00.000 --> 00:00:01.000\n \n<00:00:00.500>x\n");
}

} // namespace
