#include "Platform/foundation/ElidedName.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Platform::elidedName;

namespace {

const std::string ellipsis = "\u2026";

// The grapheme clusters of a text, each whole.
std::vector<QString> graphemes(const QString& text) {
    std::vector<QString> clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0, end = finder.toNextBoundary(); end > 0; start = end, end = finder.toNextBoundary())
        clusters.push_back(text.mid(start, end - start));
    return clusters;
}

// Whether `part` is a run of whole clusters of `whole`, from its start (`fromEnd` false) or to its end.
bool isWholeClustersOf(const QString& part, const QString& whole, bool fromEnd) {
    auto clusters = graphemes(whole);
    if (fromEnd) std::reverse(clusters.begin(), clusters.end());
    QString built;
    for (const QString& cluster : clusters) {
        if (built.size() >= part.size()) break;
        built = fromEnd ? cluster + built : built + cluster;
    }
    return built == part;
}

} // namespace

// Names that fit are shown as they are; a longer one shows its beginning and its end around an ellipsis, in at most
// the length asked for, cut between whole characters: no accent is torn from its letter, no flag, family or skinned
// emoji split, no surrogate pair halved.
TEST(ElidedName, KeepsWholeCharactersAtBothEndsOfALongName) {
    const std::string flag = "\U0001F1EB\U0001F1F7";                         // two regional indicators
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // joined by zero-width joiners
    const std::string accented = "e\u0301";                                  // e and a combining acute
    const std::string waving = "\U0001F44B\U0001F3FD";                       // a hand with a skin tone
    struct Case {
        const char* name;
        std::string text;
        std::size_t maximum;
        // A run of flags has no start in the tail to count its pairs from: its end is left out rather than guessed.
        bool endShown = true;
    };
    const Case cases[] = {
        {"plain letters", std::string(500, 'a') + "middle" + std::string(500, 'z'), 80},
        {"accents at the cuts",
         [&] {
             std::string text;
             for (int i = 0; i < 300; ++i) text += accented;
             return text;
         }(),
         81},
        {"flags between words",
         [&] {
             std::string text;
             for (int i = 0; i < 300; ++i) text += flag + (i % 3 == 0 ? " " : "");
             return text;
         }(),
         80},
        {"flags alone",
         [&] {
             std::string text;
             for (int i = 0; i < 300; ++i) text += flag;
             return text;
         }(),
         80, false},
        {"families and skin tones",
         [&] {
             std::string text;
             for (int i = 0; i < 100; ++i) text += family + waving + "x";
             return text;
         }(),
         40},
        {"CJK",
         [] {
             std::string text;
             for (int i = 0; i < 1000; ++i) text += "\u6F22\u5B57";
             return text;
         }(),
         80},
        {"four-byte letters",
         [] {
             std::string text;
             for (int i = 0; i < 1000; ++i) text += "\U0001D400";
             return text;
         }(),
         80},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string elided = elidedName(testCase.text, testCase.maximum);
        const QString shown = QString::fromStdString(elided);
        EXPECT_LE(std::size_t(shown.size()), testCase.maximum);
        if (testCase.endShown) {
            EXPECT_GE(std::size_t(shown.size()), testCase.maximum / 2) << "not more is left out than needed";
        }
        const auto cut = elided.find(ellipsis);
        ASSERT_NE(cut, std::string::npos);
        const QString whole = QString::fromStdString(testCase.text);
        const QString head = QString::fromStdString(elided.substr(0, cut));
        const QString tail = QString::fromStdString(elided.substr(cut + ellipsis.size()));
        EXPECT_FALSE(head.isEmpty());
        EXPECT_EQ(tail.isEmpty(), !testCase.endShown);
        EXPECT_TRUE(isWholeClustersOf(head, whole, false)) << elided;
        EXPECT_TRUE(isWholeClustersOf(tail, whole, true)) << elided;
    }
}

TEST(ElidedName, ANameThatFitsIsLeftAsItIs) {
    for (const std::string& name : {std::string(), std::string("Take.pallimor"), std::string(80, 'x'),
                                    std::string(80, 'x').replace(0, 1, "\u00E9"), std::string("\xff\xfe bytes")})
        EXPECT_EQ(elidedName(name), name);
    std::string eighty;
    for (int i = 0; i < 80; ++i) eighty += "\u00E9"; // 160 bytes, 80 characters
    EXPECT_EQ(elidedName(eighty), eighty);
    EXPECT_NE(elidedName(eighty + "e"), eighty + "e");
}

// A name of tens of megabytes is cut from its two ends alone, and bytes that are not UTF-8 come out as valid text.
TEST(ElidedName, AnyNameComesOutShortAndValid) {
    std::string huge(30 << 20, 'a');
    huge.replace(0, 3, "\xff\xfe\xe2");
    huge.replace(huge.size() - 2, 2, "\xe2\x82");
    const std::string elided = elidedName(huge);
    const QString shown = QString::fromStdString(elided);
    EXPECT_LE(shown.size(), 80);
    EXPECT_EQ(shown.toStdString(), elided) << "valid UTF-8";
    EXPECT_TRUE(shown.startsWith(QString(QChar(0xFFFD))));

    // A cluster longer than either half (a letter under a thousand marks) is left out whole, never cut into.
    std::string marked = "a";
    for (int i = 0; i < 1000; ++i) marked += "\u0301";
    EXPECT_EQ(elidedName(marked + std::string(100, 'b'), 80), ellipsis + std::string(39, 'b'));
    EXPECT_EQ(elidedName(std::string(100, 'c'), 0), "");
}
