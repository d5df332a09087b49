#pragma once

// The editor's central area: a rounded, shadowed 16:9 stage on the canvas background showing the live preview
// (or a still poster, or a plain fill), with the play or pause button over its middle. While the project is
// analysed the stage is dimmed under the analysing message; a recording that could not be opened shows the
// failure notice instead of the stage.
//
// Built from an `EditorCanvasState`, the preview player (not owned; none in the still render) and the poster,
// and built anew only when its shape changes (another phase or failure); playing or pausing changes the play button
// in place, so its focus and a press held on it outlive the change. The player view itself is kept across rebuilds
// so playback is not interrupted.
//
// GUI thread only.

#include "Editor/Session/EditorOpening.h"
#include "app/Common/PMPalette.h"
#include "app/Editor/Canvas/EditorCanvasOverlays.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Model/EditorValueTypes.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

namespace Platform {
class Player;
}

namespace App {

class EditorPlaybackModel;
class EditorPlayerView;
class EditorButton;

struct EditorCanvasState {
    Editor::EditorLoadPhase phase = Editor::EditorLoadPhase::ready;
    bool isPlaying = false;
    FailedToLoadEdge::Texts failure;
    // The recording's path when a failure record names one; the reveal shows it.
    std::optional<std::filesystem::path> failedPath;

    static EditorCanvasState make(Editor::EditorLoadPhase phase, const EditorPlaybackModel& playback,
                                  const std::optional<EditorLoadFailure>& failure);
    // Everything but whether the video plays: what decides which widgets the canvas shows.
    bool sameShape(const EditorCanvasState& other) const;
    bool operator==(const EditorCanvasState&) const = default;
};

struct EditorCanvasActions {
    std::function<void()> togglePlay;
    std::function<void(const std::filesystem::path&)> reveal;
    // Left empty: the failure notice's "Try again" does nothing yet.
    std::function<void()> tryAgain;
};

class EditorCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr double stageMargin = 48;

    EditorCanvas(EditorCanvasState state, EditorCanvasActions actions, Platform::Player* player, QImage posterFrame,
                 bool showsLiveVideo, const PMPalette& palette, const EditorPalette& editorPalette,
                 QWidget* parent = nullptr);

    void setState(EditorCanvasState state);
    const EditorCanvasState& state() const { return state_; }

    // The largest 16:9 box inside the canvas less 48 points on each side, centred; without room for the margins,
    // what is left of them (never negative), unconstrained.
    static QRectF stageRect(QSizeF canvas);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void showPlaying();
    void placeChildren();
    bool showsPlayer() const;

    EditorCanvasState state_;
    EditorCanvasActions actions_;
    QPointer<Platform::Player> player_;
    QImage posterFrame_;
    bool showsLiveVideo_;
    const PMPalette& palette_;
    const EditorPalette& editorPalette_;
    EditorPlayerView* playerView_ = nullptr;
    QWidget* stage_ = nullptr;
    EditorButton* playButton_ = nullptr;
    QWidget* overlay_ = nullptr;
};

} // namespace App
