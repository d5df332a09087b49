#include "StoreFixture.h"
#include "tests/Editor/ReadJson.h"
#include "tests/support/LogCapture.h"

#include "Platform/files/FileReading.h"
#include "Platform/foundation/Iso8601.h"

#include <algorithm>
#include <chrono>
#include <set>

using namespace Editor;
using Platform::json;
namespace fs = std::filesystem;

namespace {

const char* const minimalManifest = R"({"schemaVersion": 1, "title": "T", "createdAt": "2024-03-01T09:00:00Z",
    "updatedAt": "2024-03-01T09:30:00Z", "share": {"status": "none"}})";

} // namespace

TEST_F(StoreFixture, ExportGivesTheManifestTheEditorStateAndTheTakePaths) {
    std::string id = Platform::newUuidString();
    store.create(take(), id, "Demo", "2024-03-01T09:00:00Z", "2024-03-01T09:30:00Z", "recording stopped");

    auto exported = store.exportedProject(id);
    ASSERT_TRUE(exported.has_value());
    json manifest = json::parse(exported->projectJSON);
    EXPECT_EQ(exported->projectJSON, Platform::dumpDocument(manifest));
    EXPECT_EQ(manifest, json({{"schemaVersion", 1},
                              {"title", "Demo"},
                              {"sourceName", "Recording 1"},
                              {"createdAt", "2024-03-01T09:00:00Z"},
                              {"updatedAt", "2024-03-01T09:30:00Z"},
                              {"facecamOffsetMs", 120},
                              {"share", {{"status", "none"}}},
                              {"interruptedCause", "recording stopped"}}));
    EXPECT_EQ(exported->editorStateJSON, std::nullopt) << "never edited";
    EXPECT_EQ(exported->screenVideoPath, take().screenVideoPath);
    EXPECT_EQ(exported->cursorTelemetryPath, take().cursorTelemetryPath);
    EXPECT_EQ(exported->facecamVideoPath, take().facecamVideoPath);
    EXPECT_EQ(exported->suggestedName, "Demo");

    store.writeEditorState(editorState(3), id);
    exported = store.exportedProject(id);
    EXPECT_EQ(json::parse(*exported->editorStateJSON), editorState(3).toJson());

    ProjectDocument withoutTake = ProjectDocument::fromJson(Platform::JsonReader(jsonAt(documentPath(id))));
    withoutTake.recordingSession.reset();
    store.saveDocument(withoutTake);
    exported = store.exportedProject(id);
    EXPECT_EQ(exported->screenVideoPath, std::nullopt);
    EXPECT_FALSE(json::parse(exported->projectJSON).contains("facecamOffsetMs"));
}

TEST_F(StoreFixture, ExportThenImportKeepsTheProjectUnderItsNewMedia) {
    std::string original = Platform::newUuidString();
    store.create(take(), original, "Demo", "2024-03-01T09:00:00Z", "2024-03-01T09:30:00Z", "recording stopped");
    store.writeEditorState(editorState(5), original);
    ProjectShareRecord share;
    share.slug = "abc";
    share.shareURL = "https://example.invalid/s/abc";
    share.status = ProjectShareStatus::ready;
    share.lastUploadedEditFingerprint = "f1";
    share.lastUploadError = "none yet";
    share.videoId = "v9";
    share.uploadedSizeBytes = 1234;
    store.updateShare(share, original);
    ProjectDocument withFacecamLook = ProjectDocument::fromJson(Platform::JsonReader(jsonAt(documentPath(original))));
    withFacecamLook.recordingSession->facecamSettings = FacecamSettings{};
    withFacecamLook.screenshotPath = "/videos/shot.png";
    store.saveDocument(withFacecamLook);
    auto exported = store.exportedProject(original);

    TestSupport::TempDir otherMachine;
    ProjectStore other(otherMachine / "projects");
    std::string imported = Platform::newUuidString();
    std::string start = Platform::formatIso8601(std::chrono::system_clock::now());
    other.importProject(exported->projectJSON, exported->editorStateJSON, "/media/Imported-X.mp4",
                        "/media/Imported-X.cursor.json", std::nullopt, imported);

    ProjectDocument document =
        ProjectDocument::fromJson(Platform::JsonReader(jsonAt(otherMachine / "projects" / (imported + ".json"))));
    EXPECT_EQ(document.id, imported);
    EXPECT_EQ(document.schemaVersion, 3);
    EXPECT_EQ(document.title, "Demo");
    EXPECT_EQ(document.sourceName, "Recording 1");
    EXPECT_EQ(document.createdAt, "2024-03-01T09:00:00Z");
    EXPECT_GE(document.updatedAt, start);
    EXPECT_EQ(document.interruptedCause, "recording stopped");
    // The share belongs to the project it was made for: an import starts unshared, so neither its link nor its
    // slug can stand for the user's own share.
    EXPECT_EQ(document.share, ProjectShareRecord{});
    EXPECT_EQ(document.editorState, editorState(5));
    EXPECT_EQ(document.recordingPath, "/media/Imported-X.mp4");
    EXPECT_EQ(document.screenshotPath, std::nullopt);
    EXPECT_EQ(document.recordingSession, (RecordingSession{"/media/Imported-X.mp4", std::nullopt, 120, std::nullopt,
                                                           "Recording 1", true, "/media/Imported-X.cursor.json"}));
    ASSERT_EQ(other.projects().size(), 1u);
    EXPECT_EQ(other.projects()[0].shareURL, std::nullopt);
    EXPECT_EQ(other.projects()[0].shareStatus, ProjectShareStatus::none);
}

TEST_F(StoreFixture, ImportReadsTheManifestStrictlyAndTheEditorStateLeniently) {
    struct Case {
        const char* name;
        std::string manifest;
        std::optional<std::string> editorState;
        bool imports;
        bool hasEditorState;
    };
    json later = json::parse(minimalManifest);
    later["schemaVersion"] = 7;
    later["somethingNew"] = true;
    json noShare = json::parse(minimalManifest);
    noShare.erase("share");
    json badStatus = json::parse(minimalManifest);
    badStatus["share"]["status"] = "published";
    json noTitle = json::parse(minimalManifest);
    noTitle.erase("title");
    const Case cases[] = {
        {"minimal", minimalManifest, std::nullopt, true, false},
        {"later schema and unknown keys", later.dump(), std::nullopt, true, false},
        {"editor state", minimalManifest, editorState(1).toJson().dump(), true, true},
        {"editor state not JSON", minimalManifest, "{oops", true, false},
        {"editor state of the wrong shape", minimalManifest, R"({"timelineEdits": 5})", true, false},
        {"no share", noShare.dump(), std::nullopt, false, false},
        {"unknown share status", badStatus.dump(), std::nullopt, false, false},
        {"no title", noTitle.dump(), std::nullopt, false, false},
        {"not JSON", "project", std::nullopt, false, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TestSupport::TempDir dir;
        ProjectStore local(dir / "projects");
        std::string id = Platform::newUuidString();
        if (!testCase.imports) {
            EXPECT_THROW(local.importProject(testCase.manifest, testCase.editorState, "/m/R.mp4", std::nullopt,
                                             std::nullopt, id),
                         Platform::JsonError);
            EXPECT_FALSE(fs::exists(dir / "projects")) << "nothing written";
            continue;
        }
        local.importProject(testCase.manifest, testCase.editorState, "/m/R.mp4", std::nullopt, std::nullopt, id);
        json document = jsonAt(dir / "projects" / (id + ".json"));
        EXPECT_EQ(document.contains("editorState"), testCase.hasEditorState);
        EXPECT_EQ(document["recordingSession"]["showCursorOverlay"], false);
        EXPECT_EQ(local.projects().size(), 1u);
    }
}

// A state that decodes within the bundle's bound can still make a document past what a read takes (here a note as
// long as the bound itself): the project comes in without it, as with a damaged state, rather than being refused.
TEST_F(StoreFixture, AnImportedStateTooLargeForADocumentIsLeftOutAndTheProjectComesIn) {
    TestSupport::LogCapture log("pallimor.editor.warning=true");
    ProjectEditorState huge;
    TimelineAnnotationRegion note;
    note.text = std::string(Platform::documentSizeLimit, 'x');
    huge.timelineEdits.annotationRegions = std::vector<TimelineAnnotationRegion>{note};
    std::string id = Platform::newUuidString();

    store.importDecodedProject(minimalManifest, huge, "/m/R.mp4", std::nullopt, std::nullopt, id);

    ASSERT_EQ(store.projects().size(), 1u);
    EXPECT_EQ(store.projects()[0].recordingPath, "/m/R.mp4");
    EXPECT_FALSE(store.editorState(id).has_value());
    const std::vector<std::string> lines = log.lines("pallimor.editor");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("the bundle's editor state is left out") != std::string::npos;
    }));
}

TEST_F(StoreFixture, ImportingTwiceUnderOneIdKeepsOneProjectTheSecond) {
    std::string id = Platform::newUuidString();
    store.importProject(minimalManifest, std::nullopt, "/m/first.mp4", std::nullopt, std::nullopt, id);
    json second = json::parse(minimalManifest);
    second["title"] = "Second";
    store.importProject(second.dump(), std::nullopt, "/m/second.mp4", std::nullopt, std::nullopt, id);

    auto items = store.projects();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "Second");
    EXPECT_EQ(items[0].recordingPath, "/m/second.mp4");
    EXPECT_EQ(keysOf(jsonAt(documentPath(id))["recordingSession"]),
              (std::set<std::string>{"screenVideoPath", "showCursorOverlay"}));
}
