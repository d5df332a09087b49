#include "app/Editor/RevealFile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

#include <system_error>

namespace App {

namespace {

QUrl fileUrl(const std::filesystem::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

bool showItemInFileManager(const std::filesystem::path& file) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A desktop without a file manager that offers the interface gets the folder opened instead.
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service)) return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{fileUrl(file).toString()} << QString();
    return bus.send(call);
}

} // namespace

void revealFile(const std::filesystem::path& file) {
    std::error_code error;
    bool exists = std::filesystem::exists(file, error);
    if (exists && showItemInFileManager(file)) return;
    QDesktopServices::openUrl(fileUrl(file.parent_path()));
}

} // namespace App
