#include "app/System/GlobalShortcuts.h"

#include "app/Common/AppLog.h"
#include "app/Common/UserDefaults.h"

#include "Platform/desktop/DesktopSession.h"

namespace App {

namespace {

using GrabRegistration = Platform::X11GlobalShortcut::Registration;

QKeyCombination firstCombination(const QKeySequence& shortcut) { return shortcut[0]; }

// The X grab and the portal may both report one press; a second report this soon is the same press.
constexpr qint64 samePressMs = 400;

} // namespace

GlobalShortcuts::GlobalShortcuts(std::shared_ptr<QSettings> defaults, std::string displayName, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), displayName_(std::move(displayName)),
      wayland_(Platform::DesktopSession::current().isWayland()) {
    setDefault(RecordShortcut::name, RecordShortcut::defaultShortcut());
}

GlobalShortcuts::~GlobalShortcuts() = default;

GlobalShortcuts& GlobalShortcuts::shared() {
    static GlobalShortcuts* instance = new GlobalShortcuts(UserDefaults::standard()); // lives to the process' end
    return *instance;
}

namespace {

QString shortcutStorageKey(const std::string& name) {
    return QStringLiteral("com.pallimor.shortcut.") + QString::fromStdString(name);
}

} // namespace

QString GlobalShortcuts::key(const std::string& name) const { return shortcutStorageKey(name); }

std::optional<QKeySequence> GlobalShortcuts::stored(const QSettings& defaults, const std::string& name) {
    QVariant value = defaults.value(shortcutStorageKey(name));
    if (!value.isValid()) return std::nullopt;
    QKeySequence sequence = QKeySequence::fromString(value.toString(), QKeySequence::PortableText);
    if (sequence.isEmpty()) return std::nullopt;
    return sequence;
}

void GlobalShortcuts::setDefault(const std::string& name, const QKeySequence& shortcut) { fallbacks_[name] = shortcut; }

std::optional<QKeySequence> GlobalShortcuts::shortcut(const std::string& name) const {
    QVariant stored = defaults_->value(key(name));
    if (!stored.isValid()) {
        auto fallback = fallbacks_.find(name);
        if (fallback == fallbacks_.end()) return std::nullopt;
        return fallback->second;
    }
    QKeySequence sequence = QKeySequence::fromString(stored.toString(), QKeySequence::PortableText);
    if (sequence.isEmpty()) return std::nullopt;
    return sequence;
}

void GlobalShortcuts::setShortcut(const std::string& name, const std::optional<QKeySequence>& shortcut) {
    defaults_->setValue(key(name), shortcut ? shortcut->toString(QKeySequence::PortableText) : QString());
    auto listener = listeners_.find(name);
    if (listener != listeners_.end()) regrab(name, listener->second);
    emit shortcutChanged(name);
}

void GlobalShortcuts::onKeyDown(const std::string& name, std::function<void()> handler) {
    Listener& listener = listeners_[name];
    listener.handler = std::move(handler);
    regrab(name, listener);
}

void GlobalShortcuts::stopListening(const std::string& name) { listeners_.erase(name); }

void GlobalShortcuts::regrab(const std::string& name, Listener& listener) {
    // The old keys go back to the desktop before the new ones are asked for, so moving to a combination that
    // shares a key never collides with ourselves.
    listener.grab.reset();
    listener.portal.reset();
    std::optional<QKeySequence> wanted = shortcut(name);
    if (!wanted) return;
    auto grab = std::make_unique<Platform::X11GlobalShortcut>(firstCombination(*wanted), displayName_);
    if (grab->registration() != GrabRegistration::registered) {
        qCWarning(appSystemLog, "the shortcut %s of %s could not be grabbed%s", qPrintable(wanted->toString()),
                  name.c_str(), grab->registration() == GrabRegistration::taken ? ": another client holds it" : "");
    }
    std::string listened = name;
    connect(grab.get(), &Platform::X11GlobalShortcut::activated, this, [this, listened] { pressed(listened); });
    listener.grab = std::move(grab);
    if (!wayland_) return;
    auto portal = std::make_unique<Platform::PortalGlobalShortcut>(
        QString::fromStdString(name),
        name == RecordShortcut::name ? QStringLiteral("Start or stop a recording") : QString::fromStdString(name),
        firstCombination(*wanted));
    connect(portal.get(), &Platform::PortalGlobalShortcut::activated, this, [this, listened] { pressed(listened); });
    connect(portal.get(), &Platform::PortalGlobalShortcut::stateChanged, this,
            [listened](Platform::PortalGlobalShortcut::State state) {
                if (state == Platform::PortalGlobalShortcut::State::bound)
                    qCInfo(appSystemLog, "the shortcut of %s is bound through the desktop's portal", listened.c_str());
                else
                    qCInfo(appSystemLog,
                           "the desktop binds no global shortcut for %s; it works while an X11 window has "
                           "the focus",
                           listened.c_str());
            });
    listener.portal = std::move(portal);
}

void GlobalShortcuts::pressed(const std::string& name) {
    auto found = listeners_.find(name);
    if (found == listeners_.end() || !found->second.handler) return;
    Listener& listener = found->second;
    if (wayland_ && listener.lastPress.isValid() && listener.lastPress.elapsed() < samePressMs) return;
    listener.lastPress.start();
    listener.handler();
}

std::optional<GrabRegistration> GlobalShortcuts::registration(const std::string& name) const {
    auto listener = listeners_.find(name);
    if (listener == listeners_.end() || !listener->second.grab) return std::nullopt;
    return listener->second.grab->registration();
}

bool GlobalShortcuts::isTaken(const QKeySequence& shortcut) const {
    if (shortcut.isEmpty()) return false;
    QKeyCombination combination = firstCombination(shortcut);
    for (const auto& [name, listener] : listeners_) {
        if (listener.grab && listener.grab->combination() == combination &&
            listener.grab->registration() == GrabRegistration::registered)
            return false;
    }
    Platform::X11GlobalShortcut probe(combination, displayName_);
    // Without an X server nothing can be grabbed, and nothing is known to hold the keys either.
    return probe.registration() == GrabRegistration::taken || probe.registration() == GrabRegistration::unsupportedKey;
}

} // namespace App
