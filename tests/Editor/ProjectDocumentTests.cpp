#include "Editor/Look/BackgroundPresets.h"
#include "Editor/Project/ProjectDocument.h"
#include "Editor/Project/ProjectSummary.h"
#include "ReadJson.h"

#include <gtest/gtest.h>

#include <set>

using namespace Editor;
using Platform::json;

namespace {

bool containsNull(const json& value) {
    if (value.is_null()) return true;
    if (value.is_structured())
        for (const auto& element : value)
            if (containsNull(element)) return true;
    return false;
}

const char* const minimalDocument = R"({"schemaVersion": 7, "title": "Demo", "createdAt": "2025-01-31T09:05:00Z",
    "updatedAt": "2025-01-31T09:06:00Z", "id": "6F1C3E4A-0B2D-4C5E-8F90-1A2B3C4D5E6F", "share": {"status": "none"},
    "recordingPath": null, "somethingNew": [1, 2]})";

ProjectVideoEditorState customLook() {
    ProjectVideoEditorState look;
    look.background = BackgroundStyle::gradient(BackgroundPresets::gradients()[6]);
    look.padding = 0;
    look.borderRadius = 30.5;
    look.shadow = 1;
    look.backgroundBlur = 4;
    look.inset = 0.1;
    look.insetColor = {0.1, 0.2, 0.3, 0.4};
    look.insetOpacity = 0.5;
    look.insetBalance = {0, 1};
    look.cropSelection = {{0.1, 0.2, 0.5, 0.6}, VideoCropSizing::custom(1280, 720)};
    look.cursorOverlay.styleID = "spotlight";
    look.cursorOverlay.size = 3;
    look.cursorOverlay.clickEffect = CursorClickEffect::ripple;
    FacecamSettings facecam;
    facecam.anchor = "top-left";
    facecam.shape = "rounded";
    look.facecamSettings = facecam;
    return look;
}

} // namespace

TEST(ProjectVideoEditorState, EmptyObjectReadsAsTheDefaultLookAndWritesNoFacecamSettings) {
    auto look = readJson<ProjectVideoEditorState>("{}");
    EXPECT_EQ(look, ProjectVideoEditorState::defaultState());
    EXPECT_EQ(look, ProjectVideoEditorState{});
    EXPECT_EQ(look.background, BackgroundStyle::wallpaper(BackgroundPresets::wallpapers()[0]));
    EXPECT_EQ(look.padding, 18);
    EXPECT_EQ(look.borderRadius, 12);
    EXPECT_EQ(look.shadow, 0.35);
    EXPECT_EQ(look.backgroundBlur, 0);
    EXPECT_EQ(look.inset, 0);
    EXPECT_EQ(look.insetColor, (SerializableColor{39 / 255.0, 111 / 255.0, 170 / 255.0, 1}));
    EXPECT_EQ(look.insetOpacity, 1);
    EXPECT_EQ(look.insetBalance, (VideoInsetBalance{0.5, 0.5}));
    EXPECT_EQ(look.cropSelection, VideoCropSelection::fullFrame());
    EXPECT_EQ(look.cursorOverlay, CursorOverlaySettings::defaultSettings());
    EXPECT_FALSE(look.facecamSettings.has_value());

    json written = look.toJson();
    EXPECT_EQ(keysOf(written),
              (std::set<std::string>{"background", "padding", "borderRadius", "shadow", "backgroundBlur", "inset",
                                     "insetColor", "insetOpacity", "insetBalance", "cropSelection", "cursorOverlay"}));
    EXPECT_FALSE(containsNull(written));
}

TEST(ProjectVideoEditorState, ReadingCorrectsOnlyTheBalanceAndTheCursorOverlay) {
    auto look = readJson<ProjectVideoEditorState>(R"({"insetBalance": {"left": 1.7, "top": -0.2},
        "cursorOverlay": {"styleID": "no.such.style", "size": 12},
        "padding": -5, "shadow": 9,
        "facecamSettings": {"enabled": true, "shape": " ROUND ", "size": 5, "cornerRadius": 500, "borderWidth": 0,
                            "borderColor": "", "margin": 99, "anchor": "nowhere"}})");
    EXPECT_EQ(look.insetBalance, (VideoInsetBalance{1, 0}));
    EXPECT_EQ(look.cursorOverlay.styleID, "system.white");
    EXPECT_EQ(look.cursorOverlay.size, 8);
    EXPECT_EQ(look.padding, -5); // styling numbers stay as stored
    EXPECT_EQ(look.shadow, 9);
    ASSERT_TRUE(look.facecamSettings.has_value()); // carried exactly as read; users clamp it
    EXPECT_EQ(look.facecamSettings->size, 5);
    EXPECT_EQ(look.facecamSettings->anchor, "nowhere");
    EXPECT_EQ(look.facecamSettings->shape, " ROUND ");
}

TEST(ProjectVideoEditorState, AbsenceAndNullAreForgivenButAWrongTypeFailsTheRead) {
    EXPECT_EQ(readJson<ProjectVideoEditorState>(R"({"padding": null, "background": null})"),
              ProjectVideoEditorState::defaultState());

    struct Row {
        const char* text;
        const char* failurePath;
    };
    const Row rows[] = {
        {R"({"padding": "18"})", "$.padding"},
        {R"({"insetOpacity": true})", "$.insetOpacity"},
        {R"({"insetBalance": {"left": 0.2}})", "$.insetBalance.top"},
        {R"({"insetColor": {"red": 1, "green": 1, "blue": 1}})", "$.insetColor.alpha"},
        {R"({"background": {}})", "$.background"},
        {R"({"cropSelection": {"normalizedRect": [[0, 0], [1, 1]]}})", "$.cropSelection.sizing"},
        {R"({"cursorOverlay": {"size": "big"}})", "$.cursorOverlay.size"},
        {R"({"facecamSettings": {"enabled": true, "shape": "circle", "size": 22, "cornerRadius": 24,
            "borderWidth": 4, "borderColor": "#FFFFFF", "anchor": "top"}})",
         "$.facecamSettings.margin"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(readFailurePath<ProjectVideoEditorState>(row.text), row.failurePath) << row.text;
}

TEST(ProjectVideoEditorState, RoundTripsEveryField) {
    ProjectVideoEditorState look = customLook();
    EXPECT_EQ(roundTrip(look), look);
    EXPECT_TRUE(look.toJson().contains("facecamSettings"));
}

TEST(ProjectEditorState, MissingPartsReadAsEmptyTimelineAndNoLook) {
    auto empty = readJson<ProjectEditorState>("{}");
    EXPECT_EQ(empty.timelineEdits, TimelineEditSnapshot::empty());
    EXPECT_FALSE(empty.video.has_value());
    EXPECT_EQ(empty, ProjectEditorState{});
    json written = empty.toJson();
    EXPECT_EQ(keysOf(written), std::set<std::string>{"timelineEdits"});

    auto withLook = readJson<ProjectEditorState>(R"({"video": {}})");
    EXPECT_EQ(withLook.timelineEdits, TimelineEditSnapshot::empty());
    EXPECT_EQ(withLook.video, ProjectVideoEditorState::defaultState());
}

TEST(ProjectEditorState, CarriesTheTimelineSnapshotAndComparesIt) {
    const char* text = R"({"timelineEdits": {"clips": [{"id": "0000000A-0000-4000-8000-000000000000", "start": 0,
                           "end": 4, "speed": 1.5, "source": "S1"}], "clipSpeeds": {}},
                           "video": {"padding": 4}})";
    auto state = readJson<ProjectEditorState>(text);
    ASSERT_TRUE(state.timelineEdits.clipList.has_value());
    EXPECT_EQ((*state.timelineEdits.clipList)[0].speed, 1.5);
    EXPECT_EQ(roundTrip(state), state);

    auto changed = state;
    changed.timelineEdits.clipList->edit()[0].speed = 2;
    EXPECT_NE(changed, state);
    EXPECT_EQ(readFailurePath<ProjectEditorState>(R"({"timelineEdits": [1]})"), "$.timelineEdits");
    // A snapshot that fails to read fails the whole state.
    EXPECT_EQ(readFailurePath<ProjectEditorState>(R"({"timelineEdits": {"clips": [{"start": 0}]}})"),
              "$.timelineEdits.clips[0].id");
}

TEST(ProjectDocument, ReadsTheRequiredKeysAndWritesNoAbsentOptional) {
    auto document = readJson<ProjectDocument>(minimalDocument);
    EXPECT_EQ(document.schemaVersion, 7); // any version reads; a save keeps it
    EXPECT_EQ(document.title, "Demo");
    EXPECT_EQ(document.createdAt, "2025-01-31T09:05:00Z");
    EXPECT_FALSE(document.recordingPath.has_value()); // null is absent
    EXPECT_FALSE(document.editorState.has_value());
    EXPECT_EQ(document.share, ProjectShareRecord{});

    json written = document.toJson();
    EXPECT_EQ(keysOf(written),
              (std::set<std::string>{"schemaVersion", "title", "createdAt", "updatedAt", "id", "share"}));
    EXPECT_FALSE(containsNull(written));
    EXPECT_EQ(roundTrip(document).toJson(), written);
}

TEST(ProjectDocument, EveryRequiredKeyIsRequired) {
    for (const char* key : {"schemaVersion", "title", "createdAt", "updatedAt", "id", "share"}) {
        json document = json::parse(minimalDocument);
        document.erase(key);
        EXPECT_EQ(readFailurePath<ProjectDocument>(document.dump()), std::string("$.") + key) << key;
    }
    json document = json::parse(minimalDocument);
    document["schemaVersion"] = 3.5;
    EXPECT_EQ(readFailurePath<ProjectDocument>(document.dump()), "$.schemaVersion");
    document = json::parse(minimalDocument);
    document["share"] = json{{"status", "shared"}};
    EXPECT_EQ(readFailurePath<ProjectDocument>(document.dump()), "$.share.status");
}

TEST(ProjectDocument, RoundTripsAFullDocument) {
    ProjectDocument document = readJson<ProjectDocument>(minimalDocument);
    document.recordingPath = "/home/u/Videos/Pallimor/Recording 2025.mp4";
    document.screenshotPath = "/tmp/shot.png";
    document.sourceName = "Écran intégré";
    document.editorState = ProjectEditorState{TimelineEditSnapshot::empty(), customLook()};
    RecordingSession session;
    session.screenVideoPath = "/v/a.mp4";
    session.facecamVideoPath = "/v/a.facecam.mov";
    session.facecamOffsetMs = -42;
    session.facecamSettings = FacecamSettings{};
    session.showCursorOverlay = true;
    session.cursorTelemetryPath = "/v/a.cursor.json";
    document.recordingSession = session;
    document.share.status = ProjectShareStatus::ready;
    document.share.slug = "abc";
    document.share.uploadedSizeBytes = 5'000'000'000;
    document.interruptedCause = "The disk is almost full.";

    ProjectDocument back = roundTrip(document);
    EXPECT_EQ(back.toJson(), document.toJson());
    EXPECT_EQ(back.editorState, document.editorState);
    EXPECT_EQ(back.recordingSession, document.recordingSession);
    EXPECT_EQ(back.share, document.share);
    EXPECT_EQ(back.interruptedCause, document.interruptedCause);
}

TEST(ProjectDocument, AnEmptyEditorStateReadsAsAnEmptyTimelineWithoutALook) {
    json text = json::parse(minimalDocument);
    text["editorState"] = json::object();
    auto document = readJson<ProjectDocument>(text.dump());
    ASSERT_TRUE(document.editorState.has_value());
    EXPECT_EQ(*document.editorState, ProjectEditorState{});
}

TEST(RecordingSession, StrictAboutRequiredKeysAndCarriesFacecamSettingsAsRead) {
    EXPECT_EQ(readFailurePath<RecordingSession>(R"({"screenVideoPath": "/a.mp4"})"), "$.showCursorOverlay");
    EXPECT_EQ(readFailurePath<RecordingSession>(R"({"showCursorOverlay": true})"), "$.screenVideoPath");
    EXPECT_EQ(readFailurePath<RecordingSession>(
                  R"({"screenVideoPath": "/a.mp4", "showCursorOverlay": true, "facecamOffsetMs": 1.5})"),
              "$.facecamOffsetMs");

    auto session = readJson<RecordingSession>(R"({"screenVideoPath": "/a.mp4", "showCursorOverlay": false,
        "facecamSettings": {"enabled": false, "shape": "square", "size": 90, "cornerRadius": 0, "borderWidth": 2,
                            "borderColor": "#000000", "margin": 1, "anchor": "Bottom-Right"}})");
    ASSERT_TRUE(session.facecamSettings.has_value());
    EXPECT_EQ(session.facecamSettings->anchor, "Bottom-Right");
    EXPECT_EQ(session.facecamSettings->size, 90);
    EXPECT_EQ(keysOf(session.toJson()),
              (std::set<std::string>{"screenVideoPath", "showCursorOverlay", "facecamSettings"}));
    EXPECT_EQ(roundTrip(session), session);
}

TEST(ProjectSummary, RoundTripsAndLeavesOutAbsentOptionals) {
    const char* text = R"({"id": "A", "title": "T", "path": "/p/A.json", "createdAt": "c", "updatedAt": "u",
                           "lastOpenedAt": "u", "missing": false, "sourceName": null})";
    auto summary = readJson<ProjectSummary>(text);
    EXPECT_FALSE(summary.sourceName.has_value());
    EXPECT_EQ(keysOf(summary.toJson()),
              (std::set<std::string>{"id", "title", "path", "createdAt", "updatedAt", "lastOpenedAt", "missing"}));
    summary.recordingPath = "/r.mp4";
    summary.screenshotPath = "/s.png";
    summary.sourceName = "Display";
    summary.interruptedCause = "cause";
    summary.missing = true;
    EXPECT_EQ(roundTrip(summary), summary);

    json withoutMissing = json::parse(text);
    withoutMissing.erase("missing");
    EXPECT_EQ(readFailurePath<ProjectSummary>(withoutMissing.dump()), "$.missing");
}

TEST(ProjectShareRecord, EmptyRecordIsOnlyStatusAndOptionalsRoundTrip) {
    EXPECT_EQ(ProjectShareRecord{}.toJson(), json::parse(R"({"status": "none"})"));

    ProjectShareRecord full{
        "slug-1", "https://example.test/s/slug-1", ProjectShareStatus::pending, "fp", "Upload failed", "video-9", 1234};
    EXPECT_EQ(roundTrip(full), full);

    EXPECT_EQ(readJson<ProjectShareRecord>(R"({"status": "ready", "slug": null, "extra": 1})"),
              (ProjectShareRecord{{}, {}, ProjectShareStatus::ready, {}, {}, {}, {}}));
    EXPECT_EQ(readFailurePath<ProjectShareRecord>(R"({"slug": "x"})"), "$.status");
    EXPECT_EQ(readFailurePath<ProjectShareRecord>(R"({"status": "Ready"})"), "$.status");
    EXPECT_EQ(readFailurePath<ProjectShareRecord>(R"({"status": "none", "uploadedSizeBytes": 1.5})"),
              "$.uploadedSizeBytes");
}
