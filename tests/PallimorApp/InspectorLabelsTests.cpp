// The inspector's small labels: each tab's title, a caption row's time and what a reader hears of its field, and the
// facecam place grid's titles and mark alignments.

#include "tests/PallimorApp/EditorViewFixtures.h"

#include "app/Editor/Captions/CaptionRow.h"
#include "app/Editor/Inspector/EditorInspector.h"
#include "app/Editor/Inspector/FacecamPanel.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using App::CaptionRow;
using App::FacecamPanel;

// A tab's panel is headed by the tab's own title, as its button names it.
TEST(InspectorLabels, EachTabsPanelIsTitledAsItsTab) {
    using Tab = App::EditorInspectorTab;
    for (Tab tab : {Tab::zoom, Tab::background, Tab::cursor, Tab::facecam, Tab::crop, Tab::sound, Tab::captions}) {
        const QString title = App::EditorInspector::title(tab);
        SCOPED_TRACE(title.toStdString());
        App::EditorInspector inspector(EditorViewFixtures::inspector(tab), App::EditorInspectorActions{}, true,
                                       App::PMPalette::light(), App::EditorPalette::light());
        ASSERT_NE(inspector.tabPanel(), nullptr);
        const auto labels = inspector.tabPanel()->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* label) { return label->text() == title; }));
    }
}

TEST(InspectorLabels, CaptionTimesAreWholeSecondsTruncated) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* label;
    };
    for (auto [seconds, label] :
         {Case{0, "0:00"}, Case{0.99, "0:00"}, Case{59.9, "0:59"}, Case{60, "1:00"}, Case{3725, "62:05"},
          Case{-5, "0:00"}, Case{-0.5, "0:00"}, Case{nan, "0:00"}, Case{-infinity, "0:00"}}) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(CaptionRow::time(seconds), label);
    }
}

// A reader hears a caption's field by the caption's start, in the editor's tenths, and its words as the field's value
// and description; a block that moves or is retyped elsewhere is heard anew.
TEST(InspectorLabels, ACaptionsFieldReadsAsTheCaptionAtItsStartWithItsText) {
    CaptionRow row(2.36, "Here is how it works.", App::PMPalette::light(), nullptr);
    auto* field = row.findChild<QLineEdit*>("captionText");
    ASSERT_NE(field, nullptr);
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(reading, nullptr);
    const struct Case {
        double start;
        const char* text;
        const char* name;
    } cases[] = {{2.36, "Here is how it works.", "Caption at 0:02.3"},
                 {62.05, "Here is how it works.", "Caption at 1:02.0"},
                 {62.05, "Then it stops.", "Caption at 1:02.0"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        if (i > 0) row.setBlock(c.start, c.text); // the first is the row as made
        EXPECT_EQ(reading->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(reading->text(QAccessible::Value).toStdString(), c.text);
        EXPECT_EQ(reading->text(QAccessible::Description).toStdString(), c.text);
    }
}

TEST(InspectorLabels, HugeCaptionTimesStillReadAsMinutesAndSeconds) {
    // Past what a 64-bit count of seconds holds: no overflow into a negative or garbled label.
    for (double seconds : {1e19, std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity()}) {
        std::string label = CaptionRow::time(seconds);
        SCOPED_TRACE(label);
        ASSERT_GT(label.size(), 3u);
        EXPECT_NE(label.front(), '-');
        EXPECT_EQ(label[label.size() - 3], ':');
    }
}

// A line longer than its field shows its start, as made and as another line replaces it.
TEST(InspectorLabels, ALongCaptionShowsItsStart) {
    const std::string first = "The first words of a caption that runs on far past the width of its narrow field";
    const std::string second = "Another caption, just as long, which also runs on far past the width of its field";
    CaptionRow row(3, first, App::PMPalette::light(), {});
    row.resize(160, 30);
    row.show();
    auto* field = row.findChild<QLineEdit*>("captionText");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->cursorPosition(), 0);
    row.setBlock(4, second);
    EXPECT_EQ(field->text().toStdString(), second);
    EXPECT_EQ(field->cursorPosition(), 0);
}

TEST(InspectorLabels, AnchorsHaveTitlesAndAlignments) {
    struct Case {
        const char* anchor;
        const char* title;
        Qt::Alignment alignment;
    };
    const Case cases[] = {
        {"top-left", "Top left", Qt::AlignTop | Qt::AlignLeft},
        {"top", "Top", Qt::AlignTop | Qt::AlignHCenter},
        {"top-right", "Top right", Qt::AlignTop | Qt::AlignRight},
        {"left", "Left", Qt::AlignVCenter | Qt::AlignLeft},
        {"center", "Center", Qt::AlignCenter},
        {"right", "Right", Qt::AlignVCenter | Qt::AlignRight},
        {"bottom-left", "Bottom left", Qt::AlignBottom | Qt::AlignLeft},
        {"bottom", "Bottom", Qt::AlignBottom | Qt::AlignHCenter},
        {"bottom-right", "Bottom right", Qt::AlignBottom | Qt::AlignRight},
        // Unknown names, a different case among them, take the default place.
        {"", "", Qt::AlignBottom | Qt::AlignRight},
        {"Top-Left", "Top Left", Qt::AlignBottom | Qt::AlignRight},
        {"middle", "Middle", Qt::AlignBottom | Qt::AlignRight},
        // Empty parts vanish; only the first part is capitalized, its tail lowered.
        {"--top--left-", "Top left", Qt::AlignBottom | Qt::AlignRight},
        {"TOP-LEFT", "Top LEFT", Qt::AlignBottom | Qt::AlignRight},
        {"top-Left-X", "Top Left X", Qt::AlignBottom | Qt::AlignRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        EXPECT_EQ(FacecamPanel::accessibilityTitle(c.anchor), c.title);
        EXPECT_EQ(FacecamPanel::alignment(c.anchor), c.alignment);
    }
}
