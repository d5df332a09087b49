#include "app/Editor/Model/EditorShareSetup.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/PallimorShare/ShareService.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The editor's share of a real recording: the coordinator renders and makes the poster, the product's uploader
// sends them to the loopback service, and the project records the link.
TEST(EditorShareSetupEnv, EditorProjectIsSharedUnderOneLink) {
    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
    env.set("XDG_DATA_HOME", (temp / "data").string());
    env.set("TMPDIR", temp.path().string());
    env.set("PALLIMOR_PROFILE", "share-live");
    ShareTests::ShareService service(PallimorCloud::PallimorConfig::pendingUploadsDirectory());
    env.set("PALLIMOR_BASE_URL", service.http.baseURL());

    TestSupport::makeTestMovie(temp / "take.mp4", {1.0});
    Editor::EditorCoordinator coordinator;
    TestSupport::blockOn(coordinator.load(temp / "take.mp4"));
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    auto projectId = Platform::newUuidString();
    store.create({(temp / "take.mp4").string(), std::nullopt, std::nullopt, std::nullopt, std::nullopt}, projectId,
                 "Take", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);

    std::unique_ptr<PallimorShare::ShareController> controller(
        TestSupport::blockOn(App::EditorShareSetup::makeController(
            projectId, &coordinator, [] { return std::string("Take"); },
            [] { return Editor::EditorExportQuality::source; })));
    TestSupport::blockOn(controller->share());
    ASSERT_EQ(controller->state(), PallimorShare::ShareState::safe(ShareTests::ShareService::link))
        << controller->state().message;

    auto record = store.share(projectId).value();
    EXPECT_EQ(record.status, Editor::ProjectShareStatus::ready);
    EXPECT_EQ(record.lastUploadedEditFingerprint, coordinator.editFingerprint() + "|q:p1080");
    EXPECT_EQ(record.slug, "abc");
    auto videos = service.http.requests("PUT", "/store/video");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(static_cast<int64_t>(videos[0].body.size()), record.uploadedSizeBytes.value_or(-1));
    EXPECT_EQ(service.count("PUT", "/store/thumb"), 1u) << "the poster goes with the video";
    auto reservation = nlohmann::json::parse(service.http.requests("POST", "/api/uploads").at(0).body);
    EXPECT_EQ(reservation.value("title", ""), "Take");
    EXPECT_EQ(nlohmann::json::parse(service.http.requests("POST", "/api/videos/v1/complete").at(0).body)["captions"],
              nullptr);
}

} // namespace
