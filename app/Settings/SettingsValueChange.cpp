#include "app/Settings/SettingsValueChange.h"

#include "app/Common/PaintedButton.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace App::SettingsValueChange {
namespace {

SettingsData settingsShape(SettingsData data) {
    data.selectedMicID.reset();
    data.selectedCameraID.reset();
    data.micLevel = 0;
    data.updateStatus = UpdaterStatus::upToDate("", "");
    data.isChecking = false;
    data.stagedInstallCommand.clear();
    data.launchAtLoginRefusal.clear();
    return data;
}

// The menu's title, and the check mark on the entry of `selected` ("System Default", which has no id, for none).
void showDeviceChoice(QWidget& content, const char* objectName, const std::string& title,
                      const std::optional<std::string>& selected) {
    auto* button = dynamic_cast<PaintedButton*>(content.findChild<QWidget*>(QString::fromLatin1(objectName)));
    if (button == nullptr) return;
    button->setLook(QString::fromStdString(title), button->look());
    auto* menu = button->findChild<QMenu*>();
    if (menu == nullptr) return;
    for (QAction* entry : menu->actions()) {
        if (!entry->isCheckable()) continue;
        QVariant id = entry->data();
        entry->setChecked(id.isValid() ? selected && *selected == id.toString().toStdString() : !selected);
    }
}

} // namespace

bool sameShape(const SettingsData& next, const SettingsData& shown) {
    return settingsShape(next) == settingsShape(shown);
}

void showDevices(QWidget& content, const SettingsData& data) {
    showDeviceChoice(content, "microphoneMenu", data.micMenuLabel(), data.selectedMicID);
    showDeviceChoice(content, "cameraMenu", data.cameraMenuLabel(), data.selectedCameraID);
}

} // namespace App::SettingsValueChange
