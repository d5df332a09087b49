#include "app/Shell/AppDelegate.h"

#include "PallimorCloud/AuthFlow.h"
#include "PallimorCloud/PallimorConfig.h"
#include "app/Common/Preferences.h"
#include "app/Common/UserDefaults.h"
#include "app/Library/LibraryRecoverySweep.h"
#include "app/Shell/DesktopIntegration.h"
#include "app/Shell/LaunchResume.h"
#include "app/Shell/MenuBarController.h"

#include <QPointer>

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
    if (!pending_.empty()) drain();
}

void AppDelegate::open(std::vector<std::string> items) {
    pending_.push_back(std::move(items));
    if (controller_ && !draining_) drain();
}

QCoro::Task<void> AppDelegate::drain() {
    draining_ = true;
    QPointer<AppDelegate> self(this);
    while (self && !pending_.empty()) {
        auto items = std::move(pending_.front());
        pending_.pop_front();
        auto handled = handle(std::move(items));
        co_await std::move(handled);
    }
    if (!self) co_return;
    draining_ = false;
    emit openQueueDrained();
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
