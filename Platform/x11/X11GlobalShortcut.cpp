#include "Platform/x11/X11GlobalShortcut.h"

#include "Platform/foundation/PlatformLog.h"
#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Reply.h"

#include <QSocketNotifier>

#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <array>

namespace Platform {

namespace {

// Caps Lock and Num Lock (Mod2 on every common layout) ride along with any combination the user presses.
constexpr std::array<uint16_t, 4> lockVariants = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                  XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t lockMask = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

uint32_t keysymOf(Qt::Key key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'a' + (key - Qt::Key_A); // X names letters in lower case
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0xffbe + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Return:
        return 0xff0d;
    default:
        return 0;
    }
}

struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

} // namespace

bool X11GlobalShortcut::translate(QKeyCombination combination, uint32_t& keysym, uint16_t& modifiers) {
    keysym = keysymOf(combination.key());
    if (keysym == 0) return false;
    auto qtModifiers = combination.keyboardModifiers();
    modifiers = 0;
    if (qtModifiers & Qt::ShiftModifier) modifiers |= XCB_MOD_MASK_SHIFT;
    if (qtModifiers & Qt::ControlModifier) modifiers |= XCB_MOD_MASK_CONTROL;
    if (qtModifiers & Qt::AltModifier) modifiers |= XCB_MOD_MASK_1;
    if (qtModifiers & Qt::MetaModifier) modifiers |= XCB_MOD_MASK_4;
    return true;
}

X11GlobalShortcut::X11GlobalShortcut(QKeyCombination combination, std::string displayName, ModifierMatch match,
                                     QObject* parent)
    : QObject(parent), combination_(combination), match_(match) {
    try {
        connection_ = std::make_unique<X11Connection>(displayName);
    } catch (const X11Error& error) {
        qCWarning(platformLog, "the global shortcut is not registered: %s", error.what());
        registration_ = Registration::noDisplay;
        return;
    }
    grab();
    if (registration_ != Registration::registered) return;
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_->get()), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11GlobalShortcut::readEvents);
    readEvents(); // events queued while the grabs were checked
}

X11GlobalShortcut::~X11GlobalShortcut() { ungrab(); }

std::vector<uint16_t> X11GlobalShortcut::grabMasks() const {
    if (match_ == ModifierMatch::any) return {XCB_MOD_MASK_ANY};
    std::vector<uint16_t> masks;
    for (uint16_t locks : lockVariants) masks.push_back(modifiers_ | locks);
    return masks;
}

void X11GlobalShortcut::grab() {
    uint32_t keysym = 0;
    if (!translate(combination_, keysym, modifiers_)) {
        registration_ = Registration::unsupportedKey;
        return;
    }
    xcb_connection_t* xcb = connection_->get();
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols(xcb_key_symbols_alloc(xcb));
    X11Reply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym));
    for (auto* code = codes.get(); code != nullptr && *code != XCB_NO_SYMBOL; ++code) keycodes_.push_back(*code);
    if (keycodes_.empty()) {
        registration_ = Registration::unsupportedKey;
        return;
    }
    std::vector<xcb_void_cookie_t> cookies;
    for (uint8_t keycode : keycodes_)
        for (uint16_t mask : grabMasks())
            cookies.push_back(xcb_grab_key_checked(xcb, 1, connection_->rootWindow(), mask, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    registration_ = Registration::registered;
    for (auto cookie : cookies) {
        X11Reply<xcb_generic_error_t> error(xcb_request_check(xcb, cookie));
        if (error) registration_ = Registration::taken; // BadAccess: another client grabbed it first
    }
    if (registration_ != Registration::registered) ungrab();
}

void X11GlobalShortcut::ungrab() {
    if (!connection_ || connection_->hasFailed()) return;
    for (uint8_t keycode : keycodes_)
        for (uint16_t mask : grabMasks()) xcb_ungrab_key(connection_->get(), keycode, connection_->rootWindow(), mask);
    keycodes_.clear();
    xcb_flush(connection_->get());
}

void X11GlobalShortcut::readEvents() {
    if (!connection_ || connection_->hasFailed()) return;
    std::vector<X11Reply<xcb_generic_event_t>> events;
    while (auto* event = xcb_poll_for_event(connection_->get())) events.emplace_back(event);
    for (size_t i = 0; i < events.size(); ++i) {
        uint8_t type = events[i]->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) continue;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(events[i].get());
        if (std::find(keycodes_.begin(), keycodes_.end(), key->detail) == keycodes_.end()) continue;
        if (type == XCB_KEY_RELEASE) {
            // Auto-repeat: a release followed by a press of the same key at the same instant.
            if (i + 1 < events.size() && (events[i + 1]->response_type & 0x7f) == XCB_KEY_PRESS) {
                auto* next = reinterpret_cast<xcb_key_press_event_t*>(events[i + 1].get());
                if (next->detail == key->detail && next->time == key->time) {
                    ++i;
                    continue;
                }
            }
            held_ = false;
            continue;
        }
        if (held_ || (match_ == ModifierMatch::exact && (key->state & ~lockMask) != modifiers_)) continue;
        held_ = true;
        emit activated();
    }
}

} // namespace Platform
