#include "app/Library/LibraryFormat.h"
#include "app/Library/ProjectLibraryViewState.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace App;

namespace {

LibraryDate localDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    QDateTime date(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    return LibraryDate(std::chrono::milliseconds(date.toMSecsSinceEpoch()));
}

ProjectLibraryEntry entry(std::string id, std::optional<LibraryDate> created, std::optional<LibraryDate> updated) {
    ProjectLibraryEntry made;
    made.id = id;
    made.title = "Project " + id;
    made.createdAt = created;
    made.updatedAt = updated;
    return made;
}

std::vector<std::string> ids(const ProjectLibraryViewState& state) {
    std::vector<std::string> order;
    for (const auto& row : state.rows) order.push_back(row.id);
    return order;
}

} // namespace

TEST(LibraryFormat, DurationRoundsToWholeSecondsBeforeChoosingItsForm) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (auto [seconds, text] : {Case{0.4, "0:00"}, Case{7, "0:07"}, Case{59.5, "1:00"}, Case{3599.4, "59:59"},
                                 Case{3599.5, "1:00:00"}, Case{25 * 3600 + 61, "25:01:01"}}) {
        EXPECT_EQ(LibraryFormat::duration(seconds), text) << seconds;
    }
}

TEST(LibraryFormat, SizeInDecimalUnits) {
    struct Case {
        int64_t bytes;
        const char* text;
    };
    for (auto [bytes, text] :
         {Case{0, "0 MB"}, Case{400'000, "0 MB"}, Case{500'000, "1 MB"}, Case{198'000'000, "198 MB"},
          Case{999'499'999, "999 MB"}, Case{999'500'000, "1000 MB"}, Case{1'000'000'000, "1.0 GB"},
          Case{1'512'000'000, "1.5 GB"}, Case{9'940'000'000, "9.9 GB"}, Case{10'000'000'000, "10 GB"},
          Case{12'400'000'000, "12 GB"}}) {
        EXPECT_EQ(LibraryFormat::size(bytes), text) << bytes;
    }
}

TEST(LibraryFormat, MetaDateCountsCalendarDaysNotElapsedTime) {
    LibraryDate midnight = localDate(2026, 3, 10);
    EXPECT_EQ(LibraryFormat::metaDate(localDate(2026, 3, 10, 15, 7), localDate(2026, 3, 10, 16)), "Today, 3:07 PM");
    EXPECT_EQ(LibraryFormat::metaDate(localDate(2026, 3, 9, 23, 59), midnight), "Yesterday");
    EXPECT_EQ(LibraryFormat::metaDate(localDate(2026, 3, 8, 12), midnight), "Sun, Mar 8");
    EXPECT_EQ(LibraryFormat::metaDate(localDate(2026, 3, 4, 12), midnight), "Wed, Mar 4");
    EXPECT_EQ(LibraryFormat::metaDate(localDate(2026, 3, 3, 12), midnight), "Mar 3");
    EXPECT_EQ(LibraryFormat::metaDate(localDate(2026, 3, 12, 12), midnight), "Thu, Mar 12") << "a later day";
}

TEST(LibraryFormat, MetaLineJoinsWhatApplies) {
    LibraryDate now = localDate(2026, 3, 10, 16);
    ProjectLibraryEntry bare;
    bare.id = "a";
    bare.title = "A";
    EXPECT_EQ(LibraryFormat::metaLine(bare, now), "");
    auto pending = bare;
    pending.pendingMedia = true;
    EXPECT_EQ(LibraryFormat::metaLine(pending, now), "Calculating\u2026");
    pending.pixelWidth = 0;
    pending.pixelHeight = 982;
    EXPECT_EQ(LibraryFormat::metaLine(pending, now), "Calculating\u2026") << "a zero side is no size";

    auto full = bare;
    full.createdAt = localDate(2026, 3, 10, 15, 7);
    full.updatedAt = localDate(2026, 3, 1);
    full.sizeBytes = 198'000'000;
    full.pixelWidth = 1512;
    full.pixelHeight = 982;
    full.views = 1;
    full.interruptedCause = "recording stopped unexpectedly";
    EXPECT_EQ(LibraryFormat::metaLine(full, now),
              "Today, 3:07 PM \u00B7 198 MB \u00B7 1512\u00D7982 \u00B7 1 view \u00B7 recording stopped unexpectedly");
    full.views = 0;
    full.interruptedCause.reset();
    EXPECT_EQ(LibraryFormat::metaLine(full, now), "Today, 3:07 PM \u00B7 198 MB \u00B7 1512\u00D7982");
    full.views = 12;
    EXPECT_EQ(LibraryFormat::metaLine(full, now), "Today, 3:07 PM \u00B7 198 MB \u00B7 1512\u00D7982 \u00B7 12 views");
}

TEST(ProjectLibraryViewState, SortsByRecencyStablyUnderBothOrders) {
    LibraryDate day = localDate(2026, 3, 10, 12);
    std::vector<ProjectLibraryEntry> entries = {
        entry("undated", std::nullopt, std::nullopt),
        entry("tie-1", day, std::nullopt),
        entry("updated-late", day - std::chrono::hours(48), day + std::chrono::hours(1)),
        entry("tie-2", std::nullopt, day),
        entry("old", day - std::chrono::hours(24), std::nullopt),
    };
    auto newest = ProjectLibraryViewState::make(entries, "", day, std::nullopt, LibrarySort::newestFirst);
    EXPECT_EQ(ids(newest), (std::vector<std::string>{"updated-late", "tie-1", "tie-2", "old", "undated"}));
    EXPECT_EQ(newest.sortLabel, "Newest first");
    auto oldest = ProjectLibraryViewState::make(entries, "", day, std::nullopt, LibrarySort::oldestFirst);
    EXPECT_EQ(ids(oldest), (std::vector<std::string>{"undated", "old", "tie-1", "tie-2", "updated-late"}));
    EXPECT_EQ(oldest.sortLabel, "Oldest first");
}

TEST(ProjectLibraryViewState, SearchesTitleSourceAndCauseOnly) {
    LibraryDate now = localDate(2026, 3, 10, 12);
    auto demo = entry("demo", now, std::nullopt);
    demo.title = "Sprint demo \u2014 dashboard";
    demo.sizeBytes = 198'000'000;
    auto display = entry("display", now, std::nullopt);
    display.sourceName = "Display";
    auto reclaimed = entry("reclaimed", now, std::nullopt);
    reclaimed.interruptedCause = "macOS reclaimed disk space";
    auto accented = entry("accented", now, std::nullopt);
    accented.title = "Caf\u00E9";
    std::vector<ProjectLibraryEntry> entries = {demo, display, reclaimed, accented};

    struct Case {
        const char* search;
        std::vector<std::string> found;
    };
    for (const auto& [search, found] : {
             Case{" \n DEMO  ", {"demo"}},
             Case{"display", {"display"}},
             Case{"reclaimed", {"reclaimed"}},
             Case{"198 MB", {}},
             Case{"cafe\u0301", {"accented"}},
             Case{"cafe", {}},
             Case{"display reclaimed", {}},
             Case{"project display", {"display"}}, // across the title's end and the source's start
             Case{" \n ", {"demo", "display", "reclaimed", "accented"}},
         }) {
        auto state = ProjectLibraryViewState::make(entries, search, now, std::nullopt, LibrarySort::newestFirst);
        EXPECT_EQ(ids(state), found) << search;
        EXPECT_EQ(state.searchText, search);
        EXPECT_EQ(state.totalCount, 4);
        EXPECT_FALSE(state.isEmpty);
    }
    auto none =
        ProjectLibraryViewState::make({}, "x", now, ProjectLibraryToast{"t", "b", "p", true}, LibrarySort::oldestFirst);
    EXPECT_TRUE(none.isEmpty);
    EXPECT_EQ(none.totalCount, 0);
    EXPECT_EQ(none.sortLabel, "Oldest first");
    ASSERT_TRUE(none.toast);
    EXPECT_EQ(none.toast->projectID, "p");
}

TEST(ProjectLibraryViewState, InterruptedBadgeWinsOverALiveLinkWhichTheRowStillCarries) {
    LibraryDate now = localDate(2026, 3, 10, 12);
    auto both = entry("both", now, std::nullopt);
    both.hasLiveLink = true;
    both.interruptedCause = "recording stopped unexpectedly";
    auto live = entry("live", now - std::chrono::hours(1), std::nullopt);
    live.hasLiveLink = true;
    live.durationSeconds = 272;
    auto plain = entry("plain", now - std::chrono::hours(2), std::nullopt);
    auto state = ProjectLibraryViewState::make({both, live, plain}, "", now, std::nullopt, LibrarySort::newestFirst);
    ASSERT_EQ(state.rows.size(), 3u);
    EXPECT_EQ(state.rows[0].badge, LibraryBadge::interrupted);
    EXPECT_TRUE(state.rows[0].interruptedAccent);
    EXPECT_TRUE(state.rows[0].hasLiveLink);
    EXPECT_EQ(state.rows[0].durationText, std::nullopt);
    EXPECT_EQ(state.rows[1].badge, LibraryBadge::linkLive);
    EXPECT_EQ(state.rows[1].durationText, "4:32");
    EXPECT_EQ(state.rows[2].badge, LibraryBadge::none);
}
