#include "PallimorShare/ShareController.h"

#include "tests/PallimorShare/ShareScene.h"
#include "tests/support/BlockOn.h"

#include <gtest/gtest.h>

using Editor::ProjectShareRecord;
using Editor::ProjectShareStatus;
using PallimorShare::ShareFailPhase;
using PallimorShare::ShareUploader;
using ShareTests::Reply;
using ShareTests::Scene;
using ShareTests::ShareService;
using Kind = PallimorShare::ShareState::Kind;

namespace {

const std::string link = ShareService::link;
const char* const unfinished =
    "Your link was copied but the upload didn't finish. Retry to send it \u2014 the link stays the same.";

ProjectShareRecord readyRecord(std::string fingerprint) {
    return {"abc", link, ProjectShareStatus::ready, std::move(fingerprint), std::nullopt, "v1", 20'000};
}

// A reservation made earlier, as a session that stopped before its upload left it in the pending-upload store.
PallimorCloud::PendingUpload earlierReservation(Scene& scene) {
    ShareUploader uploader(scene.service.makeUploader());
    TestSupport::blockOn(uploader.mint({"Demo", 4000, 1280, 720}));
    return *uploader.entry();
}

TEST(ShareControllerStates, Sequences) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> arrange; // before the project opens; opens it itself when it needs to
        std::function<void(Scene&)> act;
        PallimorShare::ShareState initial;
        std::vector<Kind> kinds;
        PallimorShare::ShareState final;
        std::optional<ProjectShareRecord> record; // the project's share record afterwards
        size_t reservations;                      // links minted
        int renders;
        size_t copies; // of the link to the clipboard
    };
    auto open = [](Scene& scene) { scene.open(); };
    const Case cases[] = {
        {"first share",
         open,
         [](Scene& s) { s.run(s.controller->share()); },
         PallimorShare::ShareState::ready(),
         {Kind::rendering, Kind::uploading, Kind::safe},
         PallimorShare::ShareState::safe(link),
         readyRecord("f1"),
         1,
         1,
         1},
        {"reshare after an edit",
         open,
         [](Scene& s) {
             s.run(s.controller->share());
             s.fingerprint = "f2";
             s.controller->editsDidChange();
             s.run(s.controller->reshare());
         },
         PallimorShare::ShareState::ready(),
         {Kind::rendering, Kind::uploading, Kind::safe, Kind::stale, Kind::rendering, Kind::uploading, Kind::safe},
         PallimorShare::ShareState::safe(link),
         readyRecord("f2"),
         1,
         2,
         1},
        {"retry after a render failure",
         [](Scene& s) {
             s.renderFailures = 1;
             s.open();
         },
         [](Scene& s) {
             s.run(s.controller->share());
             EXPECT_EQ(s.controller->state(),
                       PallimorShare::ShareState::failedAfterMint(link, ShareFailPhase::render, "the encoder stopped"));
             EXPECT_EQ(s.record().status, ProjectShareStatus::pending);
             s.run(s.controller->retry());
         },
         PallimorShare::ShareState::ready(),
         {Kind::rendering, Kind::failedAfterMint, Kind::rendering, Kind::uploading, Kind::safe},
         PallimorShare::ShareState::safe(link),
         readyRecord("f1"),
         1,
         2,
         1},
        {"retry after an upload failure",
         [](Scene& s) {
             s.service.http.script("PUT", "/store/video", {Reply::json(400, "refused"), Reply::json(200, "")});
             s.open();
         },
         [](Scene& s) {
             s.run(s.controller->share());
             EXPECT_EQ(s.controller->state().phase, ShareFailPhase::upload);
             EXPECT_FALSE(s.controller->retryIsEditedBuild());
             s.run(s.controller->retry());
         },
         PallimorShare::ShareState::ready(),
         {Kind::rendering, Kind::uploading, Kind::failedAfterMint, Kind::uploading, Kind::safe},
         PallimorShare::ShareState::safe(link),
         readyRecord("f1"),
         1,
         1,
         1},
        {"a project with a ready link",
         [](Scene& s) {
             s.setRecord(readyRecord("f1"));
             s.open();
         },
         [](Scene& s) { s.run(s.controller->share()); },
         PallimorShare::ShareState::safe(link),
         {Kind::safe},
         PallimorShare::ShareState::safe(link),
         readyRecord("f1"),
         0,
         0,
         1},
        {"a project with a ready link, edited since, re-sent under its reservation",
         [](Scene& s) {
             s.setRecord(readyRecord("f0"));
             s.open([](ShareUploader& uploader) {
                 uploader.adoptCompleted("v1", "abc", link, {"Demo", 4000, 1280, 720});
             });
         },
         [](Scene& s) { s.run(s.controller->share()); },
         PallimorShare::ShareState::stale(link),
         {Kind::rendering, Kind::uploading, Kind::safe},
         PallimorShare::ShareState::safe(link),
         readyRecord("f1"),
         0,
         1,
         1},
        {"a project with a pending link",
         [](Scene& s) {
             auto reservation = earlierReservation(s);
             s.setRecord({"abc", link, ProjectShareStatus::pending, std::nullopt, std::nullopt, "v1", std::nullopt});
             s.open([reservation](ShareUploader& uploader) { uploader.setEntry(reservation); });
         },
         [](Scene& s) { s.run(s.controller->retry()); },
         PallimorShare::ShareState::failedAfterMint(link, ShareFailPhase::upload, unfinished),
         {Kind::rendering, Kind::uploading, Kind::safe},
         PallimorShare::ShareState::safe(link),
         readyRecord("f1"),
         1,
         1,
         0},
        {"a pending link known only from the project is re-sent, not shortcut",
         [](Scene& s) {
             s.setRecord({"abc", link, ProjectShareStatus::pending, "f0", "The upload stopped.", "v1", std::nullopt});
             s.open();
         },
         [](Scene& s) { s.run(s.controller->share()); },
         PallimorShare::ShareState::failedAfterMint(link, ShareFailPhase::upload, "The upload stopped."),
         {Kind::rendering, Kind::uploading, Kind::safe},
         PallimorShare::ShareState::safe(link),
         readyRecord("f1"),
         0,
         1,
         1},
        {"a link the project refuses is never shown as shared",
         [](Scene& s) {
             s.setRecord({"zzz", std::nullopt, ProjectShareStatus::none, std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt});
             s.open();
         },
         [](Scene& s) {
             s.run(s.controller->share());
             EXPECT_TRUE(s.controller->state().message.starts_with("The link could not be saved with this project: "))
                 << s.controller->state().message;
         },
         PallimorShare::ShareState::ready(),
         {Kind::failedAfterMint},
         PallimorShare::ShareState::failedAfterMint(link, ShareFailPhase::render, ""),
         ProjectShareRecord{"zzz", std::nullopt, ProjectShareStatus::none, std::nullopt, std::nullopt, std::nullopt,
                            std::nullopt},
         1,
         0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.arrange(scene);
        EXPECT_EQ(scene.controller->state(), c.initial);
        c.act(scene);
        EXPECT_EQ(scene.kinds, c.kinds);
        auto final = scene.controller->state();
        if (c.final.kind == Kind::failedAfterMint && c.final.message.empty()) final.message.clear();
        EXPECT_EQ(final, c.final);
        EXPECT_EQ(scene.record(), c.record);
        EXPECT_EQ(scene.service.count("POST", "/api/uploads"), c.reservations);
        EXPECT_EQ(scene.renders, c.renders);
        EXPECT_EQ(scene.clipboard, std::vector<std::string>(c.copies, link));
    }
}

TEST(ShareController, LinkIsCopiedBeforeTheShareIsRecordedOrRendered) {
    Scene scene;
    scene.open();
    std::optional<ProjectShareStatus> statusWhenCopied;
    std::vector<Kind> kindsWhenCopied;
    scene.onCopy = [&] {
        statusWhenCopied = scene.record().status;
        kindsWhenCopied = scene.kinds;
    };
    scene.run(scene.controller->share());
    EXPECT_EQ(statusWhenCopied, ProjectShareStatus::none);
    EXPECT_EQ(kindsWhenCopied, std::vector<Kind>{});
    EXPECT_EQ(scene.record().status, ProjectShareStatus::ready);
}

TEST(ShareController, SecondShareWhileOneRunsIsIgnored) {
    Scene scene;
    scene.open();
    auto first = scene.controller->share();
    auto second = scene.controller->share();
    EXPECT_TRUE(second.isReady()) << "returned at once";
    EXPECT_TRUE(scene.controller->isBusy());
    scene.run(std::move(first));
    EXPECT_FALSE(scene.controller->isBusy());
    EXPECT_EQ(scene.service.count("POST", "/api/uploads"), 1u);
    EXPECT_EQ(scene.renders, 1);
    EXPECT_EQ(scene.clipboard.size(), 1u);
}

TEST(ShareController, EditsAfterTheUploadComeAndGo) {
    Scene scene;
    scene.open();
    scene.controller->editsDidChange();
    EXPECT_EQ(scene.kinds, std::vector<Kind>{}) << "nothing uploaded, no reservation: nothing to judge";
    scene.run(scene.controller->share());
    scene.fingerprint = "f2";
    scene.controller->editsDidChange();
    EXPECT_EQ(scene.controller->state(), PallimorShare::ShareState::stale(link));
    scene.fingerprint = "f1";
    scene.controller->editsDidChange();
    EXPECT_EQ(scene.controller->state(), PallimorShare::ShareState::safe(link));
    scene.run(scene.controller->retry());
    scene.run(scene.controller->reshare());
    EXPECT_EQ(scene.renders, 1) << "retry and reshare act only after a failure and on stale edits";
    EXPECT_EQ(scene.controller->uploadedSizeBytes(), 20'000);
}

TEST(ShareController, LateProgressNeverBringsAFinishedPhaseBack) {
    Scene scene;
    scene.open();
    scene.run(scene.controller->share());
    scene.renderProgress(0.7);
    QCoreApplication::processEvents();
    EXPECT_EQ(scene.controller->state(), PallimorShare::ShareState::safe(link));
}

TEST(ShareController, EditsDuringTheUploadEndStale) {
    Scene scene;
    scene.open();
    QObject::connect(scene.controller.get(), &PallimorShare::ShareController::stateChanged, scene.controller.get(),
                     [&] {
                         if (scene.controller->state().kind == Kind::uploading) scene.fingerprint = "f2";
                     });
    scene.run(scene.controller->share());
    EXPECT_EQ(scene.controller->state(), PallimorShare::ShareState::stale(link));
    EXPECT_EQ(scene.record().lastUploadedEditFingerprint, "f1") << "the fingerprint of what was rendered";
}

TEST(ShareController, CaptionsFailureIsARenderFailureAndRetryRendersAgain) {
    Scene scene;
    scene.captionsFail = true;
    scene.open();
    scene.run(scene.controller->share());
    EXPECT_EQ(scene.controller->state(), PallimorShare::ShareState::failedAfterMint(link, ShareFailPhase::render,
                                                                                    "captions could not be written"));
    scene.captionsFail = false;
    scene.fingerprint = "f2";
    EXPECT_TRUE(scene.controller->retryIsEditedBuild());
    scene.run(scene.controller->retry());
    EXPECT_EQ(scene.renders, 2);
    EXPECT_EQ(scene.controller->state(), PallimorShare::ShareState::safe(link));
}

TEST(ShareController, SavingToAFile) {
    Scene scene;
    scene.open();
    auto file = scene.temp / "saved.mp4";
    scene.run(scene.controller->saveToFile(file));
    EXPECT_EQ(scene.controller->state(), PallimorShare::ShareState::fileSaved(file));
    scene.renderFailures = 1;
    scene.run(scene.controller->saveToFile(scene.temp / "again.mp4"));
    EXPECT_EQ(scene.controller->state(), PallimorShare::ShareState::fileSaveFailed("the encoder stopped"))
        << "the user is told, not left at an idle panel";
    EXPECT_EQ(scene.kinds,
              (std::vector<Kind>{Kind::exportingFile, Kind::fileSaved, Kind::exportingFile, Kind::fileSaveFailed}));
    EXPECT_EQ(scene.controller->renderWasPassthrough(), std::nullopt);
    EXPECT_EQ(scene.record().status, ProjectShareStatus::none);
}

TEST(ShareController, CurrentLinkAndCopy) {
    Scene scene;
    scene.setRecord({"abc", link, ProjectShareStatus::none, std::nullopt, std::nullopt, std::nullopt, 5});
    scene.open();
    EXPECT_EQ(scene.controller->state(), PallimorShare::ShareState::ready());
    EXPECT_EQ(scene.controller->currentShareURL(), link);
    EXPECT_EQ(scene.controller->uploadedSizeBytes(), 5);
    scene.controller->copyCurrentLink();
    EXPECT_EQ(scene.clipboard, std::vector<std::string>{link});
}

TEST(ShareController, UploadTimeLeft) {
    struct Case {
        double progress;
        double elapsed;
        std::optional<std::string> label;
    };
    const Case cases[] = {
        {0.5, 10, "\u2248 10s left"},  {0.99, 1, "almost done"}, {0.02, 10, std::nullopt},
        {1, 10, std::nullopt},         {0.5, 0.5, std::nullopt}, {0.25, 1, "\u2248 3s left"},
        {0.75, 1.5, "\u2248 1s left"}, {0.9, 2, "almost done"},  {0.4, 1, "\u2248 2s left"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PallimorShare::ShareController::etaLabel(c.progress, c.elapsed), c.label)
            << c.progress << " after " << c.elapsed;
}

} // namespace
