#pragma once

// What the editor window shows until the editor's full layout takes its place: the preview over a row with the
// play/pause button, the playhead's time and the button that opens the voiceover panel; or, for a recording that
// could not be opened, the failed-to-load screen with its "Try again" button.
//
// It reads the view model it is given and rebuilds its row on every change notice; it owns no model state.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

#include "app/UI/PMPalette.h"

#include <functional>
#include <string>

class QLabel;

namespace App {

class EditorPlayerView;
class EditorViewModel;
class PopoverButton;

class EditorWindowContent : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> retry; // the failed screen's "Try again"
    };

    EditorWindowContent(EditorViewModel& viewModel, ColorScheme scheme, Actions actions, QWidget* parent = nullptr);

    // "0:00" for a negative or non-finite time, else whole minutes and two-digit whole seconds.
    static std::string timeLabel(double seconds);

    EditorPlayerView* playerView() const { return playerView_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildEditor();
    void buildFailed();
    void refresh();

    QPointer<EditorViewModel> viewModel_;
    const PMPalette& palette_;
    Actions actions_;
    EditorPlayerView* playerView_ = nullptr;
    PopoverButton* playButton_ = nullptr;
    QLabel* time_ = nullptr;
};

} // namespace App
