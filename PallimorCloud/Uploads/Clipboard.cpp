#include "PallimorCloud/Uploads/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>

namespace PallimorCloud::Clipboard {

bool isAvailable() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    // These platforms keep the text inside the process, where no other program can paste it.
    auto platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool copy(const std::string& text) {
    if (!isAvailable()) return false;
    auto apply = [text = QString::fromStdString(text)] { QGuiApplication::clipboard()->setText(text); };
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        apply();
    } else {
        QMetaObject::invokeMethod(QCoreApplication::instance(), apply, Qt::QueuedConnection);
    }
    return true;
}

std::optional<std::string> current() {
    if (!isAvailable()) return std::nullopt;
    auto text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return std::nullopt;
    return text.toStdString();
}

} // namespace PallimorCloud::Clipboard
