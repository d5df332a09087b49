#pragma once

// The strip across the top of the editor window: the project's name, its save or share status (or that the project
// was deleted), a warning when the autosave failed, the edited video's length, undo and redo, and the two ways out,
// "Save to file" and "Share". The bar shows an `EditorHeaderState` computed from the view model and asks through an
// actions record; it keeps nothing of its own, and every change of the state changes its controls in place (see
// `EditorStrip`).
//
// GUI thread only.

#include "PallimorShare/ShareState.h"
#include "app/Common/PMPalette.h"
#include "app/Editor/Common/EditorStrip.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace App {

class EditorViewModel;

// The status label while the project has a share controller: what its state says about the link.
struct ShareStatusPill {
    enum class Tone { sage, accent, text2, warning };
    std::string symbol;
    QString text;
    Tone tone = Tone::text2;

    // The live, behind and not-uploaded states name themselves; every other state (and no controller) is "Saved".
    static ShareStatusPill make(const PallimorShare::ShareState* state);
    // In place of any of those once the project was deleted, when nothing is saved any longer.
    static ShareStatusPill projectDeleted();
    bool operator==(const ShareStatusPill&) const = default;
};

struct EditorHeaderState {
    QString title;
    ShareStatusPill status;
    // False while the autosave fails and the status would say "Saved".
    bool showsStatus = true;
    // The status label's hover hint; empty for none.
    QString statusHint;
    // The hover hint of the autosave warning; none while the autosave is fine.
    std::optional<QString> autosaveFailureHint;
    QString lengthLabel;
    bool canUndo = false;
    bool canRedo = false;
    bool canShare = false;

    static EditorHeaderState make(const EditorViewModel& viewModel);
    bool operator==(const EditorHeaderState&) const = default;
};

// What the bar's controls ask of the editor. Undo and redo end in the after-edit step; share refreshes the
// sign-in state, hides the export panel and shows the share panel.
struct EditorHeaderActions {
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<void()> saveToFile;
    std::function<void()> share;
};

class EditorButton;
class EndElidedLabel;
class SymbolTextLabel;

class EditorHeaderBar : public EditorStrip<EditorHeaderState, EditorHeaderActions> {
    Q_OBJECT

public:
    static constexpr int height = 54;

    EditorHeaderBar(EditorHeaderState state, EditorHeaderActions actions, const PMPalette& palette,
                    QWidget* parent = nullptr);

private:
    void showState() override;

    EndElidedLabel* title_ = nullptr;
    SymbolTextLabel* status_ = nullptr;
    SymbolTextLabel* autosaveWarning_ = nullptr;
    QLabel* length_ = nullptr;
    EditorButton* undo_ = nullptr;
    EditorButton* redo_ = nullptr;
    EditorButton* share_ = nullptr;
};

} // namespace App
