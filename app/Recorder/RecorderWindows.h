#pragma once

// What the recorder model shows on screen, reached through one small interface so that the model runs headless in
// tests and before every window exists: the area overlay and the countdown it awaits on the way to a take, the
// heads-up panel and the facecam bubble it shows and hides while a take runs (the panel draws the model's
// `HUDViewState`), the editor window it asks to open for a finished take or a library project, and its alerts. Each
// member's default does what the application does while that window does not exist yet: no area is chosen, the
// countdown is skipped, the panels stay hidden, the editor is not opened, and an alert is a plain message box.
//
// It is the recorder's own port and lives with it: the recorder's room includes neither the overlays' windows nor
// the editor's, so the shell, which sees them all, implements it (LiveRecorderWindows) and hands the editor's open
// request on to the editor windows as an `EditorFixture`.
//
// Every member is called on the main thread.

#include "CaptureEngine/Screen/AreaCapture.h"
#include "Editor/Project/RecordingHandoff.h"

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct AreaChoice {
    CaptureEngine::CaptureArea area;
    uint32_t displayID = 0;
    bool operator==(const AreaChoice&) const = default;
};

struct RecorderAlert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons; // left to right; the first is the default unless it is destructive
    // The first button destroys something: the "Cancel" button is then the default, so Enter, like Escape, keeps
    // what a key pressed out of habit would otherwise lose.
    bool firstIsDestructive = false;
    bool operator==(const RecorderAlert&) const = default;
};

// What an editor window opens: the take's files under the project's id.
struct EditorOpenRequest {
    Editor::RecordingHandoffFields recording;
    std::string projectId;
    std::string windowTitle; // "Pallimor — " and the recording's name
    bool initialCursorVisible = true;
    bool initialHighlightClicks = false;
    bool operator==(const EditorOpenRequest&) const = default;
};

class RecorderWindows {
public:
    virtual ~RecorderWindows() = default;

    // The user draws an area on a display; nothing when cancelled.
    virtual QCoro::Task<std::optional<AreaChoice>> chooseArea();
    // Counts down `seconds` on the display; false when the user cancelled.
    virtual QCoro::Task<bool> countDown(uint32_t displayID, int seconds);

    virtual void showHUD() {}
    virtual void hideHUD() {}
    virtual bool isHUDVisible() const { return false; }
    virtual void showFacecamBubble() {}
    virtual void hideFacecamBubble() {}

    // Opens one editor window; `closed` is called once, when that window closes.
    virtual void openEditor(const EditorOpenRequest& request, std::function<void()> closed);

    // Shows the alert and resumes with the index of the button pressed once it is answered. The alert keeps the
    // rest of the application from input while it shows, but no event loop runs inside this: the caller's
    // coroutine waits for the answer like for any other signal. Without a display it prints the alert and
    // answers 0 at once.
    virtual QCoro::Task<int> runAlert(RecorderAlert alert);
    // Shows a folder in the file manager.
    virtual void revealFolder(const std::filesystem::path& folder);
};

// Shows an alert whose answer nobody needs; `surfaces` is kept until it has been answered.
QCoro::Task<void> showAlert(std::shared_ptr<RecorderWindows> surfaces, RecorderAlert alert);

} // namespace App
