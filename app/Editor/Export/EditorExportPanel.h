#pragma once

// The editor's "Save to file" side panel: pick a quality, choose the file, follow the export or cancel it, then
// reveal the file or close the panel; a failed export shows its message and starts over. The panel shows one
// `EditorExportPanelState`, computed from the export model's phase, quality and destination, and calls its
// actions; it keeps nothing of its own. The line that ends an export, saved or failed, is a `ReaderStatus`: a screen
// reader speaks it as it shows, without the person going to look for it.
//
// The widgets are made again only when the panel's structure changes (another phase, another quality picked, a
// destination appearing). A running export's progress arrives ten times a second: the status line, the bar, the
// file name and the buttons' enabled states change in place, so "Cancel export" stays the same widget under a
// press that spans several ticks, and keeps the keyboard focus. A new structure keeps the focus in the panel: on the
// control standing where the focused one stood, else on the new structure's action.
//
// GUI thread only.

#include "Editor/Media/EditorTimelineData.h"
#include "app/Common/PMPalette.h"
#include "app/Editor/Model/EditorExportModel.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QVBoxLayout;

namespace App {

class EditorButton;
class MiddleElidedLabel;
class ProgressLine;

struct EditorExportPanelState {
    EditorExportPhase::Kind content = EditorExportPhase::Kind::idle;
    Editor::EditorExportQuality quality = Editor::EditorExportQuality::source;
    // rendering: "Exporting 1080p… 42%", the fraction and the destination's file name when there is one.
    QString statusLine;
    double progress = 0;
    std::optional<QString> fileName;
    // done: "Saved " and the quality the export ran at, and the file.
    QString savedLine;
    std::filesystem::path file;
    // failed
    QString message;
    bool canClose = true;
    bool canCancel = true; // rendering: false once a cancel was asked for
    // What the save dialog proposes.
    QString proposedFileName;

    // The shown name with ".mp4", made a plain file name that fits (Platform::NameFromWords::fileName): a title such as
    // "a/b" gives "a-b.mp4" rather than a folder to save into, one that leaves nothing gives "Recording.mp4".
    static std::string fileNameFor(const std::string& shownName);

    static EditorExportPanelState make(const EditorExportPhase& phase, Editor::EditorExportQuality quality,
                                       const std::optional<std::filesystem::path>& destination,
                                       const std::string& sourceName);
    static EditorExportPanelState make(const EditorExportModel& model);
    // The whole percent of a fraction, truncated; a fraction outside 0…1 (or none) counts as its nearer end.
    static int percent(double progress);
    bool operator==(const EditorExportPanelState&) const = default;
    // Whether the two show the same widgets, differing at most in what changes in place.
    bool sameShape(const EditorExportPanelState& other) const;
};

struct EditorExportPanelActions {
    std::function<void()> close;
    std::function<void(Editor::EditorExportQuality)> setQuality;
    // Asks for a destination, proposing `proposedFileName`, and starts the export there; nothing when cancelled.
    std::function<void()> chooseDestinationAndExport;
    // Cancels through the coordinator when there is one; the phase shows cancelling until the run has ended.
    std::function<void()> cancelExport;
    std::function<void(const std::filesystem::path&)> reveal;
    // Back to idle.
    std::function<void()> tryAgain;
};

class EditorExportPanel : public QWidget {
    Q_OBJECT

public:
    EditorExportPanel(EditorExportPanelState state, EditorExportPanelActions actions, const PMPalette& palette,
                      QWidget* parent = nullptr);

    void setState(EditorExportPanelState state);
    const EditorExportPanelState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    // Gives the focus to the shown structure's action ("Save…", "Cancel export", "Done", "Try again"), else to the
    // panel's close button, when either can take it.
    void focusAction();
    void updateInPlace();
    QWidget* header();
    void addIdle(QVBoxLayout* content);
    void addRendering(QVBoxLayout* content);
    void addDone(QVBoxLayout* content);
    void addFailed(QVBoxLayout* content);

    EditorExportPanelState state_;
    EditorExportPanelActions actions_;
    const PMPalette& palette_;
    QWidget* body_ = nullptr;
    // The shown structure's action.
    EditorButton* action_ = nullptr;
    // The widgets that change in place; null when the current structure has none.
    EditorButton* close_ = nullptr;
    QLabel* status_ = nullptr;
    ProgressLine* progress_ = nullptr;
    MiddleElidedLabel* fileName_ = nullptr;
    EditorButton* cancel_ = nullptr;
};

} // namespace App
