#pragma once

// The narrow strip at the left of the editor's body: open or close the transcript, split the selected clips at
// the playhead, add a zoom at the playhead. Built from an `EditorToolRailState` and an actions record, and
// rebuilt whole on every change.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace App {

class EditorViewModel;

struct EditorToolRailState {
    bool transcriptOn = false;
    bool transcriptEnabled = false;
    QString transcriptHint;
    bool splitEnabled = false;
    // Asks only whether a split is possible, not the phase: while analysing it may promise a split it will not do.
    QString splitHint;
    bool zoomEnabled = false;
    QString zoomHint;

    static EditorToolRailState make(const EditorViewModel& viewModel);
    bool operator==(const EditorToolRailState&) const = default;
};

// Split and zoom read the playhead at the click and end in the after-edit step; the transcript button flips the
// panel.
struct EditorToolRailActions {
    std::function<void()> toggleTranscript;
    std::function<void()> split;
    std::function<void()> addZoom;
};

class EditorToolRail : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 56;

    EditorToolRail(EditorToolRailState state, EditorToolRailActions actions, const PMPalette& palette,
                   QWidget* parent = nullptr);

    void setState(EditorToolRailState state);
    const EditorToolRailState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    EditorToolRailState state_;
    EditorToolRailActions actions_;
    const PMPalette& palette_;
    QWidget* content_ = nullptr;
};

} // namespace App
