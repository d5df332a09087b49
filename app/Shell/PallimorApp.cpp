#include "app/Shell/PallimorApp.h"

#include "Editor/Export/RunningExports.h"
#include "PallimorCloud/Account/AuthFlow.h"
#include "Platform/desktop/LocalChannel.h"
#include "Platform/foundation/ProcessTeardown.h"
#include "Platform/x11/X11DisplayCheck.h"
#include "app/Common/AppLog.h"
#include "app/Common/Appearance.h"
#include "app/Common/TerminalLine.h"
#include "app/Common/UserDefaults.h"
#include "app/Library/ProjectLibraryWindowController.h"
#include "app/Onboarding/OnboardingWindowController.h"
#include "app/Recorder/PopoverContent.h"
#include "app/Recorder/RecorderModel.h"
#include "app/Settings/SettingsWindowController.h"
#include "app/Shell/AppDelegate.h"
#include "app/Shell/ApplicationAccessible.h"
#include "app/Shell/ApplicationBus.h"
#include "app/Shell/ApplicationLaunch.h"
#include "app/Shell/ArgumentHiding.h"
#include "app/Shell/LiveRecorderWindows.h"
#include "app/Shell/MenuBarController.h"
#include "app/Shell/SingleInstance.h"
#include "app/Shell/StatusMenu.h"
#include "app/Shell/StatusMenuKeys.h"
#include "app/Shell/StopSignals.h"
#include "app/Updates/AppVersion.h"
#include "app/Updates/Updater.h"

#include <QApplication>
#include <QDBusConnection>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace App::PallimorApp {

namespace {

// Exit status when the running application cannot be reached and this process cannot take its place.
constexpr int unreachableStatus = 69;
// How long the teardown may wait for the work still under way (pool jobs that cannot stop: a long parse, a keyring that
// does not answer) once the main loop has ended; the process then ends without the rest of its teardown.
constexpr std::chrono::seconds teardownLimit{5};
// How long a start waits for a process that holds the application's channel without answering: one that is quitting
// lets it go within its teardown's limit; one still there after twice that is stopped or stuck.
constexpr std::chrono::milliseconds channelPatience = 2 * teardownLimit;
// sysexits.h's EX_DATAERR: a sign-in address, or items, that cannot be handed on as they are.
constexpr int unsendableStatus = 65;

// Why a sign-in callback given alone cannot reach a sign-in, said before anything is sent: whether it goes through the
// running application or not, it ends on the sign-in's own channel as it is. The address is not repeated: it may
// carry a token.
std::optional<std::string> callbackRefusal(const std::string& callback) {
    switch (Platform::checkLocalMessage(callback)) {
    case Platform::MessageCheck::fits:
        return std::nullopt;
    case Platform::MessageCheck::tooLong:
        return "pallimor: this sign-in address is too long to hand on (a sign-in takes at most " +
               std::to_string(Platform::maximumMessageBytes / 1024) + " KB); it was not sent";
    case Platform::MessageCheck::notALineOfText:
        break;
    }
    return "pallimor: this sign-in address is not a line of UTF-8 text; it was not sent";
}

// A second start hands its items on and ends with the status returned; nothing when this process is to become
// the application.
std::optional<int> handToRunningApplication(int argc, char** argv, const std::vector<std::string>& items) {
    const bool callbackAlone = items.size() == 1 && PallimorCloud::AuthFlow::isCallbackArgument(items.front());
    if (callbackAlone) {
        if (auto refusal = callbackRefusal(items.front())) {
            TerminalLine::print(*refusal);
            return unsendableStatus;
        }
    }
    QCoreApplication probe(argc, argv); // the local sockets need an application object
    // Items too many to hand on are no reason to stop here: with no application running, this process opens them.
    if (SingleInstance::handOff(items) == SingleInstance::HandOff::taken) return 0;
    // No application runs: the browser's sign-in callback belongs to a `pallimor login` waiting for it, and is no
    // reason to start the application.
    if (callbackAlone) {
        if (PallimorCloud::AuthFlow::forwardCallback(items.front())) return 0;
        // The address is not repeated: it may carry a token.
        TerminalLine::print("pallimor: no sign-in is waiting for this address \u2014 start the sign-in again with "
                            "`pallimor login`");
        return 1;
    }
    return std::nullopt;
}

// Without a display Qt would end the process with a fatal error and a core dump: one line and EX_UNAVAILABLE
// instead, saying what to set or which mode records without a display.
std::optional<int> refusalWithoutDisplay() {
    constexpr int unavailableStatus = 69;
    auto obstacle = Platform::X11DisplayCheck::obstacle();
    if (!obstacle) return std::nullopt;
    TerminalLine::print("pallimor: " + *obstacle +
                        ": set DISPLAY to your X display (for example DISPLAY=:0), or record without one with "
                        "`pallimor record --duration <seconds> --output <path.mp4>`");
    return unavailableStatus;
}

WindowFactories applicationFactories() {
    WindowFactories factories;
    factories.popoverContent = &PopoverContent::make;
    factories.library = ProjectLibraryWindowController::make;
    factories.onboarding = OnboardingWindowController::make;
    factories.recorder = [] {
        auto surfaces = std::make_shared<LiveRecorderWindows>();
        RecorderModel::Dependencies dependencies;
        dependencies.surfaces = surfaces;
        dependencies.capturerFactory = surfaces->capturerFactory();
        auto model = std::make_unique<RecorderModel>(std::move(dependencies), nullptr);
        surfaces->attachHUD(model->hud());
        return model;
    };
    factories.settings = [](Updater& updater) -> std::unique_ptr<SettingsWindow> {
        auto environment = SettingsWindowController::Environment::standard();
        auto* appearance = new Appearance();
        environment.appearance = appearance;
        auto controller = std::make_unique<SettingsWindowController>(updater, std::move(environment));
        appearance->setParent(controller.get()); // lives as long as the window that follows it
        return controller;
    };
    return factories;
}

// The status to end with once the application that answers on the socket took the items, or said how many it takes;
// nothing when none took them.
std::optional<int> handOffToAnswering(const std::vector<std::string>& items) {
    switch (SingleInstance::handOff(items)) {
    case SingleInstance::HandOff::taken:
        return 0;
    case SingleInstance::HandOff::tooLong:
        TerminalLine::print("pallimor: the running application takes at most " +
                            std::to_string(SingleInstance::maximumHandOffBytes >> 20) +
                            " MB of names from a start, and these " + std::to_string(items.size()) +
                            " items are more; nothing was handed over \u2014 open them in smaller groups");
        return unsendableStatus;
    case SingleInstance::HandOff::unreached:
        break;
    }
    return std::nullopt;
}

// This process becomes the application unless another one answers on the socket; the status to end with when it
// cannot.
std::optional<int> claimInstance(SingleInstance& instance, const std::vector<std::string>& items, bool service) {
    switch (instance.claim(channelPatience)) {
    case SingleInstance::Claim::claimed:
        return std::nullopt;
    case SingleInstance::Claim::runningElsewhere:
        // Another start won the race to the socket a moment ago, or this one's items were too many to hand over. The
        // bus's call, though, is this process's own.
        if (service) break;
        if (auto status = handOffToAnswering(items)) return status;
        break;
    case SingleInstance::Claim::failed:
        break;
    }
    TerminalLine::print("pallimor: could not reach or become the running application (" +
                        SingleInstance::channel().string() + ")" +
                        (instance.refusal().empty() ? "" : ": " + instance.refusal()));
    return unreachableStatus;
}

// Takes the application's name on the session bus without waiting for the bus. A start by the bus that cannot take
// the name its call is waiting on ends with `unreachableStatus`: nothing would ever reach it. Any other start goes on
// without the name.
void joinSessionBus(ApplicationBus& bus, bool service) {
    QObject::connect(&bus, &ApplicationBus::refused, &bus, [&bus, service] {
        if (!service) {
            qCInfo(appShellLog, "the application is not on the session bus: %s", bus.refusal().c_str());
            return;
        }
        TerminalLine::print("pallimor: could not take the application's name on the session bus: " + bus.refusal());
        QCoreApplication::exit(unreachableStatus);
    });
    bus.join(QDBusConnection::sessionBus());
}

// The first step of the teardown, as the main loop ends: the name and the channel go before anything else, so that a
// next start, or the desktop's bus starting one, takes them at once; the clock starts that ends the process once the
// teardown's limit has passed; every export under way stops, from an editor still open or one closed since, and
// removes its unfinished file while the teardown waits for the pool; the settings are written while nothing else is.
// Transfers stop on their own.
void beginTeardown(ApplicationBus& bus, SingleInstance& instance) {
    Platform::ProcessTeardown::begin(teardownLimit);
    bus.leave();
    instance.close();
    Editor::RunningExports::cancelAll();
    UserDefaults::standard()->sync();
}

} // namespace

int run(const std::vector<std::string>& arguments, int argc, char** argv) {
    const bool service = ApplicationLaunch::isServiceStart(arguments);
    std::error_code error;
    auto items = SingleInstance::openItems(arguments, std::filesystem::current_path(error));
    // A bare start has nothing to hand on: without a display it says so before anything else. With items, a
    // running application on a display may still take them.
    if (items.empty()) {
        if (auto status = refusalWithoutDisplay()) return *status;
    }
    // The bus starts the program for a call that only this process can answer: nothing is handed on.
    if (!service) {
        if (auto status = handToRunningApplication(argc, argv, items)) return *status;
    }
    if (auto status = refusalWithoutDisplay()) return *status;

    ApplicationAccessible::install();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pallimor"));
    QApplication::setOrganizationName(QStringLiteral("Pallimor"));
    QApplication::setApplicationVersion(QString::fromStdString(appVersion()));
    QApplication::setQuitOnLastWindowClosed(false); // the tray icon stays when every window is closed
    // Never deleted: the channel's lock goes only with the process, after the teardown has waited for the work under
    // way, so that no other start becomes the application on the same store while this one is still ending.
    auto& instance = *new SingleInstance();
    if (auto status = claimInstance(instance, items, service)) return *status;
    AppDelegate delegate(applicationFactories());
    ApplicationLaunch launch(delegate,
                             service ? ApplicationLaunch::When::atFirstRequest : ApplicationLaunch::When::now);
    QObject::connect(&launch, &ApplicationLaunch::nothingToDo, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    auto request = [&launch](const std::vector<std::string>& opened) { launch.request(opened); };
    QObject::connect(&instance, &SingleInstance::opened, &launch, request);
    // Desktops that activate the application over the session bus hand it their addresses here.
    ApplicationBus bus;
    QObject::connect(&bus, &ApplicationBus::opened, &launch, request);
    QObject::connect(&bus, &ApplicationBus::nothingHandedOn, &launch, &ApplicationLaunch::emptyCall);
    joinSessionBus(bus, service);
    // Before every other step of the quit: windows and parts connect theirs later, as they are made.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &bus,
                     [&bus, &instance] { beginTeardown(bus, instance); });
    if (!items.empty()) launch.request(items);
    StatusMenuKeys menuKeys(StatusMenu::rows(false, {}), [&delegate](StatusMenu::Action action) {
        if (delegate.controller() != nullptr) delegate.controller()->perform(action);
    });
    application.installEventFilter(&menuKeys);
    // A session that ends (SIGTERM, SIGHUP) or Ctrl-C finishes the take under way as Stop does, then quits as the
    // menu's Quit does, so the record shortcut's keys are given back before the process goes. Signals that follow
    // while the take finishes change nothing: a logout may send more than one.
    StopSignals stopSignals(
        [&delegate] {
            if (delegate.controller() != nullptr) {
                delegate.controller()->quitAfterTake();
            } else {
                QCoreApplication::quit(); // not launched yet: no take can be under way
            }
        },
        StopSignals::Repeat::asksAgain);
    const int status = application.exec();
    // What remains is the teardown, the take already finished: a later signal of the logout ends it, with this status.
    Platform::ProcessTeardown::setStatus(status);
    stopSignals.endTeardownAfterwards();
    return status;
}

} // namespace App::PallimorApp
