#pragma once

// One system-wide shortcut bound through the desktop's GlobalShortcuts portal (org.freedesktop.portal.GlobalShortcuts),
// the way a program hears a key combination on a Wayland desktop, where no client may grab the keyboard: the
// program names the shortcut and proposes a combination, the desktop binds it (and may let the user pick another),
// and the portal signals each press.
//
// The portal is asked on a thread of the object's own (every call waits for the bus, and binding may wait for the
// desktop's dialog); `stateChanged` and `activated` reach the thread that made the object. The binding lasts as long
// as the object: the portal ends the session when the object's private bus connection closes.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QKeyCombination>
#include <QObject>
#include <QThread>

namespace Platform {

// The portal's side of one binding, asked in blocking calls: made, used and destroyed on one thread other than
// the main one, whose event loop then carries the presses.
class PortalGlobalShortcutSession : public QObject {
    Q_OBJECT

public:
    enum class Outcome { bound, unavailable, refused };

    PortalGlobalShortcutSession(QString id, QString description, QString trigger);
    ~PortalGlobalShortcutSession() override;

    // Checks the portal's version, opens a session and binds the shortcut; blocks until the portal answers.
    Outcome bind();

signals:
    void activated();

private slots:
    void signalled(const QDBusMessage& message);

private:
    QDBusConnection bus_;
    QString id_;
    QString description_;
    QString trigger_;
    QString session_;
};

class PortalGlobalShortcut : public QObject {
    Q_OBJECT

public:
    enum class State {
        binding,     // asking the portal
        bound,       // presses are signalled
        unavailable, // no portal, or it offers no global shortcuts
        refused,     // the portal or the user declined the binding
    };

    // Binds `id` (the shortcut's name to the desktop, with `description` shown to the user), proposing `trigger`.
    PortalGlobalShortcut(QString id, QString description, QKeyCombination trigger, QObject* parent = nullptr);
    ~PortalGlobalShortcut() override;

    State state() const { return state_; }

    // A combination in the portal's trigger form: modifiers, then the key's symbol name, joined by "+"
    // ("CTRL+SHIFT+r"); empty for a key without a symbol name here.
    static QString trigger(QKeyCombination combination);

signals:
    void stateChanged(Platform::PortalGlobalShortcut::State state);
    // On each press the portal reports for this shortcut.
    void activated();

private:
    State state_ = State::binding;
    QThread thread_;
    PortalGlobalShortcutSession* session_ = nullptr; // lives on `thread_`
};

} // namespace Platform
