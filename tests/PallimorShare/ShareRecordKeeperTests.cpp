#include "PallimorShare/ShareRecordKeeper.h"

#include "tests/PallimorShare/ShareScene.h"
#include "tests/support/BlockOn.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using Editor::ProjectShareRecord;
using Editor::ProjectShareStatus;
using PallimorShare::ShareRecordKeeper;

namespace {

ProjectShareRecord recordWithStatus(ProjectShareStatus status, std::string fingerprint) {
    return {"abc", "https://s/abc", status, std::move(fingerprint), std::nullopt, "v1", std::nullopt};
}

// A record kept in memory whose first write waits until the test lets it through, as a disk that stalls once.
struct StallingStorage {
    ShareRecordKeeper::Storage storage() {
        auto read = [this] {
            std::lock_guard lock(mutex);
            return landed.empty() ? std::optional<ProjectShareRecord>() : landed.back();
        };
        auto write = [this](const ProjectShareRecord& record) {
            if (!stalled.exchange(true)) {
                auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!released && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::lock_guard lock(mutex);
            landed.push_back(record);
        };
        return {read, write, "the stand-in"};
    }
    std::vector<ProjectShareRecord> landedRecords() {
        std::lock_guard lock(mutex);
        return landed;
    }

    std::atomic<bool> stalled = false;
    std::atomic<bool> released = false;
    std::mutex mutex;
    std::vector<ProjectShareRecord> landed;
};

TEST(ShareRecordKeeper, AWriteWaitsForTheOneAskedBeforeItAndAKeeperOpenedLaterReadsBoth) {
    StallingStorage disk;
    auto keeper = TestSupport::blockOn(ShareRecordKeeper::open(disk.storage()));
    EXPECT_EQ(keeper.record(), std::nullopt);
    auto pending = recordWithStatus(ProjectShareStatus::pending, "f0");
    auto ready = recordWithStatus(ProjectShareStatus::ready, "f1");

    auto first = keeper.write(pending);
    auto second = keeper.write(ready);
    auto laterOpening = ShareRecordKeeper::open(disk.storage());
    EXPECT_FALSE(first.isReady()) << "the caller goes on while the disk stalls";
    TestSupport::pumpFor(50); // time enough for the second write to overtake the first, were it allowed to
    EXPECT_TRUE(disk.landedRecords().empty());
    EXPECT_EQ(keeper.record(), std::nullopt) << "held once written";
    disk.released = true;
    TestSupport::blockOn(std::move(first));
    TestSupport::blockOn(std::move(second));
    auto later = TestSupport::blockOn(std::move(laterOpening));

    EXPECT_EQ(disk.landedRecords(), (std::vector<ProjectShareRecord>{pending, ready}));
    EXPECT_EQ(keeper.record(), ready);
    EXPECT_EQ(later.record(), ready);
}

// The editor window may close while its last change is still on its way to the disk.
TEST(ShareRecordKeeper, AWriteOutlivesItsKeeper) {
    StallingStorage disk;
    auto keeper = std::make_unique<ShareRecordKeeper>(TestSupport::blockOn(ShareRecordKeeper::open(disk.storage())));
    auto ready = recordWithStatus(ProjectShareStatus::ready, "f1");
    auto writing = keeper->write(ready);
    keeper.reset();
    disk.released = true;
    TestSupport::blockOn(std::move(writing));
    EXPECT_EQ(disk.landedRecords(), std::vector<ProjectShareRecord>{ready});
}

// The application's teardown waits for a write still under way at quit: the store's locks, which the write holds, go
// with the process right after.
TEST(ShareRecordKeeper, TheTeardownWaitsForAWriteUnderWay) {
    StallingStorage disk;
    auto keeper = TestSupport::blockOn(ShareRecordKeeper::open(disk.storage()));
    auto ready = recordWithStatus(ProjectShareStatus::ready, "f1");
    auto writing = keeper.write(ready);
    ASSERT_TRUE(TestSupport::eventually([&] { return disk.stalled.load(); }));
    std::thread releasing([&disk] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        disk.released = true;
    });
    Platform::waitForProcessWork();
    EXPECT_EQ(disk.landedRecords(), std::vector<ProjectShareRecord>{ready}) << "the teardown went on before the write";
    releasing.join();
    TestSupport::blockOn(std::move(writing));
}

TEST(ShareRecordKeeper, ARefusedWriteKeepsTheHeldRecordAndSaysOnceWhichRecordAndWhy) {
    ShareTests::Scene scene;
    ProjectShareRecord stored{"zzz",        std::nullopt, ProjectShareStatus::none, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt};
    scene.setRecord(stored);
    auto keeper = TestSupport::blockOn(ShareRecordKeeper::open(scene.storage()));
    ASSERT_EQ(keeper.record(), stored);

    TestSupport::LogCapture log("pallimor.share.warning=true");
    EXPECT_THROW(TestSupport::blockOn(keeper.write(recordWithStatus(ProjectShareStatus::pending, "f1"))),
                 Editor::ProjectStore::StoreError);
    EXPECT_EQ(keeper.record(), stored);
    EXPECT_EQ(scene.record(), stored);
    auto lines = log.lines("pallimor.share");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(scene.projectId), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find((scene.temp / "projects").string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"zzz\""), std::string::npos) << lines[0];
}

} // namespace
