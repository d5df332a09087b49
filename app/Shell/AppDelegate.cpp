#include "app/Shell/AppDelegate.h"

#include "PallimorCloud/Account/AuthFlow.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/foundation/Async.h"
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
#include <system_error>

namespace App {

namespace {

bool isBundle(const std::string& item) { return std::filesystem::path(item).extension() == ".pallimor"; }

// The names a request's items are told apart by, one per item: for a bundle, the folder itself, its path with every
// link resolved (one reached through a linked folder is the same bundle), or as handed when it cannot be resolved;
// any other item as it came. Reads the disk.
std::vector<std::string> itemKeys(const std::vector<std::string>& items) {
    std::vector<std::string> keys;
    for (const auto& item : items) {
        std::error_code error;
        auto resolved = isBundle(item) ? std::filesystem::canonical(item, error) : std::filesystem::path();
        keys.push_back(isBundle(item) && !error ? resolved.string() : item);
    }
    return keys;
}

bool hasBundle(const std::vector<std::string>& items) { return std::any_of(items.begin(), items.end(), isBundle); }

} // namespace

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
    for (auto& item : items)
        if (!PallimorCloud::AuthFlow::isCallbackArgument(item)) item = handedPath(item);
    arriving_.push_back(std::move(items));
    if (!admitting_) admit();
}

// Requests are admitted one at a time, in the order they came. Telling bundles apart reads the disk, so a request
// holding one waits for a pool job; one without (sign-in callbacks) goes straight on.
QCoro::Task<void> AppDelegate::admit() {
    admitting_ = true;
    QPointer<AppDelegate> self(this);
    while (!arriving_.empty()) {
        auto items = std::move(arriving_.front());
        arriving_.pop_front();
        std::vector<std::string> keys = items;
        if (hasBundle(items)) {
            auto job = [items] { return itemKeys(items); };
            auto resolving = Platform::runInPool(std::move(job));
            keys = co_await std::move(resolving);
            if (!self) co_return;
        }
        enqueue(std::move(items), keys);
        if (!draining_) drain();
    }
    admitting_ = false;
    // Tells that all is handled when the last requests were repeats that queued nothing.
    if (!draining_) drain();
}

void AppDelegate::enqueue(std::vector<std::string> items, const std::vector<std::string>& keys) {
    Request request;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& key = keys[i];
        // Only bundles: a plain file or a sign-in address handed twice is harmless, and a second callback may be
        // the one a sign-in waits for.
        if (isBundle(items[i]) && (underWay_.count(key) > 0 || importedLately(key) ||
                                   std::find(request.keys.begin(), request.keys.end(), key) != request.keys.end()))
            continue;
        request.items.push_back(std::move(items[i]));
        request.keys.push_back(key);
    }
    // A request whose every item was a repeat is no request: an empty one would show the library.
    if (request.items.empty() && !items.empty()) return;
    underWay_.insert(request.keys.begin(), request.keys.end());
    pending_.push_back(std::move(request));
}

bool AppDelegate::needsApplication(const std::vector<std::string>& items) {
    return items.empty() || !std::all_of(items.begin(), items.end(), PallimorCloud::AuthFlow::isCallbackArgument);
}

// Until launching has finished, only what needs no application is handled; the rest waits for it, in order.
QCoro::Task<void> AppDelegate::drain() {
    draining_ = true;
    QPointer<AppDelegate> self(this);
    while (self && !pending_.empty() && (controller_ || !needsApplication(pending_.front().items))) {
        auto request = std::move(pending_.front());
        pending_.pop_front();
        auto handled = handle(request.items);
        co_await std::move(handled);
        if (!self) co_return;
        const auto handledAt = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < request.items.size(); ++i) {
            auto found = underWay_.find(request.keys[i]);
            if (found != underWay_.end()) underWay_.erase(found);
            if (isBundle(request.items[i])) imported_[request.keys[i]] = handledAt;
        }
    }
    if (!self) co_return;
    draining_ = false;
    if (pending_.empty() && arriving_.empty() && !admitting_) emit openQueueDrained();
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
