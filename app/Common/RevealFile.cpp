#include "app/Common/RevealFile.h"

#include "Platform/foundation/Async.h"
#include "Platform/foundation/ElidedName.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Common/PlainTextAlert.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#include <system_error>

namespace App {

namespace {

// Long enough for a file manager started on demand by the bus; far below D-Bus's 25 s default.
constexpr int showItemsTimeoutMs = 5000;

QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A path as a person reads it: one a document made up can be of any length.
QString shownPath(const std::filesystem::path& path) {
    return QString::fromStdString(Platform::elidedName(path.string(), Platform::elidedPathLength));
}

// Nothing showed the place: the user learns that, and where it is, so the button has not seemed to do nothing.
void tellNothingShowed(const std::filesystem::path& place, bool isFolder) {
    qCWarning(appCommonLog, "no file manager could show %s", qUtf8Printable(shownPath(place)));
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(), QStringLiteral("Couldn't open a file manager"),
                                  QMessageBox::Ok, QApplication::activeWindow());
    alert->setObjectName(QStringLiteral("revealFailed"));
    alert->setAccessibleName(alert->text());
    alert->setInformativeText((isFolder ? QStringLiteral("No file manager answered on this computer. The folder is:\n")
                                        : QStringLiteral("No file manager answered on this computer. The file is:\n")) +
                              shownPath(place));
    alert->setTextInteractionFlags(Qt::TextSelectableByMouse);
    showAsPlainText(*alert);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

// The desktop's opener, whose exit status tells whether anything opened the folder (Qt's own opener reports only
// whether the helper started).
void openFolder(const std::filesystem::path& folder, const std::filesystem::path& shown, bool isFolder) {
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({pathText(folder)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, shown, isFolder](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        opener->deleteLater();
        tellNothingShowed(shown, isFolder);
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, shown, isFolder](int exitCode, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0) tellNothingShowed(shown, isFolder);
                     });
    opener->start();
}

// Asks the desktop's file manager to select the file; a desktop without one that offers the interface (the call
// fails: no such service, or no answer in time) gets the folder opened instead.
void showItemInFileManager(const std::filesystem::path& file) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(file.parent_path(), file, false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(pathText(file)).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showItemsTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [file](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        QDBusPendingReply<> reply = *done;
        if (!reply.isError()) return;
        qCInfo(appCommonLog, "no file manager selected the file (%s): opening its folder",
               qUtf8Printable(reply.error().name()));
        openFolder(file.parent_path(), file, false);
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
        openFolder(file.parent_path(), file, false);
    }
}

} // namespace

void revealFile(const std::filesystem::path& file) { runDetached(reveal(file)); }

void revealFolder(const std::filesystem::path& folder) { openFolder(folder, folder, true); }

} // namespace App
