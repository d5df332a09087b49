#include "app/Recorder/PopoverContent.h"

#include "app/Common/Appearance.h"
#include "app/Popover/PopoverView.h"
#include "app/Recorder/PopoverModel.h"
#include "app/Recorder/RecorderModel.h"

#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace App {

PopoverContent::PopoverContent(PopoverModel& model, PopoverHooks hooks, QWidget* parent)
    : QWidget(parent), appearance_(new Appearance(QDBusConnection::sessionBus(), this)) {
    setObjectName(QStringLiteral("popoverContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new PopoverView(model.viewState(), actions(model, std::move(hooks)), appearance_->colorScheme(), this);
    layout->addWidget(view_);
    connect(&model, &PopoverModel::stateChanged, view_, [view = view_, &model] { view->setState(model.viewState()); });
    followRecordShortcut(model);
    connect(appearance_, &Appearance::colorSchemeChanged, view_, &PopoverView::setScheme);
}

void PopoverContent::followRecordShortcut(PopoverModel& model) {
    // The popover holds the keyboard while it shows, and the desktop-wide grab then hears nothing: the shortcut
    // its footer names is answered here with the same toggle the grab calls. Releasing the popover's grab instead
    // would send Escape, Tab and a screen reader's keys to the window behind it.
    auto* shortcut = new QShortcut(model.recordShortcut(), this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    QPointer<PopoverModel> weak(&model);
    connect(shortcut, &QShortcut::activated, this, [weak] {
        if (weak) weak->toggleRecord();
    });
    connect(&model, &PopoverModel::stateChanged, shortcut, [shortcut, &model] {
        if (shortcut->key() != model.recordShortcut()) shortcut->setKey(model.recordShortcut());
    });
}

PopoverActions PopoverContent::actions(PopoverModel& model, PopoverHooks hooks) {
    QPointer<PopoverModel> weak(&model);
    auto onModel = [weak](auto call) {
        return [weak, call](auto... values) {
            if (weak) call(*weak, values...);
        };
    };
    PopoverActions made;
    made.selectMode = onModel([](PopoverModel& m, SourceMode mode) { m.setMode(mode); });
    made.selectDisplay = onModel([](PopoverModel& m, uint32_t id) { m.selectDisplay(id); });
    made.selectWindow = onModel([](PopoverModel& m, uint32_t id) { m.selectWindow(id); });
    made.setMic = onModel([](PopoverModel& m, bool on) { m.setMic(on); });
    made.selectMic = onModel([](PopoverModel& m, const std::string& id) { m.selectMic(id); });
    made.setSystemAudio = onModel([](PopoverModel& m, bool on) { m.setSystemAudio(on); });
    made.setCamera = onModel([](PopoverModel& m, bool on) { m.setCamera(on); });
    made.toggleRecord = onModel([](PopoverModel& m) { m.toggleRecord(); });
    made.requestPermission = onModel([](PopoverModel& m, PermissionKind kind) { m.requestPermission(kind); });
    made.restart = onModel([](PopoverModel& m) { m.restart(); });
    made.manageStorage = onModel([](PopoverModel& m) { m.manageStorage(); });
    made.openSettingsPane = hooks.openSettings ? hooks.openSettings : [] {};
    made.openLibrary = hooks.openLibrary ? hooks.openLibrary : [] {};
    made.cameraSession = &model.cameraSession();
    return made;
}

QWidget* PopoverContent::make(RecorderControl& recorder, PopoverHooks hooks) {
    auto* model = qobject_cast<RecorderModel*>(&recorder);
    if (!model) return nullptr;
    return new PopoverContent(model->popover(), std::move(hooks));
}

} // namespace App
