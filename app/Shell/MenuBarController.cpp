#include "app/Shell/MenuBarController.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/ElidedName.h"
#include "Platform/x11/X11GlobalShortcut.h"
#include "app/Common/AppLog.h"
#include "app/Common/PlainTextAlert.h"
#include "app/Common/Preferences.h"
#include "app/Common/PresentWindow.h"
#include "app/Common/PrintableText.h"
#include "app/Common/RevealFile.h"
#include "app/Common/StatusIcon.h"
#include "app/Common/UserDefaults.h"
#include "app/Editor/Window/EditorWindows.h"
#include "app/Library/PallimorDocument.h"
#include "app/Popover/PopoverWindow.h"
#include "app/Recorder/RecorderControl.h"
#include "app/Shell/OwnSurfaceRegistry.h"
#include "app/Shell/UncoveredScreen.h"
#include "app/System/GlobalShortcuts.h"
#include "app/Updates/Updater.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QTimer>

namespace App {

namespace {

const char* const noTrayNotice =
    "No system tray was found on this desktop, so Pallimor shows its library here. Close this window to quit.";

// Linux desktops have no common storage settings page to send the user to: the file manager shows the recordings
// folder instead, where space can be freed.
void openStorageLocation() { revealFolder(Preferences::saveFolder(*UserDefaults::standard())); }

} // namespace

QKeyCombination MenuBarController::defaultRecordShortcut() { return Qt::CTRL | Qt::SHIFT | Qt::Key_R; }

MenuBarController::MenuBarController(WindowFactories factories, QObject* parent)
    : QObject(parent), factories_(std::move(factories)) {
    // Before any window shows: a take waits for the screen under each window that went away just before it.
    UncoveredScreen::watch();
    makeStatusItem();
    popover_ = makePopover();
    libraryPopover_ = makePopover();
    model_ = factories_.recorder();
    QPointer<MenuBarController> self(this);
    updater_ = Updater::live(
        [self] { return self ? self->model_->phase() : CaptureEngine::RecordingCoordinator::Phase::idle; });
    applyUpdateSettings();
    model_->setUpdater(updater_.get());
    PopoverHooks hooks{[self] {
                           if (self) self->presentSettings(SettingsTab::general);
                       },
                       [self] {
                           if (self) self->openLibraryFromPopover();
                       }};
    popover_->setContent(factories_.popoverContent(*model_, hooks));
    libraryPopover_->setContent(factories_.popoverContent(*model_, hooks));
    wireRecorder();
    connect(model_.get(), &RecorderControl::recordingChanged, this, &MenuBarController::showRecordingState);
    registerShortcut();
    // Shown last: a person who sees the icon may press the record keys at once, and they must already be ours.
    if (statusItem_ != nullptr) statusItem_->show();
}

MenuBarController::~MenuBarController() {
    GlobalShortcuts::shared().stopListening(RecordShortcut::name);
    // Windows of no parent that may still be open: they go with the controller, not after the application object.
    delete statusMenu_;
    delete aboutBox_;
    delete importAlert_;
    delete popover_;
    delete libraryPopover_;
}

void MenuBarController::applyUpdateSettings() {
    if (updater_->engine() == nullptr) return; // no update feed: nothing to switch
    Preferences preferences(UserDefaults::standard());
    updater_->setAutomaticallyChecksForUpdates(preferences.autoCheckUpdates());
    updater_->setAutomaticallyDownloadsUpdates(preferences.downloadUpdatesInBackground());
}

void MenuBarController::makeStatusItem() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    statusItem_ = new QSystemTrayIcon(this);
    statusItem_->setIcon(StatusIcon::make(QApplication::palette().color(QPalette::WindowText)));
    statusItem_->setToolTip(QStringLiteral("Pallimor"));
    // A take notes the icon's activation as it comes, before the popover or the menu it opens takes its time to show.
    OwnSurfaceRegistry::addTrayIcon(statusItem_);
    connect(statusItem_, &QSystemTrayIcon::activated, this, &MenuBarController::statusItemClicked);
}

void MenuBarController::showRecordingState(bool recording) {
    if (statusItem_ == nullptr) return;
    statusItem_->setIcon(StatusIcon::make(QApplication::palette().color(QPalette::WindowText),
                                          recording ? StatusIcon::State::recording : StatusIcon::State::idle));
}

PopoverWindow* MenuBarController::makePopover() {
    auto* popover = new PopoverWindow();
    connect(popover, &PopoverWindow::closed, this, &MenuBarController::popoverDidClose);
    return popover;
}

void MenuBarController::wireRecorder() {
    QPointer<MenuBarController> self(this);
    RecorderControl::Callbacks callbacks;
    callbacks.trayIcon = statusItem_ != nullptr;
    callbacks.stepAside = [self] {
        if (self) self->stepAsideForTake();
        return UncoveredScreen::drawn();
    };
    // The popovers stay closed, as after any press of their Record; the first-run window is there to be finished.
    callbacks.comeBack = [self] {
        if (self && self->onboarding_) self->onboarding_->comeBack();
    };
    callbacks.onProjectsChanged = [self] {
        if (self && self->library_) self->library_->refresh();
    };
    callbacks.onShowLibrary = [self] {
        if (!self) return;
        self->presentLibrary();
        if (self->library_) self->library_->refresh();
    };
    callbacks.onInterrupted = [self](const ProjectLibraryToast& toast) {
        if (!self) return;
        self->presentLibrary();
        if (self->library_) self->library_->rebuild(toast);
    };
    model_->setCallbacks(std::move(callbacks));
}

void MenuBarController::stepAsideForTake() {
    if (popover_->isVisible()) popover_->dismiss();
    if (libraryPopover_->isVisible()) libraryPopover_->dismiss();
    if (onboarding_) onboarding_->stepAside();
}

void MenuBarController::registerShortcut() {
    GlobalShortcuts& shortcuts = GlobalShortcuts::shared();
    QPointer<MenuBarController> self(this);
    // The grab follows the stored shortcut: a change in Settings moves it at once.
    shortcuts.onKeyDown(RecordShortcut::name, [self] {
        if (self) self->model_->toggleRecord();
    });
    auto registration = shortcuts.registration(RecordShortcut::name);
    if (registration && *registration != Platform::X11GlobalShortcut::Registration::registered) {
        qCWarning(appShellLog, "the record shortcut %s could not be registered%s",
                  shortcuts.shortcut(RecordShortcut::name).value_or(QKeySequence()).toString().toUtf8().constData(),
                  *registration == Platform::X11GlobalShortcut::Registration::taken ? ": another application holds it"
                                                                                    : "");
    }
    // The keys go back to the desktop as soon as the application quits, not when the process happens to end.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [] { GlobalShortcuts::shared().stopListening(RecordShortcut::name); });
}

void MenuBarController::statusItemClicked(QSystemTrayIcon::ActivationReason reason) {
    bool control = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    if (reason == QSystemTrayIcon::Context || (reason == QSystemTrayIcon::Trigger && control)) {
        showMenu();
    } else if (reason == QSystemTrayIcon::Trigger) {
        togglePopover();
    }
}

QRect MenuBarController::statusItemAnchor() const {
    QRect geometry = statusItem_ != nullptr ? statusItem_->geometry() : QRect();
    // A tray that does not report where its icon is (some StatusNotifier hosts): under the pointer.
    return geometry.isValid() ? geometry : QRect(QCursor::pos(), QSize(1, 1));
}

void MenuBarController::togglePopover() {
    if (statusItem_ == nullptr) return;
    QRect anchor = statusItemAnchor();
    // The press on the icon that closed the open popover arrives here as a click: it only closed it.
    if (popover_->closedByPressIn(anchor)) return;
    if (popover_->isVisible()) {
        popover_->dismiss();
        return;
    }
    if (libraryPopover_->isVisible()) libraryPopover_->dismiss();
    model_->popoverDidOpen();
    popover_->showUnder(anchor);
}

void MenuBarController::showMenu() {
    if (statusMenu_) statusMenu_->close();
    QPointer<MenuBarController> self(this);
    auto rows = StatusMenu::rows(model_->isRecording(),
                                 GlobalShortcuts::shared().shortcut(RecordShortcut::name).value_or(QKeySequence()));
    statusMenu_ = StatusMenu::make(rows, [self](StatusMenu::Action action) {
        if (self) self->perform(action);
    });
    QRect anchor = statusItemAnchor();
    QSize size = statusMenu_->sizeHint();
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    QRect area = screen != nullptr ? screen->availableGeometry() : QRect(anchor.topLeft(), size);
    statusMenu_->popup(PopoverWindow::placement(anchor, size, area));
}

void MenuBarController::perform(StatusMenu::Action action) {
    switch (action) {
    case StatusMenu::Action::toggleRecord:
        model_->toggleRecord();
        break;
    case StatusMenu::Action::showLibrary:
        presentLibrary();
        break;
    case StatusMenu::Action::showSettings:
        presentSettings(SettingsTab::general);
        break;
    case StatusMenu::Action::showOnboarding:
        presentOnboarding();
        break;
    case StatusMenu::Action::showAbout:
        showAbout();
        break;
    case StatusMenu::Action::quit:
        // A quit is not a crash: the take under way ends as Stop ends it, pointer track and all, before the
        // application goes.
        quitAfterTake();
        break;
    }
}

void MenuBarController::quitAfterTake() {
    model_->finishTakeBeforeQuit([] { QCoreApplication::quit(); });
}

void MenuBarController::showAbout() {
    // One box, which nothing waits on: it runs no loop of its own, so a quit or a call over the bus while it shows is
    // handled as at any other moment.
    if (aboutBox_) {
        presentWindow(*aboutBox_);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("About Pallimor"),
                                QStringLiteral("Pallimor %1\n\nRecord the screen, edit the take and share it.")
                                    .arg(QCoreApplication::applicationVersion()),
                                QMessageBox::Ok);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setIconPixmap(box->windowIcon().pixmap(box->windowIcon().actualSize(QSize(64, 64))));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A message box blocks every other window of the application by default: the status menu could not ask for it
    // again, nor the library or an editor be used while it shows.
    box->setModal(false);
    aboutBox_ = box;
    box->show();
}

void MenuBarController::presentLibrary() {
    if (!library_) {
        QPointer<MenuBarController> self(this);
        LibraryHooks hooks;
        hooks.openProject = [self](const std::string& id) {
            if (self) self->model_->openProject(id);
        };
        hooks.presentProject = [](const std::string& id) { EditorWindows::shared().present(id); };
        hooks.renamed = [](const std::string& id, const std::string& title) {
            EditorWindows::shared().retitle(id, title);
        };
        hooks.closeProject = [](std::string id) { return EditorWindows::shared().closeProject(std::move(id)); };
        hooks.startRecording = [self](const QRect& button) {
            if (self) self->showLibraryPicker(button);
        };
        hooks.manageStorage = openStorageLocation;
        hooks.onClose = [self] {
            // Without a tray the library is the only way in: closing it is leaving the application.
            if (self && self->statusItem_ == nullptr) self->quitAfterTake();
        };
        if (statusItem_ == nullptr) hooks.notice = QString::fromUtf8(noTrayNotice);
        library_ = factories_.library(std::move(hooks));
        library_->refresh();
        QWidget* window = library_->window();
        if (QScreen* screen = window->screen()) {
            window->move(screen->availableGeometry().center() - window->rect().center());
        }
    } else {
        library_->refresh();
    }
    presentWindow(*library_->window());
}

void MenuBarController::showLibraryPicker(const QRect& button) {
    if (!library_ || !library_->window()->isVisible()) return;
    if (libraryPopover_->isVisible()) {
        libraryPopover_->dismiss();
        return;
    }
    if (popover_->isVisible()) popover_->dismiss();
    QWidget* window = library_->window();
    QRect global(window->mapToGlobal(button.topLeft()), button.size());
    model_->popoverDidOpen();
    libraryPopover_->showUnder(global);
}

void MenuBarController::openLibraryFromPopover() {
    if (popover_->isVisible()) popover_->dismiss();
    if (libraryPopover_->isVisible()) libraryPopover_->dismiss();
    presentLibrary();
}

void MenuBarController::presentSettings(SettingsTab tab) {
    if (!settings_) settings_ = factories_.settings(*updater_);
    settings_->show(tab);
}

void MenuBarController::presentOnboarding() {
    onboarding_ = factories_.onboarding();
    QPointer<MenuBarController> self(this);
    onboarding_->startRecording = [self] {
        if (self && !self->model_->isRecording()) self->model_->toggleRecord();
    };
    disconnect(onboardingRecordingWatch_);
    // The first-run window closes itself once a take really records; a window replaced since is not touched.
    OnboardingWindow* watched = onboarding_.get();
    onboardingRecordingWatch_ =
        connect(model_.get(), &RecorderControl::recordingChanged, this, [this, watched](bool recording) {
            if (!recording || onboarding_.get() != watched) return;
            if (watched->isLive()) watched->finish();
        });
    onboarding_->show();
}

void MenuBarController::popoverDidClose() {
    // Deferred: a switch from one popover to the other still counts as open.
    QTimer::singleShot(0, this, [this] {
        if (!popover_->isVisible() && !libraryPopover_->isVisible()) model_->popoverDidClose();
    });
}

QCoro::Task<void> MenuBarController::openDocuments(std::vector<std::filesystem::path> files) {
    QPointer<MenuBarController> self(this);
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    std::optional<std::string> imported;
    std::vector<ImportFailure> failures;
    for (const auto& file : files) {
        if (file.extension() != ".pallimor") continue;
        auto media = Preferences::saveFolder(*UserDefaults::standard());
        auto job = [file, store, media] { return PallimorDocument::importBundle(file, store, media); };
        try {
            auto copy = Platform::runInPool(std::move(job));
            imported = co_await std::move(copy);
        } catch (const std::exception& error) {
            // The bundle's name (and an error naming its path) can hold any bytes: escaped, so none acts on the
            // terminal or fakes a line, and of any length: elided, so neither the log nor the alert lays out more
            // than a line of it.
            const std::string name = printableText(Platform::elidedName(file.filename().string()));
            qCWarning(appShellLog, "[Pallimor] failed to import %s: %s", name.c_str(),
                      printableText(error.what()).c_str());
            failures.push_back({name, PallimorDocument::importFailureReason(error)});
        }
    }
    if (!self) co_return;
    presentLibrary();
    if (library_) library_->refresh();
    if (!failures.empty()) showImportFailures(failures);
    if (imported) model_->openProject(*imported);
}

void MenuBarController::showImportFailures(const std::vector<ImportFailure>& failures) {
    QString text;
    QStringList reasons;
    if (failures.size() == 1) {
        text = QStringLiteral("\u201C%1\u201D couldn't be imported.").arg(QString::fromStdString(failures[0].name));
        reasons << QString::fromStdString(failures[0].reason);
    } else {
        // However many failed (a whole folder of bundles can be handed over at once), the alert stays a few lines
        // tall, within the screen with its OK: it names the first few and counts the rest.
        constexpr size_t namedFailures = 6;
        const size_t named = failures.size() <= namedFailures + 1 ? failures.size() : namedFailures;
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        text = QStringLiteral("%1 projects couldn't be imported.").arg(english.toString(qulonglong(failures.size())));
        for (size_t i = 0; i < named; ++i)
            reasons << QStringLiteral("\u201C%1\u201D: %2")
                           .arg(QString::fromStdString(failures[i].name), QString::fromStdString(failures[i].reason));
        if (named < failures.size())
            reasons << QStringLiteral("and %1 more").arg(english.toString(qulonglong(failures.size() - named)));
    }
    // One alert at a time: a newer hand-off's failures replace what an older one said.
    if (importAlert_) importAlert_->close();
    auto* alert = new QMessageBox(library_ ? library_->window() : nullptr);
    alert->setObjectName(QStringLiteral("importFailedAlert"));
    alert->setWindowTitle(QStringLiteral("Import Failed"));
    alert->setIcon(QMessageBox::Warning);
    alert->setText(text);
    alert->setInformativeText(reasons.join(QLatin1Char('\n')));
    showAsPlainText(*alert);
    alert->setAccessibleName(text);
    alert->setAccessibleDescription(reasons.join(QLatin1Char('\n')));
    alert->setStandardButtons(QMessageBox::Ok);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal: the library stays usable, and the import that showed it does not wait for an answer.
    alert->setWindowModality(Qt::NonModal);
    importAlert_ = alert;
    alert->show();
}

} // namespace App
