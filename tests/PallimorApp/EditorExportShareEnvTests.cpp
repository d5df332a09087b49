// Export and share driven from the editor's view model on the shared fixture project, to their ends: a movie an
// independent reader opens, and a link from the loopback cloud service.

#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/PallimorApp/SharedEditorProject.h"

#include "PallimorShare/ShareController.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Editor/Export/EditorExportProposal.h"
#include "tests/PallimorShare/ShareService.h"
#include "tests/support/BlockOn.h"
#include "tests/support/MediaProbe.h"

#include <gtest/gtest.h>

using App::EditorViewModel;

using EditorExportShareTest::SharedProject;

TEST(EditorExportShareEnv, TheViewModelExportsAMovieThatFfprobeReads) {
    SharedProject project;
    auto& model = *project.model;
    ASSERT_TRUE(model.coordinator());
    model.exportModel().openExportPanel();
    model.exportModel().setQuality(Editor::EditorExportQuality::p720);
    std::vector<double> progress;
    // What a second export's save dialog proposes while this one renders, before its movie has its name.
    std::optional<std::filesystem::path> proposedMeanwhile;
    QObject::connect(&model.exportModel(), &App::EditorExportModel::changed, &model, [&] {
        if (model.exportModel().phase().kind != App::EditorExportPhase::Kind::rendering) return;
        progress.push_back(model.exportModel().phase().progress);
        if (!proposedMeanwhile && progress.back() > 0)
            proposedMeanwhile =
                App::EditorExportProposal::make({project.temp.path()}, "exported.mp4", std::nullopt).file;
    });
    auto destination = project.temp / "exported.mp4";
    TestSupport::blockOn(model.exportModel().startExport(destination));
    EXPECT_EQ(proposedMeanwhile, project.temp / "exported 2.mp4") << "not the file the export under way writes";

    ASSERT_EQ(model.exportModel().phase().kind, App::EditorExportPhase::Kind::done)
        << model.exportModel().phase().message;
    EXPECT_EQ(model.exportModel().phase().url, destination);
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
    model.exportModel().setQuality(Editor::EditorExportQuality::p720);
    TestSupport::blockOn(model.shareController()->share());
    EXPECT_EQ(model.shareController()->state(), PallimorShare::ShareState::safe(ShareTests::ShareService::link))
        << model.shareController()->state().message;
    EXPECT_EQ(project.service->count("PUT", "/store/video"), 1u);

    // A later change of quality marks the link as behind the edits.
    model.exportModel().setQuality(Editor::EditorExportQuality::p1080);
    EXPECT_NE(model.shareController()->state(), PallimorShare::ShareState::safe(ShareTests::ShareService::link));
}
