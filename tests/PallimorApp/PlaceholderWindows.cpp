#include "tests/PallimorApp/PlaceholderWindows.h"

#include "app/Common/UserDefaults.h"
#include "app/Recorder/RecorderControl.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace App::PlaceholderWindows {

namespace {

QPushButton* namedButton(const QString& title, const char* name, QWidget* parent) {
    auto* pushButton = new QPushButton(title, parent);
    pushButton->setObjectName(QString::fromLatin1(name));
    pushButton->setAccessibleName(title);
    return pushButton;
}

QString recordTitle(bool recording) {
    return recording ? QStringLiteral("Stop Recording") : QStringLiteral("Start Recording");
}

QWidget* popoverContent(RecorderControl& recorder, PopoverHooks hooks) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("popoverContent"));
    content->setMinimumWidth(280);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 14, 16, 14);
    auto* title = new QLabel(QStringLiteral("Pallimor"), content);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* record = namedButton(recordTitle(recorder.isRecording()), "recordButton", content);
    QObject::connect(record, &QPushButton::clicked, &recorder, [&recorder] { recorder.toggleRecord(); });
    QObject::connect(&recorder, &RecorderControl::recordingChanged, record, [record](bool recording) {
        record->setText(recordTitle(recording));
        record->setAccessibleName(recordTitle(recording));
    });
    layout->addWidget(record);
    auto* library = namedButton(QStringLiteral("Library\u2026"), "libraryButton", content);
    QObject::connect(library, &QPushButton::clicked, content, hooks.openLibrary);
    layout->addWidget(library);
    auto* settings = namedButton(QStringLiteral("Settings\u2026"), "settingsButton", content);
    QObject::connect(settings, &QPushButton::clicked, content, hooks.openSettings);
    layout->addWidget(settings);
    return content;
}

class PlaceholderWindow : public QWidget {
public:
    PlaceholderWindow(const QString& title, const char* name) {
        setObjectName(QString::fromLatin1(name));
        setWindowTitle(title);
        setAccessibleName(title);
        resize(520, 360);
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(24, 20, 24, 20);
    }

    QLabel* addText(const QString& text, const char* name) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        layout_->addWidget(label);
        return label;
    }

    QVBoxLayout* layout() const { return layout_; }
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (onClose) onClose();
    }

private:
    QVBoxLayout* layout_;
};

class Library : public LibraryWindow {
public:
    explicit Library(LibraryHooks hooks) : hooks_(std::move(hooks)), window_("Pallimor Library", "libraryWindow") {
        if (hooks_.notice) window_.addText(*hooks_.notice, "noTrayNotice");
        status_ = window_.addText({}, "libraryStatus");
        auto* record = namedButton(QStringLiteral("New Recording"), "libraryRecordButton", &window_);
        QObject::connect(record, &QPushButton::clicked, &window_, [this, record] {
            if (hooks_.startRecording) hooks_.startRecording(record->geometry());
        });
        window_.layout()->addWidget(record);
        window_.layout()->addStretch();
        window_.onClose = [this] {
            if (hooks_.onClose) hooks_.onClose();
        };
    }

    QWidget* window() override { return &window_; }
    void refresh() override { status_->setText(QStringLiteral("Your projects will be listed here.")); }
    void rebuild(const ProjectLibraryToast& toast) override {
        status_->setText(QString::fromStdString(toast.title + "\n" + toast.body));
    }

private:
    LibraryHooks hooks_;
    PlaceholderWindow window_;
    QLabel* status_ = nullptr;
};

class Settings : public SettingsWindow {
public:
    Settings() : window_("Settings", "settingsWindow") { tab_ = window_.addText({}, "settingsTab"); }

    void show(SettingsTab tab) override {
        static const char* const names[] = {"General", "Recording", "Account", "Storage", "Updates"};
        tab_->setText(QString::fromLatin1(names[static_cast<int>(tab)]));
        window_.show();
        window_.raise();
        window_.activateWindow();
    }

private:
    PlaceholderWindow window_;
    QLabel* tab_ = nullptr;
};

class Onboarding : public OnboardingWindow {
public:
    Onboarding() : window_("Welcome to Pallimor", "onboardingWindow") {
        window_.addText(QStringLiteral("Record your first take to get started."), "onboardingText");
        auto* record = namedButton(QStringLiteral("Start Recording"), "onboardingRecordButton", &window_);
        QObject::connect(record, &QPushButton::clicked, &window_, [this] {
            if (startRecording) startRecording();
        });
        window_.layout()->addWidget(record);
        window_.layout()->addStretch();
    }

    void show() override {
        if (QScreen* screen = window_.screen()) {
            window_.move(screen->availableGeometry().center() - window_.rect().center());
        }
        finished_ = false;
        steppedAside_ = false;
        window_.show();
        window_.raise();
        window_.activateWindow();
    }

    void finish() override {
        UserDefaults::standard()->setValue(QStringLiteral("com.pallimor.hasCompletedOnboarding"), true);
        finished_ = true;
        window_.hide();
    }

    void stepAside() override {
        steppedAside_ = steppedAside_ || window_.isVisible();
        window_.hide();
    }

    void comeBack() override {
        if (!std::exchange(steppedAside_, false) || finished_) return;
        window_.show();
        window_.raise();
        window_.activateWindow();
    }

    bool isLive() const override { return (window_.isVisible() || steppedAside_) && !finished_; }

private:
    PlaceholderWindow window_;
    bool finished_ = false;
    bool steppedAside_ = false; // hidden for a take, still to be finished
};

} // namespace

WindowFactories factories() {
    WindowFactories made;
    made.popoverContent = popoverContent;
    made.library = [](LibraryHooks hooks) { return std::make_unique<Library>(std::move(hooks)); };
    made.settings = [](Updater&) { return std::make_unique<Settings>(); };
    made.onboarding = [] { return std::make_unique<Onboarding>(); };
    return made;
}

} // namespace App::PlaceholderWindows
