#include "app/Common/PresentWindow.h"

#include <QWidget>

namespace App {

void presentWindow(QWidget& window) {
    // Taking the minimised state off maps the window again (an iconified X window comes back only so); the active
    // state asks the window manager for the focus as well.
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace App
