#pragma once

// The application's named system-wide shortcuts: what is stored under each name, and the X grab of the names the
// application listens to.
//
// A name's shortcut lives in the user defaults under "com.pallimor.shortcut.<name>": absent until the user records
// one (the name's default then applies), an empty text once the user clears it, else the key sequence in Qt's
// portable text. Storing a shortcut for a name that is listened to moves the grab at once: the old combination is
// released first, then the new one is grabbed, so the desktop gets the old keys back the moment the change is made.
//
// "Taken" means the X server will not let this application grab the combination, because another client (an
// application or the desktop's own key bindings, which a window manager holds as grabs) already does; a
// combination that this object holds for one of its names is not taken.
//
// On a Wayland desktop the X grab hears the keys only while an X11 window has the focus: there each listened name is
// also bound through the desktop's GlobalShortcuts portal where it offers one, and a press heard both ways acts once.
//
// Main thread only: the grabs read their events through the main thread's event loop, and each question asked of
// the X server blocks for a few round trips.

#include "app/System/RecordShortcut.h"

#include "Platform/portal/PortalGlobalShortcut.h"
#include "Platform/x11/X11GlobalShortcut.h"

#include <QElapsedTimer>

#include <QKeySequence>
#include <QObject>
#include <QSettings>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace App {

class GlobalShortcuts : public QObject {
    Q_OBJECT

public:
    // Over `defaults`; grabs on `displayName` ($DISPLAY when empty). The record shortcut's default is known.
    explicit GlobalShortcuts(std::shared_ptr<QSettings> defaults, std::string displayName = {},
                             QObject* parent = nullptr);
    ~GlobalShortcuts() override;

    // The application's one instance, over the standard user defaults; made on first use.
    static GlobalShortcuts& shared();

    // What the user stored for a name in `defaults`: none while nothing was ever stored or once it was cleared.
    // Reads only the defaults, so any thread that owns them may ask.
    static std::optional<QKeySequence> stored(const QSettings& defaults, const std::string& name);

    void setDefault(const std::string& name, const QKeySequence& shortcut);
    // The stored shortcut; the name's default while none was ever stored; none once the user cleared it.
    std::optional<QKeySequence> shortcut(const std::string& name) const;
    // Stores (none: clears) and, for a name that is listened to, moves its grab.
    void setShortcut(const std::string& name, const std::optional<QKeySequence>& shortcut);

    // Grabs the name's shortcut and calls `handler` on each press, until `stopListening`. One handler per name.
    void onKeyDown(const std::string& name, std::function<void()> handler);
    // Releases the name's grab.
    void stopListening(const std::string& name);
    // How the name's grab went; none when the name is not listened to or has no shortcut.
    std::optional<Platform::X11GlobalShortcut::Registration> registration(const std::string& name) const;

    // Whether the X server refuses this application the combination (see above).
    bool isTaken(const QKeySequence& shortcut) const;

signals:
    // After a name's stored shortcut changed and its grab, if any, moved.
    void shortcutChanged(const std::string& name);

private:
    struct Listener {
        std::function<void()> handler;
        std::unique_ptr<Platform::X11GlobalShortcut> grab;
        std::unique_ptr<Platform::PortalGlobalShortcut> portal;
        QElapsedTimer lastPress;
    };
    void regrab(const std::string& name, Listener& listener);
    void pressed(const std::string& name);
    QString key(const std::string& name) const;

    std::shared_ptr<QSettings> defaults_;
    std::string displayName_;
    bool wayland_ = false;
    std::map<std::string, QKeySequence> fallbacks_;
    std::map<std::string, Listener> listeners_;
};

// The check the Settings window asks: taken as `GlobalShortcuts::isTaken` says.
class SystemShortcutAvailability : public ShortcutAvailability {
public:
    explicit SystemShortcutAvailability(const GlobalShortcuts& shortcuts) : shortcuts_(shortcuts) {}
    bool isTaken(const QKeySequence& shortcut) const override { return shortcuts_.isTaken(shortcut); }

private:
    const GlobalShortcuts& shortcuts_;
};

} // namespace App
