#pragma once

// The bar under the editor's canvas, 48 points high: play or pause, the playhead's time against the timeline's
// length, the speed of the clip under the playhead (a click offers the speeds), the delete button for the timeline's
// selection, and the preview's mute. It draws one `EditorTransportBar::State` and asks through `Actions`. The times
// read to a screen reader as one text ("0:04.8 / 0:16.3"), no Tab stop, whose name follows the playhead.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Common/EditorTheme.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace App {

class EditorButton;
class EditorViewModel;

class EditorTransportBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 48;

    struct State {
        bool ready = false;
        bool isPlaying = false;
        double currentTime = 0;
        double length = 0;
        bool isMuted = false;
        // The selected voice or music clip's speed, else that of the video clip under the playhead; none without
        // either.
        std::optional<double> speed;
        bool canDelete = false;
        QString deleteHint;

        static State make(const EditorViewModel& model);
        bool operator==(const State&) const = default;
    };
    struct Actions {
        std::function<void()> togglePlay;
        std::function<void()> toggleMuted;
        std::function<void(double speed)> setClipSpeed;
        std::function<void()> deleteSelected;
    };

    EditorTransportBar(State state, Actions actions, const PMPalette& palette, const EditorPalette& editorPalette,
                       QWidget* parent = nullptr);
    void setState(State state);

    QSize sizeHint() const override { return {1100, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State state_;
    Actions actions_;
    const PMPalette& palette_;
    const EditorPalette& ed_;
    class Button;
    class Times;
    void showSpeedMenu();

    Button* play_;
    Times* times_;
    Button* mute_;
    EditorButton* speed_;
    EditorButton* delete_;
};

} // namespace App
