#include "PallimorShare/ProjectStoreShares.h"

#include "Platform/foundation/TextFormat.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using Editor::ProjectShareRecord;
using Editor::ProjectShareStatus;
using Status = PallimorCloud::ProjectShares::Status;

TEST(ProjectStoreShares, SlugsAndMarksGoToTheProjectDocuments) {
    TestSupport::TempDir temp;
    Editor::ProjectStore store(temp / "projects");
    auto shared = Platform::newUuidString();
    auto plain = Platform::newUuidString();
    Editor::RecordingHandoffFields take{"/videos/take.mp4", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    store.create(take, shared, "Shared", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
    store.create(take, plain, "Plain", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z", std::nullopt);
    ProjectShareRecord record{"abc", "https://s/abc", ProjectShareStatus::pending, "f1", std::nullopt, "v1", 9};
    store.updateShare(record, shared);

    PallimorShare::ProjectStoreShares shares(store);
    auto slugs = shares.shareSlugs();
    std::sort(slugs.begin(), slugs.end());
    auto expected = std::vector<std::pair<std::string, std::optional<std::string>>>{{shared, "abc"}, {plain, {}}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(slugs, expected);

    EXPECT_TRUE(shares.markShare(shared, Status::pending, "Sign in again."));
    record.lastUploadError = "Sign in again.";
    EXPECT_EQ(store.share(shared), record) << "every other field kept";
    EXPECT_TRUE(shares.markShare(shared, Status::ready, std::nullopt));
    record.status = ProjectShareStatus::ready;
    record.lastUploadError.reset();
    EXPECT_EQ(store.share(shared), record);
    EXPECT_FALSE(shares.markShare(Platform::newUuidString(), Status::ready, std::nullopt));
}
