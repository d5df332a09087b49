#include "app/Shell/OwnSurfaceRegistry.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>

namespace App::OwnSurfaceRegistry {

namespace {

struct Surfaces {
    std::vector<QPointer<QWidget>> windows;
    std::vector<QPointer<QSystemTrayIcon>> icons;
};

Surfaces& surfaces() {
    static Surfaces registered;
    return registered;
}

template <typename T>
void forget(std::vector<QPointer<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<T>& item) { return item.isNull(); }),
               list.end());
}

} // namespace

void addWindow(QWidget* window) {
    forget(surfaces().windows);
    surfaces().windows.emplace_back(window);
}

void addTrayIcon(QSystemTrayIcon* icon) {
    forget(surfaces().icons);
    surfaces().icons.emplace_back(icon);
}

std::vector<uint32_t> windows() {
    std::vector<uint32_t> ids;
    for (const auto& window : surfaces().windows)
        if (window) ids.push_back(static_cast<uint32_t>(window->winId()));
    return ids;
}

std::vector<Platform::Rect> areas() {
    std::vector<Platform::Rect> placed;
    for (const auto& icon : surfaces().icons) {
        const QRect area = icon ? icon->geometry() : QRect();
        if (!area.isEmpty())
            placed.push_back({double(area.x()), double(area.y()), double(area.width()), double(area.height())});
    }
    return placed;
}

} // namespace App::OwnSurfaceRegistry
