#include "app/Editor/RevealFile.h"

#include "Platform/Async.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

#include <system_error>

namespace App {

namespace {

// Long enough for a file manager started on demand by the bus; far below D-Bus's 25 s default.
constexpr int showItemsTimeoutMs = 5000;

QUrl fileUrl(const std::filesystem::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

void openFolder(const std::filesystem::path& file) { QDesktopServices::openUrl(fileUrl(file.parent_path())); }

// Asks the desktop's file manager to select the file; a desktop without one that offers the interface (the call
// fails: no such service, or no answer in time) gets the folder opened instead.
void showItemInFileManager(const std::filesystem::path& file) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(file);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{fileUrl(file).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showItemsTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [file](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        QDBusPendingReply<> reply = *done;
        if (!reply.isError()) return;
        qCInfo(appLog, "no file manager selected the file (%s): opening its folder",
               qUtf8Printable(reply.error().name()));
        openFolder(file);
    });
}

QCoro::Task<void> reveal(std::filesystem::path file) {
    auto check = [file] {
        std::error_code error;
        return std::filesystem::exists(file, error);
    };
    auto checking = Platform::runInPool(std::move(check));
    const bool exists = co_await std::move(checking);
    if (exists) {
        showItemInFileManager(file);
    } else {
        openFolder(file);
    }
}

} // namespace

void revealFile(const std::filesystem::path& file) { runDetached(reveal(file)); }

} // namespace App
