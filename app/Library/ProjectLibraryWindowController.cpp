#include "app/Library/ProjectLibraryWindowController.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "app/Common/Appearance.h"
#include "app/Common/CloseKeys.h"
#include "app/Common/Preferences.h"
#include "app/Common/RecordingsLocation.h"
#include "app/Common/UserDefaults.h"
#include "app/Library/ProjectLibraryView.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace App {

// The top-level window: tells its controller when it is activated and when the user closes it.
class ProjectLibraryWindowController::Frame : public QWidget {
public:
    std::function<void()> onActivate;
    std::function<void()> onClose;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && onActivate) onActivate();
        return QWidget::event(event);
    }
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (onClose) onClose();
    }
};

ProjectLibraryWindowController::ProjectLibraryWindowController(std::unique_ptr<ProjectLibraryModel> model,
                                                               LibraryHooks hooks, QObject* parent)
    : QObject(parent), model_(std::move(model)), hooks_(std::move(hooks)), frame_(std::make_unique<Frame>()) {
    if (hooks_.openProject) model_->openProject = hooks_.openProject;
    if (hooks_.presentProject) model_->presentProject = hooks_.presentProject;
    if (hooks_.closeProject) model_->closeProject = hooks_.closeProject;
    if (hooks_.startRecording)
        model_->startRecording = [start = hooks_.startRecording](const QRectF& button) {
            start(button.toAlignedRect());
        };
    if (hooks_.manageStorage) model_->manageStorage = hooks_.manageStorage;

    // Its questions are the window's: modal to it, and gone with it.
    model_->prompts = ProjectLibraryModel::standardPrompts(frame_.get());
    frame_->setObjectName(QStringLiteral("libraryWindow"));
    frame_->setWindowTitle(QStringLiteral("Pallimor Library"));
    frame_->setAccessibleName(QStringLiteral("Pallimor Library"));
    frame_->resize(940, 640);
    frame_->setMinimumSize(720, 480);
    appearance_ = new Appearance(QDBusConnection::sessionBus(), this);
    view_ = new ProjectLibraryView(model_->state(), model_->actions(), true, appearance_->colorScheme(), frame_.get());
    if (hooks_.notice) view_->setNotice(hooks_.notice);
    auto* layout = new QVBoxLayout(frame_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    connect(model_.get(), &ProjectLibraryModel::stateChanged, this, [this] { view_->setState(model_->sharedState()); });
    connect(model_.get(), &ProjectLibraryModel::renamed, this, [this](const QString& id, const QString& title) {
        if (hooks_.renamed) hooks_.renamed(id.toStdString(), title.toStdString());
    });
    connect(appearance_, &Appearance::colorSchemeChanged, this,
            [this](ColorScheme scheme) { view_->setScheme(scheme); });
    // Ctrl+W closes the library as it closes the editor and Settings, from whichever control has the focus; a title
    // being renamed loses the focus as the window goes and keeps what was typed.
    auto* closeShortcut = new QShortcut(frame_.get());
    closeShortcut->setKeys(CloseKeys::sequences());
    connect(closeShortcut, &QShortcut::activated, frame_.get(), &QWidget::close);
    frame_->onActivate = [this] { model_->refresh(); };
    frame_->onClose = [this] {
        if (hooks_.onClose) hooks_.onClose();
    };
}

ProjectLibraryWindowController::~ProjectLibraryWindowController() = default;

QWidget* ProjectLibraryWindowController::window() { return frame_.get(); }

std::unique_ptr<LibraryWindow> ProjectLibraryWindowController::make(LibraryHooks hooks) {
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    auto mediaFolders = [] {
        auto defaults = UserDefaults::standard();
        return std::vector<std::filesystem::path>{Preferences::saveFolder(*defaults), RecordingsLocation::directory()};
    };
    auto model = std::make_unique<ProjectLibraryModel>(std::move(store), std::move(mediaFolders));
    return std::make_unique<ProjectLibraryWindowController>(std::move(model), std::move(hooks));
}

} // namespace App
