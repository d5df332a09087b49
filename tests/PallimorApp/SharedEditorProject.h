#pragma once

// The shared editor fixture as a project of a store of the test's own, opened as the editor opens a library
// project, with the loopback cloud service as the share flow's server.

#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Window/EditorFixture.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/PallimorShare/ShareService.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>

namespace EditorExportShareTest {

using App::EditorViewModel;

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
        auto fixture = TestSupport::blockOn(App::EditorFixture::read(temp / "media"));
        fixture.projectId = projectId;
        model = TestSupport::blockOn(EditorViewModel::make(fixture.opening(), EditorViewModel::LoadPhase::ready,
                                                           std::nullopt, 0, false, store, false));
    }
};

} // namespace EditorExportShareTest
