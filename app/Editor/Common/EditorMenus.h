#pragma once

// The editor's small pop-up menus, opened by the timeline and the tool buttons: the clip speed menu,
// the add-clip, add-audio and add-music menus and the toolbar's add-audio menu. Each is built afresh on every call
// from the callbacks the calling view hands it; picking an item runs its callback, closing the menu without a pick
// runs nothing. Nothing is remembered between openings.
//
// `build…` makes the menu (for tests and for views that place it themselves); `open` shows a built one where it was
// asked for (at the pointer after a click, next to its control after a key) and returns at once. No menu runs an event
// loop of its own. Main thread only.

#include "app/Common/PMPalette.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <memory>
#include <optional>

namespace App {

// A menu item that runs one callback when picked. It has no shortcut. A pick closes the menus that show it before the
// callback runs: the pointer's and the keyboard's do so themselves, and so does a press through the accessibility
// tree, which of itself only runs the item and would leave the menu open over whatever the callback opens.
class ClosureMenuItem : public QAction {
public:
    ClosureMenuItem(const QString& title, std::function<void()> handler, QObject* parent = nullptr);

private:
    void fire();
    std::function<void()> handler_;
};

struct EditorMenus {
    using Action = std::function<void()>;

    // One item per offered speed ("1×  Normal", "1.25×", …), the current one checked, then the hint (read as text,
    // not an item to press). The speeds are one exclusive group: picking the checked one again leaves it checked.
    static std::unique_ptr<QMenu> buildClipSpeedMenu(double current, std::function<void(double)> pick);
    static std::unique_ptr<QMenu> buildAddClipMenu(Action upload, Action library);
    // Without `recordVoiceover`, "Record voiceover (coming soon)", greyed.
    static std::unique_ptr<QMenu> buildAddAudioMenu(Action upload, std::optional<Action> recordVoiceover);
    static std::unique_ptr<QMenu> buildAddMusicMenu(Action browse, Action upload);
    // Without `recordVoiceover`, its item is greyed (same title). "Background music" heads the music items (read
    // as a heading, not an item to press). The symbols are tinted with the palette's text colour.
    static std::unique_ptr<QMenu> buildAddAudioToolbarMenu(std::optional<Action> recordVoiceover, Action uploadAudio,
                                                           Action musicFromComputer, Action browseMusic,
                                                           const PMPalette& palette = PMPalette::light());

    // Opens a built menu and returns at once: at the pointer when the pointer opened it, else next to `control` (see
    // `MenuPlacement`); the menu goes when it closes or `owner` goes. The menu carries `name` so that tests find it
    // among the owner's children. It closes once an item runs, also when a screen reader pressed the item, which a
    // menu does not do itself.
    static QMenu* open(std::unique_ptr<QMenu> menu, QWidget* owner, const QString& name, const QWidget* control);
};

} // namespace App
