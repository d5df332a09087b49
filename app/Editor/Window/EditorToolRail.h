#pragma once

// The narrow strip at the left of the editor's body: open or close the transcript, split the selected clips at
// the playhead, add a zoom at the playhead. It shows an `EditorToolRailState` and asks through an actions record;
// every change of the state changes its buttons in place (see `EditorStrip`).
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Common/EditorStrip.h"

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

class EditorButton;

class EditorToolRail : public EditorStrip<EditorToolRailState, EditorToolRailActions> {
    Q_OBJECT

public:
    static constexpr int width = 56;

    EditorToolRail(EditorToolRailState state, EditorToolRailActions actions, const PMPalette& palette,
                   QWidget* parent = nullptr);

private:
    void showState() override;

    EditorButton* transcript_ = nullptr;
    EditorButton* split_ = nullptr;
    EditorButton* zoom_ = nullptr;
};

} // namespace App
