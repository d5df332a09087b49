#pragma once

// One system-wide keyboard shortcut: a passive grab of its key on the X display's root window, so the press
// reaches us whichever application has the keyboard focus. The grab is released when the value dies, so the
// combination is free for others again the moment the application quits.
//
// The grab covers the combination with and without Caps Lock and Num Lock, which X counts as modifiers. A key
// held down repeats as release-press pairs with one time stamp; those are recognised and give no further
// activation, so holding the combination acts once. With `ModifierMatch::any` the key counts whatever modifiers are
// held (the countdown's Esc, which an overlay that must not take the focus still has to hear).
//
// Main thread: the connection's events are read through a socket notifier on the thread that made the value.

#include <QKeyCombination>
#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace Platform {

class X11Connection;

class X11GlobalShortcut : public QObject {
    Q_OBJECT

public:
    enum class Registration { registered, taken, unsupportedKey, noDisplay };
    enum class ModifierMatch { exact, any };

    // Connects to $DISPLAY (or `displayName`) and grabs `combination`. Blocks for a few round trips. Never throws:
    // `registration()` tells whether the shortcut works (`taken` when another client holds the combination).
    explicit X11GlobalShortcut(QKeyCombination combination, std::string displayName = {},
                               ModifierMatch match = ModifierMatch::exact, QObject* parent = nullptr);
    ~X11GlobalShortcut() override; // ungrabs

    Registration registration() const { return registration_; }
    QKeyCombination combination() const { return combination_; }

    // The X key symbol and modifier mask of a combination; false for keys this layer does not map.
    static bool translate(QKeyCombination combination, uint32_t& keysym, uint16_t& modifiers);

signals:
    // On key down of the combination (not on its repeats). Emitted from inside the event reading: a receiver that
    // destroys this value connects queued.
    void activated();

private:
    void grab();
    void ungrab();
    void readEvents();
    // The modifier masks grabbed for each keycode.
    std::vector<uint16_t> grabMasks() const;

    QKeyCombination combination_;
    ModifierMatch match_;
    Registration registration_ = Registration::noDisplay;
    std::unique_ptr<X11Connection> connection_;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<uint8_t> keycodes_;
    uint16_t modifiers_ = 0;
    bool held_ = false;
};

} // namespace Platform
