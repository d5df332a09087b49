#pragma once

// The plain values the editor's coordinator hands its callers, each also named inside `EditorCoordinator`
// (`EditorCoordinator::Recording`, …). They live here so that the coordinator's parts and the views can use them
// without the coordinator itself. Safe from any thread.

#include "Editor/Captions/TranscriptItem.h"
#include "Editor/Foundation/Geometry.h"
#include "Editor/TimelineEdits/TimelineEditState.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Editor::CoordinatorValues {

// What an edit hands back to the window besides the edit itself: whether it made one (nothing else counts when it
// did not), where the playhead goes after it (none: it stays), and the item it leaves selected, when it selected
// one as part of the edit (the window shows that item's inspector as a click on it would).
struct EditOutcome {
    bool changed = false;
    std::optional<double> playhead;
    std::optional<TimelineSelectedItem> selected;
};

// The loaded screen recording and the files found beside it.
struct Recording {
    std::filesystem::path screenVideo;
    // `<base>.facecam.mov`, only when it exists and holds a video track.
    std::optional<std::filesystem::path> facecam;
    // As the caller gave it.
    std::optional<int> facecamOffsetMs;
    // `<base>.cursor.json`, only when a file exists there; its content is not read on load.
    std::optional<std::filesystem::path> cursorTelemetry;
    double duration = 0;   // seconds
    double frameRate = 30; // 30 when the file gives no usable rate
    Size pictureSize;      // pixels of the upright picture (its sides never negative)

    bool operator==(const Recording&) const = default;
};

// How to paint a small sample of a gradient background, in the unit square with y growing upwards.
struct BackgroundSwatch {
    std::vector<std::array<double, 5>> stops; // red, green, blue, alpha, position; sorted by position
    Point start;                              // the centre for a radial gradient
    Point end;
    bool isRadial = false;
    double radius = 0; // radial only

    bool operator==(const BackgroundSwatch&) const = default;
};

// One clip's range in its source and its speed snapped to the offered steps.
struct ClipSourceRange {
    double start = 0;
    double end = 0;
    double speed = 1;

    bool operator==(const ClipSourceRange&) const = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// What `addClip` brings in: a video file from disk, or another recording with its facecam and pointer track.
enum class AddedClipKind { file, recording };

struct CursorStyleName {
    std::string id;
    std::string title;
    bool operator==(const CursorStyleName&) const = default;
};

struct PreviewWord {
    double start = 0;
    double end = 0;
    std::string text;
};

struct TranscriptView {
    std::vector<TranscriptParagraph> paragraphs;
    std::vector<std::string> muted; // speakers whose words are muted, each once

    bool operator==(const TranscriptView&) const = default;
};

} // namespace Editor::CoordinatorValues
