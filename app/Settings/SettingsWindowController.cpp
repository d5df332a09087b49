#include "app/Settings/SettingsWindowController.h"

#include "CaptureEngine/Camera/CameraDevices.h"
#include "PallimorCloud/Account/AuthFlow.h"
#include "PallimorCloud/Account/SignInState.h"
#include "PallimorCloud/Account/TokenStore.h"
#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/audio/AudioDevices.h"
#include "Platform/desktop/AutostartEntry.h"
#include "Platform/files/VolumeSpace.h"
#include "Platform/foundation/Async.h"
#include "Platform/x11/X11Displays.h"
#include "app/Common/AppLog.h"
#include "app/Common/Appearance.h"
#include "app/Common/CloseKeys.h"
#include "app/Common/Detached.h"
#include "app/Common/PresentWindow.h"
#include "app/Common/RevealFile.h"
#include "app/Common/UserDefaults.h"
#include "app/Common/WindowModalDialog.h"
#include "app/Settings/RecordingsInventory.h"
#include "app/Settings/SettingsView.h"
#include "app/Settings/StoragePresentation.h"
#include "app/System/GlobalShortcuts.h"
#include "app/System/LaunchAtLogin.h"
#include "app/System/MicLevelMonitor.h"
#include "app/System/ShortcutText.h"
#include "app/Updates/Updater.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace App {

namespace fs = std::filesystem;

namespace {

// What the pool gathers for one rebuild.
struct SettingsFacts {
    SettingsData data;
    bool launchAtLogin = false;
};

void fillStandardDevices(SettingsData& data) {
    data.micOptions.clear();
    data.micName = "No microphone";
    data.micHasInput = false;
    try {
        Platform::AudioDeviceSnapshot snapshot = Platform::audioDeviceSnapshot();
        for (const auto& input : snapshot.inputs)
            if (!input.isMonitor) data.micOptions.push_back({input.id, input.name});
        if (snapshot.defaultInputId) {
            if (const auto* input = snapshot.input(*snapshot.defaultInputId); input != nullptr && !input->isMonitor)
                data.micName = input->name;
        }
        data.micHasInput = !data.micOptions.empty();
    } catch (const std::exception& error) {
        qCWarning(appSettingsLog, "the settings window could not list the microphones: %s", error.what());
    }
    // A new view starts silent: the level comes from the window's own listening meter while the Recording tab
    // shows (followMicrophone), not from these facts.
    data.micLevel = 0;
    data.cameraOptions.clear();
    for (const auto& camera : CaptureEngine::CameraDevices::list())
        data.cameraOptions.push_back({camera.id, camera.name});
    data.cameraName = data.cameraOptions.empty() ? "No camera" : data.cameraOptions.front().name;
    data.sourceName = "Display";
    try {
        Platform::DisplayLayout layout = Platform::X11Displays::current();
        const Platform::Display* main = layout.mainDisplay();
        if (main == nullptr && !layout.displays.empty()) main = &layout.displays.front();
        if (main != nullptr) data.sourceName = "Display \u2014 " + main->name;
    } catch (const std::exception& error) {
        qCWarning(appSettingsLog, "the settings window could not read the displays: %s", error.what());
    }
}

// A keyring that cannot be read shows as signed out; the reader has logged why.
bool standardSignedIn() { return PallimorCloud::SignInState::readBlocking().isSignedIn(); }

QCoro::Task<std::optional<PallimorCloud::Me>> standardProfile() {
    auto reading = PallimorCloud::SignInState::read();
    PallimorCloud::SignInState state = co_await std::move(reading);
    if (!state.isSignedIn()) co_return std::nullopt;
    PallimorCloud::PallimorAPI api(state.token(), PallimorCloud::PallimorConfig::baseURL());
    std::optional<PallimorCloud::Me> profile;
    try {
        auto asking = api.me();
        profile = co_await std::move(asking);
    } catch (const std::exception& error) {
        qCWarning(appSettingsLog, "the settings window could not read the account: %s", error.what());
    }
    co_return profile;
}

QCoro::Task<void> standardSignIn() {
    try {
        auto login = PallimorCloud::AuthFlow::login();
        co_await std::move(login);
    } catch (const std::exception& error) {
        // Cancelled or failed: the window shows what the keyring holds afterwards either way.
        qCWarning(appSettingsLog, "the sign-in from Settings did not finish: %s", error.what());
    }
}

// The facts of one rebuild; a source that fails leaves its fields as they are and says why in the log.
SettingsFacts gatherSettingsFacts(const SettingsWindowController::Environment& environment, const fs::path& folder) {
    SettingsFacts facts;
    try {
        facts.data.signedIn = environment.signedIn();
        Editor::ProjectStore store(environment.projectsDirectory);
        StoragePresentation::fill(facts.data, folder, environment.home, store, environment.freeBytes(folder),
                                  environment.now());
        environment.fillDevices(facts.data);
        facts.launchAtLogin = environment.launchesAtLogin();
    } catch (const std::exception& error) {
        qCWarning(appSettingsLog, "the settings window could not read everything it shows: %s", error.what());
    }
    return facts;
}

QCoro::Task<std::optional<fs::path>> chooseStandardFolder(fs::path start, QPointer<QWidget> parent) {
    auto* dialog = new QFileDialog(parent, QStringLiteral("Choose a folder for recordings"),
                                   QString::fromStdString(start.string()));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    QPointer<QFileDialog> shown(dialog);
    auto answering = WindowModalDialog::answer(dialog);
    const std::optional<int> answer = co_await std::move(answering);
    if (!shown || answer != QDialog::Accepted || shown->selectedFiles().isEmpty()) co_return std::nullopt;
    co_return fs::path(shown->selectedFiles().front().toStdString());
}

} // namespace

SettingsWindowController::Environment SettingsWindowController::Environment::standard() {
    Environment environment;
    environment.defaults = UserDefaults::standard();
    environment.shortcuts = &GlobalShortcuts::shared();
    environment.projectsDirectory = PallimorCloud::PallimorConfig::projectsDirectory();
    environment.home = QDir::homePath().toStdString();
    environment.signedIn = standardSignedIn;
    environment.fillDevices = fillStandardDevices;
    environment.freeBytes = [](const fs::path& folder) { return Platform::VolumeSpace::availableBytes(folder); };
    environment.launchesAtLogin = [] { return Platform::isAutostartEnabled(LaunchAtLogin::standardEntry().file); };
    environment.setLaunchAtLogin = [](bool on) { return LaunchAtLogin::set(on); };
    environment.fetchProfile = standardProfile;
    environment.signIn = standardSignIn;
    environment.signOut = [] {
        try {
            PallimorCloud::TokenStore::clear();
        } catch (const std::exception& error) {
            qCWarning(appSettingsLog, "signing out could not clear the stored token: %s", error.what());
        }
    };
    environment.reveal = [](const fs::path& folder) { revealFolder(folder); };
    environment.chooseFolder = chooseStandardFolder;
    environment.now = [] { return std::chrono::system_clock::now(); };
    environment.listensToMicrophone = true;
    return environment;
}

SettingsWindowController::SettingsWindowController(Updater& updater, Environment environment, QObject* parent)
    : QObject(parent), updater_(updater), environment_(std::move(environment)), pref_(environment_.defaults),
      window_(std::make_unique<QWidget>()) {
    window_->setObjectName(QStringLiteral("settingsWindow"));
    window_->setWindowTitle(QStringLiteral("Pallimor Settings"));
    window_->setAccessibleName(QStringLiteral("Pallimor Settings"));
    window_->resize(600, 560);
    window_->setMinimumSize(600, 420);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    window_->installEventFilter(this);
    // The updater's news changes one row: nothing is read again for it (a download reports many times a second).
    connect(&updater_, &Updater::statusChanged, this, [this] { showUpdates(); });
    connect(&updater_, &Updater::isCheckingChanged, this, [this] { showUpdates(); });
    connect(&updater_, &Updater::stagedUpdateChanged, this, [this] { showUpdates(); });
    connect(&pref_, &Preferences::autoCheckUpdatesChanged, this,
            [this](bool on) { updater_.setAutomaticallyChecksForUpdates(on); });
    connect(&pref_, &Preferences::downloadUpdatesInBackgroundChanged, this,
            [this](bool on) { updater_.setAutomaticallyDownloadsUpdates(on); });
    if (environment_.shortcuts != nullptr)
        connect(environment_.shortcuts, &GlobalShortcuts::shortcutChanged, this, [this] { requestRebuild(); });
    if (environment_.appearance != nullptr)
        connect(environment_.appearance, &Appearance::colorSchemeChanged, this, [this] { requestRebuild(); });
    requestRebuild();
}

SettingsWindowController::~SettingsWindowController() {
    if (window_) window_->removeEventFilter(this);
    if (mic_) mic_->stop();
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.get() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        followMicrophone();
    // Escape and Ctrl+W reach the window from whichever control had the focus and did not use them (the shortcut
    // recorder keeps both while it records, the question over the content keeps Escape).
    if (watched == window_.get() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool closeKey = CloseKeys::matches(*key);
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        if (closeKey || escape) {
            window_->close();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SettingsWindowController::followMicrophone() {
    bool wanted =
        environment_.listensToMicrophone && window_ && window_->isVisible() && currentTab_ == SettingsTab::recording;
    if (!wanted) {
        if (mic_) mic_->stop();
        return;
    }
    if (mic_ == nullptr) {
        // The monitor lists devices on a pool thread and opens its stream on its own queue: nothing here waits.
        mic_ = new MicLevelMonitor(this);
        connect(mic_, &MicLevelMonitor::changed, this, [this] {
            if (view_) view_->showMicLevel(mic_->level());
        });
    }
    if (mic_->running()) return;
    mic_->setSelectedDeviceID(pref_.defaultMicID());
    mic_->start();
}

void SettingsWindowController::show(SettingsTab tab) {
    launchRefusal_.clear();
    // The window opens on its tab bar whatever had the focus when it closed; a view still to come takes it there too.
    focusOnOpen_ = true;
    if (view_) view_->focusSelectedTab();
    runDetached(rebuild(tab));
    runDetached(refreshMe());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        window_->move(area.center() - QPoint(window_->width() / 2, window_->height() / 2));
    }
    presentWindow(*window_);
}

void SettingsWindowController::requestRebuild() { runDetached(rebuild()); }

void SettingsWindowController::showUpdates() {
    // Before the first view is installed its gathering is under way, and the view reads the updater when it lands.
    if (!view_) return;
    view_->showUpdates(updater_.status(), updater_.isChecking(),
                       updater_.stagedUpdate() ? updater_.stagedUpdate()->installCommand : "");
}

QCoro::Task<void> SettingsWindowController::rebuild(std::optional<SettingsTab> tab) {
    if (tab) currentTab_ = *tab;
    uint64_t generation = ++generation_;
    QPointer<SettingsWindowController> self(this);
    Environment environment = environment_;
    fs::path folder = pref_.saveLocation();
    auto gather = [environment, folder] { return gatherSettingsFacts(environment, folder); };
    auto gathering = Platform::runInPool(std::move(gather));
    SettingsFacts facts = co_await std::move(gathering);
    if (!self || generation != self->generation_) co_return;
    self->install(std::move(facts.data), facts.launchAtLogin);
}

void SettingsWindowController::install(SettingsData data, bool launchAtLogin) {
    fillShortcut(data);
    // Without a fetched profile the account card names no one rather than someone made up.
    data.accountName = data.signedIn ? "Signed in" : "";
    data.accountEmail.clear();
    if (data.signedIn && me_) {
        data.accountName = me_->name.value_or(me_->email);
        data.accountEmail = me_->email;
    }
    data.selectedMicID = pref_.defaultMicID();
    data.selectedCameraID = pref_.defaultCameraID();
    data.updateStatus = updater_.status();
    data.isChecking = updater_.isChecking();
    data.stagedInstallCommand = updater_.stagedUpdate() ? updater_.stagedUpdate()->installCommand : "";
    data.clearReport = clearReport_;
    data.launchAtLoginRefusal = launchRefusal_;
    SettingsView::Config config;
    config.pref = &pref_;
    config.data = std::move(data);
    config.actions = makeActions();
    config.liveRecorder = true;
    config.tab = currentTab_;
    config.launchAtLogin = launchAtLogin;
    config.showConfirm = false;
    config.scheme = environment_.appearance != nullptr ? environment_.appearance->colorScheme() : ColorScheme::light;
    config.shortcuts = environment_.shortcuts;
    // Facts that differ only in values change the widgets of the view that shows: the focus and a press stay.
    if (view_ && view_->tab() == config.tab && !view_->showsConfirm() && view_->scheme() == config.scheme &&
        view_->setData(config.data, launchAtLogin)) {
        if (std::exchange(focusOnOpen_, false)) view_->focusSelectedTab();
        followMicrophone();
        emit rebuilt();
        return;
    }
    QPointer<SettingsView> old = view_;
    // The control that had the focus has it again in the new view, or its tab bar when it has no such control.
    const std::optional<QString> focused = old ? old->focusedControl() : std::nullopt;
    view_ = new SettingsView(std::move(config), window_.get());
    window_->layout()->addWidget(view_);
    view_->show();
    if (std::exchange(focusOnOpen_, false))
        view_->focusSelectedTab();
    else if (focused)
        view_->focusControl(*focused);
    if (old) {
        // The old view may be inside one of its own signals (a button that asked for this rebuild).
        old->hide();
        old->deleteLater();
    }
    followMicrophone();
    if (mic_) view_->showMicLevel(mic_->level());
    emit rebuilt();
}

void SettingsWindowController::fillShortcut(SettingsData& data) const {
    if (environment_.shortcuts == nullptr) return;
    GlobalShortcuts& shortcuts = *environment_.shortcuts;
    SystemShortcutAvailability availability(shortcuts);
    std::optional<QKeySequence> stored = shortcuts.shortcut(RecordShortcut::name);
    if (stored && !availability.isTaken(*stored)) {
        data.shortcutText = ShortcutText::text(*stored).toStdString();
        data.shortcutConflict = false;
        return;
    }
    data.shortcutText = "Not set";
    data.shortcutConflict = true;
    data.conflictCombo = ShortcutText::text(stored ? *stored : RecordShortcut::defaultShortcut()).toStdString();
    if (auto free = RecordShortcut::suggestFree(availability))
        data.suggestedCombo = ShortcutText::text(*free).toStdString();
}

SettingsActions SettingsWindowController::makeActions() {
    QPointer<SettingsWindowController> self(this);
    SettingsActions actions;
    actions.changeSaveLocation = [self] {
        if (self) runDetached(self->changeSaveLocation());
    };
    actions.revealRecordings = [self] {
        if (self) self->environment_.reveal(self->pref_.saveLocation());
    };
    actions.confirmClearOld = [self] {
        if (self) runDetached(self->clearOld());
    };
    actions.signInForAutoCopy = [self] {
        if (self) runDetached(self->signInWithGoogle());
    };
    actions.shortcutChanged = [self](std::optional<QKeySequence>) {
        if (self) self->requestRebuild();
    };
    actions.applySuggestedCombo = [self] {
        if (self) self->applySuggestedCombo();
    };
    actions.signOut = [self] {
        if (self) runDetached(self->signOut());
    };
    actions.signInWithGoogle = actions.signInForAutoCopy;
    actions.onSelectTab = [self](SettingsTab tab) {
        if (!self) return;
        self->currentTab_ = tab;
        self->followMicrophone();
    };
    actions.checkForUpdates = [self] {
        if (self) self->updater_.checkForUpdates();
    };
    actions.installOnQuit = [self] {
        if (self) self->updater_.installOnQuit();
    };
    actions.retryUpdateCheck = actions.checkForUpdates;
    actions.selectMic = [self](std::optional<std::string> id) {
        if (!self) return;
        self->pref_.setDefaultMicID(id);
        // A listening meter moves to the newly preferred microphone at once.
        if (self->mic_ && self->mic_->running()) {
            self->mic_->stop();
            self->followMicrophone();
        }
        self->requestRebuild();
    };
    actions.selectCamera = [self](std::optional<std::string> id) {
        if (!self) return;
        self->pref_.setDefaultCameraID(id);
        self->requestRebuild();
    };
    actions.setLaunchAtLogin = [self](bool on) {
        if (self && self->environment_.setLaunchAtLogin) runDetached(self->changeLaunchAtLogin(on));
    };
    return actions;
}

QCoro::Task<void> SettingsWindowController::changeSaveLocation() {
    QPointer<SettingsWindowController> self(this);
    auto choosing = environment_.chooseFolder(pref_.saveLocation(), window_.get());
    const std::optional<fs::path> chosen = co_await std::move(choosing);
    if (!self || !chosen) co_return;
    pref_.setSaveLocation(*chosen);
    requestRebuild();
}

void SettingsWindowController::applySuggestedCombo() {
    if (environment_.shortcuts != nullptr) {
        SystemShortcutAvailability availability(*environment_.shortcuts);
        if (auto free = RecordShortcut::suggestFree(availability))
            environment_.shortcuts->setShortcut(RecordShortcut::name, *free);
    }
    requestRebuild();
}

QCoro::Task<void> SettingsWindowController::clearOld() {
    QPointer<SettingsWindowController> self(this);
    Environment environment = environment_;
    fs::path folder = pref_.saveLocation();
    auto clear = [environment, folder] {
        try {
            Editor::ProjectStore store(environment.projectsDirectory);
            return RecordingsInventory::clearOlderThan(StoragePresentation::clearAfterDays, store, folder,
                                                       environment.now());
        } catch (const std::exception& error) {
            qCWarning(appSettingsLog, "clearing old recordings stopped: %s", error.what());
            return RecordingsInventory::ClearReport{};
        }
    };
    auto clearing = Platform::runInPool(std::move(clear));
    RecordingsInventory::ClearReport report = co_await std::move(clearing);
    if (!self) co_return;
    self->clearReport_ = RecordingsInventory::describe(report);
    auto rebuilding = self->rebuild();
    co_await std::move(rebuilding);
}

QCoro::Task<void> SettingsWindowController::changeLaunchAtLogin(bool wanted) {
    QPointer<SettingsWindowController> self(this);
    auto changing = environment_.setLaunchAtLogin(wanted);
    LaunchAtLogin::Result result = co_await std::move(changing);
    if (!self) co_return;
    self->launchRefusal_ = result.matches ? std::string() : result.refusal;
    auto rebuilding = self->rebuild();
    co_await std::move(rebuilding);
}

QCoro::Task<void> SettingsWindowController::refreshMe() {
    QPointer<SettingsWindowController> self(this);
    auto fetching = environment_.fetchProfile();
    std::optional<PallimorCloud::Me> profile = co_await std::move(fetching);
    if (!self) co_return;
    self->me_ = profile;
    auto rebuilding = self->rebuild();
    co_await std::move(rebuilding);
}

QCoro::Task<void> SettingsWindowController::signInWithGoogle() {
    QPointer<SettingsWindowController> self(this);
    auto signingIn = environment_.signIn();
    co_await std::move(signingIn);
    if (!self) co_return;
    auto refreshing = self->refreshMe();
    co_await std::move(refreshing);
}

QCoro::Task<void> SettingsWindowController::signOut() {
    QPointer<SettingsWindowController> self(this);
    auto forget = environment_.signOut;
    auto forgetting = Platform::runInPool(std::move(forget));
    co_await std::move(forgetting);
    if (!self) co_return;
    self->me_.reset();
    auto rebuilding = self->rebuild();
    co_await std::move(rebuilding);
}

} // namespace App
