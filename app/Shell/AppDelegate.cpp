#include "app/Shell/AppDelegate.h"

#include "PallimorCloud/AuthFlow.h"
#include "PallimorCloud/PallimorConfig.h"
#include "app/Common/Preferences.h"
#include "app/Common/UserDefaults.h"
#include "app/Library/LibraryRecoverySweep.h"
#include "app/Shell/DesktopIntegration.h"
#include "app/Shell/HandedPath.h"
#include "app/Shell/LaunchResume.h"
#include "app/Shell/MenuBarController.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>

namespace App {

AppDelegate::AppDelegate(WindowFactories factories, QObject* parent)
    : QObject(parent), factories_(std::move(factories)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    controller_ = std::make_unique<MenuBarController>(factories_);
    auto defaults = UserDefaults::standard();
    bool onboarded = defaults->value(QStringLiteral("com.pallimor.hasCompletedOnboarding")).toBool();
    // Without a tray the library is the way in, first run or not.
    if (onboarded || controller_->statusItem() == nullptr) controller_->presentLibrary();
    if (!onboarded) controller_->presentOnboarding();
    LaunchResume::run();
    QPointer<AppDelegate> self(this);
    LibraryRecoverySweep::run(Editor::ProjectStore(PallimorCloud::PallimorConfig::projectsDirectory()),
                              Preferences::saveFolder(*defaults), [self] {
                                  if (self && self->controller_ && self->controller_->library())
                                      self->controller_->library()->refresh();
                              });
    DesktopIntegration::refresh();
    if (!pending_.empty() && !draining_) drain();
}

bool AppDelegate::importedLately(const std::string& bundle) {
    auto now = std::chrono::steady_clock::now();
    for (auto it = imported_.begin(); it != imported_.end();)
        it = now - it->second >= repeatWindow ? imported_.erase(it) : std::next(it);
    return imported_.count(bundle) > 0;
}

void AppDelegate::open(std::vector<std::string> items) {
    std::vector<std::string> fresh;
    for (auto& item : items) {
        if (!PallimorCloud::AuthFlow::isCallbackArgument(item)) item = handedPath(item);
        // Only bundles: a plain file or a sign-in address handed twice is harmless, and a second callback may be
        // the one a sign-in waits for.
        bool bundle = std::filesystem::path(item).extension() == ".pallimor";
        if (bundle && (underWay_.count(item) > 0 || importedLately(item) ||
                       std::find(fresh.begin(), fresh.end(), item) != fresh.end()))
            continue;
        fresh.push_back(std::move(item));
    }
    // A request whose every item was a repeat is no request: an empty one would show the library.
    if (fresh.empty() && !items.empty()) return;
    underWay_.insert(fresh.begin(), fresh.end());
    pending_.push_back(std::move(fresh));
    if (!draining_) drain();
}

bool AppDelegate::needsApplication(const std::vector<std::string>& items) {
    return items.empty() || !std::all_of(items.begin(), items.end(), PallimorCloud::AuthFlow::isCallbackArgument);
}

// Until launching has finished, only what needs no application is handled; the rest waits for it, in order.
QCoro::Task<void> AppDelegate::drain() {
    draining_ = true;
    QPointer<AppDelegate> self(this);
    while (self && !pending_.empty() && (controller_ || !needsApplication(pending_.front()))) {
        auto items = std::move(pending_.front());
        pending_.pop_front();
        auto handled = handle(items);
        co_await std::move(handled);
        if (!self) co_return;
        const auto handledAt = std::chrono::steady_clock::now();
        for (const auto& item : items) {
            auto found = underWay_.find(item);
            if (found != underWay_.end()) underWay_.erase(found);
            if (std::filesystem::path(item).extension() == ".pallimor") imported_[item] = handledAt;
        }
    }
    if (!self) co_return;
    draining_ = false;
    if (pending_.empty()) emit openQueueDrained();
}

QCoro::Task<void> AppDelegate::handle(std::vector<std::string> items) {
    QPointer<AppDelegate> self(this);
    // A plain second start: the user is looking for the application.
    if (items.empty()) {
        controller_->presentLibrary();
        co_return;
    }
    std::vector<std::filesystem::path> files;
    for (auto& item : items) {
        if (!PallimorCloud::AuthFlow::isCallbackArgument(item)) {
            files.emplace_back(item);
            continue;
        }
        if (!files.empty()) {
            auto opened = controller_->openDocuments(std::move(files));
            co_await std::move(opened);
            files.clear();
            if (!self) co_return;
        }
        auto delivered = PallimorCloud::AuthFlow::deliverCallback(item);
        co_await std::move(delivered); // an address nobody waits for is dropped, like a stale browser tab's
        if (!self) co_return;
    }
    if (!files.empty()) {
        auto opened = controller_->openDocuments(std::move(files));
        co_await std::move(opened);
    }
}

} // namespace App
