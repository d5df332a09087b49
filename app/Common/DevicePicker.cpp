#include "app/Common/DevicePicker.h"

#include <QAction>
#include <QMenu>

namespace App {

DevicePicker::DevicePicker(const PMPalette& palette, Look look, Pick pick, QWidget* parent)
    : PopupLookButton(QString(), palette, parent, look), pick_(std::move(pick)) {}

void DevicePicker::offer(const QString& title, const std::vector<Device>& devices,
                         const std::optional<std::string>& inUse) {
    setTitle(title);
    inUse_ = inUse;
    if (devices != devices_) {
        devices_ = devices;
        makeMenu();
    }
    markInUse();
}

void DevicePicker::markInUse() {
    if (!menu()) return;
    for (QAction* item : menu()->actions()) item->setChecked(inUse_ == item->data().toString().toStdString());
}

void DevicePicker::makeMenu() {
    if (devices_.size() < 2) {
        setMenu(nullptr);
        return;
    }
    auto* menu = new QMenu();
    menu->setObjectName(objectName() + QStringLiteral("Menu"));
    // A pointer's or a key's pick closes the menu; an item pressed through the accessibility tree only runs, and
    // the menu would stay open over its window. The menu hears of the pick before the item's own handler runs.
    connect(menu, &QMenu::triggered, menu, &QMenu::close);
    for (const Device& device : devices_) {
        QAction* item = menu->addAction(QString::fromStdString(device.name));
        item->setCheckable(true);
        item->setData(QString::fromStdString(device.id));
        connect(item, &QAction::triggered, menu, [this, id = device.id] {
            markInUse();
            if (pick_) pick_(id);
        });
    }
    setMenu(menu);
}

} // namespace App
