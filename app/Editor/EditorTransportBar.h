#pragma once

// The bar under the editor's canvas, 48 points high: play or pause, the playhead's time against the timeline's
// length, and the preview's mute. It draws one `EditorTransportBar::State` and asks through `Actions`.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/EditorTheme.h"
#include "app/Editor/EditorViewModel.h"

#include <QWidget>

#include <functional>

namespace App {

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

        static State make(const EditorViewModel& model);
        bool operator==(const State&) const = default;
    };
    struct Actions {
        std::function<void()> togglePlay;
        std::function<void()> toggleMuted;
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
    Button* play_;
    Button* mute_;
};

} // namespace App
