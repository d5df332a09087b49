// Export and share driven from the editor's view model on the shared fixture project, to their ends: a movie an
// independent reader opens, and a link from the loopback cloud service.

#include "tests/PallimorApp/EditorViewModelSupport.h"

#include "app/UI/Editor/EditorExportActions.h"
#include "app/UI/Editor/EditorFixture.h"

#include "PallimorCloud/PallimorConfig.h"
#include "PallimorShare/ShareController.h"
#include "Platform/TextFormat.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/PallimorShare/ShareService.h"
#include "tests/support/MediaProbe.h"

#include <gtest/gtest.h>

using App::EditorViewModel;

namespace {

// The fixture copied into a project of the store, opened as the editor opens a library project.
struct SharedProject {
    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
    std::unique_ptr<ShareTests::ShareService> service;
    std::string projectId = Platform::newUuidString();
    std::unique_ptr<EditorViewModel> model;

    SharedProject() {
        // The shared fixture is made under the temporary folder of the whole run, before this test moves it.
        TestSupport::editorFixture();
        env.set("XDG_DATA_HOME", (temp / "data").string());
        env.set("TMPDIR", temp.path().string());
        env.set("PALLIMOR_PROFILE", "editor-share");
        service = std::make_unique<ShareTests::ShareService>(PallimorCloud::PallimorConfig::pendingUploadsDirectory());
        env.set("PALLIMOR_BASE_URL", service->http.baseURL());
        std::filesystem::create_directories(temp / "media");
        auto files = TestSupport::copyEditorFixture(temp / "media");
        Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
        store.create(
            {files.screenVideo.string(), files.cursorTelemetry.string(), files.facecam.string(), 0, std::nullopt},
            projectId, "Fixture take", "2026-12-14T09:00:00Z", "2026-12-14T09:00:00Z", std::nullopt);
        auto fixture = Platform::blockOn(App::EditorFixture::read(temp / "media"));
        fixture.projectId = projectId;
        model = Platform::blockOn(EditorViewModel::make(fixture.opening(), EditorViewModel::LoadPhase::ready,
                                                        std::nullopt, 0, false, store, false));
    }
};

} // namespace

TEST(EditorExportShareEnv, TheViewModelExportsAMovieThatFfprobeReads) {
    SharedProject project;
    auto& model = *project.model;
    ASSERT_TRUE(model.coordinator());
    App::EditorExportActions::openExportPanel(model);
    App::EditorExportActions::setExportQuality(model, Editor::EditorExportQuality::p720);
    std::vector<double> progress;
    QObject::connect(&model, &EditorViewModel::changed, &model, [&] {
        if (model.exportPhase().kind == App::EditorExportPhase::Kind::rendering)
            progress.push_back(model.exportPhase().progress);
    });
    auto destination = project.temp / "exported.mp4";
    Platform::blockOn(App::EditorExportActions::startExport(model, destination));

    ASSERT_EQ(model.exportPhase().kind, App::EditorExportPhase::Kind::done) << model.exportPhase().message;
    EXPECT_EQ(model.exportPhase().url, destination);
    EXPECT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    auto probed = TestSupport::probe(destination);
    ASSERT_TRUE(probed.opened) << probed.errors;
    bool video = false, audio = false;
    for (const auto& stream : probed.streams) {
        if (stream.value("codec_type", "") == "video") {
            video = true;
            EXPECT_EQ(stream.value("height", 0), 720);
        }
        audio = audio || stream.value("codec_type", "") == "audio";
    }
    EXPECT_TRUE(video);
    EXPECT_TRUE(audio);
    EXPECT_NEAR(std::stod(probed.format.value("duration", "0")), 6, 0.2);
}

TEST(EditorExportShareEnv, TheViewModelsShareEndsInALinkFromTheService) {
    SharedProject project;
    auto& model = *project.model;
    ASSERT_TRUE(model.shareController()) << "a project with an id gets its share controller";
    App::EditorExportActions::setExportQuality(model, Editor::EditorExportQuality::p720);
    Platform::blockOn(model.shareController()->share());
    EXPECT_EQ(model.shareController()->state(), PallimorShare::ShareState::safe(ShareTests::ShareService::link))
        << model.shareController()->state().message;
    EXPECT_EQ(project.service->count("PUT", "/store/video"), 1u);

    // A later change of quality marks the link as behind the edits.
    App::EditorExportActions::setExportQuality(model, Editor::EditorExportQuality::p1080);
    EXPECT_NE(model.shareController()->state(), PallimorShare::ShareState::safe(ShareTests::ShareService::link));
}
